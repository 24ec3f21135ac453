/*
 * Runs an SQL statement through a driver cursor and lets callers walk, read and edit its rows as
 * typed fields. Setting the text rebuilds the parameter list; open() prepares, binds and executes,
 * builds the fields and reads the first row, while execSql() runs a statement without keeping its
 * cursor. QueryState is shared by the query and its fields: each field read asks source() where
 * the current value lives, then converts it. A bidirectional query copies rows into a cache as
 * navigation needs them; a unidirectional one reads its single current row from the cursor and
 * refuses to go back. Edits change the rows in memory and are not sent to the database. NULL is an
 * invalid QVariant throughout.
 */
#include "db/Query.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <QLocale>
#include <QMetaMethod>
#include <QPointer>

#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/DisplayText.h"
#include "db/SqlParams.h"

namespace orbex::db {

// ---- Param ----------------------------------------------------------------------------

void Param::setAsDate(DateTime value)
{
    m_type = ParamType::Date;
    m_value = value;
}

void Param::setAsFloat(double value)
{
    m_type = ParamType::Float;
    m_value = value;
}

void Param::setAsString(const QString& value)
{
    m_type = ParamType::Text;
    // A null string is stored as an empty one, so it still counts as text; clear() is the way to
    // leave the parameter without a value.
    m_value = value.isNull() ? QString(QLatin1String("")) : value;
}

void Param::clear()
{
    // The type is kept on purpose: bind() sends a null parameter that has a type as NULL, but
    // refuses one that is null and still of type Unknown.
    m_value = QVariant();
}

// ---- conversions between the field types --------------------------------------------

namespace {

QString numberText(double value)
{
    return displayText(QVariant(value), FieldType::Float);
}

[[noreturn]] void notANumber(const QString& text)
{
    throw DatabaseError(QStringLiteral("'%1' não é um valor numérico válido.").arg(text));
}

double textToDouble(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The default locale is tried first, plain C notation second. Where the comma is the decimal
    // sign and the dot groups thousands, "1,5" gives 1.5 and "1.500" gives 1500; "1.5" fails there
    // and is then read as 1.5 by the C locale.
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // Text such as "inf" or "nan" can parse successfully, so the finite test is what keeps it out.
    // The message quotes the text before trimming.
    if (!ok || !std::isfinite(value))
        notANumber(text);
    return value;
}

DateTime textToDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A format has to match the whole trimmed text, and the first valid result wins. Slashed dates
    // are day first: "05/03/2024" is 5 March. A time on its own matches none of these and ends in
    // the exception.
    static const char* const formats[] = {
        "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm",    "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss.zzz",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
    };
    for (const char* format : formats) {
        const QDateTime value = QDateTime::fromString(trimmed, QLatin1String(format));
        if (value.isValid())
            return datetime::fromQDateTime(value);
    }
    throw DatabaseError(QStringLiteral("'%1' não é uma data válida.").arg(text));
}

// Narrows with a range check, so a value such as 3000000000 throws instead of wrapping to a
// negative number.
qint32 toInt32(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw DatabaseError(
            QStringLiteral("O valor %1 está fora do intervalo de um inteiro.").arg(value));
    return qint32(value);
}

// The limit of 9.2e18 lies just below 2^63, so the cast cannot overflow. With the default rounding
// mode, 2.5 gives 2 and 3.5 gives 4.
qint64 doubleToInt64(double value)
{
    // NaN fails both comparisons; rounding never carries a value inside the range out of it.
    if (!(value >= -9.2e18 && value <= 9.2e18))
        throw DatabaseError(QStringLiteral("O valor %1 está fora do intervalo de um inteiro.")
                                .arg(numberText(value)));
    // Rounds half to even, as the plant's other programs do.
    return qint64(std::nearbyint(value));
}

bool isDateType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

bool isTextType(FieldType type)
{
    // Unknown counts as text, in line with readValue() and normalize(), whose default branches
    // also treat it as text.
    return type == FieldType::Text || type == FieldType::Memo || type == FieldType::Unknown;
}

// Dates come out as their DateTime number. Callers test for NULL first, since an invalid variant
// would quietly give 0 through the default branch.
double variantToDouble(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return textToDouble(v.toString());
    // notANumber() does not return, so control cannot fall into the next case.
    case QMetaType::QByteArray: notANumber(QString::fromLatin1(v.toByteArray()));
    case QMetaType::QDateTime: return datetime::fromQDateTime(v.toDateTime());
    case QMetaType::QDate: return datetime::fromDate(v.toDate());
    default: return v.toDouble();
    }
}

