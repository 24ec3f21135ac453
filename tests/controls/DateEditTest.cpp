// The masked date box driven with real key and mouse events.
#include "controls/DateEdit.h"
#include "DateEditCases.h"
#include "controls/Beep.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace orbex::controls;
using namespace orbex::controls::datecases;

namespace {

// The date that refused rows of the shared table expect to find again after the box is left.
const QDate kHeld(2026, 12, 15);

// A window with a plain edit, the date box and another plain edit, in that tab order.
class DateEditWidget : public ::testing::Test
{
protected:
    // Leaves the focus in the edit in front of the box, so that a test enters the box itself and
    // goes through its real focus handling. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        // The hook captures this fixture, so the previous one is kept and must be put back before
        // the fixture is destroyed.
        m_savedHook = setBeepHook([this] { ++m_beeps; });
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_before = new QLineEdit(m_window.get());
        // The window is the parent and deletes the three children; the plain pointers must not be
        // used after m_window is reset.
        m_box = new TDateEdit(m_window.get());
        m_after = new QLineEdit(m_window.get());
        layout->addWidget(m_before);
        layout->addWidget(m_box);
        layout->addWidget(m_after);
        m_box->setDate(kHeld);
        m_window->resize(240, 120);
        m_window->show();
        m_window->activateWindow();
        // Focus checks and key handling depend on the window being active, and showing it is
        // asynchronous on many platforms, so the wait has to come before the first setFocus().
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_before->setFocus();
    }

    void TearDown() override
    {
        // The window goes first, so that a beep during its destruction still reaches the counting
        // hook while the counter exists.
        m_window.reset();
        setBeepHook(m_savedHook);
    }

    // Translates the table's key characters into real key events. The control characters need
    // their own key codes and modifiers, such as "\x16" becoming Ctrl+V; digits, separators and
    // letters are sent as they are. A new control key in the table needs a case here too.
    static void typeKey(QWidget* w, char k)
    {
        switch (k) {
        case DateKey::SelectAll: QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); break;
        case DateKey::Home: QTest::keyClick(w, Qt::Key_Home); break;
        case DateKey::End: QTest::keyClick(w, Qt::Key_End); break;
        case DateKey::Left: QTest::keyClick(w, Qt::Key_Left); break;
        case DateKey::Right: QTest::keyClick(w, Qt::Key_Right); break;
        case DateKey::Backspace: QTest::keyClick(w, Qt::Key_Backspace); break;
        case DateKey::Delete: QTest::keyClick(w, Qt::Key_Delete); break;
        case DateKey::Copy: QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); break;
        case DateKey::Paste: QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); break;
        case DateKey::Cut: QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier); break;
        default: QTest::keyClick(w, k); break;
        }
    }

    // The point of the box's text in front of character `position`.
    QPoint at(int position) const
    {
        // `position` must be smaller than the length of the text, since the character at that
        // place is read. For 4 in 15/12/2026, x is the width of "15/1" plus a quarter of the width
        // of "2".
        QLineEdit* edit = m_box->lineEdit();
        const QFontMetrics fm = edit->fontMetrics();
        const QString text = edit->text();
        // The caret goes to the nearer edge of the character clicked: aim at its first quarter.
        const int x = fm.horizontalAdvance(text.left(position))
                      + fm.horizontalAdvance(text.at(position)) / 4;
        QStyleOptionFrame option;
        option.initFrom(edit);
        // The style decides how far the frame pushes the text in, so the offset is asked for
        // rather than assumed. The sum fits text that starts at the left edge and isn't scrolled.
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option,
                                                             edit);
        return QPoint(contents.x() + 2 + x, edit->height() / 2);
    }

    BeepHook m_savedHook;
    int m_beeps = 0;
    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_before = nullptr;
    TDateEdit* m_box = nullptr;
    QLineEdit* m_after = nullptr;
};

// Adds the table to the window fixture. WithParamInterface is used because DateEditWidget already
// derives from ::testing::Test, and TestWithParam would bring in a second copy of that base.
class DateEditKeys : public DateEditWidget, public ::testing::WithParamInterface<DateCase>
{ };

