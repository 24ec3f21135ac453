/*
 * Wraps the embedded server's C++ sessions in functions a C caller can use. The database has to be
 * created before a session is opened on it; a session then travels as an opaque pointer until it
 * is closed.
 */
#include "tests/module/CHostSessions.h"

#include <exception>
#include <optional>

#include "server/Database.h"
#include "server/Session.h"

// The catch turns a failure into 1, as an exception must not reach a C caller.
int chost_create_database(const char* file)
{
    try {
        orbex::server::createDatabase(file, std::nullopt);
        orbex::server::SessionOptions options;
        options.user = "TESTE";
        auto session = orbex::server::Session::open(file, options);
        session->execute("insert into orbex_fis.empresa (codigo_empresa, razao_social) "
                         "values (1, 'Empresa Teste')");
        session->execute("insert into orbex.usuario_empresa (usuario, codigo_empresa) "
                         "values ('TESTE', 1)");
        session->execute("insert into orbex_pcp.linha_producao (id_linha_producao, "
                         "codigo_empresa, descricao, ativa, tipo_processo) "
                         "values (1, 1, 'Linha Teste', 1, 'D')");
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

// release hands ownership to the caller, who gives the session back through chost_close_session.
void* chost_open_session(const char* file)
{
    try {
        orbex::server::SessionOptions options;
        options.user = "TESTE";
        return orbex::server::Session::open(file, options).release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The cast restores the type so that the destructor runs; null is accepted, since deleting null
// does nothing.
void chost_close_session(void* session)
{
    delete static_cast<orbex::server::Session*>(session);
}
