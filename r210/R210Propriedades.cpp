/*
 * Builds the document properties of the R210 report and puts them on its page setup. The author
 * comes from the open query's USUARIO, else from the connection's user name, so the query must be
 * opened before this runs.
 */
#include "r210/R210Propriedades.h"

#include "db/Database.h"
#include "db/Query.h"
#include "engine/Report.h"
#include "r210/R210Filtros.h"

namespace orbex::r210 {

engine::DocumentProperties propriedadesR210(const QString& linha, const QDate& dataInicial,
                                            const QDate& dataFinal, const QString& usuario)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    engine::DocumentProperties p;
    p.title = QStringLiteral("Controle de Amostras Produção");
    p.author = usuario.trimmed();
    // The arguments are replaced in one call, so a "%2" inside the line's description is printed
    // as it is, not taken as a place marker.
    p.subject = QStringLiteral("Linha %1, %2 à %3")
                    .arg(linha, dataInicial.toString(formato), dataFinal.toString(formato));
    return p;
}

void aplicaPropriedadesR210(engine::Report& relatorio, db::Query& consulta,
                            const FiltrosR210& filtros, const QString& descricaoLinha)
{
    QString usuario;
    if (consulta.isActive() && !consulta.isEmpty())
        usuario = consulta.fieldByName(QStringLiteral("USUARIO")).asString();
    // A blank USUARIO counts as missing too; with no such connection the author stays empty.
    if (usuario.trimmed().isEmpty()) {
        if (const db::Database* conexao = db::Database::findByAlias(QStringLiteral("Data_Base")))
            usuario = conexao->paramValue(QStringLiteral("USER NAME"));
    }
    const QString numero = linhaSql(filtros.linha);
    const QString linha = numero.isEmpty() ? descricaoLinha
                                           : QStringLiteral("%1 - %2").arg(numero, descricaoLinha);
    relatorio.pageSetup().properties = propriedadesR210(linha, filtros.dataInicial,
                                                        filtros.dataFinal, usuario);
}

} // namespace orbex::r210
