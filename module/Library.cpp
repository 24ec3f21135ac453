#include "module/Library.h"

#include "module/LibraryParts.h"
#include "module/ModuleApplication.h"
#include "module/QtPinning.h"
#include "module/U_Erro.h"
#include "r210/U_RControleAmostra.h"

namespace orbex {

TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;
QPointer<TF_RControleAmostra> F_RControleAmostra;

namespace module {

namespace {
ModuleApplication* s_application = nullptr;
QString s_shortDateFormat;
QStringList s_created;
QStringList s_destroyed;

// Hands a new shared object to the application object and records its life for the
// module's state report.
template <class T> T* cria(T* object, const QString& name)
{
    s_application->own(object);
    s_created.append(name);
    QObject::connect(object, &QObject::destroyed, [name] { s_destroyed.append(name); });
    return object;
}

// Take the object, clear the reference, then free it: whatever runs while it is being
// freed already sees the reference empty.
template <class T> void libera(T*& reference)
{
    T* object = reference;
    reference = nullptr;
    delete object;
}
} // namespace

void inicializaBiblioteca()
{
    if (s_application)
        return;
    s_created.clear();
    s_destroyed.clear();
    fixaBibliotecasQt();
    s_application = new ModuleApplication;

    F_PesquisaGlobal = cria(new TF_PesquisaGlobal, QStringLiteral("F_PesquisaGlobal"));
    F_PesquisaGlobal2 = cria(new TF_PesquisaGlobal2, QStringLiteral("F_PesquisaGlobal2"));
    F_PesquisaGlobal5 = cria(new TF_PesquisaGlobal5, QStringLiteral("F_PesquisaGlobal5"));
    F_PesquisaGlobal5Report = cria(new TF_PesquisaGlobal5Report,
                                   QStringLiteral("F_PesquisaGlobal5Report"));
    F_Erro = cria(new TF_Erro, QStringLiteral("F_Erro"));
    DataModule_Library = cria(criaDataModule(), QStringLiteral("DataModule_Library"));
    // The dispatcher and the localizer are components of the data module and go with it.
    criaDispatcher(DataModule_Library);
    criaLocalizador();

    s_shortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void LibExit()
{
    libera(F_PesquisaGlobal);
    libera(F_PesquisaGlobal2);
    libera(F_PesquisaGlobal5);
    libera(F_PesquisaGlobal5Report);
    libera(F_Erro);
    libera(DataModule_Library);
    liberaLocalizador();
}

void finalizaBiblioteca()
{
    ModuleApplication* application = s_application;
    s_application = nullptr;
    // The references of objects still alive (LibExit never called) go with their objects.
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal2 = nullptr;
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal5Report = nullptr;
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    liberaLocalizador();
    delete application;
}

QString shortDateFormat()
{
    return s_shortDateFormat;
}

QString shortDateFormatQt()
{
    // Day and year letters are the same in both notations; a month is M in Qt's.
    QString pattern = s_shortDateFormat;
    pattern.replace(QLatin1Char('m'), QLatin1Char('M'));
    return pattern;
}

QStringList creationLog()
{
    return s_created;
}

QStringList destructionLog()
{
    return s_destroyed;
}

} // namespace module
} // namespace orbex