qint64 variantToInt64(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return v.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        // Whole-number text is parsed directly, because a double loses digits above 2^53:
        // "9007199254740993" stays exact. Text that fails here, such as "2.7", goes through the
        // double path and is rounded, giving 3.
        const qint64 value = v.toString().trimmed().toLongLong(&ok);
        return ok ? value : doubleToInt64(textToDouble(v.toString()));
    }
    default: return doubleToInt64(variantToDouble(v));
    }
}

DateTime variantToDate(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return textToDate(v.toString());
    case QMetaType::QDateTime: return datetime::fromQDateTime(v.toDateTime());
    case QMetaType::QDate: return datetime::fromDate(v.toDate());
    // A number is taken to be a DateTime value already and passes through unchanged.
    default: return variantToDouble(v);
    }
}

// What asString gives for a value in the field's own form: the text it is shown with,
// except that a blob gives its bytes.
QString textOf(const QVariant& v, FieldType type)
{
    if (type == FieldType::Blob && v.isValid())
        return QString::fromLatin1(v.toByteArray());
    return displayText(v, type);
}

// The cursor's value of column i in the field's own form.
QVariant readValue(const Cursor& cursor, int i, FieldType type)
{
    // This invalid variant is what isNull() and the as... readers later recognise as NULL in a
    // cached row.
    if (cursor.isNull(i))
        return {};
    switch (type) {
    case FieldType::Integer: {
        // A column declared Integer may still deliver a wider value. It is kept whole as a
        // qlonglong, so asLargeInt() returns 3000000000 while asInteger() throws on it.
        const qint64 value = cursor.integer(i);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return QVariant(int(value));
        return QVariant(qlonglong(value));
    }
    case FieldType::LargeInt: return QVariant(qlonglong(cursor.integer(i)));
    case FieldType::Boolean: return QVariant(cursor.integer(i) != 0);
    case FieldType::Float: return QVariant(cursor.number(i));
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return QVariant(cursor.date(i));
    case FieldType::Blob: return QVariant(cursor.blob(i));
    default: return QVariant(cursor.text(i));
    }
}

// A value in the form the field keeps it in (what value() gives back).
QVariant normalize(const QVariant& v, FieldType type)
{
    // Both an invalid variant and a null one of some type become the single invalid form, so later
    // code needs just the isValid() test.
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case FieldType::Integer: {
        const qint64 value = variantToInt64(v);
        // Stricter than readValue(): a value assigned to an Integer field has to fit 32 bits,
        // whereas one read from the cursor may be wider.
        return QVariant(toInt32(value));
    }
    case FieldType::LargeInt: return QVariant(qlonglong(variantToInt64(v)));
    case FieldType::Float: return QVariant(variantToDouble(v));
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            const QString text = v.toString().trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        // Other text is read as a number and rounded before the test: "1" is true, "0.4" rounds to
        // 0 and is false, and "abc" throws.
        return QVariant(variantToInt64(v) != 0);
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return QVariant(variantToDate(v));
    case FieldType::Blob:
        return QVariant(v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray());
    default:
        // A double written to a text field takes the same form as a displayed Float value, rather
        // than QVariant's own conversion.
        if (v.typeId() == QMetaType::Double)
            return QVariant(numberText(v.toDouble()));
        return QVariant(v.toString());
    }
}

} // namespace

