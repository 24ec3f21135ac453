-- Tables private to one session, created in the TEMP schema of each connection: no other
-- session sees their rows, and they are gone when the session ends.

-- Session parameters the host leaves for the module (name, value, position).
CREATE TEMP TABLE orbex__orbex_session (
    name     VARCHAR2(100),
    c_value  VARCHAR2(4000),
    n_value  NUMBER
);

-- The accounting inconsistencies shown to this session's user: filled by
-- ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia from the pending ones of the
-- session's company.
CREATE TEMP TABLE orbex_fis__inconsistencia_contabilizacao (
    codigo_empresa  INTEGER,
    data            DATE,
    chave           NUMBER,
    especie         VARCHAR2(40),
    documento       VARCHAR2(40),
    descricao_erro  VARCHAR2(4000)
);

-- Where each of those rows came from (not reachable from SQL sessions): zera_inconsistencia
-- takes exactly the shown ones off the pending list.
CREATE TEMP TABLE orbex_session_inconsistencia_origem (
    linha                       INTEGER PRIMARY KEY, -- rowid in the table above
    id_inconsistencia_pendente  INTEGER NOT NULL
);
