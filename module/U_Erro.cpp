#include "module/U_Erro.h"

#include "ui/UiServices.h"

namespace orbex {

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
}

void TF_Erro::Translate(QObject* sender, const QString& message)
{
    m_sMensagemTecnica = message;
    ui::services().messageDlg(message, ui::DialogType::Error, ui::StandardButton::Ok);
}

} // namespace orbex
