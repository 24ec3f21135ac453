/*
 * Holds the host's database login in one of two forms, the embedded server or ODBC, behind one
 * interface. Constructing either form logs in, so a session that exists can run statements at
 * once. The shared code decides which SQL and which rows are sent and in what order, while the
 * chosen form decides how they reach the database. Errors travel as exceptions up to the caller.
 */
#include "host/HostSession.h"

#include <cmath>
#include <stdexcept>

#include "host/HostOptions.h"
#include "host/HostStatements.h"
#include "server/Session.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace orbex::host {

// Each position repeats the row's place in the list and ends up in n_value: language 2 becomes the
// row LANGUAGE with text "2" and position 4.
QList<SessionRow> sessionRows(const QString& serverName, const QString& userName, double company,
                              int language)
{
    return {
        {QStringLiteral("SERVER NAME"), serverName, 1},
        {QStringLiteral("USER NAME"), userName, 2},
        {QStringLiteral("DEFAULT COMPANY"), companyText(company), 3},
        {QStringLiteral("LANGUAGE"), QString::number(language), 4},
    };
}

// The statements run in this order, and the first that fails throws, so the later ones are not
// sent. Nothing here undoes those that already ran.
void HostSession::prepareSession(double company, const std::optional<QString>& rolePassword)
{
    // No password skips the role altogether, while a present but empty one still sends SET ROLE. A
    // zero character is refused too, since the ODBC session passes its SQL as zero-terminated
    // text.
    if (rolePassword) {
        // Oracle's quoted form: a password cannot close the quotes and change the statement.
        if (rolePassword->contains(QLatin1Char('"')) || rolePassword->contains(QChar(0)))
            throw std::runtime_error("A senha do papel ORBEX_USER contém um caractere inválido.");
        execute(QStringLiteral("SET ROLE ORBEX_USER IDENTIFIED BY \"%1\"").arg(*rolePassword));
    }
    execute(QStringLiteral("BEGIN ORBEX.SET_NLS_PARAMETERS; END;"));
    // The company goes into the block as plain text, and NaN or infinity has no numeric literal in
    // SQL. The role and the language parameters are already set when this throws.
    if (!std::isfinite(company))
        throw std::runtime_error("Empresa inválida.");
    execute(
        QStringLiteral("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(%1); END;").arg(companyText(company)));
}

void HostSession::writeSessionRows(const QList<SessionRow>& rows)
{
    // Only % is a wildcard here; the asterisks are literal. The pattern therefore matches the
    // prefix insertSessionRow puts before each name, and a repeated hand-over replaces the rows
    // instead of doubling them.
    execute(QStringLiteral("delete orbex.orbex_session where name like '*BDE*%'"));
    for (const SessionRow& row : rows)
        insertSessionRow(row);
}

namespace {

// Owns the server session and lends its raw pointer through handle(), so whoever receives that
// pointer must stop using it before this object is destroyed.
class EmbeddedSession : public HostSession
{
public:
    EmbeddedSession(const QString& file, const QString& user) : m_file(file), m_user(user)
    {
        server::SessionOptions options;
        options.user = user.toStdString();
        m_session = server::Session::open(file.toStdString(), options);
    }

    void* handle() const override { return m_session.get(); }
    void execute(const QString& sql) override { m_session->execute(sql.toStdString()); }
    void insertSessionRow(const SessionRow& row) override
    {
        // Parameters count from 0 here, but from 1 in the ODBC session. A row DEFAULT COMPANY at
        // position 3 is stored under "*BDE*DEFAULT COMPANY" with n_value 3.
        auto statement = m_session->prepare(kSqlInsereLinhaSessao);
        statement->bindText(0, (QStringLiteral("*BDE*") + row.name).toStdString());
        if (row.value)
            statement->bindText(1, row.value->toStdString());
        else
            statement->bindNull(1);
        statement->bindNumber(2, row.position);
        statement->execute();
    }
    QString serverName() const override { return m_file; }
    QString userName() const override { return m_user; }

private:
    QString m_file;
    QString m_user;
    std::unique_ptr<server::Session> m_session;
};

// ODBC diagnostics of a handle as one text.
QString odbcError(SQLSMALLINT type, SQLHANDLE handle)
{
    QString text;
    // Five characters of SQLSTATE and the terminating zero.
    SQLCHAR state[6];
    SQLCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Diagnostic records are numbered from 1. The loop ends at the first call that does not return
    // plain success, as happens past the last record.
    for (SQLSMALLINT i = 1;
         SQLGetDiagRecA(type, handle, i, state, &native, message, sizeof message, &length)
         == SQL_SUCCESS;
         ++i) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(reinterpret_cast<const char*>(message));
    }
    // The result must not be empty: finish() reads an empty text as success, so a failure without
    // any record would otherwise go unnoticed.
    return text.isEmpty() ? QStringLiteral("Erro de ODBC.") : text;
}

