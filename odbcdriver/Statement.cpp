// Statements: preparing, parameters, results and the conversions of their values.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "odbcdriver/Driver.h"
#include "server/OracleError.h"
#include "server/sql/Calendar.h"
#include "server/sql/OracleValues.h"

namespace orbex::odbc {

using server::ColumnType;

namespace {

// ODBC's markers ("?") become the server's binds ":1", ":2", ... in text order; quoted
// texts, quoted names and comments are left as they are.
std::string withServerBinds(const std::string& sql, int& markers)
{
    // For example "a = ? and b = '?' and c = ?" becomes "a = :1 and b = '?' and c = :2", with
    // markers left at 2.
    std::string out;
    out.reserve(sql.size() + 8);
    markers = 0;
    const std::size_t n = sql.size();
    for (std::size_t i = 0; i < n;) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside a text needs no special case: 'it''s' is copied as two
            // adjacent quoted pieces. A quote that is never closed takes the rest of the statement
            // with it.
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string::npos ? n : end + 1;
            out.append(sql, i, stop - i);
            i = stop;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            // The line break itself is left for the next round, which copies it as an ordinary
            // character and so still ends the comment for the server.
            const std::size_t stop = end == std::string::npos ? n : end;
            out.append(sql, i, stop - i);
            i = stop;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? n : end + 2;
            out.append(sql, i, stop - i);
            i = stop;
        } else if (c == '?') {
            out += ':';
            out += std::to_string(++markers);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The first word of a statement, upper-cased, after blanks and comments.
std::string firstWord(const std::string& sql)
{
    std::size_t i = 0;
    const std::size_t n = sql.size();
    for (;;) {
        // The cast matters: a negative char passed to isspace is undefined, and bytes of UTF-8
        // text above 0x7f can be negative.
        while (i < n && std::isspace(static_cast<unsigned char>(sql[i])))
            ++i;
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            i = sql.find('\n', i);
            if (i == std::string::npos)
                return {};
        } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos)
                return {};
            i += 2;
        } else {
            break;
        }
    }
    std::string word;
    while (i < n && std::isalpha(static_cast<unsigned char>(sql[i])))
        word += char(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word;
}

// An ODBC 2 application must see the older timestamp code, so the answer for dates depends on the
// version kept in the environment. Types without a case of their own are reported as text.
SQLSMALLINT sqlTypeOf(ColumnType type, SQLINTEGER odbcVersion)
{
    switch (type) {
    case ColumnType::Integer: return SQL_INTEGER;
    case ColumnType::Number: return SQL_DOUBLE;
    case ColumnType::Date: return odbcVersion == SQL_OV_ODBC2 ? SQL_TIMESTAMP : SQL_TYPE_TIMESTAMP;
    case ColumnType::Blob: return SQL_LONGVARBINARY;
    default: return SQL_VARCHAR;
    }
}

// The 19 of a date is the length of "YYYY-MM-DD HH:MM:SS", the form dateText writes, so the two
// have to change together.
SQLULEN columnSize(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer: return 10;
    case ColumnType::Number: return 15;
    case ColumnType::Date: return 19;
    case ColumnType::Blob: return 2147483647;
    default: return 4000;
    }
}

// Differs from columnSize only for numbers, where the width also has to hold signs and the like:
// an INTEGER has 10 digits, and 11 characters with a minus.
SQLLEN displaySize(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer: return 11;
    case ColumnType::Number: return 24;
    case ColumnType::Date: return 19;
    case ColumnType::Blob: return 2147483647;
    default: return 4000;
    }
}

const char* typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::Number: return "NUMBER";
    case ColumnType::Date: return "DATE";
    case ColumnType::Blob: return "BLOB";
    default: return "VARCHAR2";
    }
}

// True for a built-in result such as that of getTypeInfo, and for a prepared query even before it
// is executed.
bool hasResult(const Stmt* s)
{
    return s->fixed || (s->statement && s->statement->returnsRows());
}

// After execution the kept types give the count without asking the statement. Built-in results
// leave types empty and are counted by their own columns; a statement that returns no rows has 0.
int columnCountOf(const Stmt* s)
{
    if (s->executed && !s->types.empty())
        return int(s->types.size());
    if (s->fixed)
        return int(s->fixed->columns.size());
    return s->statement && s->statement->returnsRows() ? s->statement->columnCount() : 0;
}

// The index counts from 0 and must have been checked already, as checkColumn does; neither source
// below is tested for range here.
ColumnType columnTypeOf(const Stmt* s, int index)
{
    if (s->executed && std::size_t(index) < s->types.size())
        return s->types[std::size_t(index)];
    if (s->fixed)
        return s->fixed->columns[std::size_t(index)].type;
    return s->statement->columnType(index);
}

std::string columnNameOf(const Stmt* s, int index)
{
    if (s->fixed)
        return s->fixed->columns[std::size_t(index)].name;
    return s->statement->columnName(index);
}

// The position is that of the next row to fetch, so the current row is one before it. Valid only
// after a fetch has returned a row.
const FixedValue& fixedValue(const Stmt* s, int index)
{
    return s->fixed->rows[s->fixed->position - 1][std::size_t(index)];
}

bool valueIsNull(const Stmt* s, int index)
{
    return s->fixed ? fixedValue(s, index).null : s->statement->isNull(index);
}

// The high half of each byte comes first, so 0x3f becomes "3F", and the text is twice as long as
// the value.
std::string hex(std::span<const std::byte> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::byte b : bytes) {
        out += digits[std::to_integer<unsigned>(b) >> 4];
        out += digits[std::to_integer<unsigned>(b) & 0xf];
    }
    return out;
}

std::string dateText(double days)
{
    const server::sql::DateParts p = server::sql::civilParts(days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second);
    return buffer;
}

// The value as text: the server's own rendering of numbers and texts, ODBC's of dates
// ("YYYY-MM-DD HH:MM:SS") and of binaries (hexadecimal digits).
std::string_view valueText(const Stmt* s, int index, std::string& scratch)
{
    if (s->fixed) {
        const FixedValue& v = fixedValue(s, index);
        if (s->fixed->columns[std::size_t(index)].type == ColumnType::Integer) {
            scratch = std::to_string(v.integer);
            return scratch;
        }
        return v.text;
    }
    switch (columnTypeOf(s, index)) {
    case ColumnType::Date: scratch = dateText(s->statement->date(index)); return scratch;
    case ColumnType::Blob: scratch = hex(s->statement->blob(index)); return scratch;
    default: return s->statement->text(index);
    }
}

// Texts are parsed as numbers. Dates and binaries throw instead of adding a record; if failure
// handles that exception, code 932 becomes state 42000 through the 900 to 999 range.
double valueNumber(const Stmt* s, int index)
{
    if (s->fixed) {
        const FixedValue& v = fixedValue(s, index);
        if (s->fixed->columns[std::size_t(index)].type == ColumnType::Integer)
            return double(v.integer);
        const server::sql::ParsedNumber p = server::sql::parseNumber(v.text);
        return p.isInteger ? double(p.integer) : p.real;
    }
    switch (columnTypeOf(s, index)) {
    case ColumnType::Integer:
    case ColumnType::Number: return s->statement->number(index);
    case ColumnType::Date:
    case ColumnType::Blob:
        throw server::OracleError(932, "inconsistent datatypes: expected NUMBER");
    default: {
        const server::sql::ParsedNumber p = server::sql::parseNumber(s->statement->text(index));
        return p.isInteger ? double(p.integer) : p.real;
    }
    }
}

