/*
 * Builds a database file for one test and connects a data module to it. The extra rows go in
 * through plain SQLite before any server session opens the file. The constructor then prepares a
 * session with role, NLS settings and company, and gives Database1 either that session or an ODBC
 * connection prepared by the same three statements. Database1 gets a bare handle, so the session
 * and the connection have to outlive the data module.
 */
#include "tests/r210/R210Fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sqlite3.h>

#include "datamodule/CoreStatements.h"
#include "datamodule/U_Datamodule_Library.h"
#include "tests/server/Fixture.h"

namespace orbex::test {

namespace {

// Ten decimals of a day are about nine microseconds, so times a minute apart (1/1440 of a day)
// stay distinct.
std::string dia(const char* text)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.10f", day(text));
    return buffer;
}

} // namespace

void buildR210Fixture(const std::string& file)
{
    copyFixture(file);
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // These rows bypass the server, so tables carry their stored names: orbex_pcp__tabela_pcp here
    // is ORBEX_PCP.TABELA_PCP in the server's statements.
    std::string script =
        // 20101 has no description; 30101 (Carcaça) is not marked for pre-weighing.
        "INSERT INTO orbex_ven__produto VALUES (4, '20101', NULL, 1), (5, '40101', 'Fraldinha', 1);"
        // PCP 13 of line 1 is programmed outside the fixture's days.
        "INSERT INTO orbex_pcp__tabela_pcp VALUES (13, 'PCP A 10/03', "
        + dia("10/03/2024") + ", 1), (20, 'PCP Ciclo 05/03', " + dia("05/03/2024")
        + ", 6);"
          "INSERT INTO orbex_pcp__item_tabela_pcp (id_tabela_pcp, id_ordem_venda, "
          " sequencial_produto) VALUES (13, 101, 1), (20, 100, 5);"
          "INSERT INTO orbex_pcp__lote_separacao VALUES (2000, 7, "
        + dia("05/03/2024") + ", 5);";
    // Lot 2000 of line 6: 150 samples of 10.001 kg, one a minute from 06:00 of 05/03/2024.
    script += "INSERT INTO orbex_pcp__pre_etiqueta VALUES ";
    // Sample i gets id 10000 + i and a time i - 1 minutes after 06:00, so 10001 is at 06:00 and
    // 10150 at 08:29. The comma before all rows but the first makes them one INSERT.
    for (int i = 1; i <= 150; ++i) {
        char row[200];
        std::snprintf(row, sizeof row,
                      "%s(%d, 2000, 20, 5, %d, %.10f, 'OPC', 10.001, 'S', NULL, NULL)",
                      i > 1 ? "," : "", 10000 + i, i, day("05/03/2024 06:00") + (i - 1) / 1440.0);
        script += row;
    }
    script += ";";
    char* message = nullptr;
    // Execution stops at the first failing statement, and the rows inserted before it remain.
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << "R210 fixture: " << (message ? message : "");
        sqlite3_free(message);
    }
    sqlite3_close(db);
}

R210Fixture::R210Fixture(double company, double clockShiftHours, const std::string& user,
                         odbc::Path path)
    : m_path(path)
{
    m_file = m_dir.path("r210.db");
    buildR210Fixture(m_file.toStdString());
    server::SessionOptions options;
    options.user = user;
    options.clockShiftHours = clockShiftHours;
    m_session = server::Session::open(m_file.toStdString(), options);
    m_session->execute(std::string("SET ROLE ORBEX_USER IDENTIFIED BY \"") + kFixtureRolePassword
                       + "\"");
    m_session->execute(kSqlSetNlsParameters);
    char setCompany[80];
    std::snprintf(setCompany, sizeof setCompany, "BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(%g); END;",
                  company);
    m_session->execute(setCompany);
    m_dataModule = std::make_unique<TDataModule_Library>(ModuleSettings{});
    if (path == odbc::Path::Embedded) {
        m_dataModule->Database1->setHandle(m_session.get());
        return;
    }
    // ADD_FAILURE marks the test as failed but lets it go on; GoogleTest's ASSERT macros cannot be
    // used in a constructor.
    if (clockShiftHours != 0) {
        ADD_FAILURE() << "the ODBC path has no clock shift";
    }
    // The data source is registered before the driver manager's first use in the process.
    const std::string connection = odbc::connectionString(m_file.toStdString(), user);
    m_odbc = std::make_unique<odbc::Connection>();
    if (!SQL_SUCCEEDED(m_odbc->driverConnect(connection))) {
        ADD_FAILURE() << "ODBC: " << odbc::diag(SQL_HANDLE_DBC, m_odbc->dbc()).message;
        return;
    }
    // Role, NLS settings and company belong to a session, so what m_session was given does not
    // reach this connection.
    for (const std::string& sql :
         {std::string("SET ROLE ORBEX_USER IDENTIFIED BY \"") + kFixtureRolePassword + "\"",
          std::string(kSqlSetNlsParameters), std::string(setCompany)}) {
        odbc::Statement statement(m_odbc->dbc());
        const SQLRETURN rc = statement.exec(sql);
        // SQL_SUCCEEDED is false for SQL_NO_DATA, which is not an error.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            ADD_FAILURE() << sql << ": " << odbc::diag(SQL_HANDLE_STMT, statement).message;
        }
    }
    m_dataModule->Database1->setHandle(m_odbc->dbc());
}

R210Fixture::~R210Fixture()
{
    // The data module goes first, while the handle in Database1 is still valid.
    m_dataModule.reset();
    m_odbc.reset();
    m_session.reset();
}

} // namespace orbex::test
