// The error window as the application-wide handler: failures raised by clicks in real
// windows travel through ui::guarded to TF_Erro::Translate, which asks the embedded server
// for the wording or, for an accounting failure, shows the inconsistencies window.

#include <algorithm>
#include <functional>
#include <set>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "controls/grid/DataGrid.h"
#include "db/Database.h"
#include "db/Query.h"
#include "engine/Report.h"
#include "forms/C_Form5.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "module/ModuleApplication.h"
#include "module/U_Erro.h"
#include "server/Database.h"
#include "server/OracleError.h"
#include "server/Statement.h"
#include "tests/db/RecordingSession.h"
#include "tests/odbcdriver/OdbcSupport.h"
#include "tests/support/TempDir.h"
#include "ui/ErrorHandling.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;

namespace {

// The host's session as the module sees it: every statement recorded, and one kind of
// statement made to fail on demand (a missing routine, a lost table).
class SessaoComFalha : public test::RecordingSession
{
public:
    using RecordingSession::RecordingSession;

    // Matched as a plain, case-sensitive part of the statement's text, so it must be spelt as the
    // module writes it.
    std::string falhaQuandoContem; // empty: nothing fails
    std::string falha = "ORA-06550: PLS-00201: identifier must be declared";

    // The check comes first, so a statement chosen to fail never reaches the server.
    std::unique_ptr<server::Statement> prepare(const std::string& sql) override
    {
        confere(sql);
        return RecordingSession::prepare(sql);
    }
    void execute(const std::string& sql) override
    {
        confere(sql);
        RecordingSession::execute(sql);
    }
    // Counts exact matches of the whole statement text, unlike falhaQuandoContem, which matches a
    // part.
    int vezes(const char* sql) const
    {
        return int(std::count(statements.begin(), statements.end(), std::string(sql)));
    }

private:
    // A failing statement is recorded here because the throw keeps it from reaching
    // RecordingSession, which records the others. Tests can therefore still see that it was
    // attempted and where it stood in the order.
    void confere(const std::string& sql)
    {
        if (!falhaQuandoContem.empty() && sql.find(falhaQuandoContem) != std::string::npos) {
            statements.push_back(sql);
            // The code goes in as a number and the text without its prefix: substr(11) drops
            // "ORA-06550: ", which is 11 characters long. A different falha needs a prefix of the
            // same length.
            throw server::OracleError(6550, falha.substr(11));
        }
    }
};

// A window of the module with one command whose handler the test gives, run as every
// handler of the module's windows is run.
class JanelaComComando : public forms::TF_Single_Form5
{
public:
    // The click handler reads acao when the click happens, not here, so a test can replace it
    // between clicks. ui::guarded passes what acao throws to the handler set with
    // ui::setErrorHandler.
    JanelaComComando()
    {
        auto* layout = new QVBoxLayout(clientArea());
        B_Executa = new QPushButton(QStringLiteral("Executa"), clientArea());
        B_Executa->setObjectName(QStringLiteral("B_Executa"));
        layout->addWidget(B_Executa);
        connect(B_Executa, &QPushButton::clicked, this, ui::guarded(B_Executa, [this] { acao(); }));
        resize(300, 120);
    }

    QPushButton* B_Executa;
    // Must be set before B_Executa is clicked; calling an empty std::function throws.
    std::function<void()> acao;
};

// What the user saw in the error window before closing it.
struct ErroVisto
{
    // Both message texts are read while the window is still open; clipboard stays empty unless
    // Usuario::copiar is set.
    QString memo;
    QString tecnica;
    QString clipboard;
};

// What the user saw in the inconsistencies window.
struct ListaVista
{
    // linhas and primeiraLinha come from the grid's model, so they hold what the grid shows and
    // not what the table stores. primeiraLinha stays empty when there are no rows.
    QString caption;
    int linhas = 0;
    QStringList primeiraLinha;
    QString rodape;
    QList<int> larguras;
};

// Answers the modal windows that come up while an action runs, each once while it is up, as
// a user would: the error window is read (and copied when asked) and closed with OK, the
// inconsistencies window is read, optionally acted on, and closed with "Sair". A window
// still up after five seconds fails the test and is closed.
class Usuario
{
public:
    // The two flags and naLista are set before the action runs. The records below pile up over
    // several calls of executa, so a test that repeats actions clears them or indexes into them.
    bool copiar = false;
    bool fecharComEnter = false;
    std::function<void(TF_ProcessarContabilizacaoInconsistencia&)> naLista;

