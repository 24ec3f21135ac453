/*
 * Answers dialog requests from queues instead of showing windows, and records each request in
 * m_shown. Both message styles share one answer queue and one action queue through
 * nextMessageAnswer, while save and print requests have their own. Requests are recorded before
 * their answers are taken, so the record follows the order of asking.
 */
#include "ui/ScriptedUiServices.h"

namespace orbex::ui {

namespace {

// Keep this order equal to kButtonOrder of the Qt dialogs, so that an unscripted answer matches
// their default button. No | Cancel gives No; an empty set gives OK, as there.
StandardButton defaultButton(StandardButtons buttons)
{
    for (StandardButton b :
         {StandardButton::Yes, StandardButton::No, StandardButton::Ok, StandardButton::Cancel,
          StandardButton::Abort, StandardButton::Retry, StandardButton::Ignore, StandardButton::All,
          StandardButton::NoToAll, StandardButton::YesToAll, StandardButton::Help}) {
        if (buttons.testFlag(b))
            return b;
    }
    return StandardButton::Ok;
}

} // namespace

QStringList ScriptedUiServices::messages() const
{
    QStringList texts;
    for (const Shown& s : m_shown) {
        if (s.kind == Kind::MessageDlg || s.kind == Kind::MessageBox)
            texts << s.text;
    }
    return texts;
}

// Drops unused answers and actions along with the record. Not for use inside an onNextMessage
// action: the open message still writes its answer into m_shown by index.
void ScriptedUiServices::clear()
{
    m_messageAnswers.clear();
    m_saveAnswers.clear();
    m_printAnswers.clear();
    m_messageActions.clear();
    m_shown.clear();
}

StandardButton ScriptedUiServices::nextMessageAnswer(StandardButtons buttons)
{
    if (!m_messageActions.empty()) {
        // Taken off the queue before it runs, since the action may show a message itself and would
        // otherwise be started again by it. That nested message also takes its answer first: with
        // Yes, No queued, it gets Yes and the outer one No.
        auto action = std::move(m_messageActions.front());
        m_messageActions.pop_front();
        action();
    }
    if (m_messageAnswers.empty())
        return defaultButton(buttons);
    StandardButton answer = m_messageAnswers.front();
    m_messageAnswers.pop_front();
    return answer;
}

StandardButton ScriptedUiServices::messageDlg(const QString& text, DialogType type,
                                              StandardButtons buttons)
{
    Shown s;
    s.kind = Kind::MessageDlg;
    s.text = text;
    s.caption = dialogTitle(type);
    s.type = type;
    s.buttons = buttons;
    // Recorded before the answer, so a nested message made by an action keeps its order.
    m_shown.push_back(s);
    // An index, not a reference: a nested message may grow the vector and move its elements.
    const std::size_t at = m_shown.size() - 1;
    StandardButton answer = nextMessageAnswer(buttons);
    m_shown[at].answer = answer;
    return answer;
}

StandardButton ScriptedUiServices::messageBox(const QString& text, const QString& caption,
                                              MessageIcon icon, StandardButtons buttons)
{
    Shown s;
    s.kind = Kind::MessageBox;
    s.text = text;
    s.caption = caption;
    s.icon = icon;
    s.buttons = buttons;
    m_shown.push_back(s);
    const std::size_t at = m_shown.size() - 1;
    StandardButton answer = nextMessageAnswer(buttons);
    m_shown[at].answer = answer;
    return answer;
}

std::optional<QString> ScriptedUiServices::saveFileName(const SaveFileOptions& options)
{
    Shown s;
    s.kind = Kind::SaveFile;
    s.save = options;
    m_shown.push_back(s);
    if (m_saveAnswers.empty())
        return std::nullopt;
    // Taken apart and put together again: GCC's flow analysis loses track of an optional
    // moved out of a deque and warns that the string may be uninitialised.
    const bool given = m_saveAnswers.front().has_value();
    const QString name = m_saveAnswers.front().value_or(QString());
    m_saveAnswers.pop_front();
    if (!given)
        return std::nullopt;
    return name;
}

bool ScriptedUiServices::printDialog(QPrinter& printer, const PrintDialogOptions& options)
{
    Shown s;
    s.kind = Kind::Print;
    s.print = options;
    m_shown.push_back(s);
    if (m_printAnswers.empty())
        return false;
    // Removed before the call, so the queue is already up to date if the function queues or asks
    // for more.
    auto answer = std::move(m_printAnswers.front());
    m_printAnswers.pop_front();
    return answer(printer);
}

} // namespace orbex::ui
