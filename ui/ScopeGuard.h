#pragma once

#include <utility>

namespace orbex::ui {

// Runs a clean-up step when the scope that made it ends, however it ends: a normal return,
// an early return or an exception on its way to the error handling. This is how a command
// closes what it opened (a query, a flag it raised) without repeating the step in a catch
// block. The step must not throw: it runs from a destructor.
template <class Step> class ScopeGuard
{
public:
    explicit ScopeGuard(Step step) : m_step(std::move(step)) { }
    ~ScopeGuard() { m_step(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Step m_step;
};

} // namespace orbex::ui
