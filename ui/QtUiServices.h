#pragma once

#include <memory>

#include "ui/UiServices.h"

class QMessageBox;
class QFileDialog;
class QPrintDialog;
class QWidget;

namespace orbex::ui {

// The real dialogs: QMessageBox, QFileDialog and QPrintDialog, modal over the active window.
// The build* functions give the dialog before it runs, so its texts can be checked headless.
class QtUiServices : public UiServices
{
public:
    StandardButton messageDlg(const QString& text, DialogType type,
                              StandardButtons buttons) override;
    StandardButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                              StandardButtons buttons) override;
    std::optional<QString> saveFileName(const SaveFileOptions& options) override;
    bool printDialog(QPrinter& printer, const PrintDialogOptions& options) override;

    // A message box with the buttons in the active language; the first button of
    // `buttons` is the default one. The caller owns the box.
    static std::unique_ptr<QMessageBox> buildMessageBox(const QString& text, const QString& caption,
                                                        MessageIcon icon, StandardButtons buttons,
                                                        QWidget* parent = nullptr);
    static std::unique_ptr<QFileDialog> buildSaveDialog(const SaveFileOptions& options,
                                                        QWidget* parent = nullptr);
    static std::unique_ptr<QPrintDialog> buildPrintDialog(QPrinter& printer,
                                                          const PrintDialogOptions& options,
                                                          QWidget* parent = nullptr);

    // The button the user chose in a box built by buildMessageBox (after exec()).
    static StandardButton chosenButton(const QMessageBox& box);
};

} // namespace orbex::ui