// ---- the query's state, shared with its fields ---------------------------------------

struct QueryState
{
    bool active = false;
    bool uniDirectional = false;
    std::unique_ptr<Cursor> cursor;
    // The cursor while the current row is read straight from it (a unidirectional query on a
    // row without local edits): a field then reads with one test before the driver's call.
    const Cursor* rowCursor = nullptr;

    // Bidirectional: every row read so far, in the field's own form, edits included.
    std::vector<std::vector<QVariant>> rows;
    // Zero-based index into rows, or -1 when there is no current row. The public record numbers
    // are one higher.
    qsizetype current = -1;
    // Once set, the cursor has been released and must not be used; fetchCached() tests this first.
    bool fetchedAll = false;

    // Unidirectional: only the cursor's current row, plus local edits of it.
    bool onRow = false;
    // Number of rows fetched so far. It is not reset when the end is reached, which lets isEmpty()
    // tell a finished result from an empty one.
    int uniRecNo = 0;
    // One entry per column, sized in open(). An entry counts only while its flag in uniEdited is
    // set; stale values from an earlier row may remain behind a cleared flag.
    std::vector<QVariant> uniEdits;
    std::vector<char> uniEdited;
    // Spares fetchUni() from clearing the flags on each row when nothing was edited.
    bool uniAnyEdit = false;

    void requireActive() const
    {
        if (!active)
            throw DatabaseError(QStringLiteral("A consulta está fechada."));
    }

    bool hasRow() const
    {
        if (uniDirectional)
            return onRow;
        return current >= 0 && current < qsizetype(rows.size());
    }

    // Where the current row's value of column i is: in the cursor, kept here (a row of a
    // bidirectional query, a local edit), or nowhere (no current row).
    struct Source
    {
        const Cursor* cursor = nullptr;
        const QVariant* stored = nullptr;
    };

    // Exactly one pointer is set when there is a current row, and neither when there is none. A
    // closed query throws. The result is for immediate use, since close() destroys what it points
    // to.
    Source source(int i) const
    {
        // Can skip the active and row checks, because rowCursor is set only on a fetched row and
        // is cleared at the end of the result, by an edit and by close().
        if (rowCursor)
            return {rowCursor, nullptr};
        requireActive();
        if (!hasRow())
            return {};
        // Edits are tracked per column: after one field of a row is changed, the other columns
        // still read from the cursor.
        if (uniDirectional)
            return uniEdited[i] ? Source{nullptr, &uniEdits[i]} : Source{cursor.get(), nullptr};
        return {nullptr, &rows[current][i]};
    }
};

// ---- Field ----------------------------------------------------------------------------

bool Field::isNull() const
{
    // With no current row both pointers are null, and the field reads as NULL.
    const auto [c, v] = m_state->source(m_index);
    if (c)
        return c->isNull(m_index);
    return !v || !v->isValid();
}

QVariant Field::value() const
{
    const auto [c, v] = m_state->source(m_index);
    if (c)
        return readValue(*c, m_index, m_type);
    return v ? *v : QVariant();
}

// NULL and the absence of a current row both give 0; isNull() tells them apart from a stored zero.
// Text that is not a number, and non-null blobs, throw.
double Field::asFloat() const
{
    const auto [c, v] = m_state->source(m_index);
    if (!c)
        return v && v->isValid() ? variantToDouble(*v) : 0;
    // Number readers give 0 for NULL: one driver call per value.
    switch (m_type) {
    case FieldType::Float: return c->number(m_index);
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean: return double(c->integer(m_index));
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return c->date(m_index);
    default:
        if (c->isNull(m_index))
            return 0;
        if (m_type == FieldType::Blob)
            notANumber(QString::fromLatin1(c->blob(m_index)));
        return textToDouble(c->text(m_index));
    }
}

