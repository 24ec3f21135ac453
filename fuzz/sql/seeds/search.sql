SELECT * FROM (
select t.id_tabela_pcp "Código", t.descricao "Descrição" from orbex_pcp.tabela_pcp t
)
/* Clausula WHERE */
WHERE Upper("Descrição") LIKE '%TAB%' 
/* Clausula ORDER BY */
ORDER BY "Código"