/*
 * Shows message, file-save and print questions as modal Qt dialogs and turns the user's response
 * into plain return values. Each kind of question has a build step that configures a dialog
 * without running it; the overriding methods run the result over the active window and read the
 * outcome. Message buttons are tagged with their StandardButton value when built, and chosenButton
 * reads the tag back after exec(). services() hands out one shared instance of this implementation
 * unless setServices has put another in its place.
 */
#include "ui/QtUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace orbex::ui {

namespace {

// Order in which the buttons are added (the first present one is the default).
constexpr StandardButton kButtonOrder[] = {
    StandardButton::Yes,      StandardButton::No,    StandardButton::Ok,
    StandardButton::Cancel,   StandardButton::Abort, StandardButton::Retry,
    StandardButton::Ignore,   StandardButton::All,   StandardButton::NoToAll,
    StandardButton::YesToAll, StandardButton::Help,
};

// The role guides where the platform's style places a button and how Qt picks an escape button by
// itself. It does not decide the returned answer, so several buttons can share a role.
QMessageBox::ButtonRole roleOf(StandardButton button)
{
    switch (button) {
    case StandardButton::Yes:
    case StandardButton::YesToAll:
    case StandardButton::All: return QMessageBox::YesRole;
    case StandardButton::No:
    case StandardButton::NoToAll: return QMessageBox::NoRole;
    case StandardButton::Ok:
    case StandardButton::Retry: return QMessageBox::AcceptRole;
    case StandardButton::Cancel:
    case StandardButton::Abort: return QMessageBox::RejectRole;
    case StandardButton::Ignore: return QMessageBox::DestructiveRole;
    case StandardButton::Help: return QMessageBox::HelpRole;
    case StandardButton::NoButton: break;
    }
    return QMessageBox::AcceptRole;
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

MessageIcon iconOf(DialogType type)
{
    switch (type) {
    case DialogType::Warning: return MessageIcon::Warning;
    case DialogType::Error: return MessageIcon::Error;
    case DialogType::Information: return MessageIcon::Information;
    case DialogType::Confirmation: return MessageIcon::Question;
    case DialogType::Custom: return MessageIcon::None;
    }
    return MessageIcon::None;
}

// Buttons added by text and role have no Qt standard button to query later, so the answer travels
// as a dynamic property under this name.
const char kButtonProperty[] = "orbexStandardButton";

} // namespace

std::unique_ptr<QMessageBox> QtUiServices::buildMessageBox(const QString& text,
                                                           const QString& caption, MessageIcon icon,
                                                           StandardButtons buttons, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(caption);
    box->setText(text);
    box->setIcon(qtIcon(icon));
    // Qt would add its own untagged OK to a box without buttons, and chosenButton would read that
    // one as NoButton.
    if (buttons == StandardButtons())
        buttons = StandardButton::Ok;
    QAbstractButton* first = nullptr;
    // For Abort | Retry | Ignore the three escape candidates stay null; Qt's own detection then
    // picks Abort, the only button with RejectRole.
    QAbstractButton* escape = nullptr;
    QAbstractButton* no = nullptr;
    QAbstractButton* ok = nullptr;
    // Walks the fixed order, whatever order the caller combined the flags in: Cancel | No adds No
    // first, so No is the default and Cancel the escape button.
    for (StandardButton b : kButtonOrder) {
        if (!buttons.testFlag(b))
            continue;
        QPushButton* pb = box->addButton(buttonText(b), roleOf(b));
        pb->setProperty(kButtonProperty, static_cast<unsigned>(b));
        if (!first)
            first = pb;
        if (b == StandardButton::Cancel)
            escape = pb;
        if (b == StandardButton::No)
            no = pb;
        if (b == StandardButton::Ok)
            ok = pb;
    }
    if (auto* def = qobject_cast<QPushButton*>(first))
        box->setDefaultButton(def);
    // Closing the box answers Cancel, else No, else OK, as the system box does.
    box->setEscapeButton(escape ? escape : (no ? no : ok));
    return box;
}

// Call it after exec(). Without a clicked button the answer is Cancel, even if the box offered
// none; a button without the tag reads as 0, which is NoButton.
StandardButton QtUiServices::chosenButton(const QMessageBox& box)
{
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return StandardButton::Cancel;
    return static_cast<StandardButton>(clicked->property(kButtonProperty).toUInt());
}

// Derives only caption and icon. The call to messageBox is virtual, so a subclass overriding that
// method changes this style too.
StandardButton QtUiServices::messageDlg(const QString& text, DialogType type,
                                        StandardButtons buttons)
{
    return messageBox(text, dialogTitle(type), iconOf(type), buttons);
}

StandardButton QtUiServices::messageBox(const QString& text, const QString& caption,
                                        MessageIcon icon, StandardButtons buttons)
{
    // activeWindow() may be null, which gives a box without a parent. The box must outlive
    // chosenButton, because it owns the clicked button.
    auto box = buildMessageBox(text, caption, icon, buttons, QApplication::activeWindow());
    box->exec();
    return chosenButton(*box);
}

std::unique_ptr<QFileDialog> QtUiServices::buildSaveDialog(const SaveFileOptions& options,
                                                           QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, options.title, options.initialPath);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, as saving a new file needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!options.filters.isEmpty())
        dialog->setNameFilters(options.filters);
    dialog->setDefaultSuffix(options.defaultSuffix);
    // Qt's option is worded the other way round, hence the negation.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    return dialog;
}

