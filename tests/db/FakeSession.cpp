/*
 * Imitates a server session on a SQLite file: statements arrive in the Oracle dialect and are
 * rewritten as SQLite text. prepare sends the text through rewrite, numbers the binds and wraps
 * the compiled statement, which holds its first row until next asks for it. Routine calls become
 * SELECTs of SQL functions that open registers, and these work on the session passed as their user
 * data. Stored names join schema and object with a double underscore, and rewrite, the tables and
 * the registered functions must agree on that.
 */
#include "tests/db/FakeSession.h"

#include <cstring>
#include <regex>

#include <sqlite3.h>

#include "db/DateTime.h"
#include "db/SqlParams.h"
#include "server/OracleError.h"

#include <QString>

namespace orbex::test {

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A failure inside a routine is raised as "ORA-NNNNN: text" and turned back into OracleError.
[[noreturn]] void raise(sqlite3* db)
{
    const std::string message = sqlite3_errmsg(db);
    // In "ORA-01979: missing" the digits start at offset 4 and the text at 11, giving code 1979
    // and "missing"; a message without the prefix, such as SQLite's own, is raised as 20000.
    if (message.rfind("ORA-", 0) == 0 && message.size() > 11)
        throw server::OracleError(std::stoi(message.substr(4, 5)), message.substr(11));
    throw server::OracleError(20000, message);
}

// Owns the compiled statement and finalizes it. Callers count from 0 but SQLite numbers binds from
// 1, hence the index + 1 in the bind methods. With m_hideRows set, the SELECT made from a routine
// call looks like a statement without a result set.
class FakeStatement final : public server::Statement
{
public:
    FakeStatement(sqlite3* db, sqlite3_stmt* stmt, std::vector<std::string> names, bool hideRows)
        : m_db(db), m_stmt(stmt), m_names(std::move(names)), m_hideRows(hideRows)
    {
    }
    ~FakeStatement() override { sqlite3_finalize(m_stmt); }

    int paramCount() const override { return int(m_names.size()); }
    std::string paramName(int index) const override { return m_names.at(index); }