qint32 Field::asInteger() const
{
    // Goes through the 64-bit reader so that the range is checked after rounding and an oversized
    // value throws.
    return toInt32(asLargeInt());
}

// Fractions are rounded half to even, dates included, so a DateTime can round up to the next whole
// number.
qint64 Field::asLargeInt() const
{
    const auto [c, v] = m_state->source(m_index);
    if (!c)
        return v && v->isValid() ? variantToInt64(*v) : 0;
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean: return c->integer(m_index);
    case FieldType::Float: return doubleToInt64(c->number(m_index));
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return doubleToInt64(c->date(m_index));
    default: return c->isNull(m_index) ? 0 : variantToInt64(readValue(*c, m_index, m_type));
    }
}

QString Field::asString() const
{
    const auto [c, v] = m_state->source(m_index);
    if (c) {
        if (isTextType(m_type))
            return c->text(m_index); // empty for NULL
        // The value is first brought to the field's own form, so a row read from the cursor and a
        // cached one give the same text.
        return textOf(readValue(*c, m_index, m_type), m_type);
    }
    return v ? textOf(*v, m_type) : QString(QLatin1String(""));
}

DateTime Field::asDateTime() const
{
    // As with the number readers, NULL or no current row gives 0 rather than an error.
    const auto [c, v] = m_state->source(m_index);
    if (!c)
        return v && v->isValid() ? variantToDate(*v) : 0;
    if (isDateType(m_type))
        return c->date(m_index);
    if (m_type == FieldType::Float)
        return c->number(m_index);
    if (c->isNull(m_index))
        return 0;
    if (isTextType(m_type))
        return textToDate(c->text(m_index));
    return variantToDate(readValue(*c, m_index, m_type));
}

QByteArray Field::asBlob() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // For a field that is not a blob, the bytes are the UTF-8 form of the text asString() shows.
    return asString().toUtf8();
}

void Field::setValue(const QVariant& value)
{
    m_state->requireActive();
    if (!m_state->hasRow())
        throw DatabaseError(QStringLiteral("Não há registro atual para alterar."));
    // Conversion comes before any change to the state, so a value that cannot be converted throws
    // and leaves the row as it was.
    QVariant normalized = normalize(value, m_type);
    if (m_state->uniDirectional) {
        m_state->uniEdits[m_index] = std::move(normalized);
        m_state->uniEdited[m_index] = 1;
        m_state->uniAnyEdit = true;
        m_state->rowCursor = nullptr; // this row now reads through its edits
    } else {
        m_state->rows[m_state->current][m_index] = std::move(normalized);
    }
}

namespace {

[[noreturn]] void unidirectionalRefused()
{
    throw DatabaseError(QStringLiteral("Operação não permitida numa consulta unidirecional."));
}

} // namespace

// ---- Query ----------------------------------------------------------------------------

struct Query::Private : QueryState
{
    QString alias;
    QStringList sql;
    std::vector<std::unique_ptr<Param>> params;
    // Becomes null by itself if the Database is destroyed first; close() then has nothing to
    // detach from.
    QPointer<Database> database;
    std::vector<std::unique_ptr<Field>> fields;
    std::function<void(Query&)> afterOpen;
    bool eof = true;
    bool bof = true;
    int rowsAffected = 0;
    // Kept by connectNotify() and disconnectNotify(), so that moving through rows with no listener
    // skips the signal altogether.
    int rowChangedReceivers = 0;

    QString text() const { return sql.join(QLatin1Char('\n')); }

    // The alias is looked up on each open() or execSql(), so the database may be registered after
    // the query has been set up.
    Database& resolve() const
    {
        Database* db = Database::findByAlias(alias);
        if (!db)
            throw DatabaseError(QStringLiteral("Banco de dados '%1' não encontrado.").arg(alias));
        return *db;
    }

