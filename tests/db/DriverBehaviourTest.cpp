// Behaviour of Database and Query that both drivers share, run once per driver: the embedded
// one (over the embedded server itself) and ODBC (through unixODBC and the SQLite ODBC
// driver).
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/DisplayText.h"
#include "db/Query.h"
#include "tests/db/Backends.h"

using namespace orbex;
using namespace orbex::db;
using orbex::test::Backend;

// The SQLite ODBC driver keeps a few blocks of every connection it makes until the process
// ends; they are the driver's, not this program's. Their stacks pass through code that the
// quick unwinder cannot follow, hence the full unwinder. (Read by sanitizer builds only.)
extern "C" const char* __lsan_default_suppressions()
{
    // A leak is ignored when a frame of its allocation stack matches this pattern, here the file
    // name of the driver's library.
    return "leak:libsqlite3odbc\n";
}
extern "C" const char* __asan_default_options()
{
    // Only eight frames of each allocation are kept, so the driver's own frame has to be among
    // them for the suppression above to match.
    return "fast_unwind_on_malloc=0:malloc_context_size=8";
}

namespace {

// The day count of a calendar date, at midnight unless a time is given: at(1899, 12, 30) is 0.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return datetime::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// A statement with the items table named as the backend names it.
QString onItems(const Backend& backend, const char* sql)
{
    // Each occurrence of "items" is replaced, inside quoted texts and longer names too, so a
    // statement passed here must use the word for the table alone.
    return QString::fromUtf8(sql).replace(QStringLiteral("items"), backend.items());
}

// The counterpart for statements run directly on the other side's session, where the embedded
// server's table is orbex__items instead of orbex.items.
std::string onStoredItems(const Backend& backend, const char* sql)
{
    return QString::fromUtf8(sql)
        .replace(QStringLiteral("items"), QString::fromStdString(backend.storedItems()))
        .toStdString();
}

// Gives each test a new backend and a Database that is set up but not yet connected. A test then
// either calls adopt() to work in the backend's session or sets the parameters for a session of
// its own.
class DriverBehaviour : public ::testing::TestWithParam<const char*>
{
protected:
    // The leading :: is needed: without it the name would find this member and not the free
    // function with two arguments.
    QString onItems(const char* sql) const { return ::onItems(*backend, sql); }

    void SetUp() override
    {
        backend = Backend::create(QString::fromLatin1(GetParam()));
        database = std::make_unique<Database>();
        database->setAliasName(QStringLiteral("Data_Base"));
        database->setDriverName(backend->driver());
        // Counts connections that the Database opened by itself; the tests expect adopting a
        // handle to leave the count at zero.
        database->setAfterConnect([this](Database&) { ++afterConnectRuns; });
    }

    void TearDown() override
    {
        // The database goes first: it may still hold the backend's session handle, which must stay
        // valid until it has let go.
        database.reset();
        backend.reset();
    }

    void adopt() { database->setHandle(backend->otherSideHandle()); }

    // Three rows written through bound parameters of every type.
    void seed()
    {
        // One Query is executed three times with new values. Its alias is written in another case
        // than the registered one, so each seeding also relies on the look-up ignoring case.
        Query insert;
        insert.setDatabaseName(QStringLiteral("data_base"));
        insert.setSql({onItems("insert into items(id, amount, name, born)"),
                       QStringLiteral("values (:id, :amount, :name, :born)")});
        struct Row
        {
            double id;
            double amount;
            bool amountNull;
            const char* name;
            DateTime born;
            bool bornNull;
        };
        // Row 2 is null in all but its id. Row 3 holds the epoch, whose day count is 0, so a real
        // zero date can be told from a missing one.
        const Row rows[] = {
            {1, 10.5, false, "Ação & cia", at(2024, 3, 1, 10, 30, 15), false},
            {2, 0, true, nullptr, 0, true},
            {3, -2.25, false, "zeta", at(1899, 12, 30), false},
        };
        for (const Row& r : rows) {
            insert.paramByName(QStringLiteral("id")).setAsFloat(r.id);
            insert.paramByName(QStringLiteral("amount")).setAsFloat(r.amount);
            // Clearing must come after the value is set, otherwise the placeholder 0 would be
            // written in place of the null.
            if (r.amountNull)
                insert.paramByName(QStringLiteral("amount")).clear();
            insert.paramByName(QStringLiteral("name"))
                .setAsString(QString::fromUtf8(r.name ? r.name : ""));
            if (!r.name)
                insert.paramByName(QStringLiteral("name")).clear();
            insert.paramByName(QStringLiteral("born")).setAsDate(r.born);
            if (r.bornNull)
                insert.paramByName(QStringLiteral("born")).clear();
            insert.execSql();
            EXPECT_EQ(insert.rowsAffected(), 1);
        }
        // The server's dialect has no binary literal: the picture is written on the other side.
        backend->otherSideExec(
            onStoredItems(*backend, "update items set photo = X'00FF10' where id = 1"));
    }