// Runs the same rows as the rules test, but through key events, the application's clipboard and a
// real exit with Tab.
TEST_P(DateEditKeys, TextCaretBeepsAndTheDateLeft)
{
    const DateCase& c = GetParam();
    QTest::keyClick(m_before, Qt::Key_Tab);
    ASSERT_TRUE(m_box->hasFocus());
    // Has to come after the Tab, since entering the box selects the whole date and would overwrite
    // the row's starting state.
    m_box->setEditState(parseState(QString::fromLatin1(c.before)));
    // Set for each row, also when empty, so that text copied by an earlier case can't be pasted by
    // this one.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    // Counts from here, so just the row's own keys are compared.
    m_beeps = 0;
    for (const char k : std::string(c.keys))
        typeKey(m_box, k);

    EXPECT_EQ(markState(m_box->editState()).toStdString(), c.after);
    EXPECT_EQ(m_beeps, c.beeps);
    EXPECT_TRUE(m_box->hasFocus()) << "no key of the case leaves the box";
    if (c.clipboardAfter) {
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.clipboardAfter);
    }

    // Leaving triggers the check of the text. Afterwards the date and the shown text must agree:
    // for "31/02/2026" both are 15/12/2026 again and refusal() holds the reason.
    QTest::keyClick(m_box, Qt::Key_Tab);
    EXPECT_TRUE(m_after->hasFocus());
    EXPECT_EQ(m_box->date().toString(QStringLiteral("dd/MM/yyyy")).toStdString(), c.left);
    EXPECT_EQ(m_box->lineEdit()->text().toStdString(), c.left);
    EXPECT_EQ(m_box->refusal().isEmpty(), !c.refused) << m_box->refusal().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, DateEditKeys, ::testing::ValuesIn(dateCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DateEditWidget, EveryWayInSelectsTheWholeDate)
{
    QTest::keyClick(m_before, Qt::Key_Tab);
    EXPECT_EQ(markState(m_box->editState()), QStringLiteral("[15/12/2026]"));
    QTest::keyClick(m_after, Qt::Key_Tab, Qt::ShiftModifier);
    m_after->setFocus();
    QTest::keyClick(m_after, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(m_box->hasFocus());
    EXPECT_EQ(markState(m_box->editState()), QStringLiteral("[15/12/2026]"));
    // One place in each field: 0 lies in the day, 4 in the month and 8 in the year, so the
    // selection can't depend on where the first click lands.
    for (const int position : {0, 4, 8}) {
        // Takes the focus out again, so that the next click counts as an entry and not as a click
        // inside the box.
        m_after->setFocus();
        QTest::mouseClick(m_box->lineEdit(), Qt::LeftButton, {}, at(position));
        ASSERT_TRUE(m_box->hasFocus());
        EXPECT_EQ(markState(m_box->editState()), QStringLiteral("[15/12/2026]")) << position;
        // The next click places the caret.
        QTest::mouseClick(m_box->lineEdit(), Qt::LeftButton, {}, at(position));
        EXPECT_EQ(m_box->editState().caret, position);
        EXPECT_FALSE(m_box->editState().hasSelection());
    }
}

// Follows one refused text through the exit, the reason kept in refusal(), and the next entry,
// which clears that reason.
TEST_F(DateEditWidget, ARefusedTextIsReportedOnceAndTheNextEntryStartsClean)
{
    QSignalSpy exits(m_box, &TDateEdit::OnExit);
    m_box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(m_box, "31022026");
    QTest::keyClick(m_box, Qt::Key_Tab);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(m_box->date(), kHeld);
    EXPECT_TRUE(m_box->refusal().startsWith(QStringLiteral("Data inexistente: 31/02/2026.")));
    EXPECT_EQ(m_beeps, 0) << "the reason goes to whoever follows OnExit";
    m_box->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(m_box->refusal().isEmpty());
}

// Home puts the caret in the day, so Up turns 15 into 16; End puts it in the year, so Down turns
// 2026 into 2025. The new date is readable through date() while the box still has the focus.
TEST_F(DateEditWidget, UpAndDownStepTheFieldUnderTheCaret)
{
    m_box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_box, Qt::Key_Home);
    QTest::keyClick(m_box, Qt::Key_Up);
    EXPECT_EQ(m_box->lineEdit()->text(), QStringLiteral("16/12/2026"));
    QTest::keyClick(m_box, Qt::Key_End);
    QTest::keyClick(m_box, Qt::Key_Down);
    EXPECT_EQ(m_box->lineEdit()->text(), QStringLiteral("16/12/2025"));
    EXPECT_EQ(m_box->date(), QDate(2025, 12, 16));
    // Not on a half-typed date.
    QTest::keyClick(m_box, Qt::Key_Backspace);
    // Reset so that the count covers the refused Up alone.
    m_beeps = 0;
    QTest::keyClick(m_box, Qt::Key_Up);
    EXPECT_EQ(m_box->lineEdit()->text(), QStringLiteral("16/12/202_"));
    EXPECT_EQ(m_beeps, 1);
}

// Opens the calendar over the half-typed "01/11/____" and checks that the chosen day replaces both
// the text and the date.
TEST_F(DateEditWidget, TheCalendarStaysOnRequestAndItsChoiceIsShown)
{
    m_box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(m_box, "0111");
    // The arrow at the right end of the box.
    QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 6, m_box->height() / 2));
    QCalendarWidget* calendar = m_box->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    // The popup appears and closes through the event loop, so both states are waited for instead
    // of being tested at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
    calendar->setSelectedDate(QDate(2026, 11, 20));
    // Goes to whichever widget has the focus, because the open calendar has taken it from the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar->isVisible(); }));
    EXPECT_EQ(m_box->date(), QDate(2026, 11, 20));
    EXPECT_EQ(m_box->lineEdit()->text(), QStringLiteral("20/11/2026"));
}

// Escape closes the popup in each round, and the box must have the focus again, which the second
// shortcut relies on.
TEST_F(DateEditWidget, F4AndAltDownOpenTheCalendar)
{
    m_box->setFocus(Qt::TabFocusReason);
    for (const auto& [key, mods] :
         {std::pair{Qt::Key_F4, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Down, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
        QTest::keyClick(m_box, key, mods);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
            << key;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(m_box->hasFocus());
    }
}

// The popup takes the focus, yet this must not count as leaving: an exit would refuse "01/11/____"
// and show 15/12/2026 again. Escape therefore has to bring back the incomplete text with the held
// date unchanged.
TEST_F(DateEditWidget, AnOpenPopupKeepsTheHalfTypedText)
{
    m_box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(m_box, "0111");
    QTest::mouseClick(m_box, Qt::LeftButton, {}, QPoint(m_box->width() - 6, m_box->height() / 2));
    QCalendarWidget* calendar = m_box->calendarWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar->isVisible(); }));
    EXPECT_EQ(m_box->lineEdit()->text(), QStringLiteral("01/11/____"));
    EXPECT_EQ(m_box->date(), kHeld);
}

} // namespace
