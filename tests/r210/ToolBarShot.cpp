// Shows the module's windows with tool bars on the fixture plant and saves a picture of
// each, to look at the tool bar pictures as a user sees them:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" toolbar_shot FOLDER     (QT_SCALE_FACTOR=2 too)
//
// Files: FOLDER/<window>-scale<N>.png, grabbed at the screen's resolution.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

#include "forms/C_Consult_Form5.h"
#include "module/ModuleApplication.h"
#include "module/U_Erro.h"
#include "r210/U_RControleAmostra.h"
#include "reportwindow/U_RelatorioExportar.h"
#include "reportwindow/preview/U_Preview.h"
#include "search/SearchDialogs.h"
#include "tests/r210/R210Fixture.h"
#include "ui/ErrorHandling.h"

using namespace orbex;

// Builds the application, the fixture's database and then one window after another, passing each
// to `shoot`, which shows it, waits, grabs it into a PNG file and hides it again. Errors go to
// stderr instead of a dialog, so a run without a user does not stop on one. The exit code is 0
// only when every picture was saved, 1 when one is missing and 2 when no folder was given.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: toolbar_shot FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR"))
                              : QStringLiteral("1");
    // The application and the fixture come before the windows that use them and, as locals, are
    // destroyed after them.
    module::ModuleApplication application;
    test::R210Fixture fixture;
    ui::setErrorHandler(
        [](QObject*, const std::exception& e) { std::fprintf(stderr, "error: %s\n", e.what()); });

    int saved = 0;
    const auto shoot = [&](QWidget& window, const char* name) {
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        // Being exposed does not mean being fully painted, so it gets a little longer.
        QTest::qWait(100);
        const QString file = QStringLiteral("%1/%2-scale%3.png").arg(folder, name, scale);
        if (window.grab().save(file)) {
            std::printf("saved %s\n", qPrintable(file));
            ++saved;
        }
        window.hide();
    };

    forms::TF_Consult_Form5 consulta;
    shoot(consulta, "consult-form");
    reportwindow::TF_RelatorioExportar exportar;
    shoot(exportar, "export-dialog");
    TF_RControleAmostra r210;
    shoot(r210, "r210-window");
    TF_PesquisaGlobal5 pesquisa5;
    shoot(pesquisa5, "search-dialog-5");
    TF_PesquisaGlobal5Report pesquisaReport;
    shoot(pesquisaReport, "search-dialog-5-report");
    TF_PesquisaGlobal2 pesquisa2;
    shoot(pesquisa2, "search-dialog-2");
    TF_PesquisaGlobal pesquisa;
    shoot(pesquisa, "search-dialog");
    reportwindow::TF_Preview preview;
    preview.resize(900, 300);
    shoot(preview, "preview");
    TF_Erro erro;
    erro.Memo1()->setPlainText(QStringLiteral("Ordem Produção não cadastrada no Sistema!"));
    shoot(erro, "error-window");
    // One for each call of `shoot` above; adding or removing a window means changing this number.
    return saved == 9 ? 0 : 1;
}
