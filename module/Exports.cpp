#include "module/Exports.h"

#include <exception>

#include <QByteArray>
#include <QString>

#include "module/Library.h"
#include "module/ModuleState.h"
#include "module/RControleAmostraEntry.h"
#include "module/SessionHandover.h"
#include "reports/R210Arquivo.h"

namespace {

// Library initialisation when the host loads the module, and the application object's
// end when it unloads it.
struct CargaDaBiblioteca
{
    CargaDaBiblioteca() { orbex::module::inicializaBiblioteca(); }
    ~CargaDaBiblioteca() { orbex::module::finalizaBiblioteca(); }
};
const CargaDaBiblioteca s_carga;

QByteArray s_estado;
QByteArray s_resultadoR210;

} // namespace

// The exports catch nothing: a failure ends the call and reaches the host.

void ORBEX_MODULE_CALL DBSync(intptr_t, void* handle, intptr_t)
{
    orbex::module::DBSync(handle);
}

void ORBEX_MODULE_CALL Ex_F_RControleAmostra(intptr_t, uint8_t modal)
{
    orbex::module::abreRControleAmostra(modal != 0);
}

void ORBEX_MODULE_CALL LibExit(void)
{
    orbex::module::LibExit();
}

const char* ORBEX_MODULE_CALL OrbexModuleState(void)
{
    s_estado = orbex::module::estadoDoModulo().toUtf8();
    return s_estado.constData();
}

const char* ORBEX_MODULE_CALL OrbexRunR210(const char* request)
{
    // A command-line run: its failure is a message for the caller, never an exception
    // thrown across the library's C boundary.
    QString mensagem;
    try {
        orbex::reports::PedidoR210 pedido;
        if (orbex::reports::lePedido(QString::fromUtf8(request ? request : ""), &pedido, &mensagem))
            mensagem = orbex::reports::geraR210Arquivo(pedido);
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
    } catch (...) {
        mensagem = QStringLiteral("Falha inesperada ao gerar o relatório.");
    }
    s_resultadoR210 = mensagem.toUtf8();
    return s_resultadoR210.constData();
}