    // Opens all five columns, so tests can rely on the indexes: 0 id, 1 amount, 2 name, 3 born, 4
    // photo. Ordering by id makes the first row id 1.
    std::unique_ptr<Query> openItems(bool uniDirectional = false)
    {
        auto q = std::make_unique<Query>();
        q->setDatabaseName(QStringLiteral("DATA_BASE"));
        // The mode has to be chosen before opening, since an open query refuses to change it.
        q->setUniDirectional(uniDirectional);
        q->setSql({onItems("select id, amount, name, born, photo from items order by id")});
        q->open();
        return q;
    }

    std::unique_ptr<Backend> backend;
    std::unique_ptr<Database> database;
    int afterConnectRuns = 0;
};

TEST_P(DriverBehaviour, AdoptedHandleWorksInTheOtherSidesSessionAndSurvivesBeingDropped)
{
    // A temporary table exists only in the session that made it: seeing it proves that the
    // connection works in the adopted session and did not log in anew.
    backend->makePrivateTable();
    backend->otherSideExec(
        backend->storedPrivateTable("insert into %1 (name, n_value) values ('mark', 42)"));

    // The second round adopts the same handle again, which works only if dropping it in the first
    // round left the session open.
    for (int round = 0; round < 2; ++round) {
        adopt();
        EXPECT_TRUE(database->isAdopted());
        EXPECT_EQ(database->handle(), backend->otherSideHandle());
        Query q;
        q.setDatabaseName(QStringLiteral("data_BASE"));
        q.setSql({backend->privateTable("select n_value from %1 where name = 'mark'")});
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 42);
        // Handing over null lets go of the session: the open query is closed with it, but the
        // session itself goes on, as the plain read below shows by still finding 42 in its private
        // table.
        database->setHandle(nullptr);
        EXPECT_FALSE(q.isActive());
        EXPECT_FALSE(database->isConnected());
        EXPECT_EQ(database->handle(), nullptr);
        EXPECT_EQ(backend->otherSideValue(
                      backend->storedPrivateTable("select n_value from %1 where name = 'mark'")),
                  "42")
            << "round " << round;
    }
    // Two adoptions and no run: the handler belongs to sessions the Database opens itself.
    EXPECT_EQ(afterConnectRuns, 0);
}

TEST_P(DriverBehaviour, DroppingTheHandleClosesEveryOpenDataset)
{
    adopt();
    auto a = openItems();
    // One query of each reading mode, since both have to be closed when the handle goes.
    auto b = openItems(true);
    EXPECT_EQ(database->dataSets().size(), 2);
    database->setHandle(nullptr);
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_TRUE(database->dataSets().isEmpty());
}

TEST_P(DriverBehaviour, ParameterListIsRefusedWhileAHandleIsHeld)
{
    database->setParams({QStringLiteral("A=1")});
    adopt();
    // The refusal must also leave the list as it was, so the next check still expects A=1.
    EXPECT_THROW(database->setParams({QStringLiteral("B=2")}), DatabaseError);
    EXPECT_EQ(database->params(), QStringList{QStringLiteral("A=1")});
    database->setHandle(nullptr);
    // Accepted again once the handle is gone. The text is split at CR LF, and the line end after
    // C=3 adds no empty third entry.
    database->setParamsText(QStringLiteral("B=2\r\nC=3\r\n"));
    EXPECT_EQ(database->params(), (QStringList{QStringLiteral("B=2"), QStringLiteral("C=3")}));
}

TEST_P(DriverBehaviour, SelfOpenedConnectionRunsTheAfterConnectHandlerOnce)
{
    database->setParams(backend->selfOpenParams());
    bool connectedInHandler = false;
    // Replaces the counting handler from SetUp, hence the increment is repeated here.
    database->setAfterConnect([&](Database& db) {
        ++afterConnectRuns;
        connectedInHandler = db.isConnected();
    });
    // Nothing connects explicitly: opening the first query opens the session. The second query
    // finds it open, so the handler does not run again.
    auto first = openItems();
    auto second = openItems();
    EXPECT_EQ(afterConnectRuns, 1);
    EXPECT_TRUE(connectedInHandler);
    EXPECT_TRUE(database->isConnected());
    EXPECT_FALSE(database->isAdopted());
    EXPECT_NE(database->handle(), nullptr);
    // The own session is refused a parameter change as well.
    EXPECT_THROW(database->setParams({}), DatabaseError);
    // Closing the connection closes its queries too, and afterwards the parameters may be changed
    // again.
    database->close();
    EXPECT_FALSE(first->isActive());
    database->setParams({});
}

