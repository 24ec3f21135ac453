/*
 * Builds the main window and turns its menu actions into calls on the module. Both the report and
 * the session hand-over pass through run(), which turns exceptions into message boxes, so the
 * window stays usable after a failed call. The window owns neither the module nor the session
 * behind the callback.
 */
#include "host/HostWindow.h"

#include <exception>

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "host/ModuleLoader.h"

namespace orbex::host {

// The module is kept by reference and must outlive the window, as must whatever the callback
// captured by reference.
HostWindow::HostWindow(ModuleLoader& module, std::function<void()> resync,
                       const QString& connection, QWidget* parent)
    : QMainWindow(parent), m_module(module), m_resync(std::move(resync))
{
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("Orbex - Sistema de Gestão (host de demonstração)"));
    resize(640, 400);

    QMenu* relatorios = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    QAction* modal = relatorios->addAction(QStringLiteral("R210 - Controle de Amostras (&modal)"));
    modal->setObjectName(QStringLiteral("actionR210Modal"));
    modal->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // The lambda takes no argument, so the checked flag of the signal is dropped. With this window
    // as context, the connection ends when the window is destroyed.
    connect(modal, &QAction::triggered, this, [this] { openR210(true); });
    QAction* modeless = relatorios->addAction(
        QStringLiteral("R210 - Controle de Amostras (&não modal)"));
    modeless->setObjectName(QStringLiteral("actionR210Modeless"));
    modeless->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    connect(modeless, &QAction::triggered, this, [this] { openR210(false); });

    QMenu* sessao = menuBar()->addMenu(QStringLiteral("&Sessão"));
    QAction* resyncAction = sessao->addAction(
        QStringLiteral("&Repassar a sessão ao módulo (DBSync)"));
    resyncAction->setObjectName(QStringLiteral("actionDBSync"));
    connect(resyncAction, &QAction::triggered, this, [this] { handOverSession(); });
    sessao->addSeparator();
    QAction* sair = sessao->addAction(QStringLiteral("&Sair"));
    sair->setShortcut(QKeySequence::Quit);
    connect(sair, &QAction::triggered, this, &QWidget::close);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("<h2>Orbex</h2><p>Módulo R210 - Controle de Amostras "
                                            "Produção carregado.</p><p>Abra o relatório pelo menu "
                                            "<b>Relatórios</b>.</p>"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    // The window takes ownership here; until now the widget had no parent.
    setCentralWidget(central);

    m_status = new QLabel(connection);
    statusBar()->addWidget(m_status, 1);
}

// Exceptions must stop here, because Qt does not support throwing through its signal and event
// delivery. The box is modal, so run() returns only after the user closes it.
void HostWindow::run(const std::function<void()>& call)
{
    // The exports hand their failures to the host: show them as the ERP would.
    try {
        call();
    } catch (const std::exception& e) {
        // Messages are read as UTF-8, the encoding toStdString() gives the host's own errors.
        QMessageBox::critical(this, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(this, QStringLiteral("Erro"), QStringLiteral("Erro desconhecido."));
    }
}

void HostWindow::openR210(bool modal)
{
    // Capturing by reference works because run() makes the call before it returns and does not
    // store it.
    run([&] { m_module.openR210(modal); });
}

void HostWindow::handOverSession()
{
    // An empty callback would throw std::bad_function_call, which run() shows like any other
    // failure.
    run([&] { m_resync(); });
}

} // namespace orbex::host
