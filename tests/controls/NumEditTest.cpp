/*
 * Drives a numeric edit box in a shown window with simulated keys, clicks and focus changes, and
 * checks the resulting text, caret, value, signals and beeps. The fixture makes the Brazilian
 * locale the default, replaces the beep with a counter, and undoes both afterwards. Text and caret
 * are compared as one marked string: "[0]" is a selected 0, and "2|5" has the caret between the
 * digits. The key and range suites run their cases under a comma and a point locale, chosen before
 * the box gets the focus.
 */
#include "controls/NumEdit.h"
#include "NumEditCases.h"
#include "controls/Beep.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace orbex::controls;
using namespace orbex::controls::testcases;

namespace {

// Brazilian Portuguese writes 1.234,56 and US English 1,234.56. SetUp() makes the first one the
// default, so fixed expected texts are in comma form.
const QLocale kComma(QLocale::Portuguese, QLocale::Brazil);
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);

// A window with the box on top and a plain edit below to take the focus away.
class NumEditWidgetTest : public ::testing::Test
{
protected:
    // Leaves the focus on the plain edit, so that a test's first focusEdit() is a real entry. If
    // the ASSERT fails here, googletest skips the test body.
    void SetUp() override
    {
        m_savedLocale = QLocale();
        QLocale::setDefault(kComma);
        // setBeepHook() hands back the hook it replaces. TearDown() must put that one back,
        // because this lambda captures the fixture.
        m_savedHook = setBeepHook([this] { ++m_beeps; });
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_edit = new TNumEdit(m_window.get());
        m_edit->setObjectName(QStringLiteral("NumEdit1"));
        m_other = new QLineEdit(m_window.get());
        m_other->setObjectName(QStringLiteral("other"));
        layout->addWidget(m_edit);
        layout->addWidget(m_other);
        m_window->resize(320, 100);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_other->setFocus();
    }

    void TearDown() override
    {
        // The window goes first, while the counting hook is still in place. Deleting it also
        // deletes both edits, which it owns as parent.
        m_window.reset();
        setBeepHook(m_savedHook);
        QLocale::setDefault(m_savedLocale);
    }

    // Reads the widget back in the marked notation. selectionStart() is -1 without a selection, so
    // the caret position is used then.
    static QString marked(const QLineEdit* e)
    {
        NumEditState s;
        s.text = e->text();
        if (e->hasSelectedText()) {
            s.selStart = e->selectionStart();
            s.selLength = int(e->selectedText().size());
        } else {
            s.selStart = e->cursorPosition();
        }
        return markState(s);
    }

    // The reverse of marked(). The text goes in first because QLineEdit::setText() drops the
    // selection and moves the caret to the end.
    static void setMarked(QLineEdit* e, const QString& m)
    {
        const NumEditState s = parseState(m);
        e->setText(s.text);
        if (s.selLength > 0)
            e->setSelection(s.selStart, s.selLength);
        else
            e->setCursorPosition(s.selStart);
    }

    // Turns one character of a case's key string into a key event. Control codes stand for key
    // combinations, code 1 for Ctrl+A. Other characters are narrowed to char, so a code above 255
    // would lose its high bits.
    static void typeKey(QWidget* w, QChar k)
    {
        switch (k.unicode()) {
        case NumKey::Backspace: QTest::keyClick(w, Qt::Key_Backspace); break;
        case NumKey::Enter: QTest::keyClick(w, Qt::Key_Return); break;
        case NumKey::Copy: QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); break;
        case NumKey::Paste: QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); break;
        case NumKey::Cut: QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier); break;
        case 1: QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); break;
        default: QTest::keyClick(w, char(k.unicode())); break;
        }
    }

    // Enters with the Tab reason, on which QLineEdit selects its whole text. A failing ASSERT
    // returns from this helper alone; the calling test goes on.
    void focusEdit()
    {
        m_edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(m_edit->hasFocus());
    }

    QLocale m_savedLocale;
    BeepHook m_savedHook;
    int m_beeps = 0;
    std::unique_ptr<QWidget> m_window;
    TNumEdit* m_edit = nullptr;
    QLineEdit* m_other = nullptr;
};

