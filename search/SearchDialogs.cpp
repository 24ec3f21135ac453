/*
 * Defines the module-wide pointers to the four search dialogs, null until they are set elsewhere,
 * and the constructors that give each dialog its object name and the shared title.
 */
#include "search/SearchDialogs.h"

namespace orbex {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
// `name` is read as Latin-1; each constructor passes the name of the global pointer that stands
// for its dialog.
void prepara(QDialog* dialog, const char* name)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(QStringLiteral("Pesquisa"));
}
} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : QDialog(parent)
{
    prepara(this, "F_PesquisaGlobal");
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : QDialog(parent)
{
    prepara(this, "F_PesquisaGlobal2");
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : QDialog(parent)
{
    prepara(this, "F_PesquisaGlobal5");
}

QVariant TF_PesquisaGlobal5::Open(const QString&, int, int, int, pgStyle, const QString&)
{
    return QVariant();
}

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : QDialog(parent)
{
    prepara(this, "F_PesquisaGlobal5Report");
}

} // namespace orbex
