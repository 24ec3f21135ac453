#pragma once

#include <QDialog>
#include <QString>

namespace orbex {

// The application-wide error window. Until the error window proper is built, Translate
// keeps the technical message and shows it through the UI services' error message box.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The module's application-wide exception handler once DBSync installed it.
    void Translate(QObject* sender, const QString& message);

    QString sMensagemTecnica() const { return m_sMensagemTecnica; }

private:
    QString m_sMensagemTecnica;
};

} // namespace orbex
