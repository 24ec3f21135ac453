#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/Session.h"

struct sqlite3;

namespace orbex::test {

// A stand-in of the embedded server's session over plain SQLite, for testing the connection
// layer without the real server. It understands just enough of the dialect for the layer's
// and the data module's statements: "schema.table" names (stored as schema__table, as the
// server stores them), dual, SYSDATE, ORBEX.PKG_ORBEX.Get_Empresa, one-call blocks
// "BEGIN routine(args); END;", "DELETE t" without FROM, and SET ROLE checked against a
// password kept in the database file.
// Columns typed DATE hold days since 30/12/1899.
class FakeSession : public server::Session
{
public:
    // Opens (creating when missing) a database file; ":memory:" for a private one.
    static std::unique_ptr<FakeSession> open(const std::string& file,
                                             const server::SessionOptions& options = {"TESTE"});
    ~FakeSession() override;

    // The role password that SET ROLE ORBEX_USER accepts (stored in the file).
    void setRolePassword(const std::string& password);
    // SYSDATE of this session: a fixed value, or the local clock when not set.
    void setSysdate(double days) { m_fixedSysdate = days; m_hasFixedSysdate = true; }
    // Runs plain SQLite text (fixtures).
    void exec(const std::string& sqliteText);

    std::unique_ptr<server::Statement> prepare(const std::string& oracleSql) override;
    void execute(const std::string& oracleSql) override;
    std::string user() const override { return m_user; }
    std::optional<double> currentCompany() const override { return m_company; }
    bool nlsParametersSet() const override { return m_nls; }
    bool roleEnabled() const override { return m_role; }
    double sysdate() const override;
    sqlite3* connection() override { return m_db; }

    // The SQLite text a dialect statement becomes (exposed for the fake's own test).
    static std::string rewrite(const std::string& oracleSql, bool* hideRows);

private:
    FakeSession() = default;
    friend struct FakeRoutines;

    sqlite3* m_db = nullptr;
    std::string m_user;
    std::optional<double> m_company;
    bool m_nls = false;
    bool m_role = false;
    bool m_hasFixedSysdate = false;
    double m_fixedSysdate = 0;
};

// Forwards to another session and records the text of every statement prepared, so a test
// can tell what reached the server (and that nothing did).
class RecordingSession : public server::Session
{
public:
    explicit RecordingSession(server::Session& inner) : m_inner(inner) {}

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
    {
    }

private:
    std::unique_ptr<server::Session> m_owned;
};

} // namespace orbex::test
