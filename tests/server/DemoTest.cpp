/*
 * Generates demo plants with createDemoDatabase and queries the finished files to see that the
 * awkward cases are there, that recent data does not depend on the plant's size, and that an
 * existing file is left alone. The two tests that inspect data pin the last day to kLastDay, which
 * makes their date checks repeatable. Db reads the results back, either as one number or as rows
 * flattened to text for comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sqlite3.h>

#include "server/Demo.h"
#include "server/OracleDate.h"
#include "tests/support/TempDir.h"

using namespace orbex::server;

namespace {

// Opens the file read-only, so a check can't alter the plant it examines.
struct Db
{
    sqlite3* db = nullptr;
    explicit Db(const std::string& file)
    {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    ~Db() { sqlite3_close(db); }
    // Returns the first column of the first row, or -1 when the statement can't be prepared or
    // gives no row. As the expectations are all for 0 or more, a broken query fails them and can't
    // pass as an empty result.
    long long count(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        long long value = -1;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    // Turns each row into one string with "|" after every column and "null" for NULL, so a row of
    // 3, NULL, 20 becomes "3|null|20|". Whole results can then be compared as vectors, and a
    // mismatch prints readably.
    std::vector<std::string> rows(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        std::vector<std::string> out;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The pointer is valid only until the next step or finalize, so the text is copied
                // into row at once.
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row += std::string(text ? reinterpret_cast<const char*>(text) : "null") + "|";
            }
            out.push_back(row);
        }
        sqlite3_finalize(stmt);
        return out;
    }
};

// As a day number this is 45360, which divides by 7 without remainder. Saturdays therefore give 0
// and Sundays 1, the value the Sunday check looks for.
const double kLastDay = toDays({2024, 3, 9}); // a Saturday

} // namespace

TEST(Demo, DefaultPlantHoldsEveryKindOfCase)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("demo.db").toStdString();
    DemoOptions options;
    options.lastDay = kLastDay;
    const DemoSummary summary = createDemoDatabase(file, options);
    // samples is not set here, so this also pins the default of 2000.
    EXPECT_EQ(summary.samples, 2000);
    // With no password in the options one is generated and handed back in the summary.
    EXPECT_TRUE(summary.rolePasswordGenerated);
    EXPECT_GE(summary.rolePassword.size(), 12u);
    // No file with the .partial suffix may stay beside the finished database.
    EXPECT_FALSE(std::filesystem::exists(file + ".partial"));

    Db db(file);
    // The number of samples is exact, while the labels that are not samples only have to outnumber
    // them.
    EXPECT_EQ(db.count("SELECT count(*) FROM orbex_pcp__pre_etiqueta WHERE amostra = 'S'"), 2000);
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_pcp__pre_etiqueta WHERE amostra = 'N'"), 2000);
    // One company with a logo (a bitmap), one the demo user may not see.
    EXPECT_EQ(db.count("SELECT count(*) FROM orbex_fis__empresa WHERE substr(logotipo, 1, 2) = "
                       "CAST('BM' AS BLOB)"),
              1);
    // Counts companies without an access row for user ORBEX; exactly one must be hidden.
    EXPECT_EQ(db.count("SELECT count(*) FROM orbex_fis__empresa e WHERE NOT EXISTS (SELECT 1 "
                       "FROM orbex__usuario_empresa u WHERE u.usuario = 'ORBEX' "
                       "AND u.codigo_empresa = e.codigo_empresa)"),
              1);
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_pcp__linha_producao WHERE ativa = 0"), 0);
    EXPECT_GE(db.count("SELECT count(DISTINCT tipo_processo) FROM orbex_pcp__linha_producao"), 3);
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_ven__produto WHERE utiliza_pre_pesagem = 0"), 0);
    EXPECT_GT(
        db.count("SELECT count(*) FROM orbex_pec__destino_abate WHERE formatacao_lote IS NULL"), 0);
    // PCP tables over several months.
    EXPECT_GT(db.count("SELECT max(data_programacao) - min(data_programacao) FROM "
                       "orbex_pcp__tabela_pcp"),
              60);
    // The newest PCP table falls on the requested last day itself, not merely near it.
    EXPECT_EQ(db.count("SELECT max(data_programacao) FROM orbex_pcp__tabela_pcp"),
              static_cast<long long>(kLastDay));
    // Samples collected and not, boxes missing and of weight 0.
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_pcp__pre_etiqueta WHERE amostra = 'S' "
                       "AND data_coleta_amostra IS NULL"),
              100);
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_pcp__pre_etiqueta WHERE amostra = 'S' "
                       "AND data_coleta_amostra IS NOT NULL"),
              100);
    // NOT EXISTS finds samples that have no link to a box at all, a different case from the linked
    // box of weight 0 checked next.
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_pcp__pre_etiqueta p WHERE amostra = 'S' "
                       "AND NOT EXISTS (SELECT 1 FROM orbex_pcp__producao_automatica a "
                       "WHERE a.id_pre_etiqueta = p.id_pre_etiqueta)"),
              10);
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_pcp__lote_entrada WHERE peso = 0"), 0);
    // Products on two sales orders of one PCP table.
    EXPECT_GT(db.count("SELECT count(*) FROM (SELECT 1 FROM orbex_pcp__item_tabela_pcp "
                       "GROUP BY id_tabela_pcp, sequencial_produto HAVING count(*) > 1)"),
              10);
    // Nothing on Sundays; creation within the day of its PCP table.
    EXPECT_EQ(db.count("SELECT count(*) FROM orbex_pcp__tabela_pcp "
                       "WHERE CAST(data_programacao AS INTEGER) % 7 = 1"),
              0);
    // Counts labels outside the half-open day of their table. A table dated 45360 accepts 45360.0
    // up to, but not including, 45361.0.
    EXPECT_EQ(db.count("SELECT count(*) FROM orbex_pcp__pre_etiqueta p JOIN "
                       "orbex_pcp__tabela_pcp t USING (id_tabela_pcp) "
                       "WHERE p.data_criacao < t.data_programacao "
                       "OR p.data_criacao >= t.data_programacao + 1"),
              0);
    EXPECT_GT(db.count("SELECT count(*) FROM orbex_fis__inconsistencia_pendente"), 0);
}

TEST(Demo, SameSeedGivesTheSameLastWeekWhateverTheSize)
{
    orbex::test::TempDir dir;
    const std::string small = dir.path("small.db").toStdString();
    const std::string large = dir.path("large.db").toStdString();
    DemoOptions options;
    options.lastDay = kLastDay;
    options.samples = 300;
    createDemoDatabase(small, options);
    // Only the sample count changes between the two calls; the same options object keeps the seed
    // and the last day equal.
    options.samples = 3000;
    createDemoDatabase(large, options);

    // Ids serve for joining and filtering but are not selected, so the two plants may number their
    // rows differently and still match. The left joins keep labels without a box, with "null" as
    // the weight. The lower bound is 45360 - 6 = 45354, the Sunday that starts the week.
    const std::string lastWeek =
        "SELECT p.sequencia_etiqueta, p.data_criacao, p.peso_liquido, p.amostra, "
        "       p.data_coleta_amostra, l.sequencia_lote, e.peso "
        "  FROM orbex_pcp__pre_etiqueta p "
        "  JOIN orbex_pcp__tabela_pcp t ON t.id_tabela_pcp = p.id_tabela_pcp "
        "  JOIN orbex_pcp__lote_separacao l ON l.id_lote_separacao = p.id_lote_separacao "
        "  LEFT JOIN orbex_pcp__producao_automatica a ON a.id_pre_etiqueta = p.id_pre_etiqueta "
        "  LEFT JOIN orbex_pcp__lote_entrada e ON e.id_lote_entrada = a.id_lote_entrada "
        " WHERE t.id_linha_producao = 1 AND p.data_criacao >= "
        + std::to_string(kLastDay - 6) + " ORDER BY p.data_criacao, p.sequencia_etiqueta";
    const std::vector<std::string> a = Db(small).rows(lastWeek);
    const std::vector<std::string> b = Db(large).rows(lastWeek);
    // Guards the comparison below, which two empty results would also satisfy.
    EXPECT_GT(a.size(), 20u);
    EXPECT_EQ(a, b);
}

TEST(Demo, RefusesAnExistingFile)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("demo.db").toStdString();
    {
        // The content is plain text, so the refusal has to cover any existing file and not just a
        // database.
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fputs("keep me", f);
        // Closing flushes the text to disk before the generator looks at the file.
        std::fclose(f);
    }
    DemoOptions options;
    options.samples = 10;
    EXPECT_THROW(createDemoDatabase(file, options), std::runtime_error);
    // "keep me" is 7 bytes, as fputs writes no terminator; another size would mean the file had
    // been touched.
    EXPECT_EQ(std::filesystem::file_size(file), 7u);
}
