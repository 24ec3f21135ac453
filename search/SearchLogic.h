#pragma once

#include <QString>
#include <QStringList>

namespace orbex::search {

// The statement rules of the search dialogs, apart from the windows: the operator lists,
// the predicate, the filter and ordering lines placed between the marker comments, and
// the WHERE/ORDER BY split of the simple search dialog's title sort.
//
// A typed word reaches a statement only inside one string literal with its single quotes
// doubled; names of result columns only as quoted identifiers with their double quotes
// doubled.

inline const QString kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// The nine operators in the order of the search dialog and of the multi-select dialog
// (a caller names one by its 1-based position) ...
const QStringList& operadores();
// ... and in the order of the field and operator search dialog.
const QStringList& operadores2();

// How the word and the column are compared.
enum class CaseMode { Maiusculas, Minusculas, Identico };

// Upper or lower case of the unaccented letters a-z / A-Z only; everything else as typed.
QString asciiUpper(QString text);
QString asciiLower(QString text);

// Leading and trailing blanks and control characters removed.
QString trimControls(const QString& text);

// A string literal holding `text`: single quotes doubled. NUL characters cannot travel in
// statement text and are left out.
QString stringLiteral(const QString& text);

// A result column name as a quoted identifier: "name", double quotes doubled.
QString quotedName(const QString& name);

// The comparison of a filter: LIKE patterns for "Contendo", "Iniciado" and "Finalizado",
// the operator itself for the others, always followed by one string literal of the trimmed
// value and one blank. Percent signs and underscores of the value stay wildcards.
QString Predicado(const QString& operador, const QString& valor);

// The filter line: "WHERE " + the column expression of the case mode + " " + Predicado.
QString linhaFiltro(const QString& coluna, CaseMode modo, const QString& operador,
                    const QString& palavra);

// The lines of a wrapped caller statement: "SELECT * FROM (", sql, ")", the WHERE marker,
// the ORDER BY marker and, when orderField is not blank, ORDER BY "orderField".
QStringList montaSql(const QString& sql, const QString& orderField = QString());
// The multi-select dialog's form: "SELECT T.*  FROM (", sql, ") T ", the two markers.
QStringList montaSqlReport(const QString& sql);

// The index of the last line that is the marker (blanks before it allowed), or -1. A line
// that merely holds the marker's text later on (inside a searched word) is not one.
int linhaDaMarca(const QStringList& lines, const QString& marker);
// The same among the lines before `antes` only.
int linhaDaMarcaAntes(const QStringList& lines, const QString& marker, int antes);

// Puts `filtro` right after the WHERE marker, removing a previous filter: whatever stood
// between the two markers goes. Lines after the ORDER BY marker stay.
QStringList aplicaFiltro(QStringList lines, const QString& filtro);

// Orders by one result column: every line from the ORDER BY marker on is replaced by the
// marker and ORDER BY "field". The filter stays.
QStringList ordenaPorColuna(QStringList lines, const QString& fieldName);

// The multi-select dialog's status condition: " AND <campo> = 1 " with only actives,
// " = 0 " with only inactives, empty with both.
QString linhaSituacao(const QString& campo, bool ativos, bool inativos);

// The simple search dialog's match modes and the LIKE pattern of its WordSearch parameter.
enum class MatchMode { Conteudo, IniciadoPor, FinalizadoPor };
QString padraoPesquisa(const QString& palavra, MatchMode modo);

// The parts of a statement text split at the first "where" and the first "order by"
// (letters A-Z compared without case, no word boundaries).
struct PartesSql
{
    QString cabeca;    // text before the split point
    QString filtro;    // the WHERE text
    QString ordenacao; // the ORDER BY text
};
PartesSql separaSql(const QString& text);

// The statement of a title click on `fieldName` in the simple search dialog: the head,
// the old filter, and " order by "field" ASC /* ORDER ASC */", or DESC when the text was
// already ordered ascending by that field. `text` is the statement's lines joined by line
// breaks, ending with one.
QString ordenarGridSql(const QString& text, const QString& fieldName);

} // namespace orbex::search