    Param* find(const QString& name)
    {
        for (auto& p : params) {
            if (p->name().compare(name, Qt::CaseInsensitive) == 0)
                return p.get();
        }
        return nullptr;
    }

    // Values survive a change of text by name: after addSql() a parameter still present keeps its
    // type and value, while one no longer mentioned is dropped. The Param objects themselves are
    // new, so references obtained earlier become dangling.
    void rebuildParams()
    {
        const SqlParams parsed = parseSqlParams(text());
        std::vector<std::unique_ptr<Param>> rebuilt;
        rebuilt.reserve(parsed.names.size());
        for (const QString& name : parsed.names) {
            auto p = std::make_unique<Param>(name);
            if (Param* old = find(name))
                *p = *old;
            rebuilt.push_back(std::move(p));
        }
        params = std::move(rebuilt);
    }

    void bind(Cursor& cursor)
    {
        // The prepared cursor decides the positions and names. If it reports the same name at two
        // positions, both receive the value of the same Param.
        for (int i = 0; i < cursor.paramCount(); ++i) {
            const QString name = cursor.paramName(i);
            Param* p = find(name);
            // A parameter that was never given a type or value is an error, not a silent NULL.
            if (!p || (p->type() == ParamType::Unknown && p->isNull()))
                throw DatabaseError(
                    QStringLiteral("Nenhum valor para o parâmetro '%1'.").arg(name));
            if (p->isNull()) {
                cursor.bindNull(i);
                continue;
            }
            switch (p->type()) {
            case ParamType::Date: cursor.bindDate(i, p->value().toDouble()); break;
            case ParamType::Float: cursor.bindNumber(i, p->value().toDouble()); break;
            default: cursor.bindText(i, p->value().toString()); break;
            }
        }
    }

    // Reads the next row from the cursor; false at the end.
    bool fetch() { return uniDirectional ? fetchUni() : fetchCached(); }

    // The cursor's next row becomes the current one, read straight from the cursor.
    bool fetchUni()
    {
        if (!cursor->fetch()) {
            // After the end there is no current row, so fields read as NULL. uniRecNo keeps the
            // number of rows delivered.
            onRow = false;
            rowCursor = nullptr;
            return false;
        }
        onRow = true;
        // Also restores the direct path that setValue() turned off for an edited row.
        rowCursor = cursor.get();
        ++uniRecNo;
        if (uniAnyEdit) {
            std::fill(uniEdited.begin(), uniEdited.end(), 0);
            uniAnyEdit = false;
        }
        return true;
    }

    // The cursor's next row is added to the rows kept.
    bool fetchCached()
    {
        // Needed on every call: the cursor is null after the end was found, and navigation may
        // well ask again.
        if (fetchedAll)
            return false;
        if (!cursor->fetch()) {
            fetchedAll = true;
            // Every row is in the cache now: the statement, with whatever the database kept
            // for it (a sort of the whole result), is let go at once.
            cursor.reset();
            return false;
        }
        std::vector<QVariant> row;
        row.reserve(fields.size());
        // Valid only until the push_back below, which may reallocate rows.
        const std::vector<QVariant>* previous = rows.empty() ? nullptr : &rows.back();
        for (const auto& f : fields) {
            QVariant value = readValue(*cursor, f->index(), f->dataType());
            // A text equal to the one above it in the same column shares its characters:
            // long results repeat the same line, product and lot row after row.
            if (previous && value.typeId() == QMetaType::QString) {
                const QVariant& above = (*previous)[row.size()];
                if (above.typeId() == QMetaType::QString
                    && *static_cast<const QString*>(above.constData())
                           == *static_cast<const QString*>(value.constData()))
                    value = above;
            }
            row.push_back(std::move(value));
        }
        rows.push_back(std::move(row));
        return true;
    }
};

