// Qt's own dialogs in the session's language: the print dialog as the module builds it,
// shown but never confirmed (nothing reaches a printer).
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "i18n/LangDispatcher.h"
#include "tests/support/TempDir.h"
#include "ui/QtUiServices.h"

using namespace orbex;
using namespace orbex::i18n;

namespace {

// Texts copied out of a print dialog, so that they outlive it.
struct PrintTexts
{
    QString title;
    QStringList buttons;
};

// Builds a fresh dialog on each call, so the texts are those of the language active at that
// moment. The printer is set to write a PDF into a temporary folder, and the dialog ends with
// reject, so nothing is printed.
PrintTexts printDialogTexts()
{
    test::TempDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path(QStringLiteral("nunca.pdf")));
    ui::PrintDialogOptions options;
    std::unique_ptr<QPrintDialog> dialog = ui::QtUiServices::buildPrintDialog(printer, options);
    dialog->show();
    // The buttons are filtered by isVisible below, which is true only once the dialog is on
    // screen; hidden buttons and those without a text are left out.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    PrintTexts texts{dialog->windowTitle(), {}};
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty())
            texts.buttons << b->text();
    dialog->reject();
    return texts;
}

// Portuguese comes first and again last, so the final case shows that English texts do not linger
// after switching back. The buttons are checked by containment, since the dialog may have others
// and their order is not fixed.
TEST(QtDialogTexts, ThePrintDialogSpeaksTheSessionsLanguage)
{
    struct Case
    {
        int language;
        const char* title;
        const char* print; // the confirming button
        const char* cancel;
        const char* options;
    };
    const Case cases[] = {
        {Portuguese, "Imprimir", "&Imprimir", "Cancelar", "&Opções >>"},
        {Spanish, "Imprimir", "Im&primir", "Cancelar", "&Opciones >>"},
        {English, "Print", "&Print", "Cancel", "&Options >>"},
        {Portuguese, "Imprimir", "&Imprimir", "Cancelar", "&Opções >>"},
    };
    LangDispatcher dispatcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        const PrintTexts texts = printDialogTexts();
        EXPECT_EQ(texts.title.toStdString(), c.title);
        EXPECT_TRUE(texts.buttons.contains(QString::fromUtf8(c.print)))
            << texts.buttons.join(" | ").toStdString();
        EXPECT_TRUE(texts.buttons.contains(QString::fromUtf8(c.cancel)))
            << texts.buttons.join(" | ").toStdString();
        EXPECT_TRUE(texts.buttons.contains(QString::fromUtf8(c.options)))
            << texts.buttons.join(" | ").toStdString();
    }
}

// Within the inner scope no language is set, so the Portuguese texts come from the dispatcher's
// construction alone. QDialogButtonBox is checked as a second Qt class besides the print dialog.
TEST(QtDialogTexts, PortugueseFromTheStartAndEnglishAgainWithoutADispatcher)
{
    {
        LangDispatcher dispatcher; // Portuguese before any language is chosen
        EXPECT_TRUE(dispatcher.qtCatalogueFile().endsWith(QStringLiteral("qt_pt_BR.qm")))
            << dispatcher.qtCatalogueFile().toStdString();
        EXPECT_EQ(printDialogTexts().title, QStringLiteral("Imprimir"));
        EXPECT_EQ(
            QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(),
            QStringLiteral("Cancelar"));
    }
    // With the dispatcher gone, Qt falls back to its own source texts, which are English.
    EXPECT_EQ(printDialogTexts().title, QStringLiteral("Print"));
}

} // namespace
