/*
 * Checks how runGuarded() and guarded() deal with exceptions: passed to the installed handler,
 * shown in a message box, or dropped when the abort is silent. The fixture installs a handler that
 * records its calls and routes dialogs to scripted services, so no window opens. Tests of the
 * default or a failing handler replace the recording one first.
 */
#include <stdexcept>

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "db/DatabaseError.h"
#include "ui/ErrorHandling.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;
using namespace orbex::ui;

namespace {

// The call count tells a handler that never ran from one that ran with an empty message.
struct Caught
{
    QObject* sender = nullptr;
    QString message;
    int calls = 0;
};

class ErrorHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler outlives this call and points at the fixture, so TearDown() has to remove it
        // before the fixture is destroyed.
        setErrorHandler([this](QObject* sender, const std::exception& e) {
            m_caught.sender = sender;
            m_caught.message = errorMessage(e);
            ++m_caught.calls;
        });
    }
    void TearDown() override { setErrorHandler({}); }

    // Declared before m_scope, which refers to it: members are destroyed in reverse order, so the
    // scope ends while the dialogs still exist.
    ScriptedUiServices m_dialogs;
    ScopedServices m_scope{m_dialogs};
    Caught m_caught;
};

struct ThrowCase
{
    const char* name;
    std::function<void()> raise;
    int expectedCalls;
    QString expectedMessage;
};

// A thrown int carries no message, so the handler gets a general text; a silent abort and a normal
// return both leave it uncalled.
TEST_F(ErrorHandlingTest, EachKindOfFailureReachesTheHandlerOrIsDropped)
{
    const ThrowCase cases[] = {
        {"std::runtime_error", [] { throw std::runtime_error("Falha na gravação"); }, 1,
         QStringLiteral("Falha na gravação")},
        {"database error",
         [] { throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist")); },
         1, QStringLiteral("ORA-00942: table or view does not exist")},
        {"database error with accented letters",
         [] { throw db::DatabaseError(QStringLiteral("ORA-20001: Lote não encontrado")); }, 1,
         QStringLiteral("ORA-20001: Lote não encontrado")},
        {"silent abort", [] { abortSilently(); }, 0, QString()},
        {"not a std::exception", [] { throw 42; }, 1, QStringLiteral("Erro desconhecido.")},
        {"no failure", [] {}, 0, QString()},
    };
    for (const ThrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the calls of earlier cases would be counted again.
        m_caught = {};
        QObject sender;
        runGuarded(&sender, c.raise);
        EXPECT_EQ(m_caught.calls, c.expectedCalls);
        EXPECT_EQ(m_caught.message, c.expectedMessage);
        // Without a call the recorded sender stays null, so comparing it would fail for the
        // dropped cases.
        if (c.expectedCalls) {
            EXPECT_EQ(m_caught.sender, &sender);
        }
    }
    EXPECT_TRUE(m_dialogs.shown().empty()) << "the installed handler replaces the message box";
}

TEST_F(ErrorHandlingTest, DefaultHandlerShowsAPlainErrorMessage)
{
    // An empty handler brings back the default one, which reports through the dialog services.
    setErrorHandler({});
    EXPECT_FALSE(hasCustomErrorHandler());
    runGuarded(nullptr, [] { throw std::runtime_error("Arquivo não encontrado"); });
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    const auto& shown = m_dialogs.shown().front();
    EXPECT_EQ(shown.kind, ScriptedUiServices::Kind::MessageBox);
    EXPECT_EQ(shown.text, QStringLiteral("Arquivo não encontrado"));
    EXPECT_EQ(shown.icon, MessageIcon::Error);
    EXPECT_EQ(shown.buttons, StandardButtons(StandardButton::Ok));

    // The count stays at 1, the box from the first error above.
    runGuarded(nullptr, [] { abortSilently(); });
    EXPECT_EQ(m_dialogs.shown().size(), 1u) << "a silent abort shows nothing";
}

TEST_F(ErrorHandlingTest, AFailingHandlerStillLetsTheUserSeeTheOriginalError)
{
    // This handler fails while reporting. The box must start with the first error and also mention
    // the handler's own.
    setErrorHandler([](QObject*, const std::exception&) {
        throw db::DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
    });
    runGuarded(nullptr, [] { throw std::runtime_error("ORA-00001: unique constraint violated"); });
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_TRUE(m_dialogs.messages().front().startsWith("ORA-00001: unique constraint violated"));
    EXPECT_TRUE(m_dialogs.messages().front().contains("ORA-03113"));
}

TEST_F(ErrorHandlingTest, AHandlerEndingInASilentAbortShowsNothing)
{
    // Here the handler counts as having dealt with the error, so the message box is not used as a
    // fallback.
    setErrorHandler([](QObject*, const std::exception&) { abortSilently(); });
    runGuarded(nullptr, [] { throw std::runtime_error("x"); });
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(ErrorHandlingTest, GuardedSlotsTakeTheSignalArgumentsOrNone)
{
    QLineEdit edit;
    QString seen;
    // Both slots hang on one signal: the first takes its text, the second takes nothing and
    // throws. Qt calls them in the order connected, and only the throwing one reaches the handler,
    // hence one call.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                     guarded(&edit, [&](const QString& text) { seen = text; }));
    QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                     guarded(&edit, [] { throw std::runtime_error("slot sem argumentos"); }));
    edit.setText(QStringLiteral("abc")); // must not let the exception cross the signal
    EXPECT_EQ(seen, QStringLiteral("abc"));
    EXPECT_EQ(m_caught.calls, 1);
    EXPECT_EQ(m_caught.sender, &edit);
    EXPECT_EQ(m_caught.message, QStringLiteral("slot sem argumentos"));
}

} // namespace
