/*
 * Builds four search dialogs that share one title and differ in their object name. A parent, when
 * given, owns the dialog as Qt does for any child; nothing here shows one.
 */
#include "module/standin/SearchDialogs.h"

namespace orbex {

namespace {
// Called from the constructors' bodies, where the QDialog base is already complete.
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

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : QDialog(parent)
{
    prepara(this, "F_PesquisaGlobal5Report");
}

} // namespace orbex