// Only adds the record; the caller still has to return SQL_ERROR.
void restricted(Stmt* s)
{
    s->addDiag("07006", 0, "Conversão de tipo não permitida para esta coluna.");
}

// For integer targets the value is cut towards zero: 3.7 gives 3 with a 01S07 warning, while 70000
// into a SQLSMALLINT gives 22003 and writes neither the data nor the indicator.
template <typename T> SQLRETURN putNumber(Stmt* s, double value, SQLPOINTER data, SQLLEN* indicator)
{
    SQLRETURN rc = SQL_SUCCESS;
    if constexpr (std::is_integral_v<T>) {
        const double whole = std::trunc(value);
        // Written as a negated "inside the range" so that NaN, for which both comparisons are
        // false, is refused too; converting it to an integer would be undefined.
        if (!(whole >= double(std::numeric_limits<T>::min())
              && whole <= double(std::numeric_limits<T>::max()))) {
            s->addDiag("22003", 0, "Valor numérico fora do alcance do tipo pedido.");
            return SQL_ERROR;
        }
        if (whole != value) {
            s->addDiag("01S07", 0, "Parte fracionária truncada.");
            rc = SQL_SUCCESS_WITH_INFO;
        }
        if (data)
            *static_cast<T*>(data) = T(whole);
    } else {
        if (data)
            *static_cast<T*>(data) = T(value);
    }
    if (indicator)
        *indicator = sizeof(T);
    return rc;
}