// The bool of the pair picks the locale: true for comma, false for point.
class NumEditKeyTest : public NumEditWidgetTest,
                       public ::testing::WithParamInterface<std::tuple<KeyCase, bool>>
{ };

// Puts the box in the case's starting state, types the keys one by one and compares the end state.
// The table is in comma form, so its texts go through localised() for the point run; the value is
// a number and needs no conversion.
TEST_P(NumEditKeyTest, TextCaretValueAndBeeps)
{
    const auto& [c, comma] = GetParam();
    QLocale::setDefault(comma ? kComma : kPoint);
    const auto localised = [comma = comma](const char* s) {
        const QString q = QString::fromLatin1(s);
        return comma ? q : swapSeparators(q);
    };
    m_edit->setDecimals(c.decimals);
    focusEdit();
    // Must follow focusEdit(): entering the box selects everything and can rewrite the text, which
    // would wipe out the prepared state.
    setMarked(m_edit, localised(c.before));
    QGuiApplication::clipboard()->setText(localised(c.clipboard));
    m_beeps = 0;

    // With verbatimKeys the point run gets the very same keys as the comma run, so a typed comma
    // is not swapped beforehand.
    const QString keys = c.verbatimKeys ? QString::fromLatin1(c.keys) : localised(c.keys);
    for (const QChar k : keys)
        typeKey(m_edit, k);

    EXPECT_EQ(marked(m_edit), localised(c.after));
    EXPECT_EQ(m_beeps, c.beeps);
    EXPECT_DOUBLE_EQ(m_edit->value(), c.value);
    EXPECT_TRUE(m_edit->hasFocus());
}

INSTANTIATE_TEST_SUITE_P(Keys, NumEditKeyTest,
                         ::testing::Combine(::testing::ValuesIn(keyCases()), ::testing::Bool()),
                         [](const auto& info) {
    // googletest wants unique names of letters, digits and underscores, so the case names must
    // keep to that.
    return std::string(std::get<0>(info.param).name)
           + (std::get<1>(info.param) ? "_Comma" : "_Point");
});

// Entry fills in and selects 0, so typing 25 replaces it, and Left gives "2|5". The minus goes to
// the front, not to the caret, and the caret moves from 1 to 2 to stay between the same digits. A
// second minus takes the sign off again.
TEST_F(NumEditWidgetTest, MinusTwentyFiveAndBackFromAnEmptyBox)
{
    m_edit->setDecimals(0);
    focusEdit();
    EXPECT_EQ(marked(m_edit), QStringLiteral("[0]"));
    QTest::keyClicks(m_edit, QStringLiteral("25"));
    QTest::keyClick(m_edit, Qt::Key_Left);
    QTest::keyClick(m_edit, '-');
    EXPECT_EQ(marked(m_edit), QStringLiteral("-2|5"));
    EXPECT_EQ(m_edit->value(), -25);
    QTest::keyClick(m_edit, '-');
    EXPECT_EQ(marked(m_edit), QStringLiteral("2|5"));
    EXPECT_EQ(m_edit->value(), 25);
    EXPECT_EQ(m_beeps, 0);
}