    void bindNull(int index) override { sqlite3_bind_null(m_stmt, index + 1); }
    void bindNumber(int index, double value) override
    {
        sqlite3_bind_double(m_stmt, index + 1, value);
    }
    // An empty string is bound as NULL, as Oracle treats the two alike. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, so the view need not outlive the call.
    void bindText(int index, std::string_view utf8) override
    {
        if (utf8.empty())
            sqlite3_bind_null(m_stmt, index + 1);
        else
            sqlite3_bind_text(m_stmt, index + 1, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindDate(int index, double days) override { sqlite3_bind_double(m_stmt, index + 1, days); }

    // Steps once straight away, so that an error surfaces here and typeOf can look at a live row.
    // m_pending holds that row back for next, which hands it out without a step that would skip
    // it.
    void execute() override
    {
        sqlite3_reset(m_stmt);
        m_pending = false;
        m_changes = 0;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_pending = true;
            if (m_hideRows) {
                // The step above has already called the routine, as a function runs when its row
                // is computed; the rest is drained and nothing is left for next.
                while (sqlite3_step(m_stmt) == SQLITE_ROW) {
                }
                m_pending = false;
            }
        } else if (rc == SQLITE_DONE) {
            m_changes = sqlite3_changes(m_db);
        } else {
            raise(m_db);
        }
        if (m_types.empty()) {
            for (int i = 0; i < sqlite3_column_count(m_stmt); ++i)
                m_types.push_back(typeOf(i));
        }
    }

    bool next() override
    {
        if (m_pending) {
            m_pending = false;
            return true;
        }
        if (m_hideRows)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            raise(m_db);
        return false;
    }

    bool returnsRows() const override { return !m_hideRows && sqlite3_column_count(m_stmt) > 0; }
    std::int64_t rowsAffected() const override { return m_changes; }

    int columnCount() const override { return m_hideRows ? 0 : sqlite3_column_count(m_stmt); }
    std::string columnName(int index) const override
    {
        return sqlite3_column_name(m_stmt, index);
    }
    server::ColumnType columnType(int index) const override { return m_types.at(index); }

    bool isNull(int index) const override
    {
        return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
    }
    double number(int index) const override { return sqlite3_column_double(m_stmt, index); }
    std::int64_t integer(int index) const override { return sqlite3_column_int64(m_stmt, index); }
    std::string_view text(int index) const override
    {
        // The conversion to text comes before the byte count, so the count is that of the UTF-8
        // form. The view points into SQLite's memory and is valid only until the next step, reset
        // or finalize.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return p ? std::string_view(p, size_t(sqlite3_column_bytes(m_stmt, index)))
                 : std::string_view();
    }
    std::span<const std::byte> blob(int index) const override
    {
        const auto* p = static_cast<const std::byte*>(sqlite3_column_blob(m_stmt, index));
        return {p, size_t(sqlite3_column_bytes(m_stmt, index))};
    }
    double date(int index) const override { return sqlite3_column_double(m_stmt, index); }

private:
    // The declared type; for expressions, the storage class of the first row's value.
    server::ColumnType typeOf(int index) const
    {
        const char* declared = sqlite3_column_decltype(m_stmt, index);
        if (declared) {
            // The order of the tests decides: TIMESTAMP becomes Date, varchar(40) Text, and a type
            // that matches none, such as number, becomes Number.
            const std::string t = upper(declared);
            if (t.find("DATE") != std::string::npos || t.find("TIME") != std::string::npos)
                return server::ColumnType::Date;
            if (t.find("INT") != std::string::npos)
                return server::ColumnType::Integer;
            if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos)
                return server::ColumnType::Text;
            if (t.find("BLOB") != std::string::npos)
                return server::ColumnType::Blob;
            return server::ColumnType::Number;
        }
        // An expression such as count(*) has no declared type, so only a current row can tell;
        // ora_sysdate() returns a double and therefore reports Number.
        if (!m_pending)
            return server::ColumnType::Unknown;
        switch (sqlite3_column_type(m_stmt, index)) {
        case SQLITE_INTEGER:
            return server::ColumnType::Integer;
        case SQLITE_FLOAT:
            return server::ColumnType::Number;
        case SQLITE_TEXT:
            return server::ColumnType::Text;
        case SQLITE_BLOB:
            return server::ColumnType::Blob;
        default:
            return server::ColumnType::Unknown;
        }
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    std::vector<std::string> m_names;
    bool m_hideRows;
    bool m_pending = false;
    std::int64_t m_changes = 0;
    std::vector<server::ColumnType> m_types;
};

FakeSession* sessionOf(sqlite3_context* context)
{
    return static_cast<FakeSession*>(sqlite3_user_data(context));
}

} // namespace

// Bodies of the SQL functions. SQLite enforces the argument count given at registration, so v[0]
// and v[1] are read without a check.
struct FakeRoutines
{
    static void getEmpresa(sqlite3_context* c, int, sqlite3_value**)
    {
        FakeSession* s = sessionOf(c);
        if (s->m_company)
            sqlite3_result_double(c, *s->m_company);
        else
            sqlite3_result_null(c);
    }
    static void setEmpresa(sqlite3_context* c, int, sqlite3_value** v)
    {
        FakeSession* s = sessionOf(c);
        if (sqlite3_value_type(v[0]) == SQLITE_NULL)
            s->m_company.reset();
        else
            s->m_company = sqlite3_value_double(v[0]);
        sqlite3_result_null(c);
    }
    static void setNls(sqlite3_context* c, int, sqlite3_value**)
    {
        sessionOf(c)->m_nls = true;
        sqlite3_result_null(c);
    }
    static void sysdate(sqlite3_context* c, int, sqlite3_value**)
    {
        sqlite3_result_double(c, sessionOf(c)->sysdate());
    }
    // The expected password comes from the database file, so one set through another session on
    // that file counts too. With no stored password, a NULL argument or another role name the call
    // fails; raise then turns the text into OracleError 1979, and m_role stays as it was.
    static void setRole(sqlite3_context* c, int, sqlite3_value** v)
    {
        FakeSession* s = sessionOf(c);
        const auto* role = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
        const auto* given = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(s->m_db, "select value from fake_settings where name = 'role'", -1,
                           &stmt, nullptr);
        bool ok = false;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW && given) {
            const auto* expected = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            ok = expected && std::strcmp(expected, given) == 0;
        }
        sqlite3_finalize(stmt);
        if (!ok || !role || upper(role) != "ORBEX_USER") {
            sqlite3_result_error(
                c, "ORA-01979: missing or invalid password for role 'ORBEX_USER'", -1);
            return;
        }
        s->m_role = true;
        sqlite3_result_null(c);
    }
};