// Puts a text or bytes value from `offset` on; `partial` keeps the offset for the next call.
SQLRETURN putChunk(Stmt* s, std::string_view bytes, std::size_t unit, std::size_t terminator,
                   SQLPOINTER data, SQLLEN bufferLength, SQLLEN* indicator, bool partial)
{
    const std::size_t offset = partial ? s->partOffset : 0;
    // The offset is held to the size, so the subtraction cannot wrap around to a huge length.
    const std::size_t left = bytes.size() - std::min(offset, bytes.size());
    if (indicator)
        *indicator = SQLLEN(left);
    std::size_t room = bufferLength > 0 ? std::size_t(bufferLength) : 0;
    // Room is kept for the terminator, then rounded down to whole units: 7 bytes with two-byte
    // characters leave (7 - 2) / 2 * 2 = 4, so no character is split between two calls.
    room = room >= terminator ? (room - terminator) / unit * unit : 0;
    // Without a data buffer nothing is copied and the offset stays, so a caller can ask for the
    // length first and then read from the start.
    const std::size_t n = data ? std::min(room, left) : 0;
    if (n)
        std::memcpy(data, bytes.data() + offset, n);
    if (data && bufferLength >= SQLLEN(terminator))
        std::memset(static_cast<char*>(data) + n, 0, terminator);
    if (partial)
        s->partOffset = offset + n;
    if (n < left) {
        s->addDiag("01004", 0, "Dado truncado: o valor não coube inteiro no espaço recebido.");
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

// The month is checked first, so daysInMonth is asked only about months 1 to 12.
bool validDate(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= server::sql::daysInMonth(year, month);
}

// A date into a timestamp, date or time structure. One split to the millisecond: the date,
// the time of day and its fraction agree.
void putDate(Stmt* s, double days, SQLSMALLINT cType, SQLPOINTER data, SQLLEN* indicator)
{
    const server::sql::DayAndTime split = server::sql::splitDays(days, 1);
    // The calendar date of the last day split is kept on the statement, so rows that share a day
    // skip the conversion. The three parts and calendarDay must change together, or a later row
    // would show the wrong date.
    if (split.day != s->calendarDay) {
        server::sql::civilDate(split.day, s->calendarYear, s->calendarMonth, s->calendarDayOfMonth);
        s->calendarDay = split.day;
    }
    server::sql::DateParts p;
    p.year = s->calendarYear;
    p.month = s->calendarMonth;
    p.day = s->calendarDayOfMonth;
    // For example 45296 seconds give hour 12, minute 754 % 60 = 34 and second 56.
    const std::int64_t secondsOfDay = split.msecs / 1000;
    p.hour = int(secondsOfDay / 3600);
    p.minute = int(secondsOfDay / 60 % 60);
    p.second = int(secondsOfDay % 60);
    if (cType == SQL_C_TYPE_TIMESTAMP || cType == SQL_C_TIMESTAMP) {
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = SQLSMALLINT(p.year);
        ts.month = SQLUSMALLINT(p.month);
        ts.day = SQLUSMALLINT(p.day);
        ts.hour = SQLUSMALLINT(p.hour);
        ts.minute = SQLUSMALLINT(p.minute);
        ts.second = SQLUSMALLINT(p.second);
        // The field counts billionths of a second: 250 milliseconds become 250000000.
        ts.fraction = SQLUINTEGER(split.msecs % 1000) * 1000000u;
        if (data)
            std::memcpy(data, &ts, sizeof ts);
        if (indicator)
            *indicator = sizeof ts;
    } else if (cType == SQL_C_TYPE_DATE || cType == SQL_C_DATE) {
        SQL_DATE_STRUCT d{SQLSMALLINT(p.year), SQLUSMALLINT(p.month), SQLUSMALLINT(p.day)};
        if (data)
            std::memcpy(data, &d, sizeof d);
        if (indicator)
            *indicator = sizeof d;
    } else {
        SQL_TIME_STRUCT t{SQLUSMALLINT(p.hour), SQLUSMALLINT(p.minute), SQLUSMALLINT(p.second)};
        if (data)
            std::memcpy(data, &t, sizeof t);
        if (indicator)
            *indicator = sizeof t;
    }
}

// One value of the current row into a C type.
SQLRETURN convert(Stmt* s, int index, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                  SQLLEN* indicator, bool partial)
{
    // An offset of all ones marks a value already delivered in full. It is tested before anything
    // else, so it is not used as a real position in putChunk.
    if (partial && s->partColumn == index + 1 && s->partOffset == std::size_t(-1))
        return SQL_NO_DATA; // everything of this value went out already
    // Another column, or a read for a bound column, starts at the beginning. Going back to an
    // earlier column therefore reads it from the start again.
    if (!partial || s->partColumn != index + 1) {
        s->partColumn = index + 1;
        s->partOffset = 0;
    }
    const ColumnType type = columnTypeOf(s, index);
    // The natural C type is settled before the switch below, which has no case for SQL_C_DEFAULT.
    if (cType == SQL_C_DEFAULT) {
        switch (type) {
        case ColumnType::Integer: cType = SQL_C_SLONG; break;
        case ColumnType::Number: cType = SQL_C_DOUBLE; break;
        case ColumnType::Date: cType = SQL_C_TYPE_TIMESTAMP; break;
        case ColumnType::Blob: cType = SQL_C_BINARY; break;
        default: cType = SQL_C_CHAR; break;
        }
    }
    // A null has no data to write, so it can be reported only through the indicator, and without
    // one it is error 22002. A part-wise read also marks it as delivered, so the next call returns
    // SQL_NO_DATA.
    if (valueIsNull(s, index)) {
        if (partial)
            s->partOffset = std::size_t(-1);
        if (!indicator) {
            s->addDiag("22002", 0, "Valor nulo sem indicador para recebê-lo.");
            return SQL_ERROR;
        }
        *indicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    SQLRETURN rc = SQL_SUCCESS;
    std::string scratch;
    switch (cType) {
    case SQL_C_CHAR: {
        std::string_view text = valueText(s, index, scratch);
        rc = putChunk(s, text, 1, 1, data, bufferLength, indicator, partial);
        break;
    }
    case SQL_C_WCHAR: {
        // The UTF-16 form is built at the start of a value and kept for the calls that continue
        // it, because the offset counts bytes of that form and not of the UTF-8 text.
        if (!partial || s->partOffset == 0) {
            std::string_view text = valueText(s, index, scratch);
            s->partWide = toUtf16(std::string(text));
        }
        const std::u16string& w = s->partWide;
        std::string_view bytes(reinterpret_cast<const char*>(w.data()), w.size() * 2);
        rc = putChunk(s, bytes, 2, 2, data, bufferLength, indicator, partial);
        break;
    }
    case SQL_C_BINARY: {
        // Binaries go out as raw bytes; other values go out as the characters of their text form.
        // Neither gets a terminator, so the indicator is the only mark of the length.
        if (!s->fixed && type == ColumnType::Blob) {
            const std::span<const std::byte> blob = s->statement->blob(index);
            rc = putChunk(s,
                          std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()),
                          1, 0, data, bufferLength, indicator, partial);
        } else {
            std::string_view text = valueText(s, index, scratch);
            rc = putChunk(s, text, 1, 0, data, bufferLength, indicator, partial);
        }
        break;
    }
    case SQL_C_SLONG:
    case SQL_C_LONG: rc = putNumber<SQLINTEGER>(s, valueNumber(s, index), data, indicator); break;
    case SQL_C_ULONG: rc = putNumber<SQLUINTEGER>(s, valueNumber(s, index), data, indicator); break;
    case SQL_C_SSHORT:
    case SQL_C_SHORT: rc = putNumber<SQLSMALLINT>(s, valueNumber(s, index), data, indicator); break;
    case SQL_C_USHORT:
        rc = putNumber<SQLUSMALLINT>(s, valueNumber(s, index), data, indicator);
        break;
    case SQL_C_STINYINT:
    case SQL_C_TINYINT: rc = putNumber<SQLSCHAR>(s, valueNumber(s, index), data, indicator); break;
    case SQL_C_UTINYINT:
    case SQL_C_BIT: rc = putNumber<SQLCHAR>(s, valueNumber(s, index), data, indicator); break;
    case SQL_C_SBIGINT:
        // Server integers are read as such, without passing through a double, which cannot hold
        // every whole number above 2^53: 9007199254740993 would come out as 9007199254740992.
        if (!s->fixed && type == ColumnType::Integer) {
            if (data)
                *static_cast<SQLBIGINT*>(data) = s->statement->integer(index);
            if (indicator)
                *indicator = sizeof(SQLBIGINT);
        } else {
            rc = putNumber<SQLBIGINT>(s, valueNumber(s, index), data, indicator);
        }
        break;
    case SQL_C_UBIGINT:
        rc = putNumber<SQLUBIGINT>(s, valueNumber(s, index), data, indicator);
        break;
    case SQL_C_DOUBLE: rc = putNumber<SQLDOUBLE>(s, valueNumber(s, index), data, indicator); break;
    case SQL_C_FLOAT: rc = putNumber<SQLREAL>(s, valueNumber(s, index), data, indicator); break;
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: {
        if (s->fixed || type == ColumnType::Blob) {
            restricted(s);
            return SQL_ERROR;
        }
        putDate(s, s->statement->date(index), cType, data, indicator);
        break;
    }
    default: s->addDiag("HYC00", 0, "Tipo C pedido não é oferecido pelo driver."); return SQL_ERROR;
    }
    // Only plain success closes the value. A cut text returned a warning, so its offset stays and
    // the next call goes on from there.
    if (partial && rc == SQL_SUCCESS)
        s->partOffset = std::size_t(-1);
    return rc;
}

// The common reads of a server row (an integer, a number, a text or a date into its natural
// C type) without the general conversion: the value is read once, and whether it is null is
// asked only when the read gives what a null reads as (zero or an empty text). Returns false,
// having changed nothing, when the general conversion must answer (a null among them).
bool quickValue(Stmt* s, int index, SQLSMALLINT cType, SQLPOINTER data, SQLLEN bufferLength,
                SQLLEN* indicator, bool partial, SQLRETURN& rc)
{
    // The caller must have checked that index lies within types and that the rows come from the
    // server, since neither is tested again here.
    const server::Statement& st = *s->statement;
    const ColumnType type = s->types[std::size_t(index)];
    switch (cType) {
    case SQL_C_SBIGINT: {
        if (type == ColumnType::Number) {
            const double v = st.number(index);
            if (v == 0 && st.isNull(index))
                return false;
            rc = putNumber<SQLBIGINT>(s, v, data, indicator);
            return true;
        }
        if (type != ColumnType::Integer)
            return false;
        const std::int64_t v = st.integer(index);
        // A non-zero value proves the column is not null, so most rows skip the second question. A
        // real zero answers false to isNull and is delivered as 0.
        if (v == 0 && st.isNull(index))
            return false;
        if (data)
            *static_cast<SQLBIGINT*>(data) = v;
        if (indicator)
            *indicator = sizeof(SQLBIGINT);
        rc = SQL_SUCCESS;
        return true;
    }
    case SQL_C_SLONG:
    case SQL_C_LONG:
    case SQL_C_DOUBLE: {
        if (type != ColumnType::Integer && type != ColumnType::Number)
            return false;
        const double v = st.number(index);
        if (v == 0 && st.isNull(index))
            return false;
        rc = cType == SQL_C_DOUBLE ? putNumber<SQLDOUBLE>(s, v, data, indicator)
                                   : putNumber<SQLINTEGER>(s, v, data, indicator);
        return true;
    }
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
        if (type != ColumnType::Date)
            return false;
        const double v = st.date(index);
        if (v == 0 && st.isNull(index))
            return false;
        putDate(s, v, cType, data, indicator);
        rc = SQL_SUCCESS;
        return true;
    }
    case SQL_C_CHAR: {
        if (type == ColumnType::Date || type == ColumnType::Blob)
            return false;
        const std::string_view v = st.text(index);
        if (v.empty() && st.isNull(index))
            return false;
        // In a part-wise read the caller has already set the offset to 0, so this delivers the
        // first part; later parts come through convert.
        rc = putChunk(s, v, 1, 1, data, bufferLength, indicator, partial);
        return true;
    }
    default: return false;
    }
}

// "YYYY-MM-DD[ HH:MM:SS[.fff]]" (ODBC's literal form) to days.
bool parseIsoDate(const std::string& text, double& days)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    // The number of fields read tells the form: 3 for a date alone, 6 with a full time.
    // "2024-01-15 10:30" reads 5 and is refused.
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &sec);
    if (n != 3 && n != 6)
        return false;
    if (!validDate(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec >= 60)
        return false;
    // For example 01:02:03.5 becomes ((1 * 60 + 2) * 60 + 3.5) * 1000 = 3723500 milliseconds.
    const auto ms = std::int64_t(std::llround(((h * 60.0 + mi) * 60.0 + sec) * 1000.0));
    days = server::sql::joinDays(server::sql::dayNumber(y, mo, d), ms);
    return true;
}

