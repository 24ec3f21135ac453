#include "module/RControleAmostraEntry.h"

#include <memory>

#include <QDialog>
#include <QEvent>
#include <QEventLoop>

#include "db/DatabaseError.h"
#include "module/ClockCheck.h"
#include "module/Library.h"
#include "module/LibraryParts.h"
#include "module/ModuleApplication.h"

namespace orbex::module {

namespace {

int s_serial = 0; // numbers the R210 windows for the module's state report

// Quits a local event loop once the watched window is hidden or destroyed.
class FimModal : public QObject
{
public:
    FimModal(QWidget* window, QEventLoop* loop) : m_loop(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop;
};

void mostraModal(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FimModal fim(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec(QEventLoop::DialogExec);
}

} // namespace

DateTime agoraAoSegundo()
{
    // The same clock and calendar the embedded server reads for SYSDATE, cut to its whole
    // seconds, so that both reads of one instant agree on the second.
    return datetime::nowToTheSecond();
}

void abreRControleAmostra(bool modal)
{
    ModuleApplication* application = ModuleApplication::instance();
    if (!application)
        throw db::DatabaseError(
            QStringLiteral("Ex_F_RControleAmostra: o módulo já foi descarregado."));

    // 1. A new window each time, owned by the application object.
    std::unique_ptr<TF_RControleAmostra> window(new TF_RControleAmostra);
    window->setProperty("orbexSerial", ++s_serial);
    F_RControleAmostra = window.get();

    // 2. Both clocks, whatever the mode: a broken connection fails the call either way (the
    // window, never shown, is freed with the failure). The local clock is read on both sides
    // of the server's, so that a second beginning during the query is not counted against
    // the server.
    const DateTime localAntes = agoraAoSegundo();
    const DateTime servidor = dataHoraServidor();
    const DateTime local = agoraAoSegundo();

    if (!modal) {
        application->own(window.get());
        window.release()->show();
        return;
    }

    // 3. Modal: compare, then show or warn; the window is freed in both cases.
    if (relogioMuitoDiferente(servidor, localAntes, local)) {
        mostraAviso(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    application->own(window.get());
    mostraModal(window.get());
}

} // namespace orbex::module
