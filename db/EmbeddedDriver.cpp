#include "db/EmbeddedDriver.h"

#include <cstdint>
#include <limits>

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "server/OracleError.h"

namespace orbex::db {

namespace {

EmbeddedSessionOpener& customOpener()
{
    static EmbeddedSessionOpener opener;
    return opener;
}

[[noreturn]] void rethrow(const server::OracleError& e)
{
    throw DatabaseError(QString::fromUtf8(e.what()));
}

// Someone else's session, checked before every use: the other side may close it whenever it
// likes, and a closed session must fail the next statement, never be read through. The
// session's SQLite connection is remembered too, so that another session opened later at the
// same address is not taken for the one adopted.
class AdoptedSession
{
public:
    AdoptedSession() = default;
    explicit AdoptedSession(server::Session* session)
        : m_session(session), m_connection(session->connection())
    { }

    // Throws when an adopted session is no longer the one adopted; nothing to check for a
    // session of the connection's own.
    void check() const
    {
        if (!m_session)
            return;
        // Checked before every row: the registry of live sessions is asked again only when
        // some session has ended since the adopted one was last found live.
        const std::uint64_t ended = server::Session::endedCount();
        if (ended == m_liveWhileEnded)
            return;
        if (!server::Session::isLive(m_session) || m_session->connection() != m_connection)
            throw DatabaseError(QStringLiteral(
                "A sessão do servidor Orbex recebida do sistema foi fechada; o sistema precisa "
                "repassar uma sessão aberta (DBSync) antes de continuar."));
        m_liveWhileEnded = ended;
    }

    server::Session& get() const
    {
        check();
        return *m_session;
    }

private:
    server::Session* m_session = nullptr;
    sqlite3* m_connection = nullptr;
    // The ended-session count at which the session was last found live; none yet.
    mutable std::uint64_t m_liveWhileEnded = std::numeric_limits<std::uint64_t>::max();
};

FieldType fieldType(server::ColumnType type)
{
    switch (type) {
    case server::ColumnType::Integer: return FieldType::Integer;
    case server::ColumnType::Number: return FieldType::Float;
    case server::ColumnType::Text: return FieldType::Text;
    case server::ColumnType::Date:
        return FieldType::DateTime; // the server's DATE carries the time of day
    case server::ColumnType::Blob: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

class EmbeddedCursor final : public Cursor
{
public:
    EmbeddedCursor(std::unique_ptr<server::Statement> statement, AdoptedSession session)
        : m_statement(std::move(statement)), m_session(session)
    { }

    int paramCount() const override { return m_statement->paramCount(); }
    QString paramName(int index) const override
    {
        return QString::fromStdString(m_statement->paramName(index));
    }

    void bindNull(int index) override
    {
        m_session.check();
        try {
            m_statement->bindNull(index);
        } catch (const server::OracleError& e) {
            rethrow(e);
        }
    }
    void bindNumber(int index, double value) override
    {
        m_session.check();
        try {
            m_statement->bindNumber(index, value);
        } catch (const server::OracleError& e) {
            rethrow(e);
        }
    }
    void bindText(int index, const QString& value) override
    {
        const QByteArray utf8 = value.toUtf8();
        m_session.check();
        try {
            m_statement->bindText(index, std::string_view(utf8.constData(), size_t(utf8.size())));
        } catch (const server::OracleError& e) {
            rethrow(e);
        }
    }
    void bindDate(int index, DateTime value) override
    {
        m_session.check();
        try {
            m_statement->bindDate(index, value);
        } catch (const server::OracleError& e) {
            rethrow(e);
        }
    }

    void execute() override
    {
        m_session.check();
        try {
            m_statement->execute();
        } catch (const server::OracleError& e) {
            rethrow(e);
        }
        if (m_statement->returnsRows() && m_types.empty()) {
            const int n = m_statement->columnCount();
            m_types.reserve(n);
            for (int i = 0; i < n; ++i)
                m_types.push_back(fieldType(m_statement->columnType(i)));
        }
    }

    bool fetch() override
    {
        m_session.check();
        try {
            return m_statement->next();
        } catch (const server::OracleError& e) {
            rethrow(e);
        }
    }

    bool returnsRows() const override { return m_statement->returnsRows(); }
    qint64 rowsAffected() const override { return m_statement->rowsAffected(); }

    int columnCount() const override { return m_statement->columnCount(); }
    QString columnName(int index) const override
    {
        return QString::fromStdString(m_statement->columnName(index));
    }
    FieldType columnType(int index) const override { return m_types.at(index); }

    bool isNull(int index) const override { return m_statement->isNull(index); }
    double number(int index) const override { return m_statement->number(index); }
    qint64 integer(int index) const override { return m_statement->integer(index); }
    QString text(int index) const override
    {
        const std::string_view text = m_statement->text(index);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    QByteArray blob(int index) const override
    {
        const std::span<const std::byte> bytes = m_statement->blob(index);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    DateTime date(int index) const override { return m_statement->date(index); }

private:
    std::unique_ptr<server::Statement> m_statement;
    AdoptedSession m_session; // not adopted for a session of the connection's own
    std::vector<FieldType> m_types;
};

class EmbeddedConnection final : public Connection
{
public:
    // Adopted: the session belongs to someone else and is never closed here.
    explicit EmbeddedConnection(server::Session* adopted) : m_session(adopted), m_adopted(adopted)
    { }
    explicit EmbeddedConnection(std::unique_ptr<server::Session> own)
        : m_own(std::move(own)), m_session(m_own.get())
    { }

    std::unique_ptr<Cursor> prepare(const QString& sql) override
    {
        server::Session& session = m_own ? *m_own : m_adopted.get();
        try {
            return std::make_unique<EmbeddedCursor>(session.prepare(sql.toStdString()), m_adopted);
        } catch (const server::OracleError& e) {
            rethrow(e);
        }
    }
    void* nativeHandle() const override { return m_session; }
    bool isOwn() const override { return m_own != nullptr; }

private:
    std::unique_ptr<server::Session> m_own;
    server::Session* m_session;
    AdoptedSession m_adopted;
};

} // namespace

EmbeddedSessionOpener setEmbeddedSessionOpener(EmbeddedSessionOpener opener)
{
    EmbeddedSessionOpener previous = std::move(customOpener());
    customOpener() = std::move(opener);
    return previous;
}

std::unique_ptr<Connection> adoptEmbedded(void* handle)
{
    // Only a session the server knows to be open: anything else would be read as one.
    if (!server::Session::isLive(handle))
        throw DatabaseError(QStringLiteral(
            "A conexão recebida não é uma sessão aberta do servidor Orbex embutido."));
    return std::make_unique<EmbeddedConnection>(static_cast<server::Session*>(handle));
}

std::unique_ptr<Connection> openEmbedded(const Database& database)
{
    const QString file = database.paramValue(QStringLiteral("SERVER NAME"));
    const QString user = database.paramValue(QStringLiteral("USER NAME"));
    if (file.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral(
            "A conexão não tem o parâmetro SERVER NAME (arquivo do banco de dados)."));
    server::SessionOptions options;
    options.user = user.toStdString();
    try {
        std::unique_ptr<server::Session> session = customOpener()
                                                       ? customOpener()(file.toStdString(), options)
                                                       : server::Session::open(file.toStdString(),
                                                                               options);
        if (!session)
            throw DatabaseError(QStringLiteral("Não foi possível abrir o banco de dados."));
        return std::make_unique<EmbeddedConnection>(std::move(session));
    } catch (const server::OracleError& e) {
        rethrow(e);
    }
}

} // namespace orbex::db
