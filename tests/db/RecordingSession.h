#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/Session.h"

namespace orbex::test {

// Forwards to another session and records the text of every statement prepared, so a test
// can tell what reached the server (and that nothing did).
class RecordingSession : public server::Session
{
public:
    explicit RecordingSession(server::Session& inner) : m_inner(inner) { }

    std::vector<std::string> statements;

    std::unique_ptr<server::Statement> prepare(const std::string& oracleSql) override
    {
        statements.push_back(oracleSql);
        return m_inner.prepare(oracleSql);
    }
    void execute(const std::string& oracleSql) override
    {
        statements.push_back(oracleSql);
        m_inner.execute(oracleSql);
    }
    std::string user() const override { return m_inner.user(); }
    std::optional<double> currentCompany() const override { return m_inner.currentCompany(); }
    bool nlsParametersSet() const override { return m_inner.nlsParametersSet(); }
    bool roleEnabled() const override { return m_inner.roleEnabled(); }
    double sysdate() const override { return m_inner.sysdate(); }
    sqlite3* connection() override { return m_inner.connection(); }

private:
    server::Session& m_inner;
};

// An own session that also owns the session it records (what a self-opening connection gets).
class OwningRecordingSession : public RecordingSession
{
public:
    explicit OwningRecordingSession(std::unique_ptr<server::Session> inner)
        : RecordingSession(*inner), m_owned(std::move(inner))
    { }

private:
    std::unique_ptr<server::Session> m_owned;
};

} // namespace orbex::test
