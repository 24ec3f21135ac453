#pragma once

#include <QByteArray>

namespace orbex::fileout {

// While it lives, what is written to the process's standard error goes to a scratch file
// instead: for the C libraries that print their own errors there (libxlsxwriter) while the
// module reports the same failure in its own words. text() ends the capture and returns
// what was caught; release() ends it and writes what was caught to standard error after
// all, for when the module has nothing to say itself. The destructor releases.
// The module runs on one thread; nothing else writes to standard error meanwhile.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    QByteArray text();
    void release();

private:
    int m_saved = -1;
    void* m_scratch = nullptr; // FILE*
};

} // namespace orbex::fileout
