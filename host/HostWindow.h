#pragma once

#include <functional>

#include <QMainWindow>

class QLabel;

namespace orbex::host {

class ModuleLoader;

// The stand-in ERP's main window: a menu that opens R210 modally or modelessly, hands the
// session over again, and quits. A failure of an export is shown in a message box.
class HostWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `resync` writes the session rows again and calls DBSync.
    HostWindow(ModuleLoader& module, std::function<void()> resync, const QString& connection,
               QWidget* parent = nullptr);

    void openR210(bool modal);
    void handOverSession();

private:
    void run(const std::function<void()>& call);

    ModuleLoader& m_module;
    std::function<void()> m_resync;
    QLabel* m_status;
};

} // namespace orbex::host
