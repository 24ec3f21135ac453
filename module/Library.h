#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "search/SearchDialogs.h"

namespace orbex {

class TF_Erro;
class TF_RControleAmostra;
class TDataModule_Library;

// Module-wide references to the shared single instances, set by the library initialisation
// and cleared by LibExit (the search dialogs' are in search/SearchDialogs.h).
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;

// The R210 window most recently created by Ex_F_RControleAmostra; empty once it is freed.
extern QPointer<TF_RControleAmostra> F_RControleAmostra;

namespace module {

// Runs when the library is loaded: the application object, the shared windows and the
// data module (in that order), then the module's short date format.
void inicializaBiblioteca();

// LibExit: frees the shared objects in creation order, clearing each reference first.
// A second call finds nothing left to free.
void LibExit();

// Runs when the library is unloaded: the application object goes, and with it every
// window still alive (R210 windows left open) and a QApplication the module created.
void finalizaBiblioteca();

// The module's short date format ("dd/mm/yyyy" once loaded), used by every conversion of
// a date to or from text that names no format of its own.
QString shortDateFormat();
// The same format as a QDate/QDateTime pattern ("dd/MM/yyyy").
QString shortDateFormatQt();

// Names of the shared objects in the order they were created and destroyed since load.
QStringList creationLog();
QStringList destructionLog();

} // namespace module
} // namespace orbex