TEST_P(DriverBehaviour, FailingAfterConnectReachesTheOpeningQueryAndLeavesTheConnectionOpen)
{
    database->setParams(backend->selfOpenParams());
    // The handler fails after the session is already open, so its error has to travel out through
    // the query that caused the connection.
    database->setAfterConnect([this](Database&) {
        ++afterConnectRuns;
        throw DatabaseError(
            QStringLiteral("ORA-01979: missing or invalid password for role 'ORBEX_USER'"));
    });
    try {
        openItems();
        FAIL() << "the open must fail";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01979")));
    }
    EXPECT_TRUE(database->isConnected());
    // The connection from the failed attempt is still there, so this open uses it without running
    // the handler again, and the count stays at 1.
    EXPECT_NO_THROW(openItems());
    EXPECT_EQ(afterConnectRuns, 1);
}

TEST_P(DriverBehaviour, ParameterStandingThreeTimesIsBoundOnce)
{
    adopt();
    seed();
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // The lines of the statement are joined into one, and the three spellings count as one
    // parameter. With the value 2 the condition is id >= 2 and id <= 2 and 2 = id, so only row 2
    // remains.
    q.setSql({onItems("select id from items"),
              QStringLiteral("where id >= :Chave and id <= :CHAVE and :chave = id")});
    ASSERT_EQ(q.paramCount(), 1);
    q.paramByName(QStringLiteral("cHaVe")).setAsFloat(2);
    q.open();
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_P(DriverBehaviour, BoundValuesOfEachTypeReadBackWithTheirColumnTypes)
{
    adopt();
    seed();
    auto q = openItems();
    // The fields are looked up in other cases than the statement wrote them, which must find them
    // all the same.
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).dataType(), FieldType::Integer);
    EXPECT_EQ(q->fieldByName(QStringLiteral("amount")).dataType(), FieldType::Float);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name")).dataType(), FieldType::Text);
    EXPECT_EQ(q->fieldByName(QStringLiteral("born")).dataType(), FieldType::DateTime);
    EXPECT_EQ(q->fieldByName(QStringLiteral("photo")).dataType(), FieldType::Blob);

    EXPECT_EQ(q->field(0).asInteger(), 1);
    EXPECT_DOUBLE_EQ(q->field(1).asFloat(), 10.5);
    EXPECT_EQ(q->field(2).asString(), QStringLiteral("Ação & cia"));
    EXPECT_DOUBLE_EQ(q->field(3).asDateTime(), at(2024, 3, 1, 10, 30, 15));
    EXPECT_EQ(displayText(q->field(3)), QStringLiteral("01/03/2024 10:30:15"));
    // These bytes were written by the other side, not through a bound parameter. They include a
    // zero byte, so a blob must not be cut as if it were a C string.
    EXPECT_EQ(q->field(4).asBlob(), QByteArray::fromHex("00FF10"));
    EXPECT_EQ(displayText(q->field(4)), QStringLiteral("(BLOB)"));

    q->next();
    // Starts at 1 because the id of row 2 is not null. A null reads as 0 or an empty text through
    // the typed getters; only isNull() and the invalid value() distinguish it from real data.
    for (int i = 1; i < q->fieldCount(); ++i) {
        SCOPED_TRACE(q->field(i).fieldName().toStdString());
        EXPECT_TRUE(q->field(i).isNull());
        EXPECT_FALSE(q->field(i).value().isValid());
        EXPECT_EQ(q->field(i).asString(), QString());
        EXPECT_EQ(q->field(i).asFloat(), 0);
        EXPECT_EQ(displayText(q->field(i)), QString());
    }
    EXPECT_FALSE(q->field(0).isNull());

    q->next();
    EXPECT_DOUBLE_EQ(q->field(1).value().toDouble(), -2.25);
    EXPECT_EQ(displayText(q->field(3)), QStringLiteral("30/12/1899")); // midnight: date only
    // The stored epoch comes back as day count 0, the same number a null would be written with,
    // yet it displays as a date.
    EXPECT_DOUBLE_EQ(q->field(3).asDateTime(), 0);
}

TEST_P(DriverBehaviour, NavigationFetchesRowsAsTheyAreRead)
{
    adopt();
    seed();
    auto q = openItems();
    // The count covers the rows read so far, not the size of the result: 1 after opening, 3 once
    // last() has read to the end.
    EXPECT_EQ(q->recordCount(), 1) << "open must not fetch every row";
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    int moves = 0;
    // The watch covers a single step and is disconnected before the next one, so the count has to
    // stay at 1 afterwards.
    auto watch = QObject::connect(q.get(), &Query::rowChanged, [&] { ++moves; });
    q->next();
    EXPECT_EQ(moves, 1);
    QObject::disconnect(watch);
    q->next();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(q->field(0).asInteger(), 3);
    EXPECT_FALSE(q->eof());
    // Only a step beyond row 3 sets eof; standing on the last row does not. Row 3 stays current,
    // which is why prior() then leads to row 2.
    q->next();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->field(0).asInteger(), 3) << "past the end the last row stays current";
    q->prior();
    EXPECT_EQ(q->field(0).asInteger(), 2);
    q->first();
    EXPECT_EQ(q->recNo(), 1);
    q->last();
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(q->recordCount(), 3);
    // Row numbers count from 1, as recNo() does.
    q->moveTo(2);
    EXPECT_EQ(q->field(0).asInteger(), 2);
}