// The functions keep the raw session pointer, which stays valid when the unique_ptr is handed out,
// as the object itself does not move. An exception on the way destroys the session and so closes
// the handle.
std::unique_ptr<FakeSession> FakeSession::open(const std::string& file,
                                               const server::SessionOptions& options)
{
    std::unique_ptr<FakeSession> s(new FakeSession);
    if (sqlite3_open(file.c_str(), &s->m_db) != SQLITE_OK)
        throw server::OracleError(12154, "TNS:could not resolve the connect identifier specified");
    s->m_user = upper(options.user);
    // Reopening a file keeps its tables, and dual stays at one row because the insert runs only
    // when it is empty. The session table is temporary, so each connection has its own.
    s->exec("pragma synchronous=off;"
            "create table if not exists dual(dummy text);"
            "insert into dual select 'X' where not exists (select 1 from dual);"
            "create table if not exists fake_settings(name text primary key, value text);"
            "create table if not exists orbex_fis__empresa(codigo_empresa integer primary key,"
            " razao_social varchar(100), nome_fantasia varchar(60), logotipo blob);"
            "create temp table orbex__orbex_session(name varchar(40), c_value varchar(200),"
            " n_value number);");
    const int utf8 = SQLITE_UTF8;
    sqlite3_create_function(s->m_db, "orbex__pkg_orbex__get_empresa", 0, utf8, s.get(),
                            FakeRoutines::getEmpresa, nullptr, nullptr);
    sqlite3_create_function(s->m_db, "orbex__pkg_orbex__set_empresa", 1, utf8, s.get(),
                            FakeRoutines::setEmpresa, nullptr, nullptr);
    sqlite3_create_function(s->m_db, "orbex__set_nls_parameters", 0, utf8, s.get(),
                            FakeRoutines::setNls, nullptr, nullptr);
    sqlite3_create_function(s->m_db, "ora_sysdate", 0, utf8, s.get(), FakeRoutines::sysdate,
                            nullptr, nullptr);
    sqlite3_create_function(s->m_db, "fake_set_role", 2, utf8, s.get(), FakeRoutines::setRole,
                            nullptr, nullptr);
    return s;
}

FakeSession::~FakeSession()
{
    // The v2 form puts off the real close until the last statement is finalized, where
    // sqlite3_close would refuse and leave the connection open.
    sqlite3_close_v2(m_db);
}

void FakeSession::setRolePassword(const std::string& password)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(m_db, "insert or replace into fake_settings values ('role', ?)", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, password.c_str(), int(password.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
}

// Runs a whole script as plain SQLite, past rewrite, so tables go by their stored names. The
// message is copied before SQLite's buffer is freed.
void FakeSession::exec(const std::string& sqliteText)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sqliteText.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "error";
        sqlite3_free(error);
        throw server::OracleError(20000, message);
    }
}

double FakeSession::sysdate() const
{
    return m_hasFixedSysdate ? m_fixedSysdate : datetime::now();
}