    std::vector<ErroVisto> erros;
    std::vector<ListaVista> listas;
    QStringList ordem; // object names of the windows in the order they came up

    // A modal window blocks action() in an event loop of its own, so the answers must come from a
    // timer started beforehand, which keeps firing inside that loop. Each tick looks at the
    // topmost modal window, which also covers an error window opened over the list.
    void executa(const std::function<void()>& action)
    {
        QTimer timer;
        timer.setInterval(10);
        std::set<QWidget*> atendidos;
        QElapsedTimer relogio;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // A window that has been closed leaves the set, so the single TF_Erro object is
            // answered again when a second error shows it.
            for (auto it = atendidos.begin(); it != atendidos.end();)
                it = (*it)->isVisible() ? std::next(it) : atendidos.erase(it);
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            // Already being answered: the window only gets time to close. The clock restarts
            // whenever a new window is seen, so the five seconds count from the latest one.
            if (atendidos.count(modal)) {
                if (relogio.elapsed() > 5000) {
                    ADD_FAILURE() << "window left open: " << modal->objectName().toStdString();
                    modal->close();
                }
                return;
            }
            atendidos.insert(modal);
            relogio.start();
            ordem << modal->objectName();
            // Acted on from the event loop, so that a window opened by the action is seen.
            QTimer::singleShot(0, modal, [this, modal] { atende(modal); });
        });
        timer.start();
        action();
        timer.stop();
    }

private:
    // Tells the two expected windows apart by their class. What was seen is stored before the
    // window is closed; any other window fails the test and is closed, so that the blocked action
    // can go on.
    void atende(QWidget* modal)
    {
        // ORBEX_SHOT_DIR=folder keeps a picture of each window as the user saw it.
        const QString shots = qEnvironmentVariable("ORBEX_SHOT_DIR");
        if (!shots.isEmpty())
            modal->grab().save(shots + QLatin1Char('/') + modal->objectName() + ".png");
        if (auto* erro = qobject_cast<TF_Erro*>(modal)) {
            ErroVisto visto{erro->Memo1()->toPlainText(), erro->sMensagemTecnica(), {}};
            if (copiar) {
                // The copy action is triggered before OK is clicked, and the clipboard is read at
                // once, before a later error can overwrite it.
                erro->Copiarinformaestcnicas1()->trigger();
                visto.clipboard = QGuiApplication::clipboard()->text();
            }
            erros.push_back(visto);
            if (fecharComEnter)
                QTest::keyClick(erro->Memo1(), Qt::Key_Return);
            else
                QTest::mouseClick(erro->SpeedButton1(), Qt::LeftButton);
            return;
        }
        if (auto* lista = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(modal)) {
            ListaVista vista;
            vista.caption = lista->windowTitle();
            auto* view = lista->cxGrid1()->findChild<QAbstractItemView*>();
            if (view && view->model()) {
                vista.linhas = view->model()->rowCount();
                // The row count stands in the loop condition because index(0, c) is valid only
                // when there is a first row.
                for (int c = 0; view->model()->rowCount() > 0 && c < view->model()->columnCount();
                     ++c)
                    vista.primeiraLinha << view->model()->index(0, c).data().toString();
            }
            vista.rodape = lista->cxGrid1()->footerText();
            for (int c = 0; c < 6; ++c)
                vista.larguras << lista->cxGrid1()->table()->columnWidth(c);
            listas.push_back(vista);
            // The list is recorded before naLista acts on it. An error window that naLista causes
            // runs its own modal loop and is answered there; only then does "Sair" close the list.
            if (naLista)
                naLista(*lista);
            QTest::mouseClick(lista->B_Sair(), Qt::LeftButton);
            return;
        }
        ADD_FAILURE() << "unexpected window " << modal->objectName().toStdString();
        modal->close();
    }
};