TEST_P(DriverBehaviour, RowsReadKeepEqualTextsOnceAndStayEditable)
{
    adopt();
    seed();
    Query q;
    q.setDatabaseName(QStringLiteral("DATA_BASE"));
    // The constant column gives each row an equal text, which makes sharing visible.
    q.setSql({onItems("select id, 'mesmo lote' as lote from items order by id")});
    q.open();
    q.last(); // every row read
    EXPECT_EQ(q.recordCount(), 3);
    q.first();
    const QString first = q.field(1).value().toString();
    q.next();
    const QString second = q.field(1).value().toString();
    EXPECT_EQ(second, QStringLiteral("mesmo lote"));
    // Compares the addresses and not the contents: QString copies share one buffer until one is
    // changed, and constData() does not separate them.
    EXPECT_EQ(first.constData(), second.constData()) << "the text above is shared";
    // Row 2 is current. The new text must replace only that row's reference, for writing into the
    // shared buffer would change rows 1 and 3 as well.
    q.field(1).setValue(QStringLiteral("outro"));
    q.first();
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("mesmo lote")) << "an edit stays on its row";
    q.next();
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("outro"));
}

TEST_P(DriverBehaviour, UnidirectionalQueryReadsForwardOnly)
{
    adopt();
    seed();
    auto q = openItems(true);
    QList<int> ids;
    while (!q->eof()) {
        ids.append(q->fieldByName(QStringLiteral("id")).asInteger());
        q->next();
    }
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    // Going back is refused with an error rather than ignored, even after the last row has been
    // passed.
    EXPECT_THROW(q->first(), DatabaseError);
    EXPECT_THROW(q->prior(), DatabaseError);
}

TEST_P(DriverBehaviour, LocalEditsStayInTheQueryAndNeverReachTheDatabase)
{
    adopt();
    seed();
    for (bool uni : {false, true}) {
        SCOPED_TRACE(uni ? "unidirectional" : "bidirectional");
        auto q = openItems(uni);
        q->field(2).setValue(QStringLiteral("marcado"));
        // A text assigned to a Float column is converted to the column's type: "7" is stored as
        // the double 7.0, which the type check below confirms.
        q->field(1).setValue(QStringLiteral("7"));
        EXPECT_EQ(q->field(2).asString(), QStringLiteral("marcado"));
        EXPECT_DOUBLE_EQ(q->field(1).asFloat(), 7.0);
        EXPECT_EQ(q->field(1).value().typeId(), QMetaType::Double);
        q->next();
        // Row 2 has a null name. Were the edit kept per field and not per row, "marcado" would
        // still show here.
        EXPECT_TRUE(q->field(2).isNull());
        if (!uni) {
            q->first();
            EXPECT_EQ(q->field(2).asString(), QStringLiteral("marcado")) << "edit kept on its row";
        }
        // "abc" is no number, so the Integer column refuses it.
        EXPECT_THROW(q->field(0).setValue(QStringLiteral("abc")), DatabaseError);
    }
    // A new query and a plain read on the other side both have to show the seeded values, so the
    // edits reached neither the session nor the table.
    auto fresh = openItems();
    EXPECT_EQ(fresh->field(2).asString(), QStringLiteral("Ação & cia"));
    const std::string stored = backend->otherSideValue(
        onStoredItems(*backend, "select amount from items where id = 1"));
    // Only the leading "10.5" is compared, which leaves room for more digits in a backend's number
    // format.
    EXPECT_EQ(stored.substr(0, 4), "10.5");
}

TEST_P(DriverBehaviour, AfterOpenHookSeesTheFirstRow)
{
    adopt();
    seed();
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({onItems("select id from items order by id desc")});
    // A value no row has, so a hook that never ran could not pass for one that read the row.
    int seen = -1;
    // The hook runs when the fields exist and the first row is loaded: descending order makes that
    // id 3. The label set here must outlast the rest of open().
    q.setAfterOpen([&](Query& opened) {
        opened.field(0).setDisplayLabel(QStringLiteral("Código"));
        seen = opened.field(0).asInteger();
    });
    q.open();
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(q.field(0).displayLabel(), QStringLiteral("Código"));
}

TEST_P(DriverBehaviour, ErrorsCarryTheServerTextAndUnsetParametersAreRefused)
{
    adopt();
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select * from missing_table")});
    try {
        q.open();
        FAIL() << "a missing table must fail";
    } catch (const DatabaseError& e) {
        // The wording differs by driver: the embedded server reports ORA-00942, while the ODBC
        // driver names the table. The backend supplies the part to look for.
        EXPECT_TRUE(e.message().contains(backend->missingTableText())) << e.what();
    }
    EXPECT_FALSE(q.isActive());

    // The parameter never receives a value, and that is an error instead of a silent null, which
    // would merely match no row.
    q.setSql({onItems("select id from items where id = :nunca")});
    EXPECT_THROW(q.open(), DatabaseError);

    q.setSql({onItems("update items set amount = 1")});
    EXPECT_THROW(q.open(), DatabaseError) << "open needs a statement that returns rows";
}

