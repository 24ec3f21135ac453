#include "module/SessionHandover.h"

#include <memory>

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Query.h"
#include "module/Library.h"
#include "module/LibraryParts.h"
#include "module/ModuleApplication.h"
#include "module/SessionParameters.h"
#include "module/SessionStatements.h"

namespace orbex::module {

QString LeParametrosSessao()
{
    // A temporary query without owner, freed on every path.
    auto query = std::make_unique<db::Query>();
    query->setDatabaseName(QStringLiteral("data_base"));
    query->setSql({QString::fromUtf8(kSqlLeParametrosSessao)});
    query->open();
    QString text;
    for (; !query->eof(); query->next()) {
        text += nomeParametro(query->fieldByName(QStringLiteral("name")).asString());
        text += QLatin1Char('=');
        text += query->fieldByName(QStringLiteral("c_value")).asString();
        text += QStringLiteral("\r\n");
    }
    query->setSql({QString::fromUtf8(kSqlApagaParametrosSessao)});
    query->execSql();
    return text;
}

void DBSync(void* handle)
{
    ModuleApplication* application = ModuleApplication::instance();
    // After LibExit there is no connection left to hand the session to.
    if (!application || !DataModule_Library)
        throw db::DatabaseError(QStringLiteral("DBSync: o módulo já foi finalizado (LibExit)."));

    // 1. The application object's own hidden window.
    application->ensureWindow();

    // 2. From now on failures in the module's windows reach the error window.
    instalaTratadorDeErros();

    // 3. Datasets first, then the connection: an adopted handle is only dropped.
    db::Database& database = database1();
    database.closeDataSets();
    database.close();

    // 4. Adopt the host's session. A null handle cannot be adopted: taking it would make the
    // next query log in by itself and read another session's rows.
    if (!handle)
        throw db::DatabaseError(
            QStringLiteral("DBSync: a conexão recebida do sistema é inválida (handle nulo)."));
    try {
        database.setHandle(handle);
    } catch (...) {
        if (database.handle())
            database.setHandle(nullptr);
        throw;
    }

    // 5. The host's rows, read and deleted in its session.
    const QString parametros = LeParametrosSessao();

    // 6.-8. The parameter list can change only while no handle is held.
    database.setHandle(nullptr);
    database.setParamsText(parametros);
    database.setHandle(handle);

    // 9. The language handed over.
    bool present = false;
    const QString language = database.paramValue(QStringLiteral("LANGUAGE"), &present);
    defineIdioma(numeroIdioma(language, present));
}

} // namespace orbex::module
