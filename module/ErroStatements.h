#pragma once

// The statements the error window sends, each on a temporary query on "Data_Base". The only
// copy: the window and its tests read them from here. Plain C++, so the server's tests need
// no Qt.

namespace orbex {

// The wording of a technical message; the parameter 1 is bound as text to the whole message.
inline constexpr const char* kSqlMensagemErro =
    "select orbex.pkg_erro.mensagem_erro(:1) mensagem from dual";
// Has the server record the session's accounting inconsistencies.
inline constexpr const char* kSqlGravaInconsistencia =
    "BEGIN"
    "  ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
    "END;";
// Resets them on the server and empties the session's table once they have been shown.
inline constexpr const char* kSqlZeraInconsistencia =
    "BEGIN"
    "  ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
    "  DELETE ORBEX_FIS.INCONSISTENCIA_CONTABILIZACAO;"
    "END;";

} // namespace orbex
