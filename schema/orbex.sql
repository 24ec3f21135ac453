-- The Orbex database of the embedded server, in SQLite's own dialect.
--
-- Oracle schemas become name prefixes: the table orbex_pcp.pre_etiqueta is stored as
-- orbex_pcp__pre_etiqueta, and the server maps every Oracle name to its stored name before
-- a statement runs. Declared types tell the server how to hand values back:
--   INTEGER        whole numbers (keys)           NUMBER   numbers (weights, flags)
--   VARCHAR2(n)    text ('' is stored as NULL)    DATE     days since 30/12/1899, the
--   BLOB           pictures                                fraction is the time of day
-- Columns beyond the ones the module reads are nullable or defaulted, so that a plant
-- export that names only those columns loads as it is.

-- Settings of this server (schema version, role password hash). Not visible to SQL
-- sessions: the catalog only lists the Oracle schemas' tables.
CREATE TABLE orbex_server_settings (
    name  TEXT PRIMARY KEY,
    value TEXT
);

-- Oracle's one-row table.
CREATE TABLE dual (
    dummy VARCHAR2(1) DEFAULT 'X'
);
INSERT INTO dual (dummy) VALUES ('X');
CREATE TRIGGER dual_one_row_insert BEFORE INSERT ON dual
BEGIN SELECT RAISE(ABORT, 'dual holds exactly one row'); END;
CREATE TRIGGER dual_one_row_delete BEFORE DELETE ON dual
BEGIN SELECT RAISE(ABORT, 'dual holds exactly one row'); END;

-- ---------------------------------------------------------------- orbex_fis
CREATE TABLE orbex_fis__empresa (
    codigo_empresa  INTEGER PRIMARY KEY,
    razao_social    VARCHAR2(100),
    nome_fantasia   VARCHAR2(60),
    logotipo        BLOB
);

-- The pending accounting inconsistencies of each company, as the accounting routines
-- leave them; grava_inconsistencia copies a company's rows into the session's
-- orbex_fis.inconsistencia_contabilizacao, zera_inconsistencia takes the copied ones away.
CREATE TABLE orbex_fis__inconsistencia_pendente (
    id_inconsistencia_pendente INTEGER PRIMARY KEY,
    codigo_empresa  INTEGER NOT NULL,
    data            DATE,
    chave           NUMBER,
    especie         VARCHAR2(40),
    documento       VARCHAR2(40),
    descricao_erro  VARCHAR2(4000)
);
CREATE INDEX orbex_fis__inconsistencia_pendente_empresa
    ON orbex_fis__inconsistencia_pendente (codigo_empresa);

