// Loads, uses and unloads the module N times in one process with no Qt application of its
// own (the module then creates one), as a host that loads its plug-ins on demand would.
// Run it under valgrind or a LeakSanitizer build to see that nothing is left behind:
//   QT_QPA_PLATFORM=offscreen valgrind --leak-check=full build/bin/module_reload 100

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/HostStatements.h"
#include "module/Exports.h"
#include "server/Database.h"
#include "server/Session.h"

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    const char* modulePath = argc > 2 ? argv[2] : ORBEX_MODULE_FILE;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const auto dir = std::filesystem::temp_directory_path()
                     / ("orbex_reload_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "orbex.db").string();
    orbex::server::createDatabase(file, std::nullopt);
    orbex::server::SessionOptions options;
    options.user = "TESTE";
    auto session = orbex::server::Session::open(file, options);
    // One production line the user may see: with none, the R210 window would say so in a
    // modal message box and wait for an answer that never comes.
    session->execute("insert into orbex_fis.empresa (codigo_empresa, razao_social) "
                     "values (1, 'Empresa Teste')");
    session->execute("insert into orbex.usuario_empresa (usuario, codigo_empresa) "
                     "values ('TESTE', 1)");
    session->execute("insert into orbex_pcp.linha_producao (id_linha_producao, "
                     "codigo_empresa, descricao, ativa, tipo_processo) "
                     "values (1, 1, 'Linha Teste', 1, 'D')");

    int unloaded = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        auto insert = session->prepare(orbex::host::kSqlInsereLinhaSessao);
        insert->bindText(0, "*BDE*LANGUAGE");
        insert->bindText(1, i % 2 ? "3" : "2");
        insert->bindNumber(2, 1);
        insert->execute();

        void* library = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            return 1;
        }
        auto dbSync = reinterpret_cast<OrbexDBSyncFn>(dlsym(library, "DBSync"));
        auto open = reinterpret_cast<OrbexExRControleAmostraFn>(
            dlsym(library, "Ex_F_RControleAmostra"));
        auto libExit = reinterpret_cast<OrbexLibExitFn>(dlsym(library, "LibExit"));
        auto state = reinterpret_cast<OrbexModuleStateFn>(dlsym(library, "OrbexModuleState"));
        // This process has no Qt application object: the module must have made its own.
        if (!std::strstr(state(), "qtApplicationOwned=1\n")) {
            std::fprintf(stderr, "the module runs without a QApplication of its own\n");
            return 3;
        }
        auto lastError = reinterpret_cast<OrbexLastErrorFn>(dlsym(library, "OrbexLastError"));
        // modeless: the window stays until the module is unloaded
        if (dbSync(0, session.get(), 0) != ORBEX_OK || open(0, 0) != ORBEX_OK
            || libExit() != ORBEX_OK) {
            std::fprintf(stderr, "an export failed: %s\n", lastError ? lastError() : "");
            return 4;
        }
        dlclose(library);
        if (!dlopen(modulePath, RTLD_NOW | RTLD_NOLOAD))
            ++unloaded;
        else
            dlclose(library); // the probe's reference
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    session.reset();
    std::filesystem::remove_all(dir);
    std::printf("rounds=%d unloaded=%d seconds=%.3f per_round_ms=%.2f\n", rounds, unloaded, seconds,
                rounds ? seconds * 1000 / rounds : 0.0);
    return unloaded == rounds ? 0 : 2;
}
