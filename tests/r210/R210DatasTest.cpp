// The R210 window's two date boxes typed into with real keys and clicks, however the user
// gets into them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "controls/DateEdit.h"
#include "controls/NumEdit.h"
#include "db/Query.h"
#include "r210/U_RControleAmostra.h"
#include "reportwindow/preview/U_Preview.h"
#include "tests/r210/R210Fixture.h"
#include "ui/ErrorHandling.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;

namespace {

// The date both boxes hold before typing. Refused input must bring it back, and the expected texts
// below spell it out as 15/12/2026, so they change together.
const QDate kHoje(2026, 12, 15);

// The ways into a date box. The three clicks differ only in the part of the date they land on,
// which must not affect where typing starts.
enum class Entrada { Tab, ShiftTab, CliqueNoDia, CliqueNoMes, CliqueNoAno };

// Used only to label a failing case in the trace.
const char* nome(Entrada e)
{
    switch (e) {
    case Entrada::Tab: return "Tab";
    case Entrada::ShiftTab: return "ShiftTab";
    case Entrada::CliqueNoDia: return "ClickDay";
    case Entrada::CliqueNoMes: return "ClickMonth";
    case Entrada::CliqueNoAno: return "ClickYear";
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new way in is not handled above.
    return "";
}

// Every test runs on both connection paths of the data module (see R210Fixture).
class R210Datas : public ::testing::TestWithParam<test::odbc::Path>
{
protected:
    void SetUp() override
    {
        // Made before the window and, in TearDown, destroyed after it, so that the window lives
        // wholly within the fixture's lifetime.
        fixture = std::make_unique<test::R210Fixture>(1, 0, "TESTE", GetParam());
        ui::setErrorHandler(
            [this](QObject*, const std::exception& e) { erros << ui::errorMessage(e); });
        w = std::make_unique<TF_RControleAmostra>();
        w->show();
        // The tests depend on real focus changes, which need an active window. If it does not
        // become active, the fatal check below keeps the test body from running.
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        for (controls::TDateEdit* d : {inicial(), final()})
            d->setDate(kHoje);
    }

    void TearDown() override
    {
        // The window goes first, then the fixture under it. The handler, which captures this
        // object, is removed last so that errors raised while closing are still caught.
        w.reset();
        fixture.reset();
        ui::setErrorHandler({});
    }

    // Found by object name at each call; null if the name does not match, and callers do not
    // check.
    controls::TDateEdit* inicial() { return w->findChild<controls::TDateEdit*>("edtDataInicial"); }
    controls::TDateEdit* final() { return w->findChild<controls::TDateEdit*>("edtDataFinal"); }

    // The point of the box's text at character `position` of "dd/mm/yyyy".
    static QPoint em(controls::TDateEdit* d, int position)
    {
        // Measures the text before `position` in the box's own font and adds it to the left edge
        // of the contents, with a few pixels more to land on the character and not on its border.
        // For position 4 of "15/12/2026" it measures "15/1", so the point falls on the 2 of the
        // month. This holds for text drawn from the left edge.
        QLineEdit* edit = d->lineEdit();
        const QFontMetrics fm = edit->fontMetrics();
        const QString text = edit->text();
        QStyleOptionFrame option;
        option.initFrom(edit);
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option,
                                                             edit);
        return QPoint(contents.x() + 2 + fm.horizontalAdvance(text.left(position)) + 1,
                      edit->height() / 2);
    }

    // Gets into `d` as the user would: Tab from the field before it, Shift+Tab from the
    // field after it, or a click on the day, month or year.
    void entra(controls::TDateEdit* d, Entrada e)
    {
        // The neighbours in tab order: cmbLinha, then the initial date, the final date and
        // edtOrdemProducao. A change of that order in the window has to be repeated here. The
        // casts give both branches the same pointer type.
        QWidget* antes = d == inicial()
                             ? static_cast<QWidget*>(w->findChild<QComboBox*>("cmbLinha"))
                             : inicial();
        QWidget* depois = d == inicial() ? static_cast<QWidget*>(final())
                                         : w->findChild<controls::TNumEdit*>("edtOrdemProducao");
        switch (e) {
        case Entrada::Tab:
            // The neutral reason keeps this preparation from looking like a Tab or a click; only
            // the key that follows does.
            antes->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            break;
        case Entrada::ShiftTab:
            depois->setFocus(Qt::OtherFocusReason);
            // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Entrada::CliqueNoDia:
        case Entrada::CliqueNoMes:
        case Entrada::CliqueNoAno: {
            // The focus is put elsewhere first, so that the click is what brings it into the box.
            antes->setFocus(Qt::OtherFocusReason);
            // In "dd/mm/yyyy" the day is at 0 to 1, the month at 3 to 4 and the year at 6 to 9, so
            // 1, 4 and 8 fall inside each.
            const int pos = e == Entrada::CliqueNoDia ? 1 : e == Entrada::CliqueNoMes ? 4 : 8;
            QTest::mouseClick(d->lineEdit(), Qt::LeftButton, {}, em(d, pos));
            break;
        }
        }
    }

    // Records the messages the window shows, for the tests to read. It is declared before `scope`,
    // which refers to it and so must be destroyed first.
    ui::ScriptedUiServices dialogs;
    ui::ScopedServices scope{dialogs};
    std::unique_ptr<test::R210Fixture> fixture;
    std::unique_ptr<TF_RControleAmostra> w;
    QStringList erros;
};

struct Digitacao
{
    const char* name;
    const char* keys; // typed; "\x16" pastes `colado`
    const char* colado;
    const char* date;    // the date the box holds once left with Tab
    // Null means that leaving the box must show no message at all.
    const char* message; // start of the message shown on leaving, or none
};

// The first four are accepted. In "5/10/2026" the separator ends the day after one digit, giving
// 05/10/2026. The last three are refused, each with its own reason, and leave 15/12/2026 in place;
// "0111" stops before the year, so the message shows it as 01/11/____.
const Digitacao kDigitacoes[] = {
    {"Digits", "01112026", "", "01/11/2026", nullptr},
    {"WithSeparators", "01/11/2026", "", "01/11/2026", nullptr},
    {"OneDigitDay", "5/10/2026", "", "05/10/2026", nullptr},
    {"Pasted", "\x16", "01/11/2026", "01/11/2026", nullptr},
    {"YearZero", "16120000", "", "15/12/2026", "Data fora do intervalo permitido"},
    {"NoSuchDay", "31022026", "", "15/12/2026", "Data inexistente: 31/02/2026."},
    {"Incomplete", "0111", "", "15/12/2026", "Data incompleta: 01/11/____."},
};

TEST_P(R210Datas, HoweverTheBoxIsEnteredTypingFillsTheDateFromItsFirstDigit)
{
    // Two boxes, five ways in, with and without Ctrl+A, and seven inputs: 140 cases on each
    // connection path.
    for (controls::TDateEdit* d : {inicial(), final()}) {
        for (Entrada e : {Entrada::Tab, Entrada::ShiftTab, Entrada::CliqueNoDia,
                          Entrada::CliqueNoMes, Entrada::CliqueNoAno}) {
            for (const bool ctrlA : {false, true}) {
                for (const Digitacao& t : kDigitacoes) {
                    SCOPED_TRACE(d->objectName().toStdString() + " " + nome(e)
                                 + (ctrlA ? " Ctrl+A " : " ") + t.name);
                    // Undoes the case before, so that a refused date can only fall back to
                    // 15/12/2026.
                    d->setDate(kHoje);
                    // Cleared for each case, so that the one message counted below belongs to it.
                    dialogs.clear();
                    entra(d, e);
                    ASSERT_TRUE(d->hasFocus());
                    // Selecting everything by hand must make no difference, since typing replaces
                    // the whole date anyway.
                    if (ctrlA)
                        QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
                    // Set in every case, empty where nothing is pasted, so no earlier date stays
                    // on the clipboard.
                    QGuiApplication::clipboard()->setText(QString::fromLatin1(t.colado));
                    for (const char k : std::string(t.keys)) {
                        if (k == '\x16')
                            QTest::keyClick(d, Qt::Key_V, Qt::ControlModifier);
                        else
                            QTest::keyClick(d, k);
                    }
                    EXPECT_TRUE(d->hasFocus()) << "a typed separator stays in the box";
                    // The date is judged on leaving the box, so the value, the text and any
                    // message are checked only after this.
                    QTest::keyClick(d, Qt::Key_Tab);
                    EXPECT_FALSE(d->hasFocus()) << "Tab leaves the box";
                    EXPECT_EQ(d->date().toString("dd/MM/yyyy").toStdString(), t.date);
                    // Compared besides the value, so that the box cannot show one date and hold
                    // another.
                    EXPECT_EQ(d->lineEdit()->text().toStdString(), t.date);
                    if (t.message) {
                        // Fatal, because the next lines read the first message.
                        ASSERT_EQ(dialogs.messages().size(), 1);
                        EXPECT_TRUE(dialogs.messages()[0].startsWith(QString::fromUtf8(t.message)))
                            << dialogs.messages()[0].toStdString();
                        EXPECT_TRUE(
                            dialogs.messages()[0].endsWith("Foi mantida a data 15/12/2026."));
                    } else {
                        EXPECT_TRUE(dialogs.messages().isEmpty())
                            << dialogs.messages().join('\n').toStdString();
                    }
                }
            }
        }
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_P(R210Datas, TheFiltersReadTheTypedDates)
{
    entra(inicial(), Entrada::CliqueNoAno);
    // Entered by a click on the year, yet the first digits typed must go to the day.
    QTest::keyClicks(inicial(), "01/03/2024");
    QTest::keyClick(inicial(), Qt::Key_Tab);
    QTest::keyClicks(final(), "3/3/2024");
    QTest::keyClick(final(), Qt::Key_Tab);
    // QDate takes year, month, day: 01/03/2024 is the first of March, not the third of January.
    EXPECT_EQ(w->filtros().dataInicial, QDate(2024, 3, 1));
    EXPECT_EQ(w->filtros().dataFinal, QDate(2024, 3, 3));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_P(R210Datas, VisualizaAfterABadDateSaysSoAndPrintsNothing)
{
    for (const char* typed : {"16120000", "31022026", "0111"}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        entra(final(), Entrada::ShiftTab);
        // Left without a Tab: the box still has the focus when the button is clicked.
        QTest::keyClicks(final(), typed);
        bool previewSeen = false;
        // Started before the click, because an opened preview would hold the click in its modal
        // loop; the timer would then note it and close it.
        QTimer::singleShot(200, [&] {
            if (F_Preview) {
                previewSeen = true;
                F_Preview->close();
            }
        });
        QTest::mouseClick(w->B_Visualiza(), Qt::LeftButton);
        // Longer than the 200 ms of the timer, which writes to previewSeen by reference and must
        // have fired before the variable is read and goes out of scope.
        QTest::qWait(250);
        EXPECT_FALSE(previewSeen);
        // The report's query must not have been opened either, so the run stopped before reading
        // data.
        EXPECT_FALSE(w->Q_Relatorio()->isActive());
        // One message only: leaving the box and the button's own work must not both complain.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].endsWith("Foi mantida a data 15/12/2026."));
        EXPECT_EQ(final()->date(), kHoje);
        EXPECT_TRUE(final()->hasFocus()) << "the focus goes back to the date";
        EXPECT_EQ(final()->lineEdit()->text(), QStringLiteral("15/12/2026"));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Runs each test once per connection path, with the path's name as the ending of the test name.
INSTANTIATE_TEST_SUITE_P(Paths, R210Datas,
                         ::testing::Values(test::odbc::Path::Embedded, test::odbc::Path::Odbc),
                         [](const auto& info) { return test::odbc::pathName(info.param); });

} // namespace