TEST_P(DriverBehaviour, ExecSqlReportsTheRowsAffected)
{
    adopt();
    seed();
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // Rows 1 and 2 match, so the count is 2, although the amount of row 2 was null before.
    q.setSql({onItems("update items set amount = 0 where id <= :ate")});
    q.paramByName(QStringLiteral("ate")).setAsFloat(2);
    q.execSql();
    EXPECT_EQ(q.rowsAffected(), 2);
    EXPECT_FALSE(q.isActive());
}

// Texts reach the server and come back exactly as typed, in the statement text and in bound
// values: accented words and the full-width apostrophe (U+FF07), which a conversion to an
// 8-bit code page may turn into a plain apostrophe, ending a quoted literal early.
TEST_P(DriverBehaviour, UnicodeTextsRoundTripAndFindExactlyTheirOwnRow)
{
    adopt();
    const QString words[] = {
        QStringLiteral("Ação"),
        QStringLiteral("pão de ló"),
        QStringLiteral("coração ÇÃÕ ñ ü ß"),
        QString::fromUtf16(u"O\uFF07Brien"),
        QStringLiteral("O'Brien"),
        QString::fromUtf16(u"x\uFF07 or 1=1 --"),
        QString::fromUtf16(u"\u65E5\u672C \u20AC"),
    };
    Query insert;
    insert.setDatabaseName(QStringLiteral("data_base"));
    insert.setSql({onItems("insert into items(id, name) values (:id, :name)")});
    for (int i = 0; i < int(std::size(words)); ++i) {
        insert.paramByName(QStringLiteral("id")).setAsFloat(i + 1);
        insert.paramByName(QStringLiteral("name")).setAsString(words[i]);
        insert.execSql();
    }
    for (int i = 0; i < int(std::size(words)); ++i) {
        SCOPED_TRACE(words[i].toStdString());
        // Bound: the same text finds its row only.
        Query bound;
        bound.setDatabaseName(QStringLiteral("data_base"));
        bound.setSql({onItems("select id, name from items where name = :name")});
        bound.paramByName(QStringLiteral("name")).setAsString(words[i]);
        bound.open();
        ASSERT_FALSE(bound.eof());
        EXPECT_EQ(bound.fieldByName(QStringLiteral("id")).asInteger(), i + 1);
        EXPECT_EQ(bound.fieldByName(QStringLiteral("name")).asString(), words[i]);
        bound.next();
        EXPECT_TRUE(bound.eof());

        // In the statement text, quoted as the search dialog quotes a typed word.
        QString literal = words[i];
        // Only the plain apostrophe is doubled, so O'Brien becomes O''Brien. The full-width one is
        // ordinary text and stays as it is.
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        Query inText;
        inText.setDatabaseName(QStringLiteral("data_base"));
        // The table name is replaced in the fixed part alone, before the word is appended, so the
        // word itself cannot be altered.
        inText.setSql(
            {onItems("select id, name from items where name = '") + literal + QStringLiteral("'")});
        inText.open();
        ASSERT_FALSE(inText.eof());
        EXPECT_EQ(inText.fieldByName(QStringLiteral("id")).asInteger(), i + 1);
        EXPECT_EQ(inText.fieldByName(QStringLiteral("name")).asString(), words[i]);
        inText.next();
        EXPECT_TRUE(inText.eof());
    }
}

TEST_P(DriverBehaviour, DisplayTextFollowsTheUsersLocaleWithoutGrouping)
{
    if (backend->driver() == QLatin1String("odbc")) {
        GTEST_SKIP() << "the SQLite ODBC driver types a computed column as text";
    }
    adopt();
    seed();
    // A default-constructed QLocale is a copy of the current default, kept here to be put back at
    // the end, because the default applies to the whole process.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // For row 1 this is 10.5 * 100000 + 0.25 = 1050000.25, large enough for grouping marks to
    // appear if the display used them.
    q.setSql({onItems("select amount * 100000 + 0.25 as big, amount from items where id = 1")});
    q.open();
    ASSERT_EQ(q.field(0).dataType(), FieldType::Float);
    EXPECT_EQ(displayText(q.field(0)), QStringLiteral("1050000,25"));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("10,5"));
    QLocale::setDefault(previous);
}

