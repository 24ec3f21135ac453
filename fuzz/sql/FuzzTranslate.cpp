// libFuzzer target: arbitrary text through the Oracle dialect translation, and whatever it
// accepts run on a small in-memory database with the Oracle functions. Expected failures
// are OracleError; anything else (a crash, a sanitizer report, another exception) is a bug.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "server/OracleError.h"
#include "tests/sql/SqlTestDb.h"

using namespace orbex::server::sql;

namespace {

int stopLongRuns(void* counter)
{
    // Cartesian products of the fixture tables must not turn into a hang.
    return ++*static_cast<int*>(counter) > 2000;
}

test::TestDb& database()
{
    static std::unique_ptr<test::TestDb> db = [] {
        auto d = std::make_unique<test::TestDb>();
        d->exec("INSERT INTO orbex_pcp__tabela_pcp VALUES (10, 'Tab 10', 45352, 1), (11, NULL, "
                "45354.5, 2)");
        d->exec(
            "INSERT INTO orbex_ven__produto VALUES (1, '001', 'Carne', 1), (2, '002', 'ação', 0)");
        d->exec("INSERT INTO orbex_pcp__pre_etiqueta (id_pre_etiqueta, peso_liquido, amostra) "
                "VALUES (1, 10, 'S')");
        d->exec("INSERT INTO orbex_pcp__producao_automatica VALUES (1, 900)");
        return d;
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string sql(reinterpret_cast<const char*>(data), size);
    test::TestDb& db = database();
    Translation t;
    try {
        t = translate(sql, db.catalog());
    } catch (const orbex::server::OracleError&) {
        return 0;
    }
    // The session caches translations by text: the same text must give the same statement.
    if (translate(sql, db.catalog()).sqlite != t.sqlite)
        __builtin_trap();
    // Whatever is accepted must also prepare on SQLite: a translation SQLite rejects would
    // be a statement the server cannot run although it said it could.
    int counter = 0;
    sqlite3_progress_handler(db.db(), 100, stopLongRuns, &counter);
    db.exec("BEGIN");
    try {
        std::map<std::string, test::Value> binds;
        for (std::size_t i = 0; i < t.paramNames.size(); ++i)
            binds[t.paramNames[i]] = i % 2 ? test::Value(std::string("01/03/2024"))
                                           : test::Value(double(i));
        db.run(sql, binds);
    } catch (const orbex::server::OracleError& e) {
        // ORA-00600 stands for a SQLite failure without an Oracle meaning: a translation bug.
        if (e.code() == 600) {
            std::fprintf(stderr, "%s\n", e.what());
            __builtin_trap();
        }
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // prepare failures are bugs of the translation; a run stopped by the progress
        // handler is not.
        if (what.rfind("prepare failed", 0) == 0 && what.find("interrupted") == std::string::npos) {
            std::fprintf(stderr, "%s\n", what.c_str());
            __builtin_trap();
        }
    }
    db.exec("ROLLBACK");
    sqlite3_progress_handler(db.db(), 0, nullptr, nullptr);
    return 0;
}
