/*
 * Covers the dialog layer from both sides: the scripted services that stand in for a user, and the
 * Qt dialogs shown to a real one. The scripted tests queue answers, ask through the service
 * interface and read back the record of what was shown. The Qt tests mostly use the static build
 * functions, which return a configured dialog without running it, so its properties can be checked
 * and its buttons clicked from code. ScopedServices links the two by choosing which object
 * services() returns.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ui/QtUiServices.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex::ui;

namespace {

// One answer of each kind is queued and each kind is asked twice, so the second request shows what
// happens when the script has run out.
TEST(ScriptedUiServices, AnswersInOrderAndRecordsWhatWasShown)
{
    ScriptedUiServices dialogs;
    ScopedServices scope(dialogs);
    dialogs.answerMessage(StandardButton::No);
    dialogs.answerSaveFile(QStringLiteral("/tmp/relatorio.xlsx"));
    dialogs.answerPrint(true);

    EXPECT_EQ(services().messageBox(QStringLiteral("Deseja visualizar a planilha?"),
                                    QStringLiteral(".:: Processo Concluído ::."),
                                    MessageIcon::Question,
                                    StandardButton::Yes | StandardButton::No),
              StandardButton::No);
    // Unscripted: the default button.
    EXPECT_EQ(services().messageDlg(QStringLiteral("Sobrescrever?"), DialogType::Warning,
                                    StandardButton::Yes | StandardButton::No),
              StandardButton::Yes);
    SaveFileOptions save;
    save.defaultSuffix = QStringLiteral("xlsx");
    EXPECT_EQ(services().saveFileName(save), QStringLiteral("/tmp/relatorio.xlsx"));
    // The same options are used again; only the used-up answer makes the result differ.
    EXPECT_EQ(services().saveFileName(save), std::nullopt) << "unscripted save is cancelled";
    QPrinter printer;
    EXPECT_TRUE(services().printDialog(printer, {}));
    EXPECT_FALSE(services().printDialog(printer, {})) << "unscripted print is cancelled";

    // Two messages, two saves and two prints: requests without a scripted answer are recorded too,
    // in the order asked.
    ASSERT_EQ(dialogs.shown().size(), 6u);
    const auto& box = dialogs.shown()[0];
    EXPECT_EQ(box.kind, ScriptedUiServices::Kind::MessageBox);
    EXPECT_EQ(box.caption, QStringLiteral(".:: Processo Concluído ::."));
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_EQ(box.answer, StandardButton::No);
    const auto& dlg = dialogs.shown()[1];
    EXPECT_EQ(dlg.kind, ScriptedUiServices::Kind::MessageDlg);
    EXPECT_EQ(dlg.type, DialogType::Warning);
    // messageDlg() takes no caption, so this one comes from the dialog type.
    EXPECT_EQ(dlg.caption, QStringLiteral("Warning"));
    EXPECT_EQ(dialogs.shown()[2].save.defaultSuffix, QStringLiteral("xlsx"));
    // Only the two message texts are listed; save and print requests add nothing here.
    EXPECT_EQ(dialogs.messages(), QStringList({QStringLiteral("Deseja visualizar a planilha?"),
                                               QStringLiteral("Sobrescrever?")}));
}

// Calls the scripted object directly, so no scope is needed. The callback gets the caller's
// printer and can change it, and its return value is the dialog's answer.
TEST(ScriptedUiServices, PrintAnswerConfiguresThePrinterAsTheUserWould)
{
    ScriptedUiServices dialogs;
    dialogs.answerPrintWith([](QPrinter& printer) {
        printer.setOutputFileName(QStringLiteral("/tmp/saida.pdf"));
        return true;
    });
    QPrinter printer;
    ASSERT_TRUE(dialogs.printDialog(printer, {}));
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/saida.pdf"));
}

// Scopes nest like a stack: leaving the inner one brings back outer, and leaving that one brings
// back the object in place at the start. Addresses are compared, since identity is what matters.
TEST(ScopedServices, RestoresThePreviousServices)
{
    UiServices* real = &services();
    {
        ScriptedUiServices outer;
        ScopedServices a(outer);
        {
            ScriptedUiServices inner;
            ScopedServices b(inner);
            EXPECT_EQ(&services(), &inner);
        }
        EXPECT_EQ(&services(), &outer);
    }
    EXPECT_EQ(&services(), real);
}

// The match is exact and includes the mnemonic mark, so "&Yes" is found where "Yes" is not. Null
// when no button fits.
QAbstractButton* buttonWithText(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* b : box.buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

TEST(QtUiServices, MessageBoxCarriesCaptionButtonsAndReportsTheChoice)
{
    auto box = QtUiServices::buildMessageBox(
        QStringLiteral("O Arquivo informado já existe."), QStringLiteral(".:: Advertência ::."),
        MessageIcon::Warning, StandardButton::Yes | StandardButton::No);
    EXPECT_EQ(box->windowTitle(), QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(box->text(), QStringLiteral("O Arquivo informado já existe."));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    // ASSERT stops the test here and at the null check below, before a missing button is used.
    ASSERT_EQ(box->buttons().size(), 2);
    QAbstractButton* yes = buttonWithText(*box, QStringLiteral("&Yes"));
    QAbstractButton* no = buttonWithText(*box, QStringLiteral("&No"));
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(box->defaultButton(), yes);
    EXPECT_EQ(box->escapeButton(), no) << "closing a Yes/No box answers No";
    // A click from code is enough for the box to note the chosen button; it never has to be shown.
    no->click();
    EXPECT_EQ(QtUiServices::chosenButton(*box), StandardButton::No);
}

// Cancel is preferred wherever it is offered, even beside No; a lone OK serves as its own way out.
TEST(QtUiServices, EscapeButtonFollowsTheButtonsOffered)
{
    struct Case
    {
        StandardButtons buttons;
        QString escape;
    };
    const Case cases[] = {
        {StandardButton::Ok, QStringLiteral("OK")},
        {StandardButton::Ok | StandardButton::Cancel, QStringLiteral("Cancel")},
        {StandardButton::Yes | StandardButton::No | StandardButton::Cancel,
         QStringLiteral("Cancel")},
        {StandardButtons(), QStringLiteral("OK")}, // no buttons asked: one OK
    };
    for (const Case& c : cases) {
        auto box = QtUiServices::buildMessageBox(QStringLiteral("t"), QStringLiteral("c"),
                                                 MessageIcon::None, c.buttons);
        // Checked first because the next line reads the button's text through this pointer.
        ASSERT_TRUE(box->escapeButton());
        EXPECT_EQ(box->escapeButton()->text(), c.escape);
    }
}

TEST(QtUiServices, SaveDialogKeepsTheCallersOptions)
{
    SaveFileOptions options;
    options.defaultSuffix = QStringLiteral("xlsx");
    // The option and Qt's flag have opposite senses: confirmOverwrite false must set
    // DontConfirmOverwrite.
    options.confirmOverwrite = false;
    auto dialog = QtUiServices::buildSaveDialog(options);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("xlsx"));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));

    // The flag is read from a newly built dialog, as the first one was set up from the earlier
    // value.
    options.confirmOverwrite = true;
    EXPECT_FALSE(
        QtUiServices::buildSaveDialog(options)->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(QtUiServices, PrintDialogOffersTheReportsFileWithoutChoosingIt)
{
    QPrinter printer;
    PrintDialogOptions options;
    options.fileName = QStringLiteral("/home/op/Documentos/Report.pdf");
    auto dialog = QtUiServices::buildPrintDialog(printer, options);
    dialog->show(); // the toolkit fills its widgets when shown
    // Finds the field by its object name inside Qt's own dialog, so this depends on the toolkit's
    // internal layout.
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(fileName) << "the toolkit's print dialog names its file field \"filename\"";
    EXPECT_EQ(fileName->text(), options.fileName);
    // A file name set on the printer would switch it to file output, so the suggestion may appear
    // only in the dialog's field.
    EXPECT_TRUE(printer.outputFileName().isEmpty()) << "printing to a file is offered, not chosen";
    dialog->reject();

    // With printing to a file disallowed, the dialog must not offer that option at all.
    options.allowPrintToFile = false;
    auto noFile = QtUiServices::buildPrintDialog(printer, options);
    EXPECT_FALSE(noFile->testOption(QAbstractPrintDialog::PrintToFile));
}

// Holds while no translation is loaded. The mnemonic is part of the text: "N&o to All" marks the
// o, not the N.
TEST(StandardTexts, UntranslatedTheyAreTheEnglishWords)
{
    EXPECT_EQ(buttonText(StandardButton::Yes), QStringLiteral("&Yes"));
    EXPECT_EQ(buttonText(StandardButton::NoToAll), QStringLiteral("N&o to All"));
    EXPECT_EQ(dialogTitle(DialogType::Confirmation), QStringLiteral("Confirm"));
    EXPECT_EQ(dialogTitle(DialogType::Information), QStringLiteral("Information"));
}

} // namespace
