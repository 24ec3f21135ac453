#pragma once

// Where the module meets the layers it is made of: the concrete classes of its shared
// objects and the few services the entry points use. Kept in one place so that each piece
// is swapped here when its layer provides it.

#include <QString>

#include "datamodule/U_Datamodule_Library.h"
#include "db/DateTime.h"
#include "module/U_Erro.h"
#include "r210/U_RControleAmostra.h"
#include "search/SearchDialogs.h"

class QObject;

namespace orbex::module {

TDataModule_Library* criaDataModule();
// The data module's connection Database1 (the data module must exist).
db::Database& database1();

// The grid localizer cxLocalizer: Qt's widget texts from the optional catalogue beside the
// host's executable. A file that cannot be read is reported through the error handling
// and leaves the localizer inactive.
void criaLocalizador();
void liberaLocalizador();
bool localizadorAtivo();

// The translation dispatcher siLangDispatcher_Main, a Qt child of the data module.
void criaDispatcher(QObject* owner);
void defineIdioma(int number);
int idiomaAtivo();
QString nomeIdiomaAtivo();

// Installs F_Erro's Translate as the application-wide error handler.
void instalaTratadorDeErros();
bool tratadorDeErrosInstalado();

// DataHoraServidor of the server query helpers.
DateTime dataHoraServidor();

// The modal warning message box with one OK button.
void mostraAviso(const QString& text);

} // namespace orbex::module
