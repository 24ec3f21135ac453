#include "module/RControleAmostraEntry.h"

#include <ctime>
#include <memory>

#include <QDateTime>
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
    // Whole seconds over 86400, so that equal seconds give equal values and 3 hours is
    // exactly 0.125. The seconds come from the C clock, as the embedded server reads its
    // own, so that both reads of one instant agree on the second.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    const qint64 days =
        QDate(1899, 12, 30).daysTo(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    const qint64 seconds = days * 86400 + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<double>(seconds) / 86400.0;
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
        mostraAviso(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    application->own(window.get());
    mostraModal(window.get());
}

} // namespace orbex::module
