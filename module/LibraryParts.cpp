/*
 * Connects the module's entry points to the data module, translation, error handling and message
 * boxes. Two lifetimes differ: the dispatcher belongs to the owner given to criaDispatcher and is
 * only watched here, while the localizer is owned here until liberaLocalizador. With no
 * dispatcher, setting a language does nothing and the queries give 0 or an empty name.
 */
#include "module/LibraryParts.h"

#include <QPointer>

#include <memory>

#include "datamodule/U_Servidor.h"
#include "i18n/LangDispatcher.h"
#include "i18n/WidgetLocalizer.h"
#include "module/Library.h"
#include "module/ModuleApplication.h"
#include "ui/ErrorHandling.h"
#include "ui/UiServices.h"

namespace orbex::module {

namespace {
QPointer<i18n::LangDispatcher> s_dispatcher;
bool s_handlerInstalled = false;
std::unique_ptr<i18n::WidgetLocalizer> s_localizer;
} // namespace

void criaLocalizador()
{
    s_localizer = std::make_unique<i18n::WidgetLocalizer>();
    // The object is stored before loading because the lambda reaches it through s_localizer; after
    // a failed load it therefore exists but reports itself inactive.
    ui::runGuarded(DataModule_Library, [] { s_localizer->load(); });
}

void liberaLocalizador()
{
    s_localizer.reset();
}

bool localizadorAtivo()
{
    return s_localizer && s_localizer->isActive();
}

TDataModule_Library* criaDataModule()
{
    return new TDataModule_Library;
}

db::Database& database1()
{
    return *DataModule_Library->Database1;
}

DateTime dataHoraServidor()
{
    return DataHoraServidor();
}

void criaDispatcher(QObject* owner)
{
    // A second call keeps the living dispatcher and ignores the new owner; once that dispatcher is
    // deleted the QPointer is null and a new one can be made.
    if (!s_dispatcher) {
        s_dispatcher = new i18n::LangDispatcher(owner);
        s_dispatcher->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    }
}

void defineIdioma(int number)
{
    if (s_dispatcher)
        s_dispatcher->setActiveLanguage(number);
}

int idiomaAtivo()
{
    return s_dispatcher ? s_dispatcher->activeLanguage() : 0;
}

QString nomeIdiomaAtivo()
{
    return s_dispatcher ? s_dispatcher->currentLanguageName() : QString();
}

void instalaTratadorDeErros()
{
    // The reference is read when an error arrives: after LibExit freed the error window,
    // errors fall back to the plain error message.
    ui::setErrorHandler([](QObject* sender, const std::exception& error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
        else
            ui::services().messageDlg(ui::errorMessage(error), ui::DialogType::Error,
                                      ui::StandardButton::Ok);
    });
    s_handlerInstalled = true;
}

bool tratadorDeErrosInstalado()
{
    // The flag is never reset after installation, so the ui layer is asked as well.
    return s_handlerInstalled && ui::hasCustomErrorHandler();
}

void mostraAviso(const QString& text)
{
    ui::services().messageDlg(text, ui::DialogType::Warning, ui::StandardButton::Ok);
}

} // namespace orbex::module
