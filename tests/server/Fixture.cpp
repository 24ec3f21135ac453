/*
 * Builds a small plant with known contents and hands out copies of it. buildFixture creates the
 * schema, then loads all rows from one SQL script in which d() writes the dates as day numbers.
 * copyFixture builds that database on its first call and afterwards only copies the file, so tests
 * get separate plants without paying for the build each time. A bad date throws, while failing SQL
 * is recorded as a test failure.
 */
#include "tests/server/Fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <sqlite3.h>

#include "server/Database.h"
#include "server/OracleDate.h"
#include "tests/support/TempDir.h"

namespace orbex::test {

// Throws with the offending text when parsing fails, so a mistyped date can't enter the plant as
// some other day. "01/03/2024" gives 45352, and a time adds its fraction of a day: 12:00:00 makes
// it 45352.5.
double day(const char* text)
{
    const std::optional<double> days = server::parseDateTime(text);
    if (!days)
        throw std::invalid_argument(text);
    return *days;
}

namespace {
// Writes a date as an SQL number. One second is about 0.0000115741 of a day, so ten decimals keep
// 23:59:59 distinct from the following midnight, which the range edges in the script depend on.
std::string d(const char* text)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.10f", day(text));
    return buffer;
}
} // namespace

// The file must not exist yet, because createDatabase refuses to overwrite. Several inserts give
// no column list and so follow the declared column order; a change to those tables in the schema
// has to be matched here.
void buildFixture(const std::string& file)
{
    server::createDatabase(file, std::string(kFixtureRolePassword));
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string script =
        "INSERT INTO orbex_fis__empresa (codigo_empresa, razao_social, logotipo) VALUES "
        " (1, 'Frigorífico Teste Ltda', CAST('BM-logo' AS BLOB)),"
        " (2, 'Filial Dois Ltda', NULL),"
        " (3, 'Proibida S.A.', NULL);"
        "INSERT INTO orbex__usuario_empresa VALUES ('TESTE', 1), ('teste', 2), ('OUTRO', 3);"
        "INSERT INTO orbex_pcp__linha_producao VALUES"
        " (1, 1, 'Desossa A', 1, 'D'),"
        " (2, 2, 'Desossa B', 1, 'D'),"
        " (3, 1, 'Abate', 1, 'A'),"
        " (4, 1, 'Desossa Velha', 0, 'D'),"
        " (5, 3, 'Desossa Proibida', 1, 'D'),"
        " (6, 1, 'Ciclo', 1, 'D');"
        "INSERT INTO orbex_ven__produto VALUES"
        " (1, '10101', 'Picanha', 1),"
        " (2, '10102', 'Alcatra', 1),"
        " (3, '30101', 'Carcaça', 0);"
        "INSERT INTO orbex_pec__destino_abate VALUES"
        " (1, 'Mercado Interno', 'DDMMAA-PPPPP-SSS'),"
        " (2, 'União Europeia', 'JJJAA-PPPPPP-SSSS'),"
        " (3, 'Sem formato', NULL);"
        "INSERT INTO orbex_ven__ordem_venda (id_ordem_venda, descricao, id_destino_abate) VALUES"
        " (100, 'PV Mercado', 1), (101, 'PV Europa', 2), (102, 'PV Outra linha', 1);"
        "INSERT INTO orbex_pcp__tabela_pcp VALUES"
        " (10, 'PCP A 01/03', "
        + d("01/03/2024")
        + ", 1),"
          " (11, 'PCP A 03/03', "
        + d("03/03/2024")
        + ", 1),"
          " (12, 'PCP B 02/03', "
        + d("02/03/2024")
        + ", 2);"
          "INSERT INTO orbex_pcp__item_tabela_pcp (id_tabela_pcp, id_ordem_venda, "
          "sequencial_produto) VALUES"
          " (10, 100, 1), (10, 101, 1), (10, 100, 2), (11, 100, 1), (12, 102, 1);"
          "INSERT INTO orbex_pcp__lote_separacao VALUES"
          " (1000, 1, "
        + d("01/03/2024")
        + ", 1),"
          " (1001, 2, "
        + d("01/03/2024")
        + ", 2),"
          " (1002, 1, "
        + d("03/03/2024")
        + ", 1),"
          " (1003, 1, "
        + d("02/03/2024")
        + ", 1);"
          "INSERT INTO orbex_pcp__pre_etiqueta VALUES"
          " (1, 1000, 10, 1, 1, "
        + d("01/03/2024 00:00:00") + ", 'OP1', 20, 'S', " + d("01/03/2024 08:00:00")
        + ", 'CQ'),"
          " (2, 1000, 10, 1, 2, "
        + d("01/03/2024 10:00:00")
        + ", 'OP1', 21, 'N', NULL, NULL),"
          " (3, 1000, 10, 1, 3, "
        + d("01/03/2024 11:00:00")
        + ", 'OP2', 22, 'S', NULL, NULL),"
          " (4, 1001, 10, 2, 1, "
        + d("01/03/2024 12:00:00")
        + ", 'OP2', 18, 'S', NULL, NULL),"
          " (5, 1002, 11, 1, 1, "
        + d("03/03/2024 23:59:59") + ", 'OP1', 25, 'S', " + d("04/03/2024 07:00:00")
        + ", 'CQ'),"
          " (6, 1002, 11, 1, 2, "
        + d("04/03/2024 00:00:00")
        + ", 'OP1', 26, 'S', NULL, NULL),"
          " (7, 1003, 12, 1, 1, "
        + d("02/03/2024 09:00:00")
        + ", 'OP3', 30, 'S', NULL, NULL),"
          " (8, 1000, 10, 1, 4, "
        + d("29/02/2024 23:59:59")
        + ", 'OP1', 19, 'S', NULL, NULL);"
          "INSERT INTO orbex_pcp__lote_entrada VALUES"
          " (500, 9001, 19.5, NULL), (501, 9002, 0, NULL), (502, 9003, 24, NULL);"
          "INSERT INTO orbex_pcp__producao_automatica (id_pre_etiqueta, id_lote_entrada) VALUES"
          " (1, 500), (4, 501), (5, 502);"
          "INSERT INTO orbex_fis__inconsistencia_pendente (codigo_empresa, data, chave, especie, "
          " documento, descricao_erro) VALUES"
          " (1, "
        + d("02/03/2024")
        + ", 2, 'NF-e', '0002', 'Conta não informada'),"
          " (1, "
        + d("01/03/2024")
        + ", 1, 'CT-e', '0001', 'Centro de custo inativo'),"
          " (2, "
        + d("01/03/2024") + ", 3, 'NF-e', '0003', 'Outra empresa');";
    char* message = nullptr;
    // sqlite3_exec stops at the first statement that fails, and the ones before it stay applied.
    // ADD_FAILURE does not return, so the connection is still closed below.
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << "fixture: " << (message ? message : "");
        sqlite3_free(message);
    }
    // With the last connection closed, everything written is in the main file, which is the only
    // file copyFixture copies.
    sqlite3_close(db);
}

} // namespace orbex::test

namespace orbex::test {

void copyFixture(const std::string& file)
{
    // Static, so the directory holding the master copy lasts until the program ends and is shared
    // by all callers.
    static std::unique_ptr<TempDir> dir;
    static std::string master;
    // A null dir marks the first call; the build runs just then.
    if (!dir) {
        dir = std::make_unique<TempDir>();
        master = dir->path("fixture.db").toStdString();
        buildFixture(master);
    }
    // Without copy options this throws if the target exists, so each caller needs a fresh path.
    std::filesystem::copy_file(master, file);
}

} // namespace orbex::test
