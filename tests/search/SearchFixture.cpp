/*
 * Builds a fresh database for each test, puts a recording session between it and the `database`
 * connection, and gives tests the means to act as a user inside a modal dialog. Statements sent
 * through the connection pass the recorder and can be read with takeStatements(), while exec() and
 * countProducts() go straight to SQLite and leave no trace there. SetUp() and TearDown() mirror
 * each other, because the connection, the recorder and the error handler hold plain pointers or
 * references.
 */
#include "tests/search/SearchFixture.h"

#include <sqlite3.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include "server/Database.h"
#include "tests/db/RecordingSession.h"
#include "ui/ErrorHandling.h"

namespace orbex::test {

namespace {
// Points into the recorder without owning it. `recording` is typed as a plain Session, so the list
// could not be reached through it; moving the unique_ptr leaves the address valid.
std::vector<std::string>* g_statements = nullptr;
} // namespace

void SearchFixture::SetUp()
{
    const std::string file = dir.path(QStringLiteral("search.db")).toStdString();
    server::createDatabase(file, std::nullopt);
    session = server::Session::open(file, {"TESTE"});
    exec("INSERT INTO orbex_ven__produto VALUES"
         " (1, '10101', 'Picanha', 1), (2, '10102', 'Alcatra', 1), (3, '30101', 'Carcaça', 0),"
         " (4, '20201', 'Costela', 1), (5, '20202', 'Costela Janela', 0),"
         " (6, '40401', 'Fraldinha', 1), (7, '50501', 'coração', 1),"
         " (8, '70701', 'D''Ávila', 1), (9, '80801', '50% desconto', 1)");
    auto rec = std::make_unique<RecordingSession>(*session);
    g_statements = &rec->statements;
    recording = std::move(rec);
    database.setAliasName(QStringLiteral("Data_Base"));
    database.setDriverName(QStringLiteral("embedded"));
    database.setHandle(static_cast<server::Session*>(recording.get()));
    scoped = std::make_unique<ui::ScopedServices>(dialogs);
    ui::setErrorHandler(
        [this](QObject*, const std::exception& e) { errors.append(ui::errorMessage(e)); });
}

void SearchFixture::TearDown()
{
    // The handler captures `this`, and the connection holds a raw pointer to the recorder, so both
    // are detached before what they point to goes away.
    ui::setErrorHandler({});
    database.setHandle(nullptr);
    g_statements = nullptr;
    recording.reset();
    scoped.reset();
}

void SearchFixture::exec(const std::string& sqliteText)
{
    char* message = nullptr;
    if (sqlite3_exec(session->connection(), sqliteText.c_str(), nullptr, nullptr, &message)
        != SQLITE_OK) {
        ADD_FAILURE() << "fixture: " << (message ? message : "");
        sqlite3_free(message);
    }
}

int SearchFixture::countProducts()
{
    // An aggregate without grouping gives exactly one row, so one step is enough.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(session->connection(), "select count(*) from orbex_ven__produto", -1, &st,
                       nullptr);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

void SearchFixture::whenShown(QWidget* dialog, std::function<void()> script)
{
    // A zero timer fires once an event loop runs, which is the dialog's own. With `dialog` as
    // context, the script is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dialog, [dialog, script = std::move(script)] {
        if (!QTest::qWaitForWindowExposed(dialog)) {
            ADD_FAILURE() << "the dialog was not shown";
        }
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog)) {
            ADD_FAILURE() << "the dialog did not become active";
        }
        script();
        // A script that leaves the dialog open would hang the test: close it.
        if (dialog->isVisible()) {
            // Closing waits for another turn of the loop, and visibility is tested again because
            // the dialog may have closed meanwhile.
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog->isVisible())
                    dialog->close();
            });
        }
    });
}

void SearchFixture::type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        if (c.unicode() < 128) {
            QTest::keyClick(focus, c.toLatin1());
        } else {
            // The char form of keyClick() covers ASCII only, so a letter such as ç is sent as a
            // key event carrying its text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &release);
        }
    }
}

void SearchFixture::screenshot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORBEX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void SearchFixture::doubleClick(QWidget* widget, const QPoint& at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

// Reading empties the list, so a second call right after gives nothing.
QStringList SearchFixture::takeStatements()
{
    QStringList out;
    if (g_statements) {
        for (const std::string& s : *g_statements)
            out.append(QString::fromStdString(s));
        g_statements->clear();
    }
    return out;
}

QString SearchFixture::produtos()
{
    return QStringLiteral("select codigo_produto \"Código\", descricao \"Descrição\" "
                          "from orbex_ven.produto");
}

} // namespace orbex::test
