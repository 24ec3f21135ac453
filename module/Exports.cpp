#include "module/Exports.h"

#include <exception>
#include <stdexcept>

#include <QByteArray>
#include <QString>

#include "module/Library.h"
#include "module/ModuleState.h"
#include "module/RControleAmostraEntry.h"
#include "module/SessionHandover.h"
#include "r210/R210Arquivo.h"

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
QByteArray s_ultimoErro; // the message of the last export's failure, empty after a success

// Runs one export's work: whatever it throws becomes the status and the message, so that no
// C++ exception crosses into a host that may not be written in C++.
template <typename Work> int32_t naFronteira(const char* exportacao, Work&& work) noexcept
{
    try {
        s_ultimoErro.clear();
        work();
        return ORBEX_OK;
    } catch (const std::exception& e) {
        try {
            s_ultimoErro = QByteArray(e.what());
            if (s_ultimoErro.isEmpty())
                s_ultimoErro = QByteArray(exportacao) + ": falha sem mensagem.";
        } catch (...) {
            s_ultimoErro.clear();
        }
    } catch (...) {
        try {
            s_ultimoErro = QByteArray(exportacao) + ": falha inesperada no módulo.";
        } catch (...) {
            s_ultimoErro.clear();
        }
    }
    return ORBEX_FAILED;
}

} // namespace

int32_t ORBEX_MODULE_CALL DBSync(intptr_t, void* handle, intptr_t)
{
    return naFronteira("DBSync", [&] { orbex::module::DBSync(handle); });
}

int32_t ORBEX_MODULE_CALL Ex_F_RControleAmostra(intptr_t, uint8_t modal)
{
    return naFronteira("Ex_F_RControleAmostra",
                       [&] { orbex::module::abreRControleAmostra(modal != 0); });
}

int32_t ORBEX_MODULE_CALL LibExit(void)
{
    return naFronteira("LibExit", [] { orbex::module::LibExit(); });
}

const char* ORBEX_MODULE_CALL OrbexLastError(void)
{
    return s_ultimoErro.isNull() ? "" : s_ultimoErro.constData();
}

const char* ORBEX_MODULE_CALL OrbexModuleState(void)
{
    const int32_t status = naFronteira("OrbexModuleState",
                                       [] { s_estado = orbex::module::estadoDoModulo().toUtf8(); });
    return status == ORBEX_OK ? s_estado.constData() : "";
}

const char* ORBEX_MODULE_CALL OrbexRunR210(const char* request)
{
    // A command-line run: a refused request or a failed report is a failure like any other.
    const int32_t status = naFronteira("OrbexRunR210", [&] {
        QString mensagem;
        orbex::r210::PedidoR210 pedido;
        if (orbex::r210::lePedido(QString::fromUtf8(request ? request : ""), &pedido, &mensagem))
            mensagem = orbex::r210::geraR210Arquivo(pedido);
        if (!mensagem.isEmpty())
            throw std::runtime_error(mensagem.toStdString());
    });
    return status == ORBEX_OK ? "" : OrbexLastError();
}
