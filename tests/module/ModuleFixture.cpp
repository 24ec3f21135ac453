/*
 * Sets up what a module test needs: a new database file with a session and one seeded production
 * line, an ODBC connection to the same file when that path is chosen, and last the loaded module.
 * The row helpers go through the same connection that handle() returns, so rows a test inserts are
 * there when DBSync receives that handle. parseState turns the module's text report into lookups
 * for the assertions, and answerModals polls with a timer while an action runs, since a modal
 * window blocks its caller.
 */
#include "tests/module/ModuleFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "host/HostStatements.h"
#include "server/Database.h"

namespace orbex::test {

ModuleState parseState(const QString& text)
{
    ModuleState state;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The first '=' alone splits the line, so "param=LANGUAGE=3" gives the key "param" and the
        // value "LANGUAGE=3". A line without '=' becomes a key with an empty value.
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.mid(key.size() + 1);
        // Repeated "param" lines are all kept in order, while another key that repeats keeps its
        // last value. Looking up an absent key later gives empty text, the same as a key reported
        // empty.
        if (key == u"param")
            state.params.append(value);
        else
            state.values.insert(key, value);
    }
    return state;
}

ModuleFixture::ModuleFixture(double clockShiftHours, odbc::Path path)
{
    m_file = m_dir.path(QStringLiteral("orbex.db"));
    server::createDatabase(m_file.toStdString(), std::nullopt);
    m_session = openSession(clockShiftHours);
    // One production line the session's user may see, so the R210 window opens on a list
    // of lines (with none it says so in a message box before anything else).
    m_session->execute("insert into orbex_fis.empresa (codigo_empresa, razao_social) "
                       "values (1, 'Empresa Teste')");
    // The user must be the name openSession() and the ODBC login use, and company 1 links this row
    // to the company above and the line below.
    m_session->execute("insert into orbex.usuario_empresa (usuario, codigo_empresa) "
                       "values ('TESTE', 1)");
    m_session->execute("insert into orbex_pcp.linha_producao (id_linha_producao, "
                       "codigo_empresa, descricao, ativa, tipo_processo) "
                       "values (1, 1, 'Linha Teste', 1, 'D')");
    if (path == odbc::Path::Odbc) {
        // The shift exists only as an option of the embedded session. The failure is recorded
        // without stopping, because GoogleTest's fatal assertions cannot be used in a constructor.
        if (clockShiftHours != 0) {
            ADD_FAILURE() << "the ODBC path has no clock shift";
        }
        // The data source is registered before the driver manager's first use in the process.
        const std::string connection = odbc::connectionString(m_file.toStdString(), "TESTE");
        m_odbc = std::make_unique<odbc::Connection>();
        if (!SQL_SUCCEEDED(m_odbc->driverConnect(connection))) {
            ADD_FAILURE() << "ODBC: " << odbc::diag(SQL_HANDLE_DBC, m_odbc->dbc()).message;
        }
    }
    if (!m_module.load(QStringLiteral(ORBEX_MODULE_FILE))) {
        ADD_FAILURE() << m_module.errorString().toStdString();
    }
}

ModuleFixture::~ModuleFixture()
{
    // The module goes first, while the handle it may have adopted is still open. The ODBC
    // connection follows, and then member destruction closes the session before the scratch
    // folder, declared first, is removed.
    m_module.exitAndUnload();
    m_odbc.reset();
}

std::unique_ptr<server::Session> ModuleFixture::openSession(double clockShiftHours)
{
    server::SessionOptions options;
    options.user = "TESTE";
    options.clockShiftHours = clockShiftHours;
    return server::Session::open(m_file.toStdString(), options);
}

void* ModuleFixture::handle()
{
    if (m_odbc)
        return m_odbc->dbc();
    return m_session.get();
}

void ModuleFixture::insertRow(const QString& name, const std::optional<QString>& value,
                              double position)
{
    if (m_odbc) {
        odbc::Statement statement(m_odbc->dbc());
        // A writable copy, because SQLPrepare takes a non-const character pointer.
        std::string sql = host::kSqlInsereLinhaSessao;
        SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        // SQLBindParameter stores addresses, not values, so these buffers and length variables
        // have to live until SQLExecute has run.
        QByteArray nameText = name.toUtf8();
        QByteArray valueText = value ? value->toUtf8() : QByteArray();
        SQLLEN nameLength = nameText.size();
        // The length variable carries the null: SQL_NULL_DATA writes NULL, while an empty string
        // has length 0 and stays a value.
        SQLLEN valueLength = value ? SQLLEN(valueText.size()) : SQLLEN(SQL_NULL_DATA);
        SQLLEN positionLength = 0;
        // ODBC numbers parameters from 1; the embedded session's bind calls below count from 0.
        SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 80, 0,
                         nameText.data(), nameText.size(), &nameLength);
        SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 80, 0,
                         valueText.data(), valueText.size(), &valueLength);
        SQLBindParameter(statement, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &position,
                         0, &positionLength);
        const SQLRETURN rc = SQLExecute(statement);
        if (!SQL_SUCCEEDED(rc)) {
            ADD_FAILURE() << "ODBC insert: " << odbc::diag(SQL_HANDLE_STMT, statement).message;
        }
        return;
    }

    auto statement = m_session->prepare(host::kSqlInsereLinhaSessao);
    statement->bindText(0, name.toStdString());
    if (value)
        statement->bindText(1, value->toStdString());
    else
        statement->bindNull(1);
    statement->bindNumber(2, position);
    statement->execute();
}

QStringList ModuleFixture::sessionRowNames()
{
    QStringList names;
    if (m_odbc) {
        odbc::Statement statement(m_odbc->dbc());
        if (!SQL_SUCCEEDED(statement.exec("select name from orbex.orbex_session order by name"))) {
            ADD_FAILURE() << "ODBC select: " << odbc::diag(SQL_HANDLE_STMT, statement).message;
        }
        for (const auto& row : statement.rows())
            names.append(QString::fromStdString(row.at(0).value_or(std::string())));
        return names;
    }
    auto statement = m_session->prepare("select name from orbex.orbex_session order by name");
    statement->execute();
    while (statement->next())
        names.append(QString::fromUtf8(statement->text(0).data(), statement->text(0).size()));
    return names;
}

std::vector<ModalSeen> answerModals(const std::function<void()>& action)
{
    // Declared before the timer, so the list outlives the slot that writes to it, also when the
    // action throws.
    std::vector<ModalSeen> seen;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        ModalSeen entry{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(),
                        QString()};
        // QMessageBox is itself a QDialog, so it is tested first; otherwise its text would not be
        // recorded.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            entry.text = box->text();
            seen.push_back(entry);
            // A lone button is clicked; with several, reject() stands for dismissing the box
            // without choosing one.
            const auto buttons = box->buttons();
            if (buttons.size() == 1)
                buttons.first()->click();
            else
                box->reject();
            return;
        }
        seen.push_back(entry);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer.start();
    // The timer fires only while the action runs an event loop, as a modal exec() does. An action
    // that returns at once yields an empty list, and a modeless window it opened stays open.
    action();
    timer.stop();
    return seen;
}

} // namespace orbex::test