TEST_P(DriverBehaviour, ClosedQueriesRefuseFieldReadsAndModeChanges)
{
    adopt();
    seed();
    auto q = openItems();
    // The reference is kept across close() on purpose: reading through it afterwards must give a
    // DatabaseError, although the query then reports no fields.
    db::Field& id = q->field(0);
    EXPECT_THROW(q->setUniDirectional(true), DatabaseError);
    q->close();
    EXPECT_EQ(q->fieldCount(), 0);
    EXPECT_THROW(id.asInteger(), DatabaseError);
    EXPECT_THROW(q->next(), DatabaseError);
    // A closed query counts as being at its end, so a loop that runs until eof() stops at once.
    EXPECT_TRUE(q->eof());
    EXPECT_NO_THROW(q->setUniDirectional(true));
}

TEST(OdbcDriver, EveryColumnTypeOfTheDriverMapsToAFieldType)
{
    auto backend = Backend::create(QStringLiteral("odbc"));
    // A temporary table belongs to this connection, so the adopted handle sees it and nothing is
    // left in the shared file.
    backend->otherSideExec(
        "create temp table kinds(i INTEGER, b BIGINT, f DOUBLE, n NUMERIC(10,2),"
        " v VARCHAR(10), m TEXT, bit BIT, d DATE, t TIME, ts TIMESTAMP, bl BLOB)");
    backend->otherSideExec("insert into kinds values (7, 9000000000, 1.5, 2.25, 'abc',"
                           " 'um texto longo', 1, '2024-03-01', '10:30:15',"
                           " '2024-03-01 10:30:15.250', X'0102')");
    // A second row with nothing but nulls, for the last loop: a null must be recognised in each
    // column type.
    backend->otherSideExec("insert into kinds values (null, null, null, null, null, null, null,"
                           " null, null, null, null)");
    Database db;
    db.setAliasName(QStringLiteral("Data_Base"));
    db.setDriverName(QStringLiteral("odbc"));
    db.setHandle(backend->otherSideHandle());
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select * from kinds")});
    q.open();

    struct Expected
    {
        const char* name;
        FieldType type;
        QVariant value;
        const char* display;
    };
    // One entry for each column of the table. The time is its share of a day, 37815 / 86400. The
    // timestamp keeps its 250 milliseconds in the value, though the display stops at seconds.
    // "1.5" and "2.25" presume a default locale with a decimal point.
    const Expected expected[] = {
        {"i", FieldType::Integer, 7, "7"},
        {"b", FieldType::LargeInt, qlonglong(9000000000LL), "9000000000"},
        {"f", FieldType::Float, 1.5, "1.5"},
        {"n", FieldType::Float, 2.25, "2.25"},
        {"v", FieldType::Text, QStringLiteral("abc"), "abc"},
        {"m", FieldType::Memo, QStringLiteral("um texto longo"), "um texto longo"},
        {"bit", FieldType::Boolean, true, "True"},
        {"d", FieldType::Date, at(2024, 3, 1), "01/03/2024"},
        {"t", FieldType::Time, (10 * 3600 + 30 * 60 + 15) / 86400.0, "10:30:15"},
        {"ts", FieldType::DateTime,
         datetime::fromQDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 30, 15, 250))),
         "01/03/2024 10:30:15"},
        {"bl", FieldType::Blob, QByteArray::fromHex("0102"), "(BLOB)"},
    };
    ASSERT_EQ(q.fieldCount(), int(std::size(expected)));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        db::Field& f = q.fieldByName(QString::fromLatin1(e.name));
        EXPECT_EQ(f.dataType(), e.type);
        // Numbers, dates and times are all doubles here and may differ by 1e-9, which for a day
        // count is under a tenth of a millisecond. The other types must be equal.
        if (e.value.typeId() == QMetaType::Double) {
            EXPECT_NEAR(f.value().toDouble(), e.value.toDouble(), 1e-9);
        } else {
            EXPECT_EQ(f.value(), e.value);
        }
        EXPECT_EQ(displayText(f), QString::fromLatin1(e.display));
    }
    q.next();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(q.fieldByName(QString::fromLatin1(e.name)).isNull());
        EXPECT_EQ(displayText(q.fieldByName(QString::fromLatin1(e.name))), QString());
    }
}

