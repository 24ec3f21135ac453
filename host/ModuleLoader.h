#pragma once

#include <QLibrary>
#include <QString>

#include "module/Exports.h"

namespace orbex::host {

// Loads the module library and calls its exports as the Orbex host does. An export that
// reports a failure (its status) makes the call throw std::runtime_error with the module's
// message (OrbexLastError), so the host shows it as any other failure.
class ModuleLoader
{
public:
    ModuleLoader() = default;
    ~ModuleLoader();

    // Loads the library and resolves the three exports; false with errorString() otherwise.
    bool load(const QString& path);
    bool isLoaded() const { return m_dbSync != nullptr; }
    QString errorString() const { return m_error; }

    void dbSync(void* handle);
    void openR210(bool modal);
    void libExit();
    // Unloads the library without calling LibExit.
    void unload();
    // LibExit, then unloads the library. Does nothing when not loaded.
    void exitAndUnload();
    // The module's state report (empty when the library has none).
    QString state() const;
    // The module's run of R210 without a screen (see OrbexRunR210): an empty text on
    // success, otherwise the module's message.
    QString runR210(const QString& request);

    // The module beside the host: ../lib/liborbex_r210.so, or orbex_r210.dll on Windows.
    static QString defaultPath(const QString& hostDir);

private:
    QLibrary m_library;
    QString m_error;
    OrbexDBSyncFn m_dbSync = nullptr;
    OrbexExRControleAmostraFn m_openR210 = nullptr;
    OrbexLibExitFn m_libExit = nullptr;
    OrbexModuleStateFn m_state = nullptr;
    OrbexRunR210Fn m_runR210 = nullptr;
    OrbexLastErrorFn m_lastError = nullptr;

    void check(int32_t status, const char* name) const;
};

} // namespace orbex::host
