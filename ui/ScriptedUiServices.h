#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "ui/UiServices.h"

namespace orbex::ui {

// Test double of the UI services: answers from queues the test fills, and a record of
// every dialog that was asked for. Unscripted questions get a neutral answer: a message
// returns its default button (the first of Yes, No, OK, Cancel, ... that it offers), the
// file-save dialog and the print dialog are cancelled.
class ScriptedUiServices : public UiServices
{
public:
    enum class Kind { MessageDlg, MessageBox, SaveFile, Print };

    struct Shown
    {
        Kind kind = Kind::MessageDlg;
        QString text;    // message text
        QString caption; // message box caption, or the title the message dialog would get
        DialogType type = DialogType::Custom;
        MessageIcon icon = MessageIcon::None;
        StandardButtons buttons;
        StandardButton answer = StandardButton::NoButton;
        SaveFileOptions save;
        PrintDialogOptions print;
    };

    // Queues the answer to the next message (either style).
    void answerMessage(StandardButton button) { m_messageAnswers.push_back(button); }
    // Queues the answer to the next file-save dialog: a path, or std::nullopt to cancel.
    void answerSaveFile(std::optional<QString> path) { m_saveAnswers.push_back(std::move(path)); }
    // Queues the answer to the next print dialog; the function may set up the printer
    // (say, an output file) as the user would, and returns whether the user confirmed.
    void answerPrintWith(std::function<bool(QPrinter&)> answer)
    {
        m_printAnswers.push_back(std::move(answer));
    }
    void answerPrint(bool confirmed)
    {
        answerPrintWith([confirmed](QPrinter&) { return confirmed; });
    }
    // Runs `action` while the next message is open (a modal loop runs there in the real
    // program), before the message returns its answer.
    void onNextMessage(std::function<void()> action)
    {
        m_messageActions.push_back(std::move(action));
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    // Texts of the messages shown so far, in order (both styles).
    QStringList messages() const;
    void clear();

    StandardButton messageDlg(const QString& text, DialogType type,
                              StandardButtons buttons) override;
    StandardButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                              StandardButtons buttons) override;
    std::optional<QString> saveFileName(const SaveFileOptions& options) override;
    bool printDialog(QPrinter& printer, const PrintDialogOptions& options) override;

private:
    StandardButton nextMessageAnswer(StandardButtons buttons);

    std::deque<StandardButton> m_messageAnswers;
    std::deque<std::optional<QString>> m_saveAnswers;
    std::deque<std::function<bool(QPrinter&)>> m_printAnswers;
    std::deque<std::function<void()>> m_messageActions;
    std::vector<Shown> m_shown;
};

} // namespace orbex::ui