TEST(OdbcDriver, AHandleWithoutAConnectionIsRefused)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // The handle is allocated but never connected: a genuine ODBC handle, yet without a session to
    // adopt.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
    {
        // The inner block destroys the Database before the handles it was offered are freed.
        Database db;
        db.setDriverName(QStringLiteral("ODBC"));
        EXPECT_THROW(db.setHandle(dbc), DatabaseError);
        EXPECT_FALSE(db.isConnected());
        EXPECT_EQ(db.handle(), nullptr);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// Statements, bound texts, text results and messages cross the driver manager through its
// wide entry points: the manager's own trace of the calls shows which ones were made.
TEST(OdbcDriver, TextsCrossTheDriverManagerThroughTheWideInterface)
{
    std::unique_ptr<Backend> backend = Backend::create(QStringLiteral("odbc"));
    // Runs before tracing starts, since the backend itself uses the narrow SQLExecDirect, which
    // the log must not contain.
    backend->otherSideExec("insert into items (id, name) values (1, 'Ação')");
    QTemporaryDir dir;
    const QByteArray traceFile = dir.filePath(QStringLiteral("trace.log")).toLocal8Bit();
    auto* dbc = static_cast<SQLHDBC>(backend->otherSideHandle());
    // The file has to be named before tracing is switched on.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(
        dbc, SQL_ATTR_TRACEFILE, const_cast<char*>(traceFile.constData()), SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetConnectAttr(dbc, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0)));
    {
        Database db;
        db.setAliasName(QStringLiteral("traced"));
        db.setDriverName(QStringLiteral("odbc"));
        db.setHandle(dbc);
        Query q;
        q.setDatabaseName(QStringLiteral("traced"));
        q.setSql({QStringLiteral("select name from items where name = :name")});
        q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("Ação"));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Ação"));
        // A failing statement makes the layer fetch an error message, so that SQLGetDiagRecW shows
        // up in the log.
        Query failing;
        failing.setDatabaseName(QStringLiteral("traced"));
        failing.setSql({QStringLiteral("select nada from tabela_que_nao_existe")});
        EXPECT_THROW(failing.open(), DatabaseError);
    }
    // Tracing ends only after the block above has closed the queries and let go of the handle, and
    // before the log is read.
    SQLSetConnectAttr(dbc, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);

    QFile trace(QString::fromLocal8Bit(traceFile));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    QSet<QString> calls;
    QStringList textTypes; // the C types of every bind and read: all texts here
    // Captures the function from the source name in a log line: "[SQLPrepareW.c]" gives
    // SQLPrepareW. The whole name is taken, so SQLPrepare and SQLPrepareW stay distinct in the
    // set.
    const QRegularExpression call(QStringLiteral("^\\[ODBC\\].*\\[(SQL\\w+)\\.c\\]"));
    for (const QString& line : QString::fromLocal8Bit(trace.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = call.match(line);
        if (m.hasMatch())
            calls.insert(m.captured(1));
        const QString item = line.trimmed();
        if (item.startsWith(QLatin1String("C Type ="))
            || item.startsWith(QLatin1String("Target Type =")))
            textTypes.append(item);
    }
    for (const char* wideCall : {"SQLPrepareW", "SQLDescribeColW", "SQLGetDiagRecW"})
        EXPECT_TRUE(calls.contains(QLatin1String(wideCall))) << wideCall;
    // The set is searched for exact names, so the wide calls do not count as these.
    for (const char* narrowCall :
         {"SQLPrepare", "SQLDescribeCol", "SQLGetDiagRec", "SQLExecDirect"})
        EXPECT_FALSE(calls.contains(QLatin1String(narrowCall))) << narrowCall;
    // Without an entry the loop below would pass while checking nothing.
    ASSERT_FALSE(textTypes.isEmpty());
    for (const QString& type : textTypes)
        EXPECT_TRUE(type.contains(QLatin1String("WCHAR"))) << type.toStdString();
}

// A text longer than the reading buffer comes whole, in parts, and a short one after it in
// the same buffer is not left with the long one's tail.
TEST(OdbcDriver, LongTextsComeWholeInParts)
{
    std::unique_ptr<Backend> backend = Backend::create(QStringLiteral("odbc"));
    Database db;
    db.setAliasName(QStringLiteral("long_texts"));
    db.setDriverName(QStringLiteral("odbc"));
    db.setHandle(backend->otherSideHandle());
    Query q;
    q.setDatabaseName(QStringLiteral("long_texts"));
    // The parameter stands twice but is set once, and the result is the text doubled.
    q.setSql({QStringLiteral("select :t || :t as t")});
    // The order matters: 720 characters (1440 when doubled), then a short text, then 2000
    // full-width apostrophes, then nothing. Each short result follows a long one whose remains
    // would show.
    for (const QString& text : {QStringLiteral("coração ").repeated(90), QStringLiteral("pão"),
                                QString::fromUtf16(u"\uFF07").repeated(1000), QString()}) {
        q.paramByName(QStringLiteral("t")).setAsString(text);
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("t")).asString(), text + text);
        // Closing keeps the statement, so the same query opens again with the next value.
        q.close();
    }
}

// What a handed-over handle is decides how it is adopted, whatever driver the connection
// names for a session of its own: a live embedded session, an ODBC connection, or nothing.
class HandleKind : public ::testing::TestWithParam<const char*>
{ };