// Reads an application's parameter buffer and binds it to the statement's parameter.
SQLRETURN bindValue(Stmt* s, const Binding& b, int param)
{
    server::Statement& st = *s->statement;
    // Without an indicator a text is taken to end at its zero, and other types have a fixed size,
    // so 0 does for them.
    SQLLEN ind = b.indicator ? *b.indicator
                             : (b.cType == SQL_C_CHAR || b.cType == SQL_C_WCHAR ? SQL_NTS : 0);
    // A missing data pointer is sent as a null as well, whatever the indicator says, so the reads
    // below have memory to look at.
    if (ind == SQL_NULL_DATA || !b.data) {
        st.bindNull(param);
        return SQL_SUCCESS;
    }
    if (ind == SQL_DATA_AT_EXEC || ind <= SQL_LEN_DATA_AT_EXEC_OFFSET) {
        s->addDiag("HYC00", 0, "Parâmetros enviados em partes não são oferecidos.");
        return SQL_ERROR;
    }
    // A text bound as a date or a number is converted here, so the server receives a typed value.
    // Only the ODBC date form is accepted; a text that does not fit it stops the execution with
    // 22007.
    auto asText = [&](std::string text) -> SQLRETURN {
        switch (b.sqlType) {
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_DATE: {
            double days = 0;
            if (!parseIsoDate(text, days)) {
                s->addDiag("22007", 1861, "ORA-01861: literal does not match format string");
                return SQL_ERROR;
            }
            st.bindDate(param, days);
            return SQL_SUCCESS;
        }
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_DOUBLE:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_NUMERIC:
        case SQL_DECIMAL: {
            const server::sql::ParsedNumber p = server::sql::parseNumber(text);
            st.bindNumber(param, p.isInteger ? double(p.integer) : p.real);
            return SQL_SUCCESS;
        }
        default: st.bindText(param, text); return SQL_SUCCESS;
        }
    };
    switch (b.cType) {
    case SQL_C_CHAR: {
        const char* p = static_cast<const char*>(b.data);
        std::size_t n = 0;
        if (ind == SQL_NTS)
            n = b.bufferLength > 0 ? strnlen(p, std::size_t(b.bufferLength)) : std::strlen(p);
        else if (ind >= 0)
            n = std::size_t(ind);
        else {
            s->addDiag("HY090", 0, "Tamanho de parâmetro inválido.");
            return SQL_ERROR;
        }
        return asText(std::string(p, n));
    }
    case SQL_C_WCHAR: {
        const auto* p = static_cast<const SQLWCHAR*>(b.data);
        if (ind != SQL_NTS && ind < 0) {
            s->addDiag("HY090", 0, "Tamanho de parâmetro inválido.");
            return SQL_ERROR;
        }
        // The indicator counts bytes while toUtf8 counts units, so 10 bytes are passed as 5.
        return asText(toUtf8(p, ind == SQL_NTS ? SQL_NTS : SQLINTEGER(ind / 2)));
    }
    case SQL_C_SLONG:
    case SQL_C_LONG: st.bindNumber(param, *static_cast<const SQLINTEGER*>(b.data)); break;
    case SQL_C_ULONG: st.bindNumber(param, *static_cast<const SQLUINTEGER*>(b.data)); break;
    case SQL_C_SSHORT:
    case SQL_C_SHORT: st.bindNumber(param, *static_cast<const SQLSMALLINT*>(b.data)); break;
    case SQL_C_USHORT: st.bindNumber(param, *static_cast<const SQLUSMALLINT*>(b.data)); break;
    case SQL_C_STINYINT:
    case SQL_C_TINYINT: st.bindNumber(param, *static_cast<const SQLSCHAR*>(b.data)); break;
    case SQL_C_UTINYINT:
    case SQL_C_BIT: st.bindNumber(param, *static_cast<const SQLCHAR*>(b.data)); break;
    case SQL_C_SBIGINT: st.bindNumber(param, double(*static_cast<const SQLBIGINT*>(b.data))); break;
    case SQL_C_UBIGINT:
        st.bindNumber(param, double(*static_cast<const SQLUBIGINT*>(b.data)));
        break;
    case SQL_C_DOUBLE: st.bindNumber(param, *static_cast<const SQLDOUBLE*>(b.data)); break;
    case SQL_C_FLOAT: st.bindNumber(param, *static_cast<const SQLREAL*>(b.data)); break;
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT ts;
        // Copied into a local structure first, so the application's buffer need not be aligned for
        // it.
        std::memcpy(&ts, b.data, sizeof ts);
        if (!validDate(ts.year, ts.month, ts.day) || ts.hour > 23 || ts.minute > 59
            || ts.second > 59 || ts.fraction > 999999999u) {
            s->addDiag("22007", 0, "Data e hora inválidas no parâmetro.");
            return SQL_ERROR;
        }
        // The fraction is cut to whole milliseconds: 01:02:03 with 250000000 gives 3723000 + 250 =
        // 3723250.
        const std::int64_t ms = ((ts.hour * 60 + ts.minute) * 60 + ts.second) * 1000
                                + ts.fraction / 1000000u;
        st.bindDate(param,
                    server::sql::joinDays(server::sql::dayNumber(ts.year, ts.month, ts.day), ms));
        break;
    }
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, b.data, sizeof d);
        if (!validDate(d.year, d.month, d.day)) {
            s->addDiag("22007", 0, "Data inválida no parâmetro.");
            return SQL_ERROR;
        }
        st.bindDate(param, double(server::sql::dayNumber(d.year, d.month, d.day)));
        break;
    }
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: {
        SQL_TIME_STRUCT t;
        std::memcpy(&t, b.data, sizeof t);
        if (t.hour > 23 || t.minute > 59 || t.second > 59) {
            s->addDiag("22007", 0, "Hora inválida no parâmetro.");
            return SQL_ERROR;
        }
        // A time has no date of its own and is placed on day number 0.
        st.bindDate(param,
                    server::sql::joinDays(0, ((t.hour * 60 + t.minute) * 60 + t.second) * 1000));
        break;
    }
    default:
        s->addDiag("HYC00", 0, "Tipo C do parâmetro não é oferecido pelo driver.");
        return SQL_ERROR;
    }
    return SQL_SUCCESS;
}

