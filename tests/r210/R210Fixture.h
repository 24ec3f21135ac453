#pragma once

#include <memory>
#include <string>

#include <QString>

#include "server/Session.h"
#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/support/TempDir.h"

namespace orbex {
class TDataModule_Library;
}

namespace orbex::test {

// The server tests' small plant (tests/server/Fixture.h) with what the report window needs
// on top: a product without description, one not marked for pre-weighing, a lot of 150
// samples on line 6 and a PCP table of line 1 outside the dates. The data module's
// Database1 works in a session of `user` (TESTE may see companies 1 and 2) whose company
// is `company`, with the server clock moved by `clockShiftHours`.
//
// `path` chooses what Database1 is handed: the embedded server's session itself, or an ODBC
// connection (unixODBC, the driver of the embedded server) with its own session on the same
// file, prepared the same way (role, NLS, company). session() is the test's server session on
// that file either way. The ODBC driver has no clock shift: a test that moves the clock runs
// on the embedded path only.
class R210Fixture
{
public:
    explicit R210Fixture(double company = 1, double clockShiftHours = 0,
                         const std::string& user = "TESTE", odbc::Path path = odbc::Path::Embedded);
    ~R210Fixture();

    server::Session& session() { return *m_session; }
    odbc::Path path() const { return m_path; }
    QString file() const { return m_file; }
    // Runs a statement in the window's session.
    void exec(const std::string& sql) { m_session->execute(sql); }

private:
    TempDir m_dir;
    QString m_file;
    odbc::Path m_path;
    std::unique_ptr<server::Session> m_session;
    std::unique_ptr<odbc::Connection> m_odbc;
    std::unique_ptr<TDataModule_Library> m_dataModule;
};

// Adds the extra plant to a copy of the fixture file (also used by the headless runs).
void buildR210Fixture(const std::string& file);

} // namespace orbex::test