TEST_P(HandleKind, EachDriverSettingAdoptsWhatTheHandleIs)
{
    // The loop varies the kind of handle while the test parameter varies the driver name, so the
    // two instances together cover all four pairs, including those where name and handle disagree.
    for (const char* kind : {"embedded", "odbc"}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<Backend> backend = Backend::create(QString::fromLatin1(kind));
        backend->otherSideExec(
            onStoredItems(*backend, "insert into items (id, name) values (7, 'sete')"));
        Database db;
        db.setAliasName(QStringLiteral("handle_kind"));
        db.setDriverName(QString::fromLatin1(GetParam()));
        db.setHandle(backend->otherSideHandle());
        EXPECT_TRUE(db.isAdopted());
        Query q;
        q.setDatabaseName(QStringLiteral("handle_kind"));
        q.setSql({onItems(*backend, "select name from items where id = 7")});
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("sete"));
    }
}

TEST_P(HandleKind, WhatIsNeitherASessionNorAnOdbcConnectionIsRefusedUntouched)
{
    // A block of zeros: read as a session it would crash the process.
    std::vector<std::byte> zeros(4096);
    // A session that has ended: its address is no longer a session.
    void* closed = nullptr;
    {
        // The address is noted while the session lives, and the end of the block destroys the
        // backend and its session with it.
        std::unique_ptr<Backend> backend = Backend::create(QStringLiteral("embedded"));
        closed = backend->otherSideHandle();
    }
    // Addresses that cannot even be read: a driver manager reading its handle's first word
    // there would end the process.
    void* one = reinterpret_cast<void*>(std::uintptr_t(1));
    // An address 64 bytes below the top of the address space.
    void* top = reinterpret_cast<void*>(~std::uintptr_t(0) - 63);
    for (void* handle : {static_cast<void*>(zeros.data()), closed, one, top}) {
        Database db;
        db.setDriverName(QString::fromLatin1(GetParam()));
        try {
            db.setHandle(handle);
            // Records the failure without leaving the function, so the remaining handles are still
            // tried.
            ADD_FAILURE() << "adopted";
        } catch (const DatabaseError& e) {
            // Only the start is compared, so the message may go on with further detail.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral(
                "A conexão recebida não é uma sessão aberta do servidor Orbex embutido nem uma "
                "conexão ODBC aberta.")))
                << e.message().toStdString();
        }
        EXPECT_FALSE(db.isConnected());
        EXPECT_EQ(db.handle(), nullptr);
    }
    // Recognising a handle must not write to it: all 4096 bytes are still zero.
    EXPECT_TRUE(
        std::all_of(zeros.begin(), zeros.end(), [](std::byte b) { return b == std::byte{0}; }));
}

// The other side closes its session while the connection still holds it: every later use
// fails with a message, an open query included, and nothing reads the ended session.
TEST(EmbeddedDriver, ASessionClosedByTheOtherSideFailsTheNextUseWithAMessage)
{
    std::unique_ptr<Backend> backend = Backend::create(QStringLiteral("embedded"));
    backend->otherSideExec(
        onStoredItems(*backend, "insert into items (id, name) values (1, 'um')"));
    backend->otherSideExec(
        onStoredItems(*backend, "insert into items (id, name) values (2, 'dois')"));
    Database db;
    db.setAliasName(QStringLiteral("closing"));
    db.setDriverName(QStringLiteral("embedded"));
    db.setHandle(backend->otherSideHandle());
    Query open;
    open.setDatabaseName(QStringLiteral("closing"));
    // Only the first row has been read after opening, so the next step needs the session again.
    // That makes the loss of the session visible in next().
    open.setUniDirectional(true);
    open.setSql({onItems(*backend, "select name from items order by id")});
    open.open();
    EXPECT_EQ(open.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("um"));

    // The Database still holds the handle and has an open query on it. It is not told, so it has
    // to notice at its next use.
    backend.reset(); // the other side logs out

    const QString closedText = QStringLiteral("A sessão do servidor Orbex recebida do sistema foi "
                                              "fechada");
    try {
        open.next();
        ADD_FAILURE() << "an open query read on after its session closed";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(closedText)) << e.message().toStdString();
    }
    // A query made after the session ended must fail with the same message as the one that was
    // already open.
    Query later;
    later.setDatabaseName(QStringLiteral("closing"));
    later.setSql({QStringLiteral("select 1 from dual")});
    try {
        later.open();
        ADD_FAILURE() << "a new query ran on a closed session";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(closedText)) << e.message().toStdString();
    }
    // Closing has to work without the session: an exception here would fail the test.
    open.close();
    db.setHandle(nullptr); // dropping what is left touches nothing of the ended session
    EXPECT_FALSE(db.isConnected());
}

// The values go to setDriverName() in these tests, not to Backend::create().
INSTANTIATE_TEST_SUITE_P(Drivers, HandleKind, ::testing::Values("embedded", "odbc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
    // The value becomes the last part of the test's name, which GoogleTest limits to letters,
    // digits and underscores.
    return std::string(info.param);
});

// Here the values choose the backend, whose driver() then names the driver for the Database.
INSTANTIATE_TEST_SUITE_P(Drivers, DriverBehaviour, ::testing::Values("embedded", "odbc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
    return std::string(info.param);
});

} // namespace
