#pragma once

#include <string>
#include <vector>

namespace orbex::test {

// The columns of the R210 report query, in order, as the report's layout reads them.
// clang-format off (a table, eight to a line)
inline const std::vector<std::string> kR210Columns = {"SEQUENCIA_LOTE",
                                                      "DATA_LOTE",
                                                      "CODIGO_PRODUTO",
                                                      "DESCRICAO_PRODUTO",
                                                      "SEQUENCIA_ETIQUETA",
                                                      "ID_PRE_ETIQUETA",
                                                      "ETIQUETA",
                                                      "DATA_PRE_ETIQUETA",
                                                      "USUARIO_PRE_ETIQUETA",
                                                      "PESO_LIQUIDO",
                                                      "DATA_COLETA_AMOSTRA",
                                                      "USUARIO_COLETA_AMOSTRA",
                                                      "NUMERO_CAIXA",
                                                      "PESO",
                                                      "DIFERENCA_PESO",
                                                      "FORMATACAO_LOTE",
                                                      "P_OV",
                                                      "P_TABELA_PCP",
                                                      "P_PRODUTO",
                                                      "P_LINHA_PRODUCAO",
                                                      "ID_LOTE_SEPARACAO",
                                                      "NUMERO_LOTE",
                                                      "USUARIO",
                                                      "P_DATA",
                                                      "PESO_PRODUZIDO",
                                                      "QUANTIDADE_TOTAL_LOTE"};
// clang-format on

} // namespace orbex::test
