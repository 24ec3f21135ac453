#pragma once

// The statements the data module and the server helpers send, each on its own temporary
// query on "Data_Base". The only copy: the module and its tests read them from here. Plain
// C++, so the server's tests need no Qt.

namespace orbex {

// Sets the session's date and number formats (after the role, on every connection).
inline constexpr const char* kSqlSetNlsParameters = "BEGIN ORBEX.SET_NLS_PARAMETERS; END;";
// Makes a company the session's current one; :empresa is bound as a number.
inline constexpr const char* kSqlSetEmpresa = "BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(:empresa); END;";
// The name of a company (NomeEmpresa); :empresa is bound as a number.
inline constexpr const char* kSqlNomeEmpresa =
    "select RAZAO_SOCIAL NOME from ORBEX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa";
// The logo of the current company (LogotipoEmpresa), in two lines.
inline constexpr const char* kSqlLogotipoEmpresa[] = {
    "SELECT LOGOTIPO FROM ORBEX_FIS.EMPRESA",
    " WHERE CODIGO_EMPRESA = ORBEX.PKG_ORBEX.GET_EMPRESA",
};
// The session's current company (EmpresaAtual).
inline constexpr const char* kSqlEmpresaAtual =
    "select ORBEX.PKG_ORBEX.Get_Empresa EMPRESA from dual";
// The server's clock (DataHoraServidor).
inline constexpr const char* kSqlDataHoraServidor = "SELECT SYSDATE \"Data\" FROM DUAL";

} // namespace orbex