// Works by pattern, not by parsing. SET ROLE and a BEGIN block around a single call become a
// SELECT and set hideRows; in other text the names are replaced in place.
std::string FakeSession::rewrite(const std::string& oracleSql, bool* hideRows)
{
    using std::regex;
    constexpr auto icase = regex::icase | regex::ECMAScript;
    std::smatch m;
    *hideRows = false;

    // Plain SQLite text needs no rewriting (and std::regex is slow).
    const std::string upperText = upper(oracleSql);
    bool dialect = false;
    // Each rewrite below needs a word here that its input contains, or it is never reached.
    for (const char* word : {"ROLE", "BEGIN", "GET_EMPRESA", "SYSDATE", "DELETE", "ORBEX"})
        dialect = dialect || upperText.find(word) != std::string::npos;
    if (!dialect)
        return oracleSql;

    static const regex setRoleQuoted(
        R"re(^\s*SET\s+ROLE\s+(\w+)\s+IDENTIFIED\s+BY\s+"([^"]*)"\s*$)re", icase);
    static const regex setRoleBare(R"(^\s*SET\s+ROLE\s+(\w+)\s+IDENTIFIED\s+BY\s+(\S+)\s*$)",
                                   icase);
    // The quoted form is tried first, since the bare one would also accept "abc" and keep the
    // quotation marks as part of the password.
    if (std::regex_match(oracleSql, m, setRoleQuoted)
        || std::regex_match(oracleSql, m, setRoleBare)) {
        std::string password = m[2].str();
        std::string quoted;
        for (char c : password)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        *hideRows = true;
        return "SELECT fake_set_role('" + m[1].str() + "', '" + quoted + "')";
    }

    std::string text = oracleSql;
    // BEGIN ORBEX.PKG_ORBEX.Set_Empresa(3); END; becomes SELECT orbex__pkg_orbex__set_empresa(3).
    // A call without parentheses leaves m[2] empty and still gets the () that SQLite needs.
    static const regex block(R"(^\s*BEGIN\s+([\w.]+)\s*(?:\((.*)\))?\s*;\s*END\s*;\s*$)", icase);
    if (std::regex_match(text, m, block)) {
        std::string routine = lower(m[1].str());
        for (size_t p; (p = routine.find('.')) != std::string::npos;)
            routine.replace(p, 1, "__");
        *hideRows = true;
        text = "SELECT " + routine + "(" + m[2].str() + ")";
    }
    // Must run before the schema names are replaced, which would leave
    // ORBEX__PKG_ORBEX.Get_Empresa, a text this pattern no longer finds.
    static const regex getEmpresa(R"(\bORBEX\.PKG_ORBEX\.Get_Empresa\b)", icase);
    text = std::regex_replace(text, getEmpresa,
                              "orbex__pkg_orbex__get_empresa()");
    static const regex sysdate(R"(\bSYSDATE\b)", icase);
    text = std::regex_replace(text, sysdate, "ora_sysdate()");
    static const regex deleteWithoutFrom(R"(^(\s*delete)\s+(?!from\b))", icase);
    text = std::regex_replace(text, deleteWithoutFrom, "$1 from ");
    // orbex_pcp.pre_etiqueta becomes orbex_pcp__pre_etiqueta. The case is kept, as SQLite matches
    // table names without regard to it.
    static const regex schemaName(R"(\b(orbex|orbex_fis|orbex_pcp)\.(\w+)\b)", icase);
    text = std::regex_replace(text, schemaName,
                              "$1__$2");
    return text;
}

std::unique_ptr<server::Statement> FakeSession::prepare(const std::string& oracleSql)
{
    bool hideRows = false;
    const std::string rewritten = rewrite(oracleSql, &hideRows);
    // Binds become ?NNN, one number per distinct name, as the server numbers them.
    const db::SqlParams params = db::parseSqlParams(QString::fromStdString(rewritten));
    std::string sqliteText;
    int occurrence = 0;
    const std::string positional = params.positional.toStdString();
    char quote = 0;
    // Tracks quotes so that a ? inside a literal or a quoted name stays as it is. A doubled quote
    // closes and reopens at once, so it needs no case of its own.
    for (char c : positional) {
        if (quote) {
            quote = c == quote ? 0 : quote;
            sqliteText += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            sqliteText += c;
        } else if (c == '?') {
            // With occurrences 0, 1, 0 the three marks become ?1, ?2 and ?1, so a name used twice
            // is bound once, at the number the bind methods reach with index + 1.
            sqliteText += "?" + std::to_string(params.occurrences.at(occurrence++) + 1);
        } else {
            sqliteText += c;
        }
    }
    std::vector<std::string> names;
    for (const QString& name : params.names)
        names.push_back(name.toUpper().toStdString());

    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sqliteText.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        raise(m_db);
    return std::make_unique<FakeStatement>(m_db, stmt, std::move(names), hideRows);
}

// Offers no way to set binds, so they stay NULL, and any rows are dropped with the statement on
// return.
void FakeSession::execute(const std::string& oracleSql)
{
    auto statement = prepare(oracleSql);
    statement->execute();
}

} // namespace orbex::test
