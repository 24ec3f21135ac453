/*
 * Runs SQL through ODBC on a connection that is either adopted or opened from the parameter list.
 * The connection prepares cursors; a cursor keeps bound values in its own buffers, hands their
 * addresses to the driver on execute, and copies each fetched row into column buffers that the
 * accessors read. The order is therefore bind, execute, fetch, read. Failed ODBC calls mostly
 * surface as DatabaseError carrying the driver's diagnostics. A cursor's statement lives on the
 * connection's handle, so the cursor must be destroyed before its connection.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <QDateTime>

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/ReadableMemory.h"
#include "db/SqlParams.h"
#include "server/sql/Calendar.h"

namespace orbex::db {

namespace {

// Texts cross the ODBC API as UTF-16 through the wide entry points (the "W" functions and
// SQL_C_WCHAR), which is what QString holds: no code page stands between the user's text and
// the server, on Windows as anywhere else.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16 units");

// The ODBC prototypes take non-const pointers even for input, hence the cast. The result points
// into the string's own zero-terminated buffer, so the QString must stay alive and unchanged for
// as long as the driver may read it.
SQLWCHAR* wide(const QString& text)
{
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
}

// Copies the units, so the source buffer can be reused at once; size counts UTF-16 units, not
// bytes.
QString fromWide(const SQLWCHAR* data, qsizetype size)
{
    return QString(reinterpret_cast<const QChar*>(data), size);
}

// Joins the diagnostic records of a handle, numbered from 1, until the driver has no more. Call it
// before any other ODBC call on that handle, since the next call replaces its diagnostics, and
// before the handle is freed.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // The driver reports the full length even when it had to cut the message: for 1500 units
        // the buffer holds 1023 and a terminator, so 1023 are taken.
        const qsizetype size = std::clamp<qsizetype>(length, 0, qsizetype(std::size(message)) - 1);
        messages.append(fromWide(message, size));
    }
    return messages.isEmpty() ? QStringLiteral("Erro ODBC sem diagnóstico.")
                              : messages.join(QLatin1Char('\n'));
}

// SQL_SUCCESS_WITH_INFO passes as success, which the partial reads below depend on. SQL_NO_DATA
// does not, so callers that expect it test for it first.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (SQL_SUCCEEDED(rc))
        return;
    // An invalid handle has no diagnostics to ask for, so the message is a fixed one.
    if (rc == SQL_INVALID_HANDLE)
        throw DatabaseError(QStringLiteral("Identificador de conexão ODBC inválido."));
    throw DatabaseError(diagnostics(handleType, handle));
}

// The type chosen here also decides how read() fetches the column and which accessor has its
// value. DECIMAL and NUMERIC become Float and so travel as double; a type without a case becomes
// Unknown and is read as text.
FieldType fieldType(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_GUID: return FieldType::Text;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return FieldType::Memo;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: return FieldType::Integer;
    case SQL_BIGINT: return FieldType::LargeInt;
    case SQL_BIT: return FieldType::Boolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: return FieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE: return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME: return FieldType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return FieldType::Blob;
    default: return FieldType::Unknown;
    }
}

// ODBC counts the fraction in nanoseconds: 123456789 becomes 123 ms and the rest is dropped. A
// date that QDate rejects gives 0.
DateTime fromTimestamp(const TIMESTAMP_STRUCT& ts)
{
    const QDate date(ts.year, ts.month, ts.day);
    const QTime time(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000));
    return datetime::fromQDateTime(QDateTime(date, time));
}

// The reverse of fromTimestamp, through local time as well: 250 ms becomes a fraction of
// 250000000.
TIMESTAMP_STRUCT toTimestamp(DateTime value)
{
    const QDateTime dt = datetime::toQDateTime(value);
    TIMESTAMP_STRUCT ts = {};
    ts.year = SQLSMALLINT(dt.date().year());
    ts.month = SQLUSMALLINT(dt.date().month());
    ts.day = SQLUSMALLINT(dt.date().day());
    ts.hour = SQLUSMALLINT(dt.time().hour());
    ts.minute = SQLUSMALLINT(dt.time().minute());
    ts.second = SQLUSMALLINT(dt.time().second());
    ts.fraction = SQLUINTEGER(dt.time().msec()) * 1000000u;
    return ts;
}

class OdbcCursor final : public Cursor
{
public:
    OdbcCursor(SQLHDBC dbc, const QString& sql) : m_params(parseSqlParams(sql))
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt), SQL_HANDLE_DBC, dbc);
        // One slot per name, not per marker. SQLBindParameter keeps addresses inside these
        // elements until SQLExecute reads them, so the vector must not be resized after this. A
        // slot nobody binds stays Null and is sent as NULL.
        m_binds.resize(m_params.names.size());
        // Ended by its terminating zero rather than a length: a driver manager that hands the
        // text on to a driver without wide entry points measures the converted text itself.
        const SQLRETURN rc = SQLPrepareW(m_stmt, wide(m_params.positional), SQL_NTS);
        if (!SQL_SUCCEEDED(rc)) {
            // A constructor that throws never reaches its destructor, so the statement is freed
            // here, after its diagnostics have been read.
            const QString message = diagnostics(SQL_HANDLE_STMT, m_stmt);
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
            m_stmt = nullptr;
            throw DatabaseError(message);
        }
    }

    ~OdbcCursor() override
    {
        if (m_stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }

    int paramCount() const override { return int(m_params.names.size()); }
    QString paramName(int index) const override { return m_params.names.at(index); }

    // The bind methods only store the value; the driver sees nothing until execute(). Values stay
    // in their slots, so a repeated execute() needs just the changed ones bound again. An index
    // out of range throws std::out_of_range.
    void bindNull(int index) override { m_binds.at(index).kind = Bind::Null; }
    void bindNumber(int index, double value) override
    {
        Bind& b = m_binds.at(index);
        b.kind = Bind::Number;
        b.number = value;
    }
    void bindText(int index, const QString& value) override
    {
        Bind& b = m_binds.at(index);
        b.kind = Bind::Text;
        b.text = value;
    }
    void bindDate(int index, DateTime value) override
    {
        Bind& b = m_binds.at(index);
        b.kind = Bind::Date;
        b.timestamp = toTimestamp(value);
    }

    void execute() override
    {
        // A statement with an open result set cannot be executed again, so the previous one is
        // closed first; with none open this does nothing. The old parameter bindings are then
        // released before the markers are bound anew.
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
        // Every occurrence of a name is its own ODBC marker, all reading the one buffer.
        for (qsizetype k = 0; k < m_params.occurrences.size(); ++k)
            bindMarker(SQLUSMALLINT(k + 1), m_binds[m_params.occurrences.at(k)]);
        SQLRETURN rc = SQLExecute(m_stmt);
        // ODBC 3 answers SQL_NO_DATA when an UPDATE or DELETE matches no row. That is no failure:
        // the affected count simply stays 0.
        if (rc != SQL_NO_DATA)
            check(rc, SQL_HANDLE_STMT, m_stmt);
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(m_stmt, &columns), SQL_HANDLE_STMT, m_stmt);
        // Described on the first execution only; later ones keep the column list and the buffers
        // at the size they have grown to.
        if (columns > 0 && m_columns.empty())
            describe(columns);
        m_rowsAffected = 0;
        // A driver that cannot tell the count reports -1, which leaves the result at 0. Statements
        // with result columns are not asked and also report 0.
        if (columns == 0) {
            SQLLEN count = 0;
            if (SQL_SUCCEEDED(SQLRowCount(m_stmt, &count)) && count > 0)
                m_rowsAffected = count;
        }
        m_returnsRows = columns > 0;
    }

    bool fetch() override
    {
        // Covers a cursor not yet executed and a statement without a result set, where SQLFetch
        // would report an error.
        if (!m_returnsRows)
            return false;
        const SQLRETURN rc = SQLFetch(m_stmt);
        if (rc == SQL_NO_DATA)
            return false;
        check(rc, SQL_HANDLE_STMT, m_stmt);
        // Every column is read right away and in ascending order, the order that many drivers
        // demand of SQLGetData.
        for (qsizetype i = 0; i < qsizetype(m_columns.size()); ++i)
            read(SQLUSMALLINT(i + 1), m_columns[i]);
        return true;
    }

    bool returnsRows() const override { return m_returnsRows; }
    qint64 rowsAffected() const override { return m_rowsAffected; }

    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int index) const override { return m_columns.at(index).name; }
    FieldType columnType(int index) const override { return m_columns.at(index).type; }

    // These accessors read the buffers of the last fetched row and do not check the index. Only
    // the member matching the column's type is filled, so text() on a Float column does not give
    // its digits; see read() for which type fills what.
    bool isNull(int index) const override { return m_columns[index].null; }
    double number(int index) const override { return m_columns[index].number; }
    qint64 integer(int index) const override { return m_columns[index].integer; }
    QString text(int index) const override
    {
        const Column& c = m_columns[index];
        // The length bounds the copy because the buffer may still hold the tail of a longer value:
        // after "abcdef", a row with "xy" has length 2.
        return fromWide(c.wide.data(), c.length);
    }
    QByteArray blob(int index) const override
    {
        const Column& c = m_columns[index];
        return QByteArray(c.bytes.data(), c.length);
    }
    DateTime date(int index) const override { return m_columns[index].date; }

private:
    // The value of one parameter together with the storage the driver reads it from; kind tells
    // which member counts.
    struct Bind
    {
        enum Kind { Null, Number, Text, Date } kind = Null;
        double number = 0;
        QString text;
        TIMESTAMP_STRUCT timestamp = {};
        // Read by the driver during SQLExecute: SQL_NULL_DATA, or the length in bytes for a text.
        // It has to live as long as the value beside it.
        SQLLEN indicator = 0;
    };

    struct Column
    {
        QString name;
        FieldType type = FieldType::Unknown;
        bool null = true;
        double number = 0;
        qint64 integer = 0;
        DateTime date = 0;
        std::vector<SQLWCHAR> wide; // text values, in UTF-16 units; reused from row to row
        std::vector<char> bytes;    // blob values; reused from row to row
        qsizetype length = 0;       // units of the value in wide or bytes
    };

    // Binds one marker to a slot. The slot comes by reference because its addresses are kept by
    // the driver; a copy would be gone before SQLExecute. Markers that share a slot rewrite the
    // same indicator with the same value.
    void bindMarker(SQLUSMALLINT marker, Bind& b)
    {
        SQLRETURN rc = SQL_SUCCESS;
        switch (b.kind) {
        case Bind::Null:
            b.indicator = SQL_NULL_DATA;
            // No type is known for a NULL, so it is sent as a text one character wide with no data
            // pointer.
            rc = SQLBindParameter(m_stmt, marker, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                                  nullptr, 0, &b.indicator);
            break;
        case Bind::Number:
            b.indicator = 0;
            rc = SQLBindParameter(m_stmt, marker, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  &b.number, 0, &b.indicator);
            break;
        case Bind::Text:
            // Lengths in bytes, the column size in characters.
            b.indicator = SQLLEN(b.text.size() * sizeof(SQLWCHAR));
            // For "ação" the indicator is 8 and the column size 4. An empty text has indicator 0
            // but still declares size 1, because a column size of 0 is refused by some drivers.
            rc = SQLBindParameter(m_stmt, marker, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  SQLULEN(qMax<qsizetype>(1, b.text.size())), 0, wide(b.text),
                                  b.indicator, &b.indicator);
            break;
        case Bind::Date:
            b.indicator = 0;
            // 23 is the width of "yyyy-mm-dd hh:mm:ss.fff" and 3 its fraction digits, matching the
            // millisecond precision of toTimestamp.
            rc = SQLBindParameter(m_stmt, marker, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                  SQL_TYPE_TIMESTAMP, 23, 3, &b.timestamp, sizeof b.timestamp,
                                  &b.indicator);
            break;
        }
        check(rc, SQL_HANDLE_STMT, m_stmt);
    }

    void describe(SQLSMALLINT columns)
    {
        m_columns.resize(columns);
        for (SQLSMALLINT i = 0; i < columns; ++i) {
            SQLWCHAR name[512] = {};
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            // SQLDescribeColW takes the name buffer's size in characters, so std::size is used and
            // not sizeof. The length it returns may exceed the buffer for a long name, hence the
            // clamp below.
            check(SQLDescribeColW(m_stmt, SQLUSMALLINT(i + 1), name, SQLSMALLINT(std::size(name)),
                                  &nameLength, &sqlType, &size, &digits, &nullable),
                  SQL_HANDLE_STMT, m_stmt);
            Column& c = m_columns[i];
            c.name = fromWide(name,
                              std::clamp<qsizetype>(nameLength, 0, qsizetype(std::size(name)) - 1));
            c.type = fieldType(sqlType);
            // Starting sizes only: readBytes and readText enlarge them when a value does not fit.
            // They must not be empty, as the first read needs room for data and, for text, a
            // terminator.
            if (c.type == FieldType::Blob)
                c.bytes.resize(256);
            else
                c.wide.resize(128);
        }
    }

    // Reads one column of the fetched row into its buffer, so that reads are cheap and may
    // be repeated (ODBC hands out each value once).
    void read(SQLUSMALLINT column, Column& c)
    {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQL_SUCCESS;
        switch (c.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Boolean:
            // Integers of any width and booleans are converted by the driver to 64 bits, so
            // integer() serves them all.
            rc = SQLGetData(m_stmt, column, SQL_C_SBIGINT, &c.integer, 0, &indicator);
            break;
        case FieldType::Float:
            rc = SQLGetData(m_stmt, column, SQL_C_DOUBLE, &c.number, 0, &indicator);
            break;
        case FieldType::Time: {
            // For 06:30:15 the sum is 23415 seconds, or 23415000 ms, about 0.271 of a day. A NULL
            // leaves the zeros set here.
            TIME_STRUCT t = {};
            rc = SQLGetData(m_stmt, column, SQL_C_TYPE_TIME, &t, sizeof t, &indicator);
            // A time of day alone: day 0 of the calendar.
            c.date = server::sql::joinDays(0, (t.hour * 3600 + t.minute * 60 + t.second) * 1000);
            break;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            TIMESTAMP_STRUCT ts = {};
            rc = SQLGetData(m_stmt, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator);
            // A NULL leaves the timestamp at zeros, which is no date, so it is not converted.
            if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA)
                c.date = fromTimestamp(ts);
            break;
        }
        // Blobs and texts may take several calls, so their readers check each return code and set
        // the null flag themselves.
        case FieldType::Blob: readBytes(column, c); return;
        default: readText(column, c); return;
        }
        check(rc, SQL_HANDLE_STMT, m_stmt);
        c.null = indicator == SQL_NULL_DATA;
        // Clears what the previous row left, so that reading a NULL gives zero and not an older
        // value.
        if (c.null) {
            c.integer = 0;
            c.number = 0;
            c.date = 0;
        }
    }

    // A text value in UTF-16, in as many parts as it takes; lengths from the driver are in
    // bytes, each part ends with a terminating unit.
    void readText(SQLUSMALLINT column, Column& c)
    {
        // Traced for 300 units in a buffer of 128: the first call stores 127 and reports 600
        // bytes, so the buffer grows to 127 + 173 + 2 = 302. The second has room for 175, stores
        // the remaining 173 and ends with a length of 300.
        constexpr qsizetype unit = sizeof(SQLWCHAR);
        qsizetype have = 0;
        c.null = false;
        for (;;) {
            const qsizetype room = qsizetype(c.wide.size()) - have; // units, terminator included
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(m_stmt, column, SQL_C_WCHAR, c.wide.data() + have,
                                            SQLLEN(room * unit), &indicator);
            // The earlier parts already held the whole value, which can happen when the driver
            // could not tell the total; what was gathered stands.
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, m_stmt);
            if (indicator == SQL_NULL_DATA) {
                c.null = true;
                have = 0;
                break;
            }
            // One unit of the room goes to the terminator: with 128 units, a value of 127 is
            // complete and one of 128 is not.
            const bool truncated = indicator == SQL_NO_TOTAL || indicator / unit > room - 1;
            if (!truncated) {
                have += indicator / unit;
                break;
            }
            // A part came; grow to what is left (or double when the driver cannot tell).
            have += room - 1;
            const qsizetype wanted = indicator == SQL_NO_TOTAL
                                         ? qsizetype(c.wide.size()) * 2
                                         : have + (indicator / unit - (room - 1)) + 2;
            // Growing by at least one unit guarantees that the next call has room for data. It
            // writes from the end of what is held, over the terminator of the last part.
            c.wide.resize(size_t(qMax(wanted, qsizetype(c.wide.size()) + 1)));
        }
        c.length = have;
    }

    // Works like readText, but binary parts have no terminator, so the whole room holds data. For
    // 1000 bytes in a buffer of 256, the first call stores 256, the buffer grows to 256 + 744 + 1
    // = 1001, and the second call brings the other 744.
    void readBytes(SQLUSMALLINT column, Column& c)
    {
        qsizetype have = 0;
        c.null = false;
        for (;;) {
            const qsizetype room = qsizetype(c.bytes.size()) - have;
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(m_stmt, column, SQL_C_BINARY, c.bytes.data() + have,
                                            SQLLEN(room), &indicator);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, SQL_HANDLE_STMT, m_stmt);
            if (indicator == SQL_NULL_DATA) {
                c.null = true;
                have = 0;
                break;
            }
            // A value that fills the room exactly is complete: 256 bytes in 256 are not truncated.
            const bool truncated = indicator == SQL_NO_TOTAL || indicator > room;
            if (!truncated) {
                have += indicator;
                break;
            }
            have += room;
            const qsizetype wanted = indicator == SQL_NO_TOTAL ? qsizetype(c.bytes.size()) * 2
                                                               : have + (indicator - room) + 1;
            c.bytes.resize(size_t(qMax(wanted, qsizetype(c.bytes.size()) + 1)));
        }
        c.length = have;
    }

    SQLHSTMT m_stmt = nullptr;
    SqlParams m_params;
    std::vector<Bind> m_binds;
    std::vector<Column> m_columns;
    bool m_returnsRows = false;
    qint64 m_rowsAffected = 0;
};

// Holds a connection handle under one of two ownership rules. The environment handle marks which:
// it is set only for a connection opened here, and isOwn() and release() go by it.
class OdbcConnection final : public Connection
{
public:
    // Adopted: the handle is someone else's connection; it is checked, never disconnected.
    explicit OdbcConnection(SQLHDBC adopted) : m_dbc(adopted)
    {
        // Driver managers read the first words of a handle to tell what it is: a pointer that
        // cannot be read there is refused before it reaches them.
        const auto address = reinterpret_cast<std::uintptr_t>(adopted);
        // The message starts in lower case because adoptConnection appends it to a sentence of its
        // own.
        if (address % alignof(void*) != 0 || !isReadableMemory(adopted, 4 * sizeof(void*)))
            throw DatabaseError(
                QStringLiteral("o endereço recebido não aponta para memória válida do processo."));
        SQLWCHAR name[128] = {};
        SQLSMALLINT length = 0;
        // The name itself is not used: asking for it requires an open connection, so a handle that
        // is not connected fails here and not at the first query. Unlike SQLDescribeColW, this
        // function takes the buffer size in bytes.
        check(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length),
              SQL_HANDLE_DBC, m_dbc);
    }

    // Own: connects with the connection string; the login prompt is never shown.
    explicit OdbcConnection(const QString& connectionString)
    {
        check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env), SQL_HANDLE_ENV, m_env);
        try {
            // The version has to be set before a connection handle can be allocated from the
            // environment. The number travels in the pointer argument itself, not behind it.
            check(SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, m_env);
            check(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc), SQL_HANDLE_ENV, m_env);
            // The connection string holds the password; the caller wipes it.
            SQLSMALLINT outLength = 0;
            const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, wide(connectionString), SQL_NTS,
                                                   nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
            check(rc, SQL_HANDLE_DBC, m_dbc);
            // Set only after a successful connect, so that release() does not disconnect a handle
            // that never got that far.
            m_connected = true;
        } catch (...) {
            // The destructor does not run when a constructor throws, so whatever was allocated up
            // to the failing step is released here.
            release();
            throw;
        }
    }

    ~OdbcConnection() override { release(); }

    std::unique_ptr<Cursor> prepare(const QString& sql) override
    {
        return std::make_unique<OdbcCursor>(m_dbc, sql);
    }
    void* nativeHandle() const override { return m_dbc; }
    bool isOwn() const override { return m_env != nullptr; }

private:
    // Goes from child to parent, since ODBC refuses to free a connection that is still connected
    // or an environment that still has connections. It copes with a half-built object, and the
    // cleared environment handle makes a second call do nothing.
    void release()
    {
        if (!m_env)
            return; // adopted: the other side's connection stays as it is
        if (m_connected)
            SQLDisconnect(m_dbc);
        if (m_dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_dbc = nullptr;
        m_env = nullptr;
    }

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
};

// A value of a connection string attribute, braced when it holds characters with a meaning
// there (so a password with ';' cannot add attributes).
QString attributeValue(const QString& value)
{
    // Blanks at either end also call for braces, or they could be lost. A closing brace inside is
    // doubled so that it does not end the value: a;b}c becomes {a;b}}c}, while PLANT stays as it
    // is.
    static const QString special = QStringLiteral("[](){},;?*=!@");
    bool needsBraces = value != value.trimmed();
    for (QChar c : value)
        needsBraces = needsBraces || special.contains(c);
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

std::unique_ptr<Connection> adoptOdbc(void* handle)
{
    // The cast proves nothing about the pointer; the constructor checks it and throws
    // DatabaseError, which adoptConnection catches to add its own explanation.
    return std::make_unique<OdbcConnection>(static_cast<SQLHDBC>(handle));
}

std::unique_ptr<Connection> openOdbc(const Database& database)
{
    const QString dsn = database.paramValue(QStringLiteral("SERVER NAME"));
    if (dsn.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral(
            "A conexão não tem o parâmetro SERVER NAME (nome da fonte de dados ODBC)."));
    // With SERVER NAME=Plant, USER NAME=app and PASSWORD=x;y the result is
    // DSN=Plant;UID=app;PWD={x;y}; and each value is escaped separately, before the separators are
    // added.
    QString connection = QStringLiteral("DSN=") + attributeValue(dsn) + QLatin1Char(';');
    const QString user = database.paramValue(QStringLiteral("USER NAME"));
    // An empty user or password is left out altogether, so that the data source's own settings can
    // apply.
    if (!user.isEmpty())
        connection += QStringLiteral("UID=") + attributeValue(user) + QLatin1Char(';');
    const QString password = database.paramValue(QStringLiteral("PASSWORD"));
    if (!password.isEmpty())
        connection += QStringLiteral("PWD=") + attributeValue(password) + QLatin1Char(';');
    auto result = std::make_unique<OdbcConnection>(connection);
    connection.fill(QLatin1Char('\0'));
    return result;
}

} // namespace orbex::db
