#pragma once

#include <QObject>
#include <QStringList>

#include "datamodule/ModuleSettings.h"
#include "db/Database.h"

namespace orbex {

// The module's non-visual container of shared components. It owns the connection
// Database1, which every query of the module reaches through the alias "Data_Base"; when the
// connection opens a session by itself (before the host hands one over, or after it was
// taken away) Database1AfterConnect enables the role, the NLS parameters and the company.
// The translation dispatcher siLangDispatcher_Main and the grid text catalogue belong here
// as well; the translation layer adds them.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    // Reads the module settings (ModuleSettings::load()).
    explicit TDataModule_Library(QObject* owner = nullptr);
    TDataModule_Library(const ModuleSettings& settings, QObject* owner = nullptr);
    ~TDataModule_Library() override;

    // The connection's built-in parameter list; SERVER NAME, USER NAME and PASSWORD carry
    // no value of their own (the settings fill them).
    static QStringList builtInParams();

    // Runs when Database1 has opened a session by itself; a failing step stops the sequence
    // and reaches whatever opened the connection.
    void Database1AfterConnect(db::Database& sender);
    // Makes a company the session's current one.
    void SetEmpresa(double codigo_empresa);

    const ModuleSettings& settings() const { return m_settings; }

    // Owned by the data module (a Qt child).
    db::Database* Database1 = nullptr;

private:
    ModuleSettings m_settings;
};

} // namespace orbex
