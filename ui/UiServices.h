#pragma once

#include <memory>
#include <optional>

#include <QFlags>
#include <QString>
#include <QStringList>

class QPrinter;

namespace orbex::ui {

// Type of the toolkit's message dialog; the dialog's title and icon follow from it.
enum class DialogType { Warning, Error, Information, Confirmation, Custom };

// Icon of the system message box.
enum class MessageIcon { None, Information, Warning, Error, Question };

// The standard buttons of both message styles; a dialog returns the one the user chose.
enum class StandardButton : unsigned {
    NoButton = 0,
    Yes = 0x1,
    No = 0x2,
    Ok = 0x4,
    Cancel = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    All = 0x80,
    NoToAll = 0x100,
    YesToAll = 0x200,
    Help = 0x400,
};
Q_DECLARE_FLAGS(StandardButtons, StandardButton)

// What the file-save dialog is asked for.
struct SaveFileOptions
{
    QString title;
    QString initialPath;   // folder or file name the dialog starts with
    QStringList filters;   // "Planilha (*.xlsx)"; empty means no file-type filter
    QString defaultSuffix; // added when the user types a name without extension ("xlsx")
    bool confirmOverwrite = true;
};

// What the print dialog offers.
struct PrintDialogOptions
{
    bool allowPrintToFile = true;
    bool allowPageRange = true;
    int minPage = 1;
    int maxPage = 9999;
    QString fileName; // the file offered when the user prints to a file; empty: the toolkit's
};

// The one way the module shows message boxes, the file-save dialog and the print dialog.
// Windows never build these dialogs themselves, so a test installs a scripted double
// (ScriptedUiServices) and answers every modal question headless.
class UiServices
{
public:
    virtual ~UiServices() = default;

    // The toolkit's message dialog: title and icon from the type ("Warning", "Error",
    // "Information", "Confirm"; translated with the active language like the buttons).
    virtual StandardButton messageDlg(const QString& text, DialogType type,
                                      StandardButtons buttons) = 0;

    // The system message box with the caller's caption, e.g. ".:: Advertência ::.".
    virtual StandardButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                                      StandardButtons buttons) = 0;

    // The file-save dialog: the chosen path, or nothing when the user cancels.
    virtual std::optional<QString> saveFileName(const SaveFileOptions& options) = 0;

    // The print dialog on `printer`, which it configures: true when the user confirms.
    virtual bool printDialog(QPrinter& printer, const PrintDialogOptions& options) = 0;
};

// The services in use: the Qt implementation unless a test installed another one.
UiServices& services();

// Installs `replacement` (the caller keeps ownership and must restore the previous one,
// returned here, before destroying it); nullptr goes back to the Qt implementation.
UiServices* setServices(UiServices* replacement);

// Installs services for the lifetime of a scope (tests).
class ScopedServices
{
public:
    explicit ScopedServices(UiServices& services) : m_previous(setServices(&services)) { }
    ~ScopedServices() { setServices(m_previous); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    UiServices* m_previous;
};

// Texts of the standard dialogs in the active language: button captions ("&Yes", in
// Spanish "&Sí") and the message dialog titles. The translations come from the
// translation dispatcher's catalogue (context "MessageDialogs").
QString buttonText(StandardButton button);
QString dialogTitle(DialogType type);

} // namespace orbex::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(orbex::ui::StandardButtons)
