/*
 * Holds the report's SQL as an array of lines and a function that joins them into one text. The
 * inner select finds the sample labels that pass the filters, and the outer one adds the lot
 * number, the user, the period and the totals of each lot. The filters arrive as named parameters,
 * several of them used more than once, so every name here must match what the caller binds.
 */
#pragma once

// The statement of the sample-control report (Q_Relatorio), one entry per line, as the
// report window sends it (lines joined with CR LF). The only copy: the window, the tests and
// the benchmarks all read it from here. Plain C++, so the server's tests need no Qt.
#include <string>

namespace orbex::r210 {

// A comma ends each entry; adjacent literals without one form a single line, so a dropped comma
// joins two lines of SQL. In the filters, 0 for an order or '0' for the product compares the
// column with itself and so lets all pass. The end date adds 0.99999 of a day, which reaches
// 23:59:59. DISTINCT merges the repeats that several sales orders give one sample, before the
// outer sums: samples of 10 and 12 kg in a lot both carry 22 and 2. The (+) joins keep samples
// that have no box, with a weight difference of 0.
inline const char* const kR210Lines[] = {
    "select tmp.* ,",
    "       SUBSTR( orbex_pcp.pkg_lote_separacao.ETIQUETA_LOTE( tmp.data_lote , tmp.codigo_produto "
    ", tmp.sequencia_lote ,tmp.formatacao_lote ), 1, 40 ) numero_lote  ,",
    "       trim(user) usuario ,",
    "       to_char ( :data_inicial, 'DD/MM/YYYY' ) || ' à ' || to_char ( :data_final, "
    "'DD/MM/YYYY' ) p_data  ,",
    "       sum(tmp.peso_liquido) over(partition by tmp.id_lote_separacao) peso_produzido ,",
    "       count(1) over(partition by tmp.id_lote_separacao) quantidade_total_lote",
    "  from(",
    "select distinct l.sequencia_lote ,",
    "       l.data_lote ,",
    "       pr.codigo_produto ,",
    "       pr.codigo_produto || ' ' || pr.descricao descricao_produto ,",
    "       p.sequencia_etiqueta ,",
    "       p.id_pre_etiqueta ,",
    "       lpad(pr.codigo_produto ,  9 , '0') || lpad(p.id_pre_etiqueta , 10 , '0') etiqueta ,",
    "       p.data_criacao data_pre_etiqueta ,",
    "       p.usuario_criacao usuario_pre_etiqueta ,",
    "       p.peso_liquido ,",
    "       p.data_coleta_amostra ,",
    "       p.usuario_coleta_amostra  ,",
    "       le.numero_caixa ,",
    "       le.peso ,",
    "       case when nvl(le.peso,0) > 0 then",
    "          p.peso_liquido - nvl(le.peso,0) else 0 end diferenca_peso ,",
    "       (select max(d.formatacao_lote)",
    "        from orbex_pcp.pre_etiqueta p ,",
    "             orbex_pcp.item_tabela_pcp it ,",
    "             orbex_ven.ordem_venda ov ,",
    "             orbex_pec.destino_abate d",
    "        where p.id_lote_separacao = l.id_lote_separacao",
    "          and it.id_tabela_pcp    = p.id_tabela_pcp",
    "          and ov.id_ordem_venda   = it.id_ordem_venda",
    "          and ov.id_destino_abate = d.id_destino_abate",
    "          and it.sequencial_produto = l.sequencial_produto ) formatacao_lote  ,",
    "       decode(:id_ordem_venda , 0 , '<Todas>' ,  ov.id_ordem_venda   || ' - ' || ov.descricao "
    ") p_ov ,",
    "       decode(:id_tabela_pcp , 0 , '<Todas>' ,   t.id_tabela_pcp   || ' - ' || t.descricao ) "
    "p_tabela_pcp ,",
    "       decode(:codigo_produto , '0' , '<Todos>' ,   :codigo_produto   || ' - ' || "
    "pr.descricao ) p_produto ,",
    "       li.id_linha_producao || ' - ' || li.descricao p_linha_producao  ,",
    "       l.id_lote_separacao",
    "  from orbex_pcp.pre_etiqueta p ,",
    "       orbex_ven.produto pr ,",
    "       orbex_pcp.lote_separacao l ,",
    "       orbex_pcp.producao_automatica pa ,",
    "       orbex_pcp.lote_entrada le ,",
    "       orbex_pcp.tabela_pcp t ,",
    "       orbex_pcp.linha_producao li ,",
    "       orbex_pcp.item_tabela_pcp it ,",
    "       orbex_ven.ordem_venda ov",
    " where pr.sequencial_produto = p.sequencial_produto",
    "   and l.id_lote_separacao   = p.id_lote_separacao",
    "   and pa.id_pre_etiqueta(+) = p.id_pre_etiqueta",
    "   and le.id_lote_entrada(+) = pa.id_lote_entrada",
    "   and p.data_criacao between trunc(:data_inicial) and trunc(:data_final) + 0.99999",
    "   and t.id_tabela_pcp      = p.id_tabela_pcp",
    "   and li.id_linha_producao = t.id_linha_producao",
    "   and li.id_linha_producao = :id_linha_producao",
    "   and pr.codigo_produto    = decode(:codigo_produto , '0' ,pr.codigo_produto , "
    ":codigo_produto )",
    "   and t.id_tabela_pcp      = decode(:id_tabela_pcp , 0 ,t.id_tabela_pcp , :id_tabela_pcp )",
    "   and it.id_tabela_pcp     = t.id_tabela_pcp",
    "   and it.sequencial_produto= pr.sequencial_produto",
    "   and p.amostra = 'S'",
    "   and it.id_ordem_venda    = ov.id_ordem_venda",
    "   and it.id_ordem_venda    = decode(:id_ordem_venda , 0 , it.id_ordem_venda , "
    ":id_ordem_venda )",
    "   and ( ( (:filtra_sem_apontamento = 'S') and (p.data_coleta_amostra is null) ) or",
    "           (:filtra_sem_apontamento = 'N') )",
    "    ) tmp",
    "    order by tmp.id_lote_separacao , tmp.sequencia_etiqueta",
};

// Gives the statement as one text in the encoding of the source, for callers without Qt; the
// window builds its own list from the same array.
inline std::string r210Statement()
{
    std::string text;
    // Each line gets its CR LF, the last one included, so words at the end of one line never touch
    // the next.
    for (const char* line : kR210Lines)
        text += std::string(line) + "\r\n";
    return text;
}

} // namespace orbex::r210