// Closes the result but keeps the prepared statement and the application's bindings, so the same
// statement can be executed again. A built-in result is dropped, since nothing could open it a
// second time.
void resetCursor(Stmt* s)
{
    s->executed = false;
    s->types.clear();
    s->hasRow = false;
    s->partColumn = 0;
    s->partOffset = 0;
    if (s->fixed)
        s->fixed.reset();
}

// A built-in result counts as well, because its columns can be described without a server
// statement.
bool needsStatement(Stmt* s)
{
    if (s->statement || s->fixed)
        return true;
    s->addDiag("HY010", 0, "Nenhuma instrução foi preparada.");
    return false;
}

} // namespace

// Closing succeeds even when no cursor is open, unlike closeCursor. SQL_DROP hands the statement
// itself to freeHandle, so s must not be used after that call.
SQLRETURN freeStmt(Stmt* s, SQLUSMALLINT option)
{
    switch (option) {
    case SQL_CLOSE: resetCursor(s); return SQL_SUCCESS;
    case SQL_UNBIND: s->columns.clear(); return SQL_SUCCESS;
    case SQL_RESET_PARAMS: s->params.clear(); return SQL_SUCCESS;
    case SQL_DROP: return freeHandle(SQL_HANDLE_STMT, handleOf(s));
    default: s->addDiag("HY092", 0, "Opção de SQLFreeStmt desconhecida."); return SQL_ERROR;
    }
}

SQLRETURN prepare(Stmt* s, const std::string& sql)
{
    resetCursor(s);
    // The old statement and its markers go before the server sees the new text. If preparing
    // throws, nothing is left to execute by mistake, and execute answers HY010.
    s->statement.reset();
    s->markerParams.clear();
    int markers = 0;
    const std::string text = withServerBinds(sql, markers);
    s->statement = s->dbc->session->prepare(text);
    s->noDataWhenNoRows = false;
    const std::string word = firstWord(sql);
    // Kept for execute, which reports an update or delete that touched no row as SQL_NO_DATA.
    s->noDataWhenNoRows = word == "UPDATE" || word == "DELETE";
    const int count = s->statement->paramCount();
    // markerParams[k] holds the server's parameter index for the application's parameter k + 1.
    // Without question marks the server's own parameters are taken in their order.
    if (markers == 0) {
        for (int i = 0; i < count; ++i)
            s->markerParams.push_back(i); // named binds, taken by position
    } else {
        for (int k = 1; k <= markers; ++k) {
            const std::string name = std::to_string(k);
            // Markers were renamed 1, 2 and so on, and each is looked up by that name because the
            // server's order may differ. One that is not found keeps -1, and execute passes over
            // it.
            int found = -1;
            for (int i = 0; i < count && found < 0; ++i)
                if (s->statement->paramName(i) == name)
                    found = i;
            s->markerParams.push_back(found);
        }
    }
    return SQL_SUCCESS;
}

SQLRETURN execute(Stmt* s)
{
    if (!s->statement) {
        s->addDiag("HY010", 0, "Nenhuma instrução foi preparada.");
        return SQL_ERROR;
    }
    // The earlier result is closed first, so an error while binding or executing leaves no open
    // cursor behind.
    resetCursor(s);
    for (std::size_t k = 0; k < s->markerParams.size(); ++k) {
        const int param = s->markerParams[k];
        if (param < 0)
            continue;
        // Bindings are stored by their ODBC number and slot 0 stays unused, hence the k + 1.
        if (k + 1 >= s->params.size() || !s->params[k + 1].bound) {
            s->addDiag("07002", 1008, "ORA-01008: not all variables bound");
            return SQL_ERROR;
        }
        const SQLRETURN rc = bindValue(s, s->params[k + 1], param);
        if (!SQL_SUCCEEDED(rc))
            return rc;
    }
    s->statement->execute();
    // Set only after the server call returns: if that throws, fetch still refuses to read.
    s->executed = true;
    s->rowsRead = 0;
    if (s->statement->returnsRows()) {
        const int count = s->statement->columnCount();
        // Types are kept once per execution, so fetch and getData need not ask the statement for
        // each value. They stay empty when no rows are returned.
        for (int i = 0; i < count; ++i)
            s->types.push_back(s->statement->columnType(i));
    }
    if (s->noDataWhenNoRows && s->statement->rowsAffected() == 0)
        return SQL_NO_DATA;
    return SQL_SUCCESS;
}

// Exceptions from the server pass through here to the caller; only return codes are handled.
SQLRETURN execDirect(Stmt* s, const std::string& sql)
{
    const SQLRETURN rc = prepare(s, sql);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    return execute(s);
}

// Counts the markers the application wrote, or the server's parameters when it used named binds.
SQLRETURN numParams(Stmt* s, SQLSMALLINT* count)
{
    if (!needsStatement(s))
        return SQL_ERROR;
    if (count)
        *count = SQLSMALLINT(s->markerParams.size());
    return SQL_SUCCESS;
}

SQLRETURN describeParam(Stmt* s, SQLUSMALLINT number, SQLSMALLINT* type, SQLULEN* size,
                        SQLSMALLINT* digits, SQLSMALLINT* nullable)
{
    if (!needsStatement(s))
        return SQL_ERROR;
    if (number < 1 || number > s->markerParams.size()) {
        s->addDiag("07009", 0, "Número de parâmetro inválido.");
        return SQL_ERROR;
    }
    // The server learns a parameter's type from its value: a text describes every one.
    if (type)
        *type = SQL_VARCHAR;
    if (size)
        *size = 4000;
    if (digits)
        *digits = 0;
    if (nullable)
        *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
}

// Stores addresses only and reads no value. The number has no upper limit here because parameters
// may be bound before the statement is prepared; execute looks only at those it needs.
SQLRETURN bindParameter(Stmt* s, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                        SQLSMALLINT sqlType, SQLULEN, SQLSMALLINT, SQLPOINTER data,
                        SQLLEN bufferLength, SQLLEN* indicator)
{
    if (number < 1) {
        s->addDiag("07009", 0, "Número de parâmetro inválido.");
        return SQL_ERROR;
    }
    if (ioType != SQL_PARAM_INPUT) {
        s->addDiag("HYC00", 0, "Só parâmetros de entrada são oferecidos.");
        return SQL_ERROR;
    }
    // Binding parameter 3 first makes 4 slots, with 1 and 2 still unbound; execute reports them as
    // 07002 if the statement uses them.
    if (s->params.size() <= number)
        s->params.resize(std::size_t(number) + 1);
    Binding& b = s->params[number];
    b.bound = true;
    // bindValue has no case for SQL_C_DEFAULT, so it is settled here as text, and the SQL type
    // then decides the conversion.
    b.cType = cType == SQL_C_DEFAULT ? SQL_C_CHAR : cType;
    b.sqlType = sqlType;
    b.data = data;
    b.bufferLength = bufferLength;
    b.indicator = indicator;
    return SQL_SUCCESS;
}

