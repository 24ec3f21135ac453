#pragma once

#include <QDate>
#include <QString>

#include "engine/Model.h"

namespace orbex::db {
class Query;
}
namespace orbex::engine {
class Report;
}

namespace orbex::r210 {

struct FiltrosR210;

// What the R210 PDF says it is, as a reader's title bar and document properties show it:
// title "Controle de Amostras Produção", the user as author, and as subject the line and
// the days chosen ("Linha 3 - DESOSSA, 01/03/2024 à 03/03/2024").
engine::DocumentProperties propriedadesR210(const QString& linha, const QDate& dataInicial,
                                            const QDate& dataFinal, const QString& usuario);

// Puts them on the window's report before a run: the line as the list shows it
// (`descricaoLinha`, numbered by the filters' line), the filters' days, and as author the
// database user the report's open query names (USUARIO, what the page footer prints), or
// when it returned no row, the session's user name.
void aplicaPropriedadesR210(engine::Report& relatorio, db::Query& consulta,
                            const FiltrosR210& filtros, const QString& descricaoLinha);

} // namespace orbex::r210
