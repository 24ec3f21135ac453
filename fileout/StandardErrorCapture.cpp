/*
 * Standard error is pointed at a scratch file during the object's life. text() ends the capture
 * and returns what was caught; if nobody called it, the destructor writes the caught text to the
 * real standard error.
 */
#include "fileout/StandardErrorCapture.h"

#include <cstdio>

#include "fileout/FilePlatform.h"

namespace orbex::fileout {

StandardErrorCapture::StandardErrorCapture()
{
    // Text still buffered from before belongs to the real standard error, so it must leave first.
    std::fflush(stderr);
    FILE* scratch = std::tmpfile();
    if (!scratch)
        return; // nothing is caught: the library's text shows, no more
    const int err = platform::standardErrorNumber();
    m_saved = platform::duplicateDescriptor(err);
    if (m_saved < 0 || platform::redirectDescriptor(platform::descriptorOf(scratch), err) < 0) {
        if (m_saved >= 0)
            platform::closeDescriptor(m_saved);
        m_saved = -1;
        std::fclose(scratch);
        return;
    }
    m_scratch = scratch;
}

StandardErrorCapture::~StandardErrorCapture()
{
    release();
}

QByteArray StandardErrorCapture::text()
{
    if (!m_scratch)
        return {};
    std::fflush(stderr);
    platform::redirectDescriptor(m_saved, platform::standardErrorNumber());
    platform::closeDescriptor(m_saved);
    m_saved = -1;
    FILE* scratch = static_cast<FILE*>(m_scratch);
    // Marks the capture as ended: a second text() returns nothing, and the destructor has nothing
    // to write.
    m_scratch = nullptr;
    QByteArray caught;
    // The scratch file's position stands after the last text written, so reading needs it back at
    // the start.
    std::rewind(scratch);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, scratch)) > 0)
        caught.append(buffer, qsizetype(n));
    std::fclose(scratch);
    return caught;
}

void StandardErrorCapture::release()
{
    const QByteArray caught = text();
    if (!caught.isEmpty()) {
        std::fwrite(caught.constData(), 1, size_t(caught.size()), stderr);
        std::fflush(stderr);
    }
}

} // namespace orbex::fileout
