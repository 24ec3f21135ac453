// Pictures to look at (not a test): the R210 window while dates are typed into it, and the
// print dialog as the module shows it, in the session's language (never confirmed):
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" date_shot FOLDER     (QT_SCALE_FACTOR=2 too)
//
// Files: FOLDER/r210-typing-<step>-scale<N>.png, FOLDER/print-dialog-scale<N>.png.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include "controls/DateEdit.h"
#include "i18n/LangDispatcher.h"
#include "module/ModuleApplication.h"
#include "r210/U_RControleAmostra.h"
#include "tests/r210/R210Fixture.h"
#include "ui/ErrorHandling.h"
#include "ui/QtUiServices.h"

using namespace orbex;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: date_shot FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR"))
                              : QStringLiteral("1");
    module::ModuleApplication application;
    test::R210Fixture fixture;
    i18n::LangDispatcher idioma; // as the module's start makes it: Portuguese
    ui::setErrorHandler(
        [](QObject*, const std::exception& e) { std::fprintf(stderr, "error: %s\n", e.what()); });

    int saved = 0;
    const auto save = [&](QWidget& window, const QString& name) {
        QTest::qWait(100);
        const QString file = QStringLiteral("%1/%2-scale%3.png").arg(folder, name, scale);
        if (window.grab().save(file)) {
            std::printf("saved %s\n", qPrintable(file));
            ++saved;
        }
    };

    TF_RControleAmostra r210;
    r210.show();
    QApplication::setActiveWindow(&r210);
    (void)QTest::qWaitForWindowActive(&r210);
    auto* inicial = r210.findChild<controls::TDateEdit*>(QStringLiteral("edtDataInicial"));
    auto* final = r210.findChild<controls::TDateEdit*>(QStringLiteral("edtDataFinal"));
    // A click on the year selects the whole date; typing starts at the day.
    QTest::mouseClick(inicial->lineEdit(), Qt::LeftButton, {},
                      QPoint(inicial->lineEdit()->width() - 20, inicial->lineEdit()->height() / 2));
    save(r210, QStringLiteral("r210-typing-1-entered"));
    QTest::keyClicks(inicial, "5/1");
    save(r210, QStringLiteral("r210-typing-2-half"));
    QTest::keyClicks(inicial, "1/2026");
    QTest::keyClick(inicial, Qt::Key_Tab);
    QTest::keyClicks(final, "31022026");
    save(r210, QStringLiteral("r210-typing-3-bad"));

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("never-printed.pdf")));
    std::unique_ptr<QPrintDialog> dialog = ui::QtUiServices::buildPrintDialog(
        printer, ui::PrintDialogOptions{}, &r210);
    dialog->show();
    (void)QTest::qWaitForWindowExposed(dialog.get());
    save(*dialog, QStringLiteral("print-dialog"));
    dialog->reject();
    return saved == 4 ? 0 : 1;
}