Query::Query(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{ }

Query::~Query()
{
    // Frees the cursor and detaches from the database before the state goes away.
    close();
}

void Query::setDatabaseName(const QString& alias)
{
    // Setting the same alias again leaves an open query open; a different one closes it.
    if (d->alias == alias)
        return;
    close();
    d->alias = alias;
}

QString Query::databaseName() const
{
    return d->alias;
}

QStringList Query::sql() const
{
    return d->sql;
}

void Query::setSql(const QStringList& lines)
{
    // The open result belongs to the old text, so it is closed before the parameters are rebuilt.
    close();
    d->sql = lines;
    d->rebuildParams();
}

void Query::addSql(const QString& line)
{
    close();
    d->sql.append(line);
    d->rebuildParams();
}

void Query::clearSql()
{
    setSql({});
}

int Query::paramCount() const
{
    return int(d->params.size());
}

// The reference lasts until the SQL text changes, since that replaces the Param objects.
Param& Query::param(int index)
{
    if (index < 0 || index >= paramCount())
        throw DatabaseError(QStringLiteral("Parâmetro de índice %1 inexistente.").arg(index));
    return *d->params[index];
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = d->find(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

Param* Query::findParam(const QString& name)
{
    return d->find(name);
}

// Does nothing if already open. Until the statement has run and is known to return rows, the
// cursor stays local, so a failure up to there leaves the query closed.
void Query::open()
{
    if (d->active)
        return;
    Database& db = d->resolve();
    std::unique_ptr<Cursor> cursor = db.connection().prepare(d->text());
    d->bind(*cursor);
    cursor->execute();
    if (!cursor->returnsRows())
        throw DatabaseError(QStringLiteral("A instrução não retorna registros."));

    // Fields of the previous opening live until here, not until close(). A Field pointer kept
    // across close() throws when read, but is dangling after the next open().
    d->fields.clear();
    const int columns = cursor->columnCount();
    d->fields.reserve(columns);
    for (int i = 0; i < columns; ++i)
        d->fields.push_back(std::unique_ptr<Field>(
            new Field(d.get(), i, cursor->columnName(i), cursor->columnType(i))));
    d->cursor = std::move(cursor);
    d->rows.clear();
    d->current = -1;
    d->fetchedAll = false;
    d->onRow = false;
    d->uniRecNo = 0;
    d->uniEdits.assign(columns, QVariant());
    d->uniEdited.assign(columns, 0);
    d->uniAnyEdit = false;
    d->active = true;
    d->database = &db;
    // Paired with detach() in close(). It comes before the first fetch, so that the handler below
    // can undo a complete opening.
    db.attach(this);

    try {
        const bool any = d->fetch();
        d->current = any ? 0 : -1;
        d->eof = !any;
        d->bof = true;
    } catch (...) {
        close();
        throw;
    }
    // The hook runs before the signal, with the query active and already on its first row if there
    // is one.
    if (d->afterOpen)
        d->afterOpen(*this);
    emit opened();
}

void Query::execSql()
{
    close();
    Database& db = d->resolve();
    std::unique_ptr<Cursor> cursor = db.connection().prepare(d->text());
    d->bind(*cursor);
    // The cursor is local, so the statement is released on return; only the count of affected rows
    // is kept.
    cursor->execute();
    d->rowsAffected = int(cursor->rowsAffected());
}

void Query::close()
{
    if (!d->active)
        return;
    d->cursor.reset();
    d->rowCursor = nullptr;
    d->active = false;
    d->rows.clear();
    // clear() alone would keep the vector's capacity, which can be large after a long result.
    d->rows.shrink_to_fit();
    d->current = -1;
    d->onRow = false;
    d->eof = true;
    d->bof = true;
    if (d->database)
        d->database->detach(this);
    d->database = nullptr;
    // Emitted last, so listeners see a query that is already closed and detached. SQL text and
    // parameter values remain for the next open().
    emit closed();
}

bool Query::isActive() const
{
    return d->active;
}

int Query::rowsAffected() const
{
    return d->rowsAffected;
}

void Query::first()
{
    d->requireActive();
    if (d->uniDirectional) {
        // A passed row cannot be read again, so the call is accepted only while at most one row
        // has been fetched.
        if (d->uniRecNo > 1)
            unidirectionalRefused();
        d->bof = true;
        return;
    }
    const bool any = !d->rows.empty();
    const bool moved = d->current != (any ? 0 : -1);
    d->current = any ? 0 : -1;
    d->bof = true;
    d->eof = !any;
    if (moved)
        notifyRowChanged();
}

void Query::next()
{
    d->requireActive();
    if (d->eof)
        return;
    d->bof = false;
    bool moved;
    if (d->uniDirectional) {
        moved = d->fetchUni();
    } else {
        // The cache is tried first, and the cursor is asked only when the current row is the last
        // one kept. At the end moved is 0 and current stays: after next() on row 3 of 3, eof is
        // true and fields still show row 3.
        moved = d->current + 1 < qsizetype(d->rows.size()) || d->fetchCached();
        d->current += moved;
    }
    if (!moved)
        d->eof = true;
    else if (d->rowChangedReceivers > 0)
        emit rowChanged();
}

void Query::prior()
{
    d->requireActive();
    if (d->uniDirectional)
        unidirectionalRefused();
    // Because next() leaves current on the last row at the end, prior() from there goes to the row
    // before it: from row 3 of 3 to row 2.
    if (d->current > 0) {
        --d->current;
        d->eof = false;
        d->bof = false;
        notifyRowChanged();
    } else {
        d->bof = true;
    }
}

void Query::last()
{
    d->requireActive();
    if (d->uniDirectional)
        unidirectionalRefused();
    // Reads the whole remaining result into memory. For an empty result the target is -1, the same
    // as "no row".
    while (d->fetch()) { }
    const qsizetype target = qsizetype(d->rows.size()) - 1;
    const bool moved = target != d->current;
    d->current = target;
    d->eof = true;
    d->bof = d->rows.empty();
    if (moved)
        notifyRowChanged();
}

bool Query::eof() const
{
    // A closed query reports both ends, so a loop that runs until eof() does not start on it.
    return !d->active || d->eof;
}

bool Query::bof() const
{
    return !d->active || d->bof;
}

bool Query::isEmpty() const
{
    if (!d->active)
        return true;
    // Reading past the end does not make a unidirectional query empty, since its row counter keeps
    // its value.
    return d->uniDirectional ? d->uniRecNo == 0 : d->rows.empty();
}

int Query::recNo() const
{
    if (!d->active)
        return 0;
    if (d->uniDirectional)
        return d->onRow ? d->uniRecNo : 0;
    return int(d->current + 1);
}

// Record numbers start at 1. A unidirectional query can only step forward, and rowChanged is
// emitted for each row passed; a bidirectional one jumps and emits it once.
void Query::moveTo(int recNo)
{
    d->requireActive();
    if (d->uniDirectional) {
        if (recNo < d->uniRecNo)
            unidirectionalRefused();
        while (d->uniRecNo < recNo && !d->eof)
            next();
        return;
    }
    // Fetches no further than the requested row.
    while (qsizetype(d->rows.size()) < recNo && d->fetch()) { }
    if (d->rows.empty())
        return;
    // Out-of-range numbers go to the nearest row: with 4 rows, 0 gives index 0 and 10 gives index
    // 3.
    const qsizetype target = std::clamp<qsizetype>(recNo - 1, 0, qsizetype(d->rows.size()) - 1);
    const bool moved = target != d->current;
    d->current = target;
    d->eof = false;
    d->bof = false;
    if (moved)
        notifyRowChanged();
}

// Counts the rows read so far, not the size of the result; it is the full count once the end has
// been reached, for example after last().
int Query::recordCount() const
{
    if (!d->active)
        return 0;
    return d->uniDirectional ? d->uniRecNo : int(d->rows.size());
}

namespace {
void checkRow(const QueryState& state, int recNo, int index, int fieldCount)
{
    state.requireActive();
    if (state.uniDirectional)
        unidirectionalRefused();
    // Covers cached rows only. To address a later row, the caller has to bring it in with
    // fetchUpTo() first.
    if (recNo < 1 || recNo > int(state.rows.size()))
        throw DatabaseError(QStringLiteral("Registro %1 inexistente.").arg(recNo));
    if (index < 0 || index >= fieldCount)
        throw DatabaseError(QStringLiteral("Campo de índice %1 inexistente.").arg(index));
}
} // namespace

// Extends the cache without moving the current row or emitting a signal. The result is lower than
// count when the rows run out: asking for 50 of 30 returns 30.
int Query::fetchUpTo(int count)
{
    d->requireActive();
    if (d->uniDirectional)
        unidirectionalRefused();
    while (int(d->rows.size()) < count && d->fetch()) { }
    return int(d->rows.size());
}

bool Query::isFetchedAll() const
{
    // Becomes true only when a fetch finds no further row. With exactly 30 rows, fetchUpTo(30)
    // stops before that attempt and this stays false.
    return d->active && !d->uniDirectional && d->fetchedAll;
}

QVariant Query::rowValue(int recNo, int index) const
{
    checkRow(*d, recNo, index, int(d->fields.size()));
    return d->rows[recNo - 1][index];
}

void Query::setRowValue(int recNo, int index, const QVariant& value)
{
    checkRow(*d, recNo, index, int(d->fields.size()));
    // Converts as Field::setValue() does, but reaches any cached row without making it current,
    // and emits nothing.
    d->rows[recNo - 1][index] = normalize(value, d->fields[index]->dataType());
}

void Query::setUniDirectional(bool on)
{
    // The two modes keep their rows in different places, so switching while open would lose the
    // position. Setting the mode it already has is accepted.
    if (d->active && on != d->uniDirectional)
        throw DatabaseError(
            QStringLiteral("Não é possível mudar o modo de navegação de uma consulta aberta."));
    d->uniDirectional = on;
}

bool Query::isUniDirectional() const
{
    return d->uniDirectional;
}

int Query::fieldCount() const
{
    // The Field objects outlive close(), but a count of 0 makes field() refuse every index until
    // the next open().
    return d->active ? int(d->fields.size()) : 0;
}

Field& Query::field(int index)
{
    return const_cast<Field&>(std::as_const(*this).field(index));
}

const Field& Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DatabaseError(QStringLiteral("Campo de índice %1 inexistente.").arg(index));
    return *d->fields[index];
}

Field& Query::fieldByName(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}

Field* Query::findField(const QString& name)
{
    if (!d->active)
        return nullptr;
    // Case is ignored, and when two columns share a name the first one is returned.
    for (const auto& f : d->fields) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

void Query::notifyRowChanged()
{
    if (d->rowChangedReceivers > 0)
        emit rowChanged();
}

// Both run with a QObject mutex held, so they only count (isSignalConnected would lock it
// again). A disconnection of every signal at once comes with an invalid method: the count is
// then kept, which at worst emits to nobody.
void Query::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&Query::rowChanged))
        ++d->rowChangedReceivers;
}

void Query::disconnectNotify(const QMetaMethod& signal)
{
    // The test against zero keeps the count from going negative and silencing later receivers.
    if (signal == QMetaMethod::fromSignal(&Query::rowChanged) && d->rowChangedReceivers > 0)
        --d->rowChangedReceivers;
}

void Query::setAfterOpen(std::function<void(Query&)> hook)
{
    d->afterOpen = std::move(hook);
}

Database* Query::database() const
{
    // Null while the query is closed, as the link is set by open() and cleared by close().
    return d->database;
}

} // namespace orbex::db