SQLRETURN numResultCols(Stmt* s, SQLSMALLINT* count)
{
    if (!needsStatement(s))
        return SQL_ERROR;
    if (count)
        *count = SQLSMALLINT(columnCountOf(s));
    return SQL_SUCCESS;
}

namespace {

// Columns count from 1, so 0 is refused. After this returns true, column - 1 is a valid index for
// columnTypeOf and columnNameOf.
bool checkColumn(Stmt* s, SQLUSMALLINT column)
{
    if (!needsStatement(s))
        return false;
    if (column < 1 || int(column) > columnCountOf(s)) {
        s->addDiag("07009", 0, "Número de coluna inválido.");
        return false;
    }
    return true;
}

} // namespace

// Works on a prepared query before execution too. A name that does not fit still reports its full
// length, in characters, and leaves a 01004 record on the statement.
SQLRETURN describeCol(Stmt* s, SQLUSMALLINT column, SQLPOINTER name, SQLSMALLINT bufferLength,
                      SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size,
                      SQLSMALLINT* digits, SQLSMALLINT* nullable, bool wide)
{
    if (!checkColumn(s, column))
        return SQL_ERROR;
    const int index = column - 1;
    const ColumnType t = columnTypeOf(s, index);
    if (type)
        *type = sqlTypeOf(t, s->dbc->env->odbcVersion);
    if (size)
        *size = columnSize(t);
    if (digits)
        *digits = 0;
    if (nullable)
        *nullable = SQL_NULLABLE;
    return putText(s, columnNameOf(s, index), name, bufferLength, wide, false, nameLength);
}

SQLRETURN colAttribute(Stmt* s, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                       SQLSMALLINT bufferLength, SQLSMALLINT* length, SQLLEN* number, bool wide)
{
    // The count belongs to the whole result, so it is answered before the column number is
    // checked.
    if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
        if (!needsStatement(s))
            return SQL_ERROR;
        if (number)
            *number = columnCountOf(s);
        return SQL_SUCCESS;
    }
    if (!checkColumn(s, column))
        return SQL_ERROR;
    const int index = column - 1;
    const ColumnType t = columnTypeOf(s, index);
    const bool numeric = t == ColumnType::Integer || t == ColumnType::Number;
    // Text attributes return straight from the switch with their length in bytes; numeric ones
    // leave their value in n, which is written after it.
    auto put = [&](const std::string& value) {
        return putText(s, value, text, bufferLength, wide, true, length);
    };
    SQLLEN n = 0;
    switch (field) {
    case SQL_DESC_NAME:
    case SQL_DESC_LABEL:
    case SQL_COLUMN_NAME:
    case SQL_DESC_BASE_COLUMN_NAME: return put(columnNameOf(s, index));
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME: return put(typeName(t));
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME: return put("");
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
        return put(t == ColumnType::Text || t == ColumnType::Unknown ? "'" : "");
    case SQL_DESC_CONCISE_TYPE: n = sqlTypeOf(t, s->dbc->env->odbcVersion); break;
    // For a date the general type is SQL_DATETIME and the interval code below tells which kind;
    // the concise type above carries both in one number.
    case SQL_DESC_TYPE:
        n = t == ColumnType::Date ? SQL_DATETIME : sqlTypeOf(t, s->dbc->env->odbcVersion);
        break;
    case SQL_DESC_DATETIME_INTERVAL_CODE: n = t == ColumnType::Date ? SQL_CODE_TIMESTAMP : 0; break;
    case SQL_DESC_LENGTH:
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_OCTET_LENGTH: n = SQLLEN(columnSize(t)); break;
    case SQL_DESC_DISPLAY_SIZE: n = displaySize(t); break;
    case SQL_DESC_PRECISION:
    case SQL_COLUMN_PRECISION:
        n = numeric ? SQLLEN(columnSize(t)) : t == ColumnType::Date ? 0 : SQLLEN(columnSize(t));
        break;
    case SQL_DESC_SCALE:
    case SQL_COLUMN_SCALE: n = 0; break;
    case SQL_DESC_NULLABLE:
    case SQL_COLUMN_NULLABLE: n = SQL_NULLABLE; break;
    case SQL_DESC_UNSIGNED: n = numeric ? SQL_FALSE : SQL_TRUE; break;
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_AUTO_UNIQUE_VALUE: n = SQL_FALSE; break;
    case SQL_DESC_CASE_SENSITIVE: n = numeric ? SQL_FALSE : SQL_TRUE; break;
    case SQL_DESC_SEARCHABLE:
        n = t == ColumnType::Blob ? SQL_PRED_NONE : SQL_PRED_SEARCHABLE;
        break;
    case SQL_DESC_UPDATABLE: n = SQL_ATTR_READWRITE_UNKNOWN; break;
    case SQL_DESC_NUM_PREC_RADIX: n = numeric ? (t == ColumnType::Number ? 2 : 10) : 0; break;
    case SQL_DESC_UNNAMED: n = SQL_NAMED; break;
    default: s->addDiag("HY091", 0, "Atributo de coluna desconhecido."); return SQL_ERROR;
    }
    if (number)
        *number = n;
    return SQL_SUCCESS;
}

// Columns may be bound before the statement is executed, so the number is not compared with the
// result; fetch passes over bindings beyond its last column. The addresses must stay valid for
// each later fetch.
SQLRETURN bindCol(Stmt* s, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data,
                  SQLLEN bufferLength, SQLLEN* indicator)
{
    if (column < 1) {
        s->addDiag("07009", 0, "Número de coluna inválido (marcadores não são oferecidos).");
        return SQL_ERROR;
    }
    if (s->columns.size() <= column)
        s->columns.resize(std::size_t(column) + 1);
    Binding& b = s->columns[column];
    // Passing neither data nor indicator unbinds the column. An indicator alone keeps it bound,
    // for a caller that wants only lengths or nulls.
    b.bound = data != nullptr || indicator != nullptr;
    b.cType = cType;
    b.data = data;
    b.bufferLength = bufferLength;
    b.indicator = indicator;
    return SQL_SUCCESS;
}

