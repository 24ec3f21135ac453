#pragma once

// The statement of Q_Inconsistencia, line by line: the session's accounting inconsistencies
// with the first 250 characters of each description for the grid. The only copy: the window
// and its tests read it from here. Plain C++, so the server's tests need no Qt.

namespace orbex {

inline constexpr const char* kSqlInconsistenciaLinhas[] = {
    "select i.*,",
    "       substr(i.descricao_erro, 1, 250) descricao",
    "  from orbex_fis.inconsistencia_contabilizacao i",
    "order by i.data,",
    "         i.especie",
    " ",
};

} // namespace orbex
