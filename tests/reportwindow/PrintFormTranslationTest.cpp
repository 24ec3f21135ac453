/*
 * Checks that report windows take their captions and button texts from the language dispatcher,
 * both when the language changes while they are open and when they are created afterwards. Button
 * texts and hints change in derived windows too, but the window caption is translated for the
 * plain report window alone. Each test creates its dispatcher before the windows, so the windows
 * are destroyed first.
 */
#include <QToolButton>
#include <gtest/gtest.h>

#include "i18n/LangDispatcher.h"
#include "reportwindow/C_Print_Form5.h"

using namespace orbex;
using orbex::reportwindow::TF_Print_Form5;

namespace {

// A derived report window with a caption of its own.
class JanelaDerivada : public TF_Print_Form5
{
    Q_OBJECT
public:
    JanelaDerivada() { setWindowTitle(QStringLiteral("R210 - Controle de Amostras Produção")); }
};

// A derived report window that never sets a caption: the inherited "Relatorio" stays, as
// the caption entry of the table belongs to the plain report window only.
class JanelaSemTitulo : public TF_Print_Form5
{
    Q_OBJECT
};

// The texts expected in one language, kept as UTF-8 bytes and converted with fromUtf8 when
// compared, as several of them have accents.
struct Texts
{
    int language;
    const char* caption;
    const char* visualiza;
    const char* imprime;
    const char* envia;
    const char* sair;
    const char* visualizaHint;
    const char* imprimeHint;
    const char* enviaHint;
    const char* sairHint;
};

// Ordered by language number from 1, so a language's row is kTable[language - 1]; a new row has to
// keep that order.
const Texts kTable[] = {
    {1, "Relatorio", "&Visualiza", "&Imprime", "&Envia", "&Sair", "Exibir o relatório em vídeo",
     "Imprimir o relatório", "Enviar E-mail", "Fechar a janela"},
    {2, "Reporte", "&Ver", "&Imprime", "&Envia", "&Salir", "Vea el informe en video",
     "Imprimir el informe", "Enviar correo", "Cierre la ventana"},
    {3, "Report", "&View", "&Print", "&Send", "E&xit", "View the report on video",
     "Print the report", "Send E-mail", "Close the window"},
};

// Compares the button texts and hints with one row of the table, but not the window caption, which
// differs between plain and derived windows. The export button is expected to read the same in
// each language.
void expectButtons(const TF_Print_Form5& w, const Texts& t)
{
    EXPECT_EQ(w.B_Visualiza()->text(), QString::fromUtf8(t.visualiza));
    EXPECT_EQ(w.B_Imprime()->text(), QString::fromUtf8(t.imprime));
    EXPECT_EQ(w.B_Envia()->text(), QString::fromUtf8(t.envia));
    EXPECT_EQ(w.B_Sair()->text(), QString::fromUtf8(t.sair));
    EXPECT_EQ(w.B_Visualiza()->toolTip(), QString::fromUtf8(t.visualizaHint));
    EXPECT_EQ(w.B_Imprime()->toolTip(), QString::fromUtf8(t.imprimeHint));
    EXPECT_EQ(w.B_Envia()->toolTip(), QString::fromUtf8(t.enviaHint));
    EXPECT_EQ(w.B_Sair()->toolTip(), QString::fromUtf8(t.sairHint));
    // No entry for the export button.
    EXPECT_EQ(w.B_Exportar()->text(), QStringLiteral("E&xportar"));
    EXPECT_EQ(w.B_Exportar()->toolTip(), QStringLiteral("Exportar"));
}

TEST(PrintFormTranslation, OpenWindowsFollowTheDispatcher)
{
    i18n::LangDispatcher siLangDispatcher_Main;
    TF_Print_Form5 plain;
    JanelaDerivada derived;
    plain.show();
    derived.show();
    // Through every language and back, in an order that leaves each one from another.
    for (int index : {1, 2, 0, 2, 1, 0}) {
        // The languages run 2, 3, 1, 3, 2, 1, so 3 and 1 are each entered from both of the others.
        // A text that could be replaced only from its first language would be caught.
        const Texts& t = kTable[index];
        SCOPED_TRACE(t.language);
        siLangDispatcher_Main.setActiveLanguage(t.language);
        EXPECT_EQ(plain.windowTitle(), QString::fromUtf8(t.caption));
        expectButtons(plain, t);
        EXPECT_EQ(derived.windowTitle(), QStringLiteral("R210 - Controle de Amostras Produção"))
            << "a derived window keeps its own caption";
        expectButtons(derived, t);
    }
}

TEST(PrintFormTranslation, AWindowCreatedLaterStartsInTheActiveLanguage)
{
    i18n::LangDispatcher siLangDispatcher_Main;
    // Set before the windows exist, so they have to ask for the active language themselves and
    // cannot rely on a change notice.
    siLangDispatcher_Main.setActiveLanguage(2);
    TF_Print_Form5 plain;
    JanelaSemTitulo derived;
    plain.show();
    derived.show();
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Reporte"));
    expectButtons(plain, kTable[1]);
    EXPECT_EQ(derived.windowTitle(), QStringLiteral("Relatorio"));
    expectButtons(derived, kTable[1]);
}

TEST(PrintFormTranslation, TheCaptionEntryAppliesToThePlainReportWindowOnly)
{
    i18n::LangDispatcher siLangDispatcher_Main;
    JanelaSemTitulo derived;
    for (int language : {2, 3}) {
        // Language 1 is not tried because its caption is "Relatorio" as well, which could not tell
        // a translated caption from an inherited one.
        siLangDispatcher_Main.setActiveLanguage(language);
        EXPECT_EQ(derived.windowTitle(), QStringLiteral("Relatorio"));
        expectButtons(derived, kTable[language - 1]);
    }
}

} // namespace

#include "PrintFormTranslationTest.moc"