// A box that never had the focus has empty text, yet reads 0 and displays "0,00". Minimum and
// maximum both 0 mean no range check, as the last RangeRow shows.
TEST_F(NumEditWidgetTest, NewBoxReadsZeroAndFocusWritesTheEditForm)
{
    TNumEdit fresh;
    EXPECT_TRUE(fresh.text().isEmpty());
    EXPECT_EQ(fresh.value(), 0);
    EXPECT_EQ(fresh.displayForm(), QStringLiteral("0,00"));
    EXPECT_EQ(fresh.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(fresh.decimals(), 2);
    EXPECT_TRUE(fresh.showSeparator());
    EXPECT_EQ(fresh.minValue(), 0);
    EXPECT_EQ(fresh.maxValue(), 0);
    m_edit->clear();
    focusEdit();
    EXPECT_EQ(marked(m_edit), QStringLiteral("[0,00]"));
}

// Grouping belongs to displayForm(): text() in the focused box stays 1234567 while the display
// form reads 1.234.567.
TEST_F(NumEditWidgetTest, EditFormWhileFocusedDisplayFormWithout)
{
    m_edit->setDecimals(0);
    m_edit->setValue(1234567);
    EXPECT_EQ(m_edit->displayForm(), QStringLiteral("1.234.567"));
    focusEdit();
    EXPECT_EQ(m_edit->text(), QStringLiteral("1234567"));
    m_edit->setShowSeparator(false);
    EXPECT_EQ(m_edit->displayForm(), QStringLiteral("1234567"));
    // A locale of its own wins over the default.
    m_edit->setShowSeparator(true);
    m_edit->setLocale(kPoint);
    EXPECT_EQ(m_edit->displayForm(), QStringLiteral("1,234,567"));
}

TEST_F(NumEditWidgetTest, WritingValueOrDecimalsSelectsAllWhenFocused)
{
    focusEdit();
    // Moving the caret drops the selection made on entry, so the next check proves that setValue()
    // itself selects again.
    m_edit->setCursorPosition(1);
    m_edit->setValue(3.14159);
    EXPECT_EQ(marked(m_edit), QStringLiteral("[3,14]"));
    m_edit->setCursorPosition(1);
    // Gives "3,1400" and not "3,1416": the further digits were lost when the value was written
    // with two decimals.
    m_edit->setDecimals(4);
    EXPECT_EQ(marked(m_edit), QStringLiteral("[3,1400]"));
    m_edit->setDecimals(300);
    EXPECT_EQ(m_edit->decimals(), 255);
}

// The vertical flags are replaced by AlignVCenter, so AlignTop has no effect. AlignJustify, being
// neither left, right nor centre, becomes AlignLeft.
TEST_F(NumEditWidgetTest, AlignmentKeepsOnlyLeftRightOrCentre)
{
    m_edit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(m_edit->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(m_edit->property("Alignment").value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignVCenter);
    m_edit->setAlignment(Qt::AlignJustify);
    EXPECT_EQ(m_edit->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
}

// setProperty() returns true only for a declared property; an unknown name would become a dynamic
// property and return false. Decimals comes first so that 42.0 is written as "42".
TEST_F(NumEditWidgetTest, PropertiesAreQtProperties)
{
    EXPECT_TRUE(m_edit->setProperty("Decimals", 0));
    EXPECT_TRUE(m_edit->setProperty("Value", 42.0));
    EXPECT_TRUE(m_edit->setProperty("MinValue", 1.0));
    EXPECT_TRUE(m_edit->setProperty("MaxValue", 50.0));
    EXPECT_TRUE(m_edit->setProperty("ShowSeparator", false));
    EXPECT_EQ(m_edit->text(), QStringLiteral("42"));
    EXPECT_EQ(m_edit->minValue(), 1);
    EXPECT_EQ(m_edit->maxValue(), 50);
    EXPECT_FALSE(m_edit->showSeparator());
    EXPECT_EQ(m_edit->property("Value").toDouble(), 42);
}

// Limits, the number typed into the box, and whether the focus may then leave.
struct RangeRow
{
    double min, max, value;
    bool passes;
};

class NumEditRangeTest : public NumEditWidgetTest,
                         public ::testing::WithParamInterface<std::tuple<RangeRow, bool>>
{ };

// Types a number, presses Tab and sees whether the box lets the focus go. A refusing box keeps the
// focus with its text selected and raises OnOutOfRange once, but not OnExit. With a handler
// connected there is no beep.
TEST_P(NumEditRangeTest, LeavingChecksTheRange)
{
    const auto [r, comma] = GetParam();
    QLocale::setDefault(comma ? kComma : kPoint);
    m_edit->setMinValue(r.min);
    m_edit->setMaxValue(r.max);
    QSignalSpy exits(m_edit, &TNumEdit::OnExit);
    QSignalSpy enters(m_edit, &TNumEdit::OnEnter);
    int outOfRange = 0;
    QObject::connect(m_edit, &TNumEdit::OnOutOfRange, m_edit, [&](TNumEdit* sender) {
        EXPECT_EQ(sender, m_edit);
        ++outOfRange;
    });
    focusEdit();
    // Typed, so the text is in the locale's own form ("10,00" or "10.00").
    m_edit->selectAll();
    // A comma is typed in both runs. Under the point locale the box writes it as its own
    // separator, so 11 becomes "11.00".
    QTest::keyClicks(m_edit, QString::number(r.value) + QStringLiteral(",00"));
    EXPECT_EQ(m_edit->text(),
              QString::number(r.value) + (comma ? QStringLiteral(",00") : QStringLiteral(".00")));
    QTest::keyClick(m_window.get(), Qt::Key_Tab);

    if (r.passes) {
        EXPECT_TRUE(m_other->hasFocus());
        EXPECT_EQ(exits.count(), 1);
        EXPECT_EQ(outOfRange, 0);
    } else {
        EXPECT_TRUE(m_edit->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), m_edit);
        EXPECT_EQ(exits.count(), 0);
        EXPECT_EQ(outOfRange, 1);
        EXPECT_EQ(m_edit->selectedText(), m_edit->text());
        // The focus never really left: no second entry.
        EXPECT_EQ(enters.count(), 1);
    }
    EXPECT_EQ(m_beeps, 0);
}

// Both limits are inclusive: for 1 to 10, 1 and 10 pass while 0 and 11 do not. A maximum of 0
// still counts when the minimum is 1, so 0 is too small and 1 and 5 are too large. With both at 0
// there is no check and 99 passes.
INSTANTIATE_TEST_SUITE_P(
    Ranges, NumEditRangeTest,
    ::testing::Combine(::testing::Values(RangeRow{1, 10, 11, false}, RangeRow{1, 10, 0, false},
                                         RangeRow{1, 10, 10, true}, RangeRow{1, 10, 1, true},
                                         RangeRow{1, 0, 0, false}, RangeRow{1, 0, 1, false},
                                         RangeRow{1, 0, 5, false}, RangeRow{0, 0, 99, true}),
                       ::testing::Bool()));

TEST_F(NumEditWidgetTest, OutOfRangeBeepsWhenNoHandlerIsConnected)
{
    m_edit->setMinValue(1);
    m_edit->setMaxValue(10);
    QSignalSpy exits(m_edit, &TNumEdit::OnExit);
    focusEdit();
    // setValue() takes 11 despite the maximum of 10; the range matters when the focus tries to
    // leave.
    m_edit->setValue(11);
    m_other->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(exits.count(), 0);
    // Fixed, the box lets the focus go.
    m_edit->setValue(10);
    m_other->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(m_other->hasFocus());
    EXPECT_EQ(exits.count(), 1);
}

// 50 lies outside 1 to 10, so a real leave would beep. A focus loss with the popup reason must
// skip the range check and OnExit, and the return must not count as another entry.
TEST_F(NumEditWidgetTest, MenuOrOtherWindowDoesNotCountAsLeaving)
{
    m_edit->setMinValue(1);
    m_edit->setMaxValue(10);
    QSignalSpy exits(m_edit, &TNumEdit::OnExit);
    QSignalSpy enters(m_edit, &TNumEdit::OnEnter);
    focusEdit();
    m_edit->setValue(50);
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(m_edit, &popupOut);
    QFocusEvent popupIn(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(m_edit, &popupIn);
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(m_beeps, 0);
}

TEST_F(NumEditWidgetTest, ClickIntoUnfocusedBoxSelectsAllSecondClickPlacesCaret)
{
    m_edit->setDecimals(0);
    m_edit->setValue(12345);
    const QPoint inside(m_edit->width() - 12, m_edit->height() / 2);
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, inside);
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_EQ(marked(m_edit), QStringLiteral("[12345]"));
    // Waits past the double-click time, as a double-click would select text instead of placing the
    // caret.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(m_edit, Qt::LeftButton, {}, inside);
    EXPECT_FALSE(m_edit->hasSelectedText());
}

TEST_F(NumEditWidgetTest, TabEntryRaisesOnEnterOnce)
{
    QSignalSpy enters(m_edit, &TNumEdit::OnEnter);
    QTest::keyClick(m_window.get(), Qt::Key_Backtab);
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(m_edit->selectedText(), m_edit->text());
}

// The handler gets the key by reference before the box judges it. A null QChar drops the key
// without a beep, and another character takes its place: of 17x the 1 stays, 7 is dropped and x
// becomes 9.
TEST_F(NumEditWidgetTest, OnKeyPressSeesTheKeyFirstAndMayCancelIt)
{
    m_edit->setDecimals(0);
    QObject::connect(m_edit, &TNumEdit::OnKeyPress, m_edit, [](QChar& key) {
        if (key == u'7')
            key = QChar();
        else if (key == u'x')
            key = u'9';
    });
    focusEdit();
    QTest::keyClicks(m_edit, QStringLiteral("17x"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("19"));
    EXPECT_EQ(m_beeps, 0);
}

// Setting the key code to 0 swallows the key before its character is entered, so 456 leaves 46.
TEST_F(NumEditWidgetTest, OnKeyDownMayConsumeAKey)
{
    QObject::connect(m_edit, &TNumEdit::OnKeyDown, m_edit, [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_5)
            key = 0;
    });
    m_edit->setDecimals(0);
    focusEdit();
    QTest::keyClicks(m_edit, QStringLiteral("456"));
    EXPECT_EQ(m_edit->text(), QStringLiteral("46"));
}

// QLineEdit by itself claims Ctrl+Z for undo ahead of window shortcuts. The box has to leave such
// a key to the window and beep if no shortcut takes it.
TEST_F(NumEditWidgetTest, WindowShortCutsWinOverRefusedControlKeys)
{
    auto* action = new QAction(m_window.get());
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_window->addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    focusEdit();
    QTest::keyClick(m_edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(m_beeps, 0);
    // Without a short cut the same key is a refused control character.
    QTest::keyClick(m_edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(m_beeps, 1);
}

// A dialog clicks its default button on Return when the focused edit leaves the key unhandled, so
// the box must pass Enter on and not treat it as a refused character.
TEST_F(NumEditWidgetTest, EnterTakenByTheDialogDoesNotBeep)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new TNumEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(m_beeps, 0);
}

TEST_F(NumEditWidgetTest, CharacterThatWouldNotFitIsRefused)
{
    m_edit->setDecimals(0);
    m_edit->setFixedWidth(40);
    QApplication::processEvents();
    focusEdit();
    // Removes the 0 written on entry, so the text holds nothing but accepted eights.
    m_edit->clear();
    QTest::keyClicks(m_edit, QString(30, u'8'));
    const int kept = int(m_edit->text().size());
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 30);
    // One beep per refused key: if 4 digits fit, there are 26 beeps.
    EXPECT_EQ(m_beeps, 30 - kept);
}

// The painted display form sits exactly where a plain edit would draw the same text, in
// the same colours, enabled or not and whatever the alignment.
class NumEditPaintTest : public NumEditWidgetTest,
                         public ::testing::WithParamInterface<std::tuple<Qt::AlignmentFlag, bool>>
{ };

// Compares the image of the box with that of a plain QLineEdit. Font, size, enabled state and
// alignment are set alike in both, since a difference there would look like a painting error.
TEST_P(NumEditPaintTest, DisplayFormIsPaintedLikeTheEditText)
{
    const auto [align, enabled] = GetParam();
    QFont bold = m_edit->font();
    bold.setBold(true);
    bold.setPointSize(10);
    auto* reference = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(reference);
    for (QLineEdit* e : {static_cast<QLineEdit*>(m_edit), reference}) {
        e->setFont(bold);
        e->setFixedSize(160, 28);
        e->setEnabled(enabled);
    }
    m_edit->setAlignment(align);
    reference->setAlignment(align | Qt::AlignVCenter);
    m_edit->setDecimals(0);
    m_edit->setValue(1234567);
    reference->setText(QStringLiteral("1.234.567"));
    // Without the focus the box paints its display form, and neither edit draws a caret.
    m_other->setFocus();
    QApplication::processEvents();

    const QImage painted = m_edit->grab().toImage();
    const QImage expected = reference->grab().toImage();
    EXPECT_EQ(painted, expected);
    if (painted != expected) {
        painted.save(QStringLiteral("/tmp/numedit_painted.png"));
        expected.save(QStringLiteral("/tmp/numedit_expected.png"));
    }
    // Not trivially equal: the box's own text differs from what it paints.
    EXPECT_NE(m_edit->text(), reference->text());
}

INSTANTIATE_TEST_SUITE_P(Paint, NumEditPaintTest,
                         ::testing::Combine(::testing::Values(Qt::AlignLeft, Qt::AlignRight,
                                                              Qt::AlignHCenter),
                                            ::testing::Bool()));

} // namespace