std::optional<QString> QtUiServices::saveFileName(const SaveFileOptions& options)
{
    auto dialog = buildSaveDialog(options, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first();
}

// The dialog keeps a pointer to the printer and writes the user's choices into it, so the printer
// must outlive the dialog.
std::unique_ptr<QPrintDialog> QtUiServices::buildPrintDialog(QPrinter& printer,
                                                             const PrintDialogOptions& options,
                                                             QWidget* parent)
{
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    QAbstractPrintDialog::PrintDialogOptions qtOptions = QAbstractPrintDialog::PrintShowPageSize
                                                         | QAbstractPrintDialog::PrintCollateCopies;
    if (options.allowPrintToFile)
        qtOptions |= QAbstractPrintDialog::PrintToFile;
    if (options.allowPageRange) {
        qtOptions |= QAbstractPrintDialog::PrintPageRange;
        dialog->setMinMax(options.minPage, options.maxPage);
    }
    // Replaces the whole option set, so anything not collected in qtOptions is off. It follows
    // setMinMax, which turns on the page range by itself.
    dialog->setOptions(qtOptions);
    // The toolkit offers "print.pdf" in the home folder; the report names its own file. The
    // printer itself stays as chosen: a file name set on it would preselect printing to a file.
    const bool offerFile = options.allowPrintToFile && !options.fileName.isEmpty();
    // A file name already on the printer wins. The field is looked up by its object name inside
    // Qt's dialog; where the platform's dialog has no such widget, findChild returns null and the
    // step is skipped.
    if (offerFile && printer.outputFileName().isEmpty())
        if (auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            fileName->setText(options.fileName);
    return dialog;
}

bool QtUiServices::printDialog(QPrinter& printer, const PrintDialogOptions& options)
{
    return buildPrintDialog(printer, options, QApplication::activeWindow())->exec()
           == QDialog::Accepted;
}

// translate() finds a caption by context and source text and falls back to the source text, so
// editing a literal here loses its translation until the catalogue follows. NoButton gives an
// empty string.
QString buttonText(StandardButton button)
{
    // The source texts are the standard English captions; the translation catalogue of
    // the active language supplies the Spanish ones.
    switch (button) {
    case StandardButton::Yes: return QCoreApplication::translate("MessageDialogs", "&Yes");
    case StandardButton::No: return QCoreApplication::translate("MessageDialogs", "&No");
    case StandardButton::Ok: return QCoreApplication::translate("MessageDialogs", "OK");
    case StandardButton::Cancel: return QCoreApplication::translate("MessageDialogs", "Cancel");
    case StandardButton::Abort: return QCoreApplication::translate("MessageDialogs", "&Abort");
    case StandardButton::Retry: return QCoreApplication::translate("MessageDialogs", "&Retry");
    case StandardButton::Ignore: return QCoreApplication::translate("MessageDialogs", "&Ignore");
    case StandardButton::All: return QCoreApplication::translate("MessageDialogs", "&All");
    case StandardButton::NoToAll:
        return QCoreApplication::translate("MessageDialogs", "N&o to All");
    case StandardButton::YesToAll:
        return QCoreApplication::translate("MessageDialogs", "Yes to &All");
    case StandardButton::Help: return QCoreApplication::translate("MessageDialogs", "&Help");
    case StandardButton::NoButton: break;
    }
    return {};
}

// Custom has no title of its own and takes the application's display name.
QString dialogTitle(DialogType type)
{
    switch (type) {
    case DialogType::Warning: return QCoreApplication::translate("MessageDialogs", "Warning");
    case DialogType::Error: return QCoreApplication::translate("MessageDialogs", "Error");
    case DialogType::Information:
        return QCoreApplication::translate("MessageDialogs", "Information");
    case DialogType::Confirmation: return QCoreApplication::translate("MessageDialogs", "Confirm");
    case DialogType::Custom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

namespace {
// Not owned; null selects the Qt implementation.
UiServices* g_installed = nullptr;
}

UiServices& services()
{
    // Built on the first call, even when a replacement is installed. Don't keep the returned
    // reference across setServices, as a later call may return another object.
    static QtUiServices real;
    return g_installed ? *g_installed : real;
}

UiServices* setServices(UiServices* replacement)
{
    // Returning the old pointer lets installs nest: after installing A and then B, the second call
    // returns A, and passing A back reinstates it.
    UiServices* previous = g_installed;
    g_installed = replacement;
    return previous;
}

} // namespace orbex::ui