// Ends each line with CR LF, the last one too: "a" and "b" give "a\r\nb\r\n". This is the form in
// which the copied text is expected.
QString linhas(std::initializer_list<QString> lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Every test runs on both paths of the module's connection: the embedded session (through
// the recording session above) or an ODBC connection to the driver of the embedded server on
// the same file, with its own session of company 1. The recording and the failures on demand
// exist on the embedded path only; tests that need them skip the ODBC path.
class ErrorWindow : public ::testing::TestWithParam<test::odbc::Path>
{
protected:
    bool porOdbc() const { return GetParam() == test::odbc::Path::Odbc; }

    // Builds the database, then the connection of the chosen path, then the error window and its
    // handler. The host session exists on both paths: tests use it to put rows into the database
    // from outside the module's connection.
    void SetUp() override
    {
        const std::string file = dir.path(QStringLiteral("orbex.db")).toStdString();
        server::createDatabase(file, std::nullopt);
        host = server::Session::open(file, {"TESTE"});
        host->execute("insert into orbex_fis.empresa (codigo_empresa, razao_social) "
                      "values (1, 'Frigorífico Teste Ltda')");
        // The company belongs to a session, which is why the ODBC connection below has to set it
        // again for itself.
        host->execute("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(1); END;");
        sessao = std::make_unique<SessaoComFalha>(*host);
        database.setAliasName(QStringLiteral("Data_Base"));
        if (porOdbc()) {
            // The data source is registered before the driver manager's first use.
            const std::string connection = test::odbc::connectionString(file, "TESTE");
            odbc = std::make_unique<test::odbc::Connection>();
            ASSERT_TRUE(SQL_SUCCEEDED(odbc->driverConnect(connection)))
                << test::odbc::diag(SQL_HANDLE_DBC, odbc->dbc()).message;
            test::odbc::Statement empresa(odbc->dbc());
            ASSERT_TRUE(SQL_SUCCEEDED(empresa.exec("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(1); END;")))
                << test::odbc::diag(SQL_HANDLE_STMT, empresa).message;
            database.setHandle(odbc->dbc());
        } else {
            // The pointer is converted to the server::Session base first, so the module receives
            // the address of the base and not that of the derived object.
            database.setHandle(static_cast<server::Session*>(sessao.get()));
        }

        erro = new TF_Erro;
        // What DBSync installs: every failure of a handler goes to F_Erro's Translate.
        ui::setErrorHandler(
            [this](QObject* sender, const std::exception& e) { erro->Translate(sender, e); });
        janela.show();
    }

    // The order matters. The handler refers to erro, so it is removed before erro is deleted;
    // windows waiting for deferred deletion are then destroyed while the connection still exists;
    // the handle is cleared before the ODBC connection behind it goes.
    void TearDown() override
    {
        ui::setErrorHandler({});
        delete erro;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        database.setHandle(nullptr);
        odbc.reset();
    }

    // How often the module sent `sql`; known on the embedded path only (the recording).
    bool registra() const { return !porOdbc(); }
    int vezes(const char* sql) const { return sessao->vezes(sql); }

    // The user clicks the window's command, whose handler fails with `falha`.
    void clicaComFalha(const std::function<void()>& falha)
    {
        // The click runs inside usuario.executa because it does not return until the windows it
        // brings up are closed.
        janela.acao = falha;
        usuario.executa([&] { QTest::mouseClick(janela.B_Executa, Qt::LeftButton); });
    }
    // ... whose handler runs a statement on the module's connection.
    void clicaComSql(const QString& sql)
    {
        // The query is opened inside the handler, so its failure takes the same way through
        // ui::guarded as one in a real window. sql is captured by value.
        clicaComFalha([sql] {
            db::Query query;
            query.setDatabaseName(QStringLiteral("Data_Base"));
            query.setSql({sql});
            query.open();
        });
    }
    void falhaContabil(const QString& mensagem)
    {
        // The marker of an accounting failure is looked for in the message text, so a plain
        // runtime_error is enough to raise one.
        clicaComFalha([mensagem] { throw std::runtime_error(mensagem.toStdString()); });
    }

    // Adds one inconsistency waiting to be collected, through the host's session. Bind positions
    // count from zero in the order :e, :c, :d; date, kind and document are fixed, and tests
    // compare against them.
    void pendente(int empresa, const QString& descricao, double chave = 10)
    {
        auto st = host->prepare(
            "insert into orbex_fis.inconsistencia_pendente "
            "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
            "(:e, to_date('05/03/2024', 'DD/MM/YYYY'), :c, 'NF Entrada', 'DOC-77', :d)");
        st->bindNumber(0, empresa);
        st->bindNumber(1, chave);
        st->bindText(2, descricao.toStdString());
        st->execute();
    }
    // Rows of a table as the module's session sees them (the accounting list is a table of
    // that session).
    int contagem(const char* tabela)
    {
        // Goes through the module's own connection, by the same alias. The -1 for a result without
        // rows cannot be mistaken for a count.
        db::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({QStringLiteral("select count(*) from ") + QString::fromLatin1(tabela)});
        query.open();
        return query.eof() ? -1 : query.field(0).asInteger();
    }
    // Runs a statement in the module's session.
    void executaNaConexao(const char* sql)
    {
        db::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({QString::fromUtf8(sql)});
        query.execSql();
    }
    // Changes the text the server keeps for an error code, so a test can prove that the window
    // shows the server's wording. The row for codigo must exist already, as this is an update.
    void wording(int codigo, const QString& texto)
    {
        auto st = host->prepare("update orbex.mensagem_erro set mensagem = :m "
                                "where codigo_erro = :c");
        st->bindText(0, texto.toStdString());
        st->bindNumber(1, codigo);
        st->execute();
    }

    // Members are destroyed from the bottom up, and the order relies on it: sessao goes before the
    // host session it wraps, scoped before the dialogs it refers to, and dir last, after the
    // sessions that use the file in it.
    test::TempDir dir;
    std::unique_ptr<server::Session> host;
    std::unique_ptr<SessaoComFalha> sessao;
    std::unique_ptr<test::odbc::Connection> odbc;
    db::Database database;
    ui::ScriptedUiServices dialogs;
    ui::ScopedServices scoped{dialogs};
    module::ModuleApplication application;
    TF_Erro* erro = nullptr;
    JanelaComComando janela;
    Usuario usuario;
};

// Checks the window as SetUp built it, without raising an error. The parts are also looked up by
// object name, so the names must stay as they are.
TEST_P(ErrorWindow, LooksAsDesigned)
{
    EXPECT_EQ(erro->objectName(), "F_Erro");
    EXPECT_EQ(erro->windowTitle(), "Mensagem");
    EXPECT_TRUE(erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(erro->size(), QSize(479, 208));
    EXPECT_EQ(erro->Image1()->geometry(), QRect(0, 0, 479, 208));
    EXPECT_EQ(erro->Image2()->geometry(), QRect(164, 14, 53, 57));
    EXPECT_EQ(erro->Memo1()->geometry(), QRect(159, 71, 305, 90));
    EXPECT_TRUE(erro->Memo1()->isReadOnly());
    EXPECT_EQ(erro->SpeedButton1()->geometry(), QRect(270, 169, 100, 25));
    EXPECT_EQ(erro->SpeedButton1()->text(), "&OK");
    EXPECT_EQ(erro->Copiarinformaestcnicas1()->text(), "Copiar informações técnicas");
    EXPECT_EQ(erro->Fechar1()->text(), "Fechar");
    EXPECT_EQ(erro->Fechar1()->shortcut(), QKeySequence(Qt::Key_Return));
    for (const char* name : {"Image1", "Image2", "Memo1", "SpeedButton1", "PopupMenu1"})
        EXPECT_NE(erro->findChild<QObject*>(name), nullptr) << name;
}

// Error 942 gets a wording of its own first; the missing table then raises it. The memo must show
// that wording while the technical message keeps the server's original text.
TEST_P(ErrorWindow, DatabaseErrorIsShownInTheServersWording)
{
    wording(942, QStringLiteral("A tabela procurada não existe."));
    clicaComSql(QStringLiteral("select * from orbex.tabela_que_nao_existe"));
    ASSERT_EQ(usuario.erros.size(), 1u);
    EXPECT_EQ(usuario.erros[0].memo, "A tabela procurada não existe.");
    EXPECT_TRUE(usuario.erros[0].tecnica.startsWith("ORA-00942"))
        << usuario.erros[0].tecnica.toStdString();
    // The technical message is still there after the window has closed.
    EXPECT_EQ(erro->sMensagemTecnica(), usuario.erros[0].tecnica);
    // The whole technical message went to the server, bound as text.
    if (registra()) {
        EXPECT_EQ(vezes(kSqlMensagemErro), 1);
    }
    EXPECT_TRUE(dialogs.shown().empty()) << "no other message box";
    EXPECT_FALSE(erro->isVisible());
}

// One TF_Erro serves both errors, so what the first left in the memo or the technical message
// would show up in the second. From "ORA-20001: Lote já encerrado.\nORA-06512: linha 4" the
// server's wording keeps "Lote já encerrado.", without the code and the second line.
TEST_P(ErrorWindow, TwoErrorsInARowLeaveOnlyTheSecondInTheMemoAndOnTheClipboard)
{
    usuario.copiar = true;
    clicaComSql(QStringLiteral("select * from orbex.tabela_que_nao_existe"));
    clicaComFalha(
        [] { throw std::runtime_error("ORA-20001: Lote já encerrado.\nORA-06512: linha 4"); });
    ASSERT_EQ(usuario.erros.size(), 2u);
    const QString tecnica = "ORA-20001: Lote já encerrado.\nORA-06512: linha 4";
    EXPECT_EQ(usuario.erros[1].memo, "Lote já encerrado.");
    EXPECT_EQ(usuario.erros[1].tecnica, tecnica);
    // Layout of the copy: a heading, the shown message, an empty line, the second heading and the
    // full technical message.
    EXPECT_EQ(usuario.erros[1].clipboard,
              linhas({"****** Mensagem Exibida ******", "Lote já encerrado.", "",
                      "****** Mensagem Técnica ******", "ORA-20001: Lote já encerrado.",
                      "ORA-06512: linha 4"}));
    EXPECT_FALSE(usuario.erros[1].clipboard.contains("00942"));
}

// Three line ends follow the first heading: its own, that of the empty message and that of the
// separating line. The technical message keeps its three spaces, which shows that it is not
// trimmed.
TEST_P(ErrorWindow, CopyWithAnEmptyMemoKeepsTheEmptyLinesInPlace)
{
    usuario.copiar = true;
    // A message the server words as nothing.
    clicaComFalha([] { throw std::runtime_error("   "); });
    ASSERT_EQ(usuario.erros.size(), 1u);
    EXPECT_EQ(usuario.erros[0].memo, "");
    EXPECT_EQ(usuario.erros[0].clipboard,
              QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n"
                             "****** Mensagem Técnica ******\r\n   \r\n"));
}

// The copy has to bring different line ends to CR LF without doubling them: "a\nb" and "a\r\nb"
// both become "a\r\nb\r\n", and an empty line inside stays a line.
TEST_P(ErrorWindow, CopyEndsEveryLineOfAMultiLineMessageWithCrLf)
{
    usuario.copiar = true;
    // Messages without a server code: the server gives them back as they are, so the shown
    // message has the same lines as the technical one.
    struct Case
    {
        const char* name;
        const char* falha;
        QStringList linhas;
    };
    const Case cases[] = {
        {"line feeds",
         "Lote 17 encerrado.\nPesagem recusada.\nChame o supervisor.",
         {"Lote 17 encerrado.", "Pesagem recusada.", "Chame o supervisor."}},
        {"CR LF already",
         "Lote 17 encerrado.\r\nPesagem recusada.",
         {"Lote 17 encerrado.", "Pesagem recusada."}},
        {"an empty line inside",
         "Lote 17 encerrado.\n\nPesagem recusada.",
         {"Lote 17 encerrado.", "", "Pesagem recusada."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // usuario keeps what earlier cases recorded, so the list is emptied for index 0 to mean
        // this case.
        usuario.erros.clear();
        clicaComFalha([&c] { throw std::runtime_error(c.falha); });
        ASSERT_EQ(usuario.erros.size(), 1u);
        // The memo separates its lines with a bare line feed, also where the message came with CR
        // LF.
        EXPECT_EQ(usuario.erros[0].memo.split(u'\n'), c.linhas);
        QString esperado = linhas({"****** Mensagem Exibida ******"});
        for (const QString& linha : c.linhas)
            esperado += linhas({linha});
        esperado += linhas({"", "****** Mensagem Técnica ******"});
        for (const QString& linha : c.linhas)
            esperado += linhas({linha});
        EXPECT_EQ(usuario.erros[0].clipboard.toStdString(), esperado.toStdString());
    }
}

// The key goes to the memo, which has to let it through to the window even though it is a text
// field.
TEST_P(ErrorWindow, EnterClosesTheWindow)
{
    usuario.fecharComEnter = true;
    clicaComFalha([] { throw std::runtime_error("ORA-20002: Falha."); });
    ASSERT_EQ(usuario.erros.size(), 1u);
    EXPECT_FALSE(erro->isVisible());
    EXPECT_TRUE(usuario.listas.empty());
}

// Two failures meet here: the missing table's ORA-00942 and then the query for its wording, made
// to fail with ORA-06550. The window must fall back to the first message, the one the user's
// action caused, and not report the second.
TEST_P(ErrorWindow, FailingWordingQueryShowsTheTechnicalMessageItself)
{
    if (porOdbc()) {
        GTEST_SKIP() << "needs the recording session of the embedded path";
    }
    sessao->falhaQuandoContem = "pkg_erro";
    clicaComSql(QStringLiteral("select * from orbex.tabela_que_nao_existe"));
    ASSERT_EQ(usuario.erros.size(), 1u);
    EXPECT_TRUE(usuario.erros[0].memo.startsWith("ORA-00942"))
        << usuario.erros[0].memo.toStdString();
    EXPECT_EQ(usuario.erros[0].memo, usuario.erros[0].tecnica);
    EXPECT_TRUE(dialogs.shown().empty()) << "nothing escaped the handler";
}

// The empty statement list shows that the server was not even asked for a wording.
TEST_P(ErrorWindow, SilentAbortShowsNothing)
{
    if (porOdbc()) {
        GTEST_SKIP() << "needs the recording session of the embedded path";
    }
    clicaComFalha([] { ui::abortSilently(); });
    EXPECT_TRUE(usuario.ordem.isEmpty());
    EXPECT_TRUE(sessao->statements.empty());
}

// Two rows belong to company 1 and one to company 2, so the list must show two and leave one
// pending. The marker stands in the middle of the message, which shows that it need not be at the
// start.
TEST_P(ErrorWindow, MarkerInTheMiddleOpensTheListAndEmptiesTheTableAfterwards)
{
    pendente(1, QStringLiteral("Conta contábil não cadastrada"), 11);
    pendente(1, QStringLiteral("Centro de custo inválido"), 12);
    pendente(2, QStringLiteral("De outra empresa"), 13);
    // An ordinary error comes first to give the technical message a value; the check below that it
    // is unchanged would otherwise compare two empty texts.
    clicaComSql(QStringLiteral("select * from orbex.tabela_que_nao_existe"));
    const QString antes = erro->sMensagemTecnica();

    falhaContabil(QStringLiteral("ORA-20100: Falha na integração CTB_ONLINE do lote 17"));

    EXPECT_EQ(usuario.ordem, (QStringList{"F_Erro", "F_ProcessarContabilizacaoInconsistencia"}));
    ASSERT_EQ(usuario.listas.size(), 1u);
    const ListaVista& lista = usuario.listas[0];
    EXPECT_EQ(lista.caption, "Inconsistências Contábeis");
    EXPECT_EQ(lista.linhas, 2);
    EXPECT_EQ(lista.primeiraLinha, (QStringList{"1", "05/03/2024", "11", "NF Entrada", "DOC-77",
                                                "Conta contábil não cadastrada"}));
    EXPECT_EQ(lista.rodape, "Total:2");
    // The sixth width, that of the description, is left out of the comparison.
    EXPECT_EQ(lista.larguras.mid(0, 5), (QList<int>{76, 74, 69, 126, 146}));
    EXPECT_EQ(usuario.erros.size(), 1u) << "no error window for the accounting failure";
    EXPECT_EQ(erro->sMensagemTecnica(), antes);

    if (registra()) {
        EXPECT_EQ(vezes(kSqlGravaInconsistencia), 1);
    }
    if (registra()) {
        EXPECT_EQ(vezes(kSqlZeraInconsistencia), 1);
    }
    EXPECT_EQ(contagem("orbex_fis.inconsistencia_contabilizacao"), 0);
    // The other company's inconsistency waits for its own session.
    EXPECT_EQ(contagem("orbex_fis.inconsistencia_pendente"), 1);
    // The window is released by deferred deletion, which is carried out here explicitly before the
    // global pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F_ProcessarContabilizacaoInconsistencia.isNull()) << "the window was released";
}

// The search for the marker is case-sensitive. In lower case the message takes the normal way, so
// the accounting block is not run and the pending row stays where it is.
TEST_P(ErrorWindow, MarkerInLowerCaseIsAnOrdinaryError)
{
    pendente(1, QStringLiteral("Conta contábil não cadastrada"));
    falhaContabil(QStringLiteral("ORA-20100: Falha na integração ctb_online do lote 17"));
    EXPECT_EQ(usuario.ordem, QStringList{"F_Erro"});
    ASSERT_EQ(usuario.erros.size(), 1u);
    EXPECT_EQ(usuario.erros[0].memo, "Falha na integração ctb_online do lote 17");
    if (registra()) {
        EXPECT_EQ(vezes(kSqlGravaInconsistencia), 0);
    }
    EXPECT_EQ(contagem("orbex_fis.inconsistencia_pendente"), 1);
}

// With nothing pending the filling block still has to run, since it is what tells whether there
// are rows. The clean-up runs as well, and the technical message stays empty, as an accounting
// failure does not go into it.
TEST_P(ErrorWindow, AccountingFailureWithAnEmptyTableShowsNothingAndRunsBothBlocks)
{
    falhaContabil(QStringLiteral("CTB_ONLINE"));
    EXPECT_TRUE(usuario.ordem.isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
    if (registra()) {
        EXPECT_EQ(vezes(kSqlGravaInconsistencia), 1);
    }
    if (registra()) {
        EXPECT_EQ(vezes(kSqlZeraInconsistencia), 1);
    }
    EXPECT_EQ(erro->sMensagemTecnica(), "");
}

// The failure is raised within the handling of another one: the table is filled, reading it for
// the list fails, the clean-up runs, and only then is the new error shown in place of the
// accounting one.
TEST_P(ErrorWindow, FailureWhileFillingTheListRunsTheCleanUpAndThenReachesTheErrorWindow)
{
    if (porOdbc()) {
        GTEST_SKIP() << "needs the recording session of the embedded path";
    }
    pendente(1, QStringLiteral("Conta contábil não cadastrada"));
    // The " i" at the end singles out the query of the list, where the table name is followed by
    // that alias. The filling and the clean-up do not match, nor does the count in contagem, which
    // ends with the table name.
    sessao->falhaQuandoContem = "inconsistencia_contabilizacao i";
    falhaContabil(QStringLiteral("Erro CTB_ONLINE"));

    EXPECT_EQ(usuario.ordem, QStringList{"F_Erro"});
    ASSERT_EQ(usuario.erros.size(), 1u);
    EXPECT_TRUE(usuario.erros[0].tecnica.startsWith("ORA-06550"))
        << usuario.erros[0].tecnica.toStdString();
    // The clean-up ran before the failure was shown.
    const auto& st = sessao->statements;
    // Both positions lie in the same list of statements, so comparing them compares the order of
    // sending. The ASSERTs come first because a statement that was not found would give the end
    // position.
    const auto zera = std::find(st.begin(), st.end(), std::string(kSqlZeraInconsistencia));
    const auto wording = std::find(st.begin(), st.end(), std::string(kSqlMensagemErro));
    ASSERT_NE(zera, st.end());
    ASSERT_NE(wording, st.end());
    EXPECT_LT(zera, wording);
    EXPECT_EQ(contagem("orbex_fis.inconsistencia_contabilizacao"), 0);
    // The pending rows were already taken over when the reading failed.
    EXPECT_EQ(contagem("orbex_fis.inconsistencia_pendente"), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F_ProcessarContabilizacaoInconsistencia.isNull());
}

// The print dialog is answered with a PDF file in a folder that does not exist, so printing from
// the list fails. The error window must come up over the open list, and closing the list
// afterwards must still run the clean-up.
TEST_P(ErrorWindow, FailureInsideTheListReachesTheErrorWindowOverItAndTheCleanUpStillRuns)
{
    pendente(1, QStringLiteral("Conta contábil não cadastrada"));
    dialogs.answerPrintWith([this](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.path(QStringLiteral("sem/pasta/relatorio.pdf")));
        return true;
    });
    usuario.naLista = [](TF_ProcessarContabilizacaoInconsistencia& lista) {
        QTest::mouseClick(lista.B_Imprime(), Qt::LeftButton);
    };
    falhaContabil(QStringLiteral("CTB_ONLINE"));
    EXPECT_EQ(usuario.ordem, (QStringList{"F_ProcessarContabilizacaoInconsistencia", "F_Erro"}));
    ASSERT_EQ(usuario.erros.size(), 1u);
    EXPECT_FALSE(usuario.erros[0].memo.isEmpty());
    if (registra()) {
        EXPECT_EQ(vezes(kSqlZeraInconsistencia), 1);
    }
    EXPECT_EQ(contagem("orbex_fis.inconsistencia_pendente"), 0);
}

// Fills the table directly with the module's statement and builds the window itself, without going
// through Translate, so that its parts can be examined while it is open.
TEST_P(ErrorWindow, InconsistenciesWindowAsDesigned)
{
    const QLocale before;
    // The window has to be constructed while this locale is the default: the footer's "1.234"
    // depends on the Brazilian thousands separator. The earlier default is put back right after,
    // so that other tests are not affected.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // One transaction around the 1234 inserts spares a commit for each row.
    host->beginTransaction();
    for (int i = 0; i < 1234; ++i)
        pendente(1, QStringLiteral("Inconsistência %1").arg(i), i);
    host->commit();
    executaNaConexao(kSqlGravaInconsistencia);

    TF_ProcessarContabilizacaoInconsistencia window;
    QLocale::setDefault(before);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.objectName(), "F_ProcessarContabilizacaoInconsistencia");
    EXPECT_EQ(window.windowTitle(), "Inconsistências Contábeis");
    EXPECT_EQ(window.size(), QSize(885, 560));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.B_Imprime()->text(), "&Imprime");
    EXPECT_EQ(window.B_Imprime()->toolTip(), "Imprimir o relatório");
    EXPECT_GT(window.B_Imprime()->x(), window.B_Sair()->x() + window.B_Sair()->width());
    EXPECT_TRUE(window.Q_Inconsistencia()->isActive());

    grid::DataGrid* grade = window.cxGrid1();
    QAbstractItemModel* model = grade->table()->model();
    ASSERT_EQ(model->columnCount(), 6);
    QStringList titulos;
    for (int c = 0; c < 6; ++c)
        titulos << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos,
              (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    EXPECT_EQ(grade->table()->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    EXPECT_EQ(grade->footerText(), "Total:1.234");

    // The accented letter stays in lower case: only the plain letters of "Frigorífico Teste Ltda"
    // are turned into capitals.
    EXPECT_EQ(window.sEmpresaContabil, "FRIGORíFICO TESTE LTDA");
    // Without a period given, the window takes today as both its start and its end.
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(window.sPeriodoContabil, hoje + " a " + hoje);
}

// The grid cuts the description at 250 characters, but the report must print it whole. The
// numbered words let the test recognise a missing or misplaced part.
TEST_P(ErrorWindow, ReportPrintsTheWholeLongDescriptionWhileTheGridShowsTheFirst250)
{
    QString descricao;
    // Each word takes 11 characters with its space, so 36 words make 396 and a 37th is added,
    // making 407, or 406 once trimmed. The cut at 250 falls inside the 23rd word.
    for (int i = 1; descricao.size() <= 400; ++i)
        descricao += QStringLiteral("palavra%1 ").arg(i, 3, 10, QLatin1Char('0'));
    descricao = descricao.trimmed();
    pendente(1, descricao);
    const QString pdf = dir.path(QStringLiteral("inconsistencias.pdf"));
    dialogs.answerPrintWith([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QString periodo;
    usuario.naLista = [&](TF_ProcessarContabilizacaoInconsistencia& lista) {
        periodo = lista.sPeriodoContabil;
        QTest::mouseClick(lista.B_Imprime(), Qt::LeftButton);
    };
    falhaContabil(QStringLiteral("CTB_ONLINE"));
    ASSERT_EQ(usuario.listas.size(), 1u);
    EXPECT_EQ(usuario.listas[0].primeiraLinha.value(5), descricao.left(250));
    EXPECT_TRUE(usuario.erros.empty());

    const QString shots = qEnvironmentVariable("ORBEX_SHOT_DIR");
    if (!shots.isEmpty())
        QFile::copy(pdf, shots + QStringLiteral("/inconsistencias.pdf"));

    // Reads the text back out of the finished PDF with the external program pdftotext, which must
    // be installed; "-" sends its result to the standard output.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char* fixo : {"Relação Inconsistências Contabilização", "Empresa:", "Período:",
                             "FRIGORíFICO TESTE LTDA", "Descrição", "Documento",
                             "Orbex - Sistemas Corporativos - RB", "Emissão:", "Pag.:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fixo))) << fixo << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(periodo)) << text.toStdString();
    // Every word, in order; the text runs over several lines.
    QString semEspacos = text;
    // The report breaks the description over lines, so white space is removed from both sides
    // before comparing.
    semEspacos.remove(QRegularExpression(QStringLiteral("\\s")));
    QString esperado = descricao;
    esperado.remove(QLatin1Char(' '));
    EXPECT_TRUE(semEspacos.contains(esperado)) << text.toStdString();
    const QStringList textLines = text.split(QLatin1Char('\n'));
    int primeira = -1;
    int ultima = -1;
    for (int i = 0; i < textLines.size(); ++i) {
        if (textLines[i].contains(QStringLiteral("palavra001")))
            primeira = i;
        // The last word is "palavra037". Requiring it more than two lines below "palavra001"
        // proves that the text wrapped and was not squeezed into one or two lines.
        if (textLines[i].contains(descricao.section(QLatin1Char(' '), -1)))
            ultima = i;
    }
    EXPECT_GE(primeira, 0);
    EXPECT_GT(ultima, primeira + 2) << "several lines";
}

// Runs each test once per path and adds the path's name to the test's name, so a failure shows
// which connection it belongs to.
INSTANTIATE_TEST_SUITE_P(Paths, ErrorWindow,
                         ::testing::Values(test::odbc::Path::Embedded, test::odbc::Path::Odbc),
                         [](const auto& info) { return test::odbc::pathName(info.param); });

} // namespace