// Moves one row on, then fills the bound columns. Each call ends a part-wise read begun on the
// previous row.
SQLRETURN fetch(Stmt* s)
{
    // Column types kept at execute mean a result with rows: no need to ask the statement.
    if (!s->executed || (s->types.empty() && !hasResult(s))) {
        s->addDiag("24000", 0, "Nenhum resultado aberto para ler.");
        return SQL_ERROR;
    }
    s->partColumn = 0;
    s->partOffset = 0;
    bool row = false;
    // A limit of 0 means no limit. Once it is reached the source is not moved, and the caller sees
    // an ordinary end of the result.
    if (s->maxRows == 0 || s->rowsRead < s->maxRows) {
        if (s->fixed) {
            // For a built-in result the position is raised past the row just taken, which is why
            // fixedValue looks one back.
            row = s->fixed->position < s->fixed->rows.size();
            if (row)
                ++s->fixed->position;
        } else {
            row = s->statement->next();
        }
    }
    s->hasRow = row;
    if (s->rowsFetched)
        *s->rowsFetched = row ? 1 : 0;
    if (!row) {
        if (s->rowStatus)
            s->rowStatus[0] = SQL_ROW_NOROW;
        return SQL_NO_DATA;
    }
    ++s->rowsRead;
    SQLRETURN rc = SQL_SUCCESS;
    const int count = columnCountOf(s);
    // A failing column does not stop the others: all are attempted and the worst outcome is kept,
    // so a later warning cannot hide an error.
    for (std::size_t c = 1; c < s->columns.size() && int(c) <= count; ++c) {
        const Binding& b = s->columns[c];
        if (!b.bound)
            continue;
        SQLRETURN r;
        // Built-in results have no kept types and must go straight to convert. quickValue also
        // turns away nulls and less common C types.
        if (s->fixed || c > s->types.size()
            || !quickValue(s, int(c) - 1, b.cType, b.data, b.bufferLength, b.indicator, false, r))
            r = convert(s, int(c) - 1, b.cType, b.data, b.bufferLength, b.indicator, false);
        if (r == SQL_ERROR) {
            rc = SQL_ERROR;
        } else if (r == SQL_SUCCESS_WITH_INFO && rc == SQL_SUCCESS) {
            rc = SQL_SUCCESS_WITH_INFO;
        }
    }
    // Converting bound columns left its mark in partColumn; clearing it lets getData read any
    // column of this row from its beginning.
    s->partColumn = 0;
    if (s->rowStatus)
        s->rowStatus[0] = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS
                          : rc == SQL_ERROR ? SQL_ROW_ERROR
                                            : SQL_ROW_SUCCESS_WITH_INFO;
    return rc;
}

SQLRETURN fetchScroll(Stmt* s, SQLSMALLINT orientation, SQLLEN)
{
    // With the next row as the sole direction, the offset argument has no use and is left unnamed.
    if (orientation != SQL_FETCH_NEXT) {
        s->addDiag("HY106", 0, "O cursor só anda para a frente.");
        return SQL_ERROR;
    }
    return fetch(s);
}

SQLRETURN getData(Stmt* s, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data,
                  SQLLEN bufferLength, SQLLEN* indicator)
{
    if (!s->hasRow) {
        s->addDiag("24000", 0, "O cursor não está numa linha.");
        return SQL_ERROR;
    }
    // A column of a server row read for the first time: the quick path, unless the value is
    // null or the C type is one only the general conversion offers.
    if (!s->fixed && column >= 1 && std::size_t(column) <= s->types.size()
        && s->partColumn != column) {
        // Set before the quick attempt because putChunk uses the offset. If the attempt is turned
        // down, convert finds this column at offset 0 and begins there.
        s->partColumn = column;
        s->partOffset = 0;
        SQLRETURN rc;
        if (quickValue(s, column - 1, cType, data, bufferLength, indicator, true, rc)) {
            // Marks the value as delivered, so a repeated call reaches convert and gets
            // SQL_NO_DATA. A cut text keeps its offset instead, and convert continues it.
            if (rc == SQL_SUCCESS)
                s->partOffset = std::size_t(-1);
            return rc;
        }
    }
    if (!checkColumn(s, column))
        return SQL_ERROR;
    return convert(s, column - 1, cType, data, bufferLength, indicator, true);
}

// The count is -1 when it is not known: for results with rows and before execution. Testing
// hasResult first also keeps a built-in result, which has no server statement, from reaching
// rowsAffected.
SQLRETURN rowCount(Stmt* s, SQLLEN* count)
{
    if (!needsStatement(s))
        return SQL_ERROR;
    if (count)
        *count = hasResult(s) || !s->executed ? -1 : SQLLEN(s->statement->rowsAffected());
    return SQL_SUCCESS;
}

SQLRETURN moreResults(Stmt* s)
{
    resetCursor(s); // one result per statement
    return SQL_NO_DATA;
}

// A statement executed without returning rows counts as open here, since only the executed flag is
// looked at.
SQLRETURN closeCursor(Stmt* s)
{
    if (!s->executed) {
        s->addDiag("24000", 0, "Nenhum cursor aberto.");
        return SQL_ERROR;
    }
    resetCursor(s);
    return SQL_SUCCESS;
}

SQLRETURN setStmtAttr(Stmt* s, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER)
{
    // Numeric attributes travel inside the pointer itself, so the value is converted and not read
    // from memory.
    const auto n = SQLULEN(reinterpret_cast<std::uintptr_t>(value));
    // The requested value is not taken, but the call still succeeds with a 01S02 warning, so an
    // application can go on with the setting it has.
    auto changed = [&](const char* what) {
        s->addDiag("01S02", 0, what);
        return SQL_SUCCESS_WITH_INFO;
    };
    switch (attribute) {
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE:
        return n == 1 ? SQL_SUCCESS : changed("Lê-se uma linha por vez: o tamanho ficou 1.");
    case SQL_ATTR_CURSOR_TYPE:
        return n == SQL_CURSOR_FORWARD_ONLY ? SQL_SUCCESS
                                            : changed("O cursor só anda para a frente.");
    case SQL_ATTR_CONCURRENCY:
        return n == SQL_CONCUR_READ_ONLY ? SQL_SUCCESS : changed("O cursor é só de leitura.");
    case SQL_ATTR_CURSOR_SCROLLABLE:
        return n == SQL_NONSCROLLABLE ? SQL_SUCCESS : changed("O cursor só anda para a frente.");
    // These are accepted without being stored, so applications that set them as a matter of
    // routine are not refused.
    case SQL_ATTR_CURSOR_SENSITIVITY:
    case SQL_ATTR_QUERY_TIMEOUT:
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_RETRIEVE_DATA:
    case SQL_ATTR_USE_BOOKMARKS:
    case SQL_ATTR_ENABLE_AUTO_IPD:
    case SQL_ATTR_PARAM_STATUS_PTR:
    case SQL_ATTR_PARAMS_PROCESSED_PTR: return SQL_SUCCESS;
    case SQL_ATTR_MAX_ROWS: s->maxRows = n; return SQL_SUCCESS;
    case SQL_ATTR_MAX_LENGTH: s->maxLength = n; return SQL_SUCCESS;
    // The address is kept and written by each later fetch, so it must stay valid until it is
    // replaced; a null turns the reporting off.
    case SQL_ATTR_ROWS_FETCHED_PTR:
        s->rowsFetched = static_cast<SQLULEN*>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_ROW_STATUS_PTR:
        s->rowStatus = static_cast<SQLUSMALLINT*>(value);
        return SQL_SUCCESS;
    case SQL_ATTR_ROW_BIND_TYPE:
    case SQL_ATTR_PARAM_BIND_TYPE:
    case SQL_ATTR_PARAMSET_SIZE:
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
    case SQL_ATTR_ASYNC_ENABLE: {
        // The neutral value is 1 for the number of parameter sets and 0 for the others. Anything
        // else asks for batches and is an error, since ignoring it would leave rows unsent or
        // unread.
        const SQLULEN plain = attribute == SQL_ATTR_PARAMSET_SIZE ? 1 : 0;
        if (n == plain)
            return SQL_SUCCESS;
        s->addDiag("HYC00", 0, "Leitura ou envio em lotes não é oferecido pelo driver.");
        return SQL_ERROR;
    }
    default: s->addDiag("HY092", 0, "Atributo de instrução desconhecido."); return SQL_ERROR;
    }
}