// The handle passed must be the one that carries the diagnostics, which for a failed allocation is
// the parent. Success with information passes without an exception.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc))
        throw std::runtime_error(odbcError(type, handle).toStdString());
}

class OdbcSession : public HostSession
{
public:
    explicit OdbcSession(const QString& connectionString)
    {
        check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), SQL_HANDLE_ENV, m_env);
        // Must come before the connection handle is allocated: the driver manager refuses that
        // allocation until the environment has declared its ODBC version.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        check(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env);
        QByteArray text = connectionString.toUtf8();
        // With no prompt allowed, the connection string must already hold everything the driver
        // needs. The local byte array gives the call the writable buffer its signature asks for.
        check(SQLDriverConnectA(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, m_dbc);
        m_connected = true;
        // The description shows the data source, never the password.
        for (const QString& part : connectionString.split(QLatin1Char(';'))) {
            const QString key = part.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
            const QString value = part.section(QLatin1Char('='), 1);
            // DSN wins over DATABASE in either order: "DATABASE=a;DSN=b" first stores a, then
            // replaces it with b, and the reverse order leaves b alone. The value is all that
            // follows the first equals sign, so it may contain others.
            if (key == u"DSN" || (key == u"DATABASE" && m_server.isEmpty()))
                m_server = value;
            else if (key == u"UID")
                m_user = value;
        }
    }
    // The order is fixed by ODBC: a connection handle cannot be freed while connected, nor an
    // environment while it still has connection handles.
    ~OdbcSession() override
    {
        if (m_connected)
            SQLDisconnect(m_dbc);
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        if (m_env)
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    void* handle() const override { return m_dbc; }
    void execute(const QString& sql) override
    {
        SQLHSTMT stmt = statement();
        QByteArray text = sql.toUtf8();
        const SQLRETURN rc = SQLExecDirectA(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
        finish(stmt, rc);
    }
    void insertSessionRow(const SessionRow& row) override
    {
        SQLHSTMT stmt = statement();
        // ODBC knows only unnamed markers, so the names become question marks. The binding numbers
        // below rely on name, value and position appearing in that order in the shared statement.
        QByteArray sql = QByteArray(kSqlInsereLinhaSessao)
                             .replace(":name", "?")
                             .replace(":value", "?")
                             .replace(":pos", "?");
        QByteArray name = (QStringLiteral("*BDE*") + row.name).toUtf8();
        QByteArray value = row.value ? row.value->toUtf8() : QByteArray();
        // Binding stores addresses, not contents: the texts, lengths and position must stay alive
        // and unchanged until the statement has executed.
        SQLLEN nameLength = name.size();
        // The indicator, not the buffer, tells NULL from an empty text: a missing value sends
        // SQL_NULL_DATA, an empty one sends length 0.
        SQLLEN valueLength = row.value ? SQLLEN(value.size()) : SQLLEN(SQL_NULL_DATA);
        double position = row.position;
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, name.size() + 1, 0,
                         name.data(), name.size(), &nameLength);
        // The extra one keeps the declared column size above zero when the value is empty or NULL;
        // the length actually sent comes from the indicator.
        SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, value.size() + 1, 0,
                         value.data(), value.size(), &valueLength);
        SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &position, 0,
                         nullptr);
        const SQLRETURN rc = SQLExecDirectA(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        finish(stmt, rc);
    }
    QString serverName() const override { return m_server; }
    QString userName() const override { return m_user; }

private:
    SQLHSTMT statement()
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        check(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt), SQL_HANDLE_DBC, m_dbc);
        return stmt;
    }
    // Takes over the statement handle and frees it on success and failure alike, so callers must
    // not use it afterwards.
    static void finish(SQLHSTMT stmt, SQLRETURN rc)
    {
        // SQL_NO_DATA: a delete or update that touched no row.
        const QString error = (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
                                  ? QString()
                                  : odbcError(SQL_HANDLE_STMT, stmt);
        // Freeing the handle discards its diagnostics, so the error text is read before this, and
        // the exception is thrown only after it.
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    }

    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    QString m_server;
    QString m_user;
};

} // namespace

std::unique_ptr<HostSession> HostSession::openEmbedded(const QString& file, const QString& user)
{
    return std::make_unique<EmbeddedSession>(file, user);
}

std::unique_ptr<HostSession> HostSession::openOdbc(const QString& connectionString)
{
    return std::make_unique<OdbcSession>(connectionString);
}

} // namespace orbex::host
