#pragma once

// The statement pieces of the sample report's filters, exactly as the window has always sent
// them (blanks included). The only copy: the window, the tests and the benchmarks read them
// from here. Plain C++, so the server's tests need no Qt.

namespace orbex::r210 {

// The line list (Q_Linha), one entry per line.
inline const char* const kLinha[] = {
    "select /*PRG#8425*/ *",
    " from(",
    "select l.id_linha_producao,",
    "       l.codigo_empresa,",
    "       l.descricao descricao,",
    "       decode(l.codigo_empresa, ORBEX.PKG_ORBEX.Get_Empresa, 1, 2) campo_ordem",
    "from orbex_pcp.linha_producao l,",
    "     orbex_fis.empresa e",
    "where l.codigo_empresa = e.codigo_empresa",
    "  AND l.Ativa=1",
    "  and l.tipo_processo = 'D'",
    "  AND ORBEX.PERMISSAO_EMPRESA( e.codigo_empresa) = 1",
    ")order by campo_ordem, descricao",
};
// The look-ups of the filters' search dialogs, around the dates, line and order the
// window puts between them.
inline const char* const kPesquisaOP =
    "select t.id_tabela_pcp \"Código\" ,                           t.descricao "
    "\"Descrição\" ,                            t.data_programacao \"Data "
    "Programação\"           from orbex_pcp.tabela_pcp t                         "
    "where t.data_programacao  between ";
inline const char* const kPesquisaOPOrdem =
    " order by  \"Data Programação\" desc                   ";
inline const char* const kPesquisaOV =
    "select DISTINCT ov.id_ordem_venda \"Código\" ,             ov.descricao "
    "\"Descrição\"            from orbex_ven.ordem_venda ov  ,               "
    "orbex_pcp.item_tabela_pcp it ,             orbex_pcp.tabela_pcp t                  "
    "where ov.id_ordem_venda  = it.id_ordem_venda       and t.id_tabela_pcp    = "
    "it.id_tabela_pcp         and t.id_tabela_pcp    = decode( ";
inline const char* const kPesquisaOVOrdem = "  order by ov.descricao   ";
// The condition that checks a typed sales order (with the PCP table's number after it).
inline const char* const kCondicaoOV =
    " ov.id_ordem_venda  = it.id_ordem_venda       and t.id_tabela_pcp    = "
    "it.id_tabela_pcp         and t.id_tabela_pcp    = decode( ";
inline const char* const kPesquisaProduto =
    "select /*PRG #8386*/ p.codigo_produto \"Código\", p.descricao \"Descrição\" "
    "from orbex_ven.produto p where utiliza_pre_pesagem = 1  order by descricao ";

} // namespace orbex::r210
