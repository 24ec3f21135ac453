/*
 * Checks two routines by direct calls, with no session or database: etiquetaLote builds a lot
 * label from a day, a product, a sequence and a format, and mensagemErro turns the text of an
 * Oracle error into the user's wording. The wordings reach mensagemErro through a callback, so a
 * map can take the place of a table.
 */
#include <gtest/gtest.h>

#include <map>

#include "server/OracleDate.h"
#include "server/Routines.h"

using namespace orbex::server;

TEST(EtiquetaLote, FormatsLaidOutByTheirLetterRuns)
{
    // The 14:30 must leave no trace in the labels; day 61 is 31 + 29 + 1.
    const double firstOfMarch = toDays({2024, 3, 1, 14, 30, 0}); // day 61 of 2024
    struct Case
    {
        const char* format;
        const char* product;
        double sequence;
        const char* lot;
    };
    // A run's length sets the width. In JJJAA-PPPPPP-SSSS day 61 gives 061, the year 24, product
    // 10101 is filled to 010101 and 7 to 0007. A single A keeps only the last digit of 2024, and
    // blanks around the format are dropped.
    const Case cases[] = {
        {"DDMMAA-PPPPP-SSS", "10101", 7, "010324-10101-007"},
        {"JJJAA-PPPPPP-SSSS", "10101", 7, "06124-010101-0007"},
        {"AAAAMMDD/PPPPP/SSS", "10101", 7, "20240301/10101/007"},
        {"LAAJJJ-SSS", "10101", 7, "L24061-007"},
        {"lote DD.MM", "10101", 7, "lote 01.03"},    // lower case is literal text
        {"PPP-SS", "1234567", 1234, "1234567-1234"}, // longer values stay whole
        {"A-SSS", "1", 12, "4-012"},
        {"  DDMMAA-PPPPP-SSS  ", "10101", 7, "010324-10101-007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            etiquetaLote(firstOfMarch, std::string(c.product), c.sequence, std::string(c.format)),
            std::optional<std::string>(c.lot))
            << c.format;
}

TEST(EtiquetaLote, WithoutFormatUsesTheDefaultAndWithoutDataGivesNull)
{
    const double day = toDays({2024, 3, 1});
    // A null and an empty format both mean the default, which gives the same label as
    // DDMMAA-PPPPP-SSS; a missing day, product or sequence gives no label at all.
    EXPECT_EQ(etiquetaLote(day, std::string("10101"), 7, std::nullopt), "010324-10101-007");
    EXPECT_EQ(etiquetaLote(day, std::string("10101"), 7, std::string("")), "010324-10101-007");
    EXPECT_FALSE(etiquetaLote(std::nullopt, std::string("10101"), 7, std::nullopt));
    EXPECT_FALSE(etiquetaLote(day, std::nullopt, 7, std::nullopt));
    EXPECT_FALSE(etiquetaLote(day, std::string("10101"), std::nullopt, std::nullopt));
}

TEST(MensagemErro, WordsTheFirstOracleCodeFromTheTable)
{
    const std::map<int, std::string> table = {
        {942, "Tabela ou visão não encontrada no banco de dados."},
        {904, "Campo inexistente na consulta ({mensagem})."},
        {1722, "Número inválido."},
    };
    // No value for an unknown code leads to the general wording, as for 12345. Code 20001 is not
    // in the table either, yet keeps its own text.
    auto wordingOf = [&](int code) -> std::optional<std::string> {
        const auto it = table.find(code);
        return it == table.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Words before the first code are skipped, and {mensagem} takes what follows "ORA-00904: ". A
    // code needs five digits: ORA-1234 is not taken as one, so that text comes back unchanged, as
    // does a text without a code, less its outer blanks.
    const Case cases[] = {
        {"ORA-00942: table or view does not exist",
         "Tabela ou visão não encontrada no banco de dados."},
        {"General SQL error.\nORA-01722: invalid number\n", "Número inválido."},
        {"ORA-00904: \"X\": invalid identifier",
         "Campo inexistente na consulta (\"X\": invalid identifier)."},
        // Application errors already carry the user's text; the call stack is dropped.
        {"ORA-20001: Saldo insuficiente para a baixa.\nORA-06512: at line 1",
         "Saldo insuficiente para a baixa."},
        {"ORA-12345: something odd",
         "Erro não previsto no banco de dados (ORA-12345): something odd. Informe o suporte "
         "técnico."},
        {"  Access violation at address 0000  ", "Access violation at address 0000"},
        {"ORA-1234: short code", "ORA-1234: short code"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mensagemErro(c.text, wordingOf), c.expected) << c.text;
}