// Each attribute is written as a full SQLULEN, so the buffer behind value must be that large even
// for small settings.
SQLRETURN getStmtAttr(Stmt* s, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                      SQLINTEGER* length)
{
    SQLULEN n = 0;
    switch (attribute) {
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE:
    case SQL_ATTR_PARAMSET_SIZE: n = 1; break;
    case SQL_ATTR_CURSOR_TYPE: n = SQL_CURSOR_FORWARD_ONLY; break;
    case SQL_ATTR_CONCURRENCY: n = SQL_CONCUR_READ_ONLY; break;
    case SQL_ATTR_CURSOR_SCROLLABLE: n = SQL_NONSCROLLABLE; break;
    case SQL_ATTR_CURSOR_SENSITIVITY: n = SQL_INSENSITIVE; break;
    case SQL_ATTR_QUERY_TIMEOUT:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_ROW_BIND_TYPE:
    case SQL_ATTR_PARAM_BIND_TYPE:
    case SQL_ATTR_USE_BOOKMARKS:
    case SQL_ATTR_NOSCAN: n = 0; break;
    case SQL_ATTR_RETRIEVE_DATA: n = SQL_RD_ON; break;
    case SQL_ATTR_MAX_ROWS: n = s->maxRows; break;
    case SQL_ATTR_MAX_LENGTH: n = s->maxLength; break;
    // rowsRead was raised by the fetch of the current row, so it counts that row from 1; outside a
    // row the answer is 0.
    case SQL_ATTR_ROW_NUMBER: n = s->hasRow ? s->rowsRead : 0; break;
    case SQL_ATTR_ROWS_FETCHED_PTR:
        n = SQLULEN(reinterpret_cast<std::uintptr_t>(s->rowsFetched));
        break;
    case SQL_ATTR_ROW_STATUS_PTR:
        n = SQLULEN(reinterpret_cast<std::uintptr_t>(s->rowStatus));
        break;
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
    case SQL_ATTR_PARAM_STATUS_PTR:
    case SQL_ATTR_PARAMS_PROCESSED_PTR: n = 0; break;
    default:
        s->addDiag("HY092", 0, "Atributo de instrução desconhecido ou não oferecido.");
        return SQL_ERROR;
    }
    if (value)
        *static_cast<SQLULEN*>(value) = n;
    if (length)
        *length = sizeof n;
    return SQL_SUCCESS;
}

// Builds the result in memory and opens it as if it had been executed, so fetch and getData read
// it like a query. It takes the place of any prepared statement, which must be prepared again
// afterwards.
SQLRETURN getTypeInfo(Stmt* s, SQLSMALLINT type)
{
    resetCursor(s);
    s->statement.reset();
    s->markerParams.clear();
    auto result = std::make_unique<FixedResult>();
    const ColumnType I = ColumnType::Integer, T = ColumnType::Text;
    // The order of these columns must match the order of the values pushed for each row below,
    // since both are reached by the same index.
    result->columns = {{"TYPE_NAME", T},          {"DATA_TYPE", I},        {"COLUMN_SIZE", I},
                       {"LITERAL_PREFIX", T},     {"LITERAL_SUFFIX", T},   {"CREATE_PARAMS", T},
                       {"NULLABLE", I},           {"CASE_SENSITIVE", I},   {"SEARCHABLE", I},
                       {"UNSIGNED_ATTRIBUTE", I}, {"FIXED_PREC_SCALE", I}, {"AUTO_UNIQUE_VALUE", I},
                       {"LOCAL_TYPE_NAME", T},    {"MINIMUM_SCALE", I},    {"MAXIMUM_SCALE", I},
                       {"SQL_DATA_TYPE", I},      {"SQL_DATETIME_SUB", I}, {"NUM_PREC_RADIX", I},
                       {"INTERVAL_PRECISION", I}};
    // A null pointer becomes a null value, as for the quote of a type that has none.
    auto text = [](const char* v) { return v ? FixedValue{false, 0, v} : FixedValue{}; };
    auto num = [](std::int64_t v) { return FixedValue{false, v, {}}; };
    const FixedValue null;
    // Taken from sqlTypeOf so the DATE row shows the code that describeCol gives, and a request
    // for one type must use that same code.
    const SQLSMALLINT timestamp = sqlTypeOf(ColumnType::Date, s->dbc->env->odbcVersion);
    struct Row
    {
        const char* name;
        SQLSMALLINT type;
        std::int64_t size;
        const char* quote;
        const char* params;
        int caseSensitive, searchable;
        bool numeric;
        SQLSMALLINT verbose, sub;
        int radix;
    };
    const Row rows[] = {
        {"BLOB", SQL_LONGVARBINARY, 2147483647, nullptr, nullptr, 0, SQL_PRED_NONE, false,
         SQL_LONGVARBINARY, 0, 0},
        {"INTEGER", SQL_INTEGER, 10, nullptr, nullptr, 0, SQL_PRED_BASIC, true, SQL_INTEGER, 0, 10},
        {"NUMBER", SQL_DOUBLE, 15, nullptr, nullptr, 0, SQL_PRED_BASIC, true, SQL_DOUBLE, 0, 2},
        {"VARCHAR2", SQL_VARCHAR, 4000, "'", "max length", 1, SQL_SEARCHABLE, false, SQL_VARCHAR, 0,
         0},
        {"DATE", timestamp, 19, "'", nullptr, 0, SQL_PRED_BASIC, false, SQL_DATETIME,
         SQL_CODE_TIMESTAMP, 0},
    };
    for (const Row& r : rows) {
        // A type the driver does not have gives an empty result and not an error: the first fetch
        // returns SQL_NO_DATA.
        if (type != SQL_ALL_TYPES && type != r.type)
            continue;
        // The quote goes in twice, as prefix and as suffix. Facts that make sense only for numbers
        // are null on other rows, and so are a subcode or radix of 0.
        result->rows.push_back(
            {text(r.name), num(r.type), num(r.size), text(r.quote), text(r.quote), text(r.params),
             num(SQL_NULLABLE), num(r.caseSensitive), num(r.searchable), r.numeric ? num(0) : null,
             num(0), r.numeric ? num(0) : null, text(r.name), r.numeric ? num(0) : null,
             r.numeric ? num(0) : null, num(r.verbose), r.sub ? num(r.sub) : null,
             r.radix ? num(r.radix) : null, null});
    }
    s->fixed = std::move(result);
    // types stays empty after resetCursor, which makes the column functions use the built-in
    // columns.
    s->executed = true;
    s->rowsRead = 0;
    return SQL_SUCCESS;
}

} // namespace orbex::odbc