-- ---------------------------------------------------------------- orbex
-- Which companies each database user may see (ORBEX.PERMISSAO_EMPRESA).
CREATE TABLE orbex__usuario_empresa (
    usuario         VARCHAR2(30) NOT NULL,
    codigo_empresa  INTEGER NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- The user's wording of each server error (orbex.pkg_erro.mensagem_erro). The text may
-- hold {mensagem}, replaced by the error's own text after its code.
CREATE TABLE orbex__mensagem_erro (
    codigo_erro  INTEGER PRIMARY KEY,
    mensagem     VARCHAR2(2000) NOT NULL
);

-- ---------------------------------------------------------------- orbex_pec
CREATE TABLE orbex_pec__destino_abate (
    id_destino_abate  INTEGER PRIMARY KEY,
    descricao         VARCHAR2(60),
    formatacao_lote   VARCHAR2(40)
);

-- ---------------------------------------------------------------- orbex_ven
CREATE TABLE orbex_ven__produto (
    sequencial_produto   INTEGER PRIMARY KEY,
    codigo_produto       VARCHAR2(20),
    descricao            VARCHAR2(100),
    utiliza_pre_pesagem  NUMBER DEFAULT 0
);
CREATE INDEX orbex_ven__produto_codigo ON orbex_ven__produto (codigo_produto);

CREATE TABLE orbex_ven__ordem_venda (
    id_ordem_venda    INTEGER PRIMARY KEY,
    descricao         VARCHAR2(100),
    id_destino_abate  INTEGER,
    codigo_empresa    INTEGER,
    data_emissao      DATE
);
CREATE INDEX orbex_ven__ordem_venda_descricao ON orbex_ven__ordem_venda (descricao);

-- ---------------------------------------------------------------- orbex_pcp
CREATE TABLE orbex_pcp__linha_producao (
    id_linha_producao  INTEGER PRIMARY KEY,
    codigo_empresa     INTEGER,
    descricao          VARCHAR2(60),
    ativa              NUMBER DEFAULT 1,
    tipo_processo      VARCHAR2(1)
);
CREATE INDEX orbex_pcp__linha_producao_empresa
    ON orbex_pcp__linha_producao (codigo_empresa);

-- Production orders: one PCP table per line and programming day.
CREATE TABLE orbex_pcp__tabela_pcp (
    id_tabela_pcp      INTEGER PRIMARY KEY,
    descricao          VARCHAR2(100),
    data_programacao   DATE,
    id_linha_producao  INTEGER
);
CREATE INDEX orbex_pcp__tabela_pcp_linha
    ON orbex_pcp__tabela_pcp (id_linha_producao, data_programacao);

CREATE TABLE orbex_pcp__item_tabela_pcp (
    id_item_tabela_pcp  INTEGER PRIMARY KEY,
    id_tabela_pcp       INTEGER,
    id_ordem_venda      INTEGER,
    sequencial_produto  INTEGER,
    quantidade          NUMBER
);
CREATE INDEX orbex_pcp__item_tabela_pcp_tabela
    ON orbex_pcp__item_tabela_pcp (id_tabela_pcp, sequencial_produto, id_ordem_venda);
CREATE INDEX orbex_pcp__item_tabela_pcp_ordem
    ON orbex_pcp__item_tabela_pcp (id_ordem_venda);

-- Separation lots: the lot of one product on one day.
CREATE TABLE orbex_pcp__lote_separacao (
    id_lote_separacao   INTEGER PRIMARY KEY,
    sequencia_lote      NUMBER,
    data_lote           DATE,
    sequencial_produto  INTEGER
);

-- Pre-labels, printed before weighing; amostra 'S' marks the ones drawn as samples.
CREATE TABLE orbex_pcp__pre_etiqueta (
    id_pre_etiqueta         INTEGER PRIMARY KEY,
    id_lote_separacao       INTEGER,
    id_tabela_pcp           INTEGER,
    sequencial_produto      INTEGER,
    sequencia_etiqueta      NUMBER,
    data_criacao            DATE,
    usuario_criacao         VARCHAR2(30),
    peso_liquido            NUMBER,
    amostra                 VARCHAR2(1) DEFAULT 'N',
    data_coleta_amostra     DATE,
    usuario_coleta_amostra  VARCHAR2(30)
);
-- The report reaches the samples of a line through its PCP tables, then by date.
CREATE INDEX orbex_pcp__pre_etiqueta_tabela
    ON orbex_pcp__pre_etiqueta (id_tabela_pcp, amostra, data_criacao);
CREATE INDEX orbex_pcp__pre_etiqueta_lote
    ON orbex_pcp__pre_etiqueta (id_lote_separacao);

-- Registered boxes (entry lots) and the automatic production record that ties a
-- pre-label to its box.
CREATE TABLE orbex_pcp__lote_entrada (
    id_lote_entrada  INTEGER PRIMARY KEY,
    numero_caixa     NUMBER,
    peso             NUMBER,
    data_entrada     DATE
);

CREATE TABLE orbex_pcp__producao_automatica (
    id_producao_automatica  INTEGER PRIMARY KEY,
    id_pre_etiqueta         INTEGER,
    id_lote_entrada         INTEGER
);
CREATE INDEX orbex_pcp__producao_automatica_etiqueta
    ON orbex_pcp__producao_automatica (id_pre_etiqueta);
