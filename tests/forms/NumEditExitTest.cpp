// The exit handling of a window's numeric box runs only when the focus really leaves it: a
// value outside the box's range keeps the focus, and then nothing of the exit runs.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "controls/Beep.h"
#include "controls/NumEdit.h"
#include "forms/ExitHandler.h"

using orbex::controls::TNumEdit;

namespace {

class NumEditExit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Silences the beep for the test. The call returns the hook that was set before, which
        // TearDown puts back so that later tests find it unchanged.
        m_savedBeep = orbex::controls::setBeepHook([] {});
        auto* layout = new QVBoxLayout(&m_window);
        m_edit = new TNumEdit(&m_window);
        m_edit->setObjectName(QStringLiteral("edtOrdemProducao"));
        // Whole numbers from 1 to 10: 0 and 11 are the nearest values outside the range, and 10 is
        // still inside.
        m_edit->setDecimals(0);
        m_edit->setMinValue(1);
        m_edit->setMaxValue(10);
        m_other = new QLineEdit(&m_window);
        layout->addWidget(m_edit);
        layout->addWidget(m_other);
        orbex::forms::onExit(m_edit, [this] { m_exits << m_edit->value(); });
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_edit->setFocus(Qt::TabFocusReason);
    }
    void TearDown() override { orbex::controls::setBeepHook(m_savedBeep); }

    // Selecting everything first makes the digits replace the old content; otherwise 5 typed after
    // 11 would read 115.
    void type(const QString& digits)
    {
        m_edit->selectAll();
        QTest::keyClicks(m_edit, digits);
    }

    QWidget m_window;
    TNumEdit* m_edit = nullptr;
    QLineEdit* m_other = nullptr;
    QList<double> m_exits;
    std::function<void()> m_savedBeep;
};

TEST_F(NumEditExit, RunsOnlyWhenTheRangeCheckLetsTheFocusGo)
{
    struct Step
    {
        const char* typed;
        bool leaves;
    };
    // The two rejected values come first, so the exit list must stay empty until 10 lets the focus
    // go.
    const Step steps[] = {{"11", false}, {"0", false}, {"10", true}};
    QList<double> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        if (!m_edit->hasFocus())
            m_edit->setFocus(Qt::TabFocusReason);
        type(QString::fromLatin1(step.typed));
        // Sent to the window, so its own Tab handling is what tries to move the focus on.
        QTest::keyClick(&m_window, Qt::Key_Tab);
        EXPECT_EQ(m_other->hasFocus(), step.leaves);
        EXPECT_EQ(m_edit->hasFocus(), !step.leaves);
        if (step.leaves)
            expected << QString::fromLatin1(step.typed).toDouble();
        EXPECT_EQ(m_exits, expected);
    }
}

TEST_F(NumEditExit, ACommandTakingTheFocusOffRunsNoExitOfABoxOutOfRange)
{
    type(QStringLiteral("11"));
    // Taking the focus off by command obeys the same range check as Tab: 11 keeps the focus and
    // records nothing, while 5 below leaves and records one exit.
    orbex::forms::leaveFocusedControl(&m_window);
    EXPECT_TRUE(m_edit->hasFocus());
    EXPECT_TRUE(m_exits.isEmpty());

    type(QStringLiteral("5"));
    orbex::forms::leaveFocusedControl(&m_window);
    EXPECT_FALSE(m_edit->hasFocus());
    EXPECT_EQ(m_exits, QList<double>{5});
}

} // namespace
