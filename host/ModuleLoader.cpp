/*
 * Binds the module's exports at run time and turns their status codes into exceptions. A
 * successful load() must come before the calls to DBSync, the report and LibExit. The DBSync
 * pointer doubles as the loaded flag: load() sets it, unloading clears it, and both unloading
 * methods return at once when it is null.
 */
#include "host/ModuleLoader.h"

#include <stdexcept>

#include <QDir>

namespace orbex::host {

// Does nothing if the library was already unloaded by hand.
ModuleLoader::~ModuleLoader()
{
    exitAndUnload();
}

bool ModuleLoader::load(const QString& path)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    m_dbSync = reinterpret_cast<OrbexDBSyncFn>(m_library.resolve("DBSync"));
    m_openR210 = reinterpret_cast<OrbexExRControleAmostraFn>(
        m_library.resolve("Ex_F_RControleAmostra"));
    m_libExit = reinterpret_cast<OrbexLibExitFn>(m_library.resolve("LibExit"));
    m_state = reinterpret_cast<OrbexModuleStateFn>(m_library.resolve("OrbexModuleState"));
    m_runR210 = reinterpret_cast<OrbexRunR210Fn>(m_library.resolve("OrbexRunR210"));
    m_lastError = reinterpret_cast<OrbexLastErrorFn>(m_library.resolve("OrbexLastError"));
    // The error text export is required because check() depends on it. The state and screenless
    // exports are optional, and their absence is handled where they are used.
    if (!m_dbSync || !m_openR210 || !m_libExit || !m_lastError) {
        m_error = QStringLiteral("%1 não exporta DBSync, Ex_F_RControleAmostra, LibExit e "
                                 "OrbexLastError.")
                      .arg(path);
        // Clears the loaded flag, so the destructor will not call LibExit in a library that is
        // already gone.
        m_dbSync = nullptr;
        m_library.unload();
        return false;
    }
    return true;
}

void ModuleLoader::check(int32_t status, const char* name) const
{
    if (status == ORBEX_OK)
        return;
    // The text is copied before throwing. A null or empty message becomes, for example, "DBSync
    // falhou sem mensagem do módulo."
    const char* message = m_lastError();
    std::string text = message ? message : "";
    if (text.empty())
        text = std::string(name) + " falhou sem mensagem do módulo.";
    throw std::runtime_error(text);
}

void ModuleLoader::dbSync(void* handle)
{
    check(m_dbSync(0, handle, 0), "DBSync");
}

void ModuleLoader::openR210(bool modal)
{
    check(m_openR210(0, modal ? 1 : 0), "Ex_F_RControleAmostra");
}

void ModuleLoader::libExit()
{
    check(m_libExit(), "LibExit");
}

// Calls the export directly instead of libExit(), whose exception would end the program if it left
// the destructor.
void ModuleLoader::exitAndUnload()
{
    if (!m_dbSync)
        return;
    // Unloading goes on whatever LibExit reports: the library is left either way.
    m_libExit();
    unload();
}

void ModuleLoader::unload()
{
    if (!m_dbSync)
        return;
    // The pointers lead into the library's code, so they are cleared before it is unloaded.
    m_dbSync = nullptr;
    m_openR210 = nullptr;
    m_libExit = nullptr;
    m_state = nullptr;
    m_runR210 = nullptr;
    m_lastError = nullptr;
    m_library.unload();
}

QString ModuleLoader::state() const
{
    return m_state ? QString::fromUtf8(m_state()) : QString();
}

QString ModuleLoader::runR210(const QString& request)
{
    // A missing export must return a text, since an empty result means success.
    if (!m_runR210)
        return QStringLiteral("Este módulo não gera o R210 sem tela.");
    // The named byte array keeps the pointer valid for the whole call.
    const QByteArray utf8 = request.toUtf8();
    return QString::fromUtf8(m_runR210(utf8.constData()));
}

QString ModuleLoader::defaultPath(const QString& hostDir)
{
#if defined(Q_OS_WIN)
    return QDir(hostDir).filePath(QStringLiteral("orbex_r210.dll"));
#else
    // The path is joined but not simplified: "/opt/orbex/bin" gives
    // "/opt/orbex/bin/../lib/liborbex_r210.so".
    return QDir(hostDir).filePath(QStringLiteral("../lib/liborbex_r210.so"));
#endif
}

} // namespace orbex::host
