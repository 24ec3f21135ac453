/*
 * Checks that choosing a language number changes the texts of the whole application: form texts
 * looked up through Qt's translation, and the button and title texts of the standard dialogs. The
 * state under test is shared by the process, not held by a widget: a living LangDispatcher decides
 * what later lookups return, and destroying it brings the source texts back. Each test therefore
 * builds its own dispatcher, sets a language and then looks texts up.
 */
#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "i18n/LangDispatcher.h"
#include "ui/QtUiServices.h"
#include "ui/UiServices.h"

using namespace orbex;
using namespace orbex::i18n;
using orbex::ui::StandardButton;

namespace {

// Looks a text up in the context TF_Print_Form5. Qt hands back the source text when no translation
// is installed for it, so a Portuguese result can simply mean that nothing was translated.
QString formText(const char* source)
{
    return QCoreApplication::translate("TF_Print_Form5", source);
}

TEST(LangDispatcher, StartsInPortugueseWithThreeLanguages)
{
    LangDispatcher dispatcher;
    EXPECT_EQ(dispatcher.objectName(), QStringLiteral("siLangDispatcher_Main"));
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(dispatcher.languageCount(), 3);
    EXPECT_EQ(dispatcher.languageNames(), QStringList({"Portuguese", "Spanish", "English"}));
    EXPECT_EQ(dispatcher.currentLanguageName(), QStringLiteral("Portuguese"));
}

// One dispatcher goes through the cases in order, so each row also tests leaving the language of
// the row before it: 2 to 3, 3 to 1, back to 2, then 4, which must fall to 1 and not stay at 2.
// The standard button reads "&Yes" under Portuguese too, although the form texts are Portuguese
// then.
TEST(LangDispatcher, EachLanguageNumberSelectsItsTexts)
{
    struct Case
    {
        int number;
        int active;
        const char* name;
        const char* visualiza;
        const char* sairHint;
        const char* yes;
    };
    const Case cases[] = {
        {2, 2, "Spanish", "&Ver", "Cierre la ventana", "&Sí"},
        {3, 3, "English", "&View", "Close the window", "&Yes"},
        {1, 1, "Portuguese", "&Visualiza", "Fechar a janela", "&Yes"},
        {2, 2, "Spanish", "&Ver", "Cierre la ventana", "&Sí"},
        // Outside 1..3: Portuguese.
        {4, 1, "Portuguese", "&Visualiza", "Fechar a janela", "&Yes"},
        {0, 1, "Portuguese", "&Visualiza", "Fechar a janela", "&Yes"},
        {-7, 1, "Portuguese", "&Visualiza", "Fechar a janela", "&Yes"},
    };
    LangDispatcher dispatcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        dispatcher.setActiveLanguage(c.number);
        EXPECT_EQ(dispatcher.activeLanguage(), c.active);
        EXPECT_EQ(dispatcher.currentLanguageName(), QString::fromUtf8(c.name));
        EXPECT_EQ(formText("&Visualiza"), QString::fromUtf8(c.visualiza));
        EXPECT_EQ(formText("Fechar a janela"), QString::fromUtf8(c.sairHint));
        EXPECT_EQ(ui::buttonText(StandardButton::Yes), QString::fromUtf8(c.yes));
        // Never translated: the export button and messages raised by code.
        EXPECT_EQ(formText("E&xportar"), QStringLiteral("E&xportar"));
    }
}

// The signal stands for a real change. A new dispatcher is already at 1, so setting 1 emits
// nothing; setting 3 twice emits once, with 3 as its argument.
TEST(LangDispatcher, SettingTheActiveLanguageAgainDoesNothing)
{
    LangDispatcher dispatcher;
    QSignalSpy changed(&dispatcher, &LangDispatcher::activeLanguageChanged);
    dispatcher.setActiveLanguage(1);
    EXPECT_EQ(changed.count(), 0);
    dispatcher.setActiveLanguage(3);
    dispatcher.setActiveLanguage(3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 3);
}

// The inner scope ends the dispatcher's life while Spanish is active; the same lookup then has to
// give the source text again.
TEST(LangDispatcher, RemovingTheDispatcherGoesBackToPortuguese)
{
    {
        LangDispatcher dispatcher;
        dispatcher.setActiveLanguage(2);
        EXPECT_EQ(formText("&Sair"), QStringLiteral("&Salir"));
    }
    EXPECT_EQ(formText("&Sair"), QStringLiteral("&Sair"));
}

// The dialog texts exist in two wordings: language 2 takes the Spanish column, and both 1 and 3
// take the English one. Cancel is thus "Cancelar" for 2 and "Cancel" for 1 and 3.
TEST(LangDispatcher, StandardDialogTextsFollowTheTable)
{
    struct Row
    {
        StandardButton button;
        const char* spanish;
        const char* english;
    };
    const Row rows[] = {
        {StandardButton::Yes, "&Sí", "&Yes"},
        {StandardButton::No, "&No", "&No"},
        {StandardButton::Ok, "OK", "OK"},
        {StandardButton::Cancel, "Cancelar", "Cancel"},
        {StandardButton::Abort, "&Abortar", "&Abort"},
        {StandardButton::Retry, "&Reintente", "&Retry"},
        {StandardButton::Ignore, "&Pasar por alto", "&Ignore"},
        {StandardButton::All, "&Todo", "&All"},
        {StandardButton::NoToAll, "N&o a todo", "N&o to All"},
        {StandardButton::YesToAll, "Sí &a todo", "Yes to &All"},
        {StandardButton::Help, "&Ayudar", "&Help"},
    };
    LangDispatcher dispatcher;
    for (int language : {1, 2, 3}) {
        dispatcher.setActiveLanguage(language);
        for (const Row& r : rows) {
            const char* expected = language == 2 ? r.spanish : r.english;
            EXPECT_EQ(ui::buttonText(r.button), QString::fromUtf8(expected))
                << "language " << language << " expected " << expected;
        }
    }
    struct Title
    {
        ui::DialogType type;
        const char* spanish;
        const char* other;
    };
    const Title titles[] = {
        {ui::DialogType::Warning, "Advertencia", "Warning"},
        {ui::DialogType::Information, "Información", "Information"},
        {ui::DialogType::Confirmation, "Confirmar", "Confirm"},
        {ui::DialogType::Error, "Error", "Error"},
    };
    for (int language : {1, 2, 3}) {
        dispatcher.setActiveLanguage(language);
        for (const Title& t : titles)
            EXPECT_EQ(ui::dialogTitle(t.type),
                      QString::fromUtf8(language == 2 ? t.spanish : t.other));
    }
}

// The box is built but not shown, which is enough to read the texts its buttons were given.
TEST(LangDispatcher, RealMessageBoxTakesItsButtonsFromTheActiveLanguage)
{
    LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(2);
    auto box = ui::QtUiServices::buildMessageBox(QStringLiteral("Deseja visualizar a planilha?"),
                                                 QStringLiteral(".:: Processo Concluído ::."),
                                                 ui::MessageIcon::Question,
                                                 StandardButton::Yes | StandardButton::Cancel);
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    // The order of buttons in a message box depends on the platform's style, so the texts are
    // sorted before comparing; "&" sorts ahead of "C", which puts "&Sí" first.
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("&Sí"), QStringLiteral("Cancelar")}));
    // The caller's caption and text are never translated.
    EXPECT_EQ(box->windowTitle(), QStringLiteral(".:: Processo Concluído ::."));
    EXPECT_EQ(box->text(), QStringLiteral("Deseja visualizar a planilha?"));
}

} // namespace
