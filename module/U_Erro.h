#pragma once

#include <exception>
#include <vector>

#include <QDialog>
#include <QString>

#include "module/ErroStatements.h"

class QAction;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace orbex {

// A failure whose message holds this text (exactly, case-sensitive) is an accounting
// failure: the user gets the list of inconsistencies instead of a message.
inline constexpr const char* kMarcadorContabil = "CTB_ONLINE";

// The module's application-wide error window: a small borderless white window that shows a
// failure in the server's wording and keeps the technical text, so that the user can copy
// both. One instance, F_Erro, created hidden at load and reused for every message.
//
// Translate never lets a failure escape: when the wording cannot be had (the connection is
// gone, the server function is missing) the window shows the technical message itself.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    // The application-wide exception handler (installed by DBSync). Sender is the object
    // whose event raised E; E's message is what is worded and kept. A message carrying the
    // accounting marker opens the inconsistencies list instead (when it has rows), and then
    // the list is reset on the server; a failure on that way is shown here afterwards.
    void Translate(QObject* Sender, const std::exception& E);

    // The untranslated message of the last exception shown.
    QString sMensagemTecnica() const { return m_sMensagemTecnica; }

    // What "Copiar informações técnicas" puts on the clipboard: the shown message and the
    // technical one under their headings, every line ended by CR LF.
    QString informacoesTecnicas() const;

    QWidget* Image1() const { return m_image1; }
    QWidget* Image2() const { return m_image2; }
    QPlainTextEdit* Memo1() const { return m_memo1; }
    QPushButton* SpeedButton1() const { return m_speedButton1; }
    QMenu* PopupMenu1() const { return m_popupMenu1; }
    QAction* Copiarinformaestcnicas1() const { return m_copiar; }
    QAction* Fechar1() const { return m_fechar; }

protected:
    // OK, and "Fechar" in the memo's menu: ends the modal display with the result OK.
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);
    // The window has no cancel button: Esc does not close it; Enter does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The ordinary path: keeps M, has the server word it and shows the window modally.
    void MostraMensagem(const QString& M);
    // The server's wording of M; throws when the query fails.
    QString MensagemDoServidor(const QString& M) const;
    // The accounting path. Returns the failures met on the way, in the order they happened
    // (the clean-up has run by then whenever the list had been recorded).
    std::vector<std::exception_ptr> ProcessaInconsistencias();
    void MostraInconsistencias();

    QWidget* m_image1 = nullptr;
    QWidget* m_image2 = nullptr;
    QPlainTextEdit* m_memo1 = nullptr;
    QPushButton* m_speedButton1 = nullptr;
    QMenu* m_popupMenu1 = nullptr;
    QAction* m_copiar = nullptr;
    QAction* m_fechar = nullptr;
    QString m_sMensagemTecnica;
};

} // namespace orbex
