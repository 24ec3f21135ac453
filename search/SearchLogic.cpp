/*
 * Builds and edits the SQL text of the searches, without touching a database. One path works on
 * lists of lines: montaSql or montaSqlReport wraps the caller's statement and adds two marker
 * lines, after which aplicaFiltro and ordenaPorColuna can replace filter and ordering in either
 * order, as often as needed. The other path, separaSql and ordenarGridSql, takes plain statement
 * text apart at its WHERE and ORDER BY words. The functions keep no state between calls;
 * everything they need is in the text passed in.
 */
#include "search/SearchLogic.h"

#include <algorithm>

namespace orbex::search {

// Predicado compares these words literally, so a word changed here must change there too, or it
// would land in the SQL as an operator. Positions differ between the lists: "Contendo" is third
// here and first in operadores2.
const QStringList& operadores()
{
    static const QStringList list = {
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>"),
    };
    return list;
}

const QStringList& operadores2()
{
    static const QStringList list = {
        QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
        QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>"),
    };
    return list;
}

// Changes a to z only; accented letters stay as they are. Each character is replaced by one
// character, so the length is kept.
QString asciiUpper(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return text;
}

QString asciiLower(QString text)
{
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text;
}

// Drops every character up to and including the space from both ends. A text made only of such
// characters comes out empty, as `begin` then meets `end`.
QString trimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString stringLiteral(const QString& text)
{
    // Doubling the quotes keeps a quote in the word from ending the literal: d'agua becomes
    // 'd''agua'.
    QString body = text;
    body.remove(QChar(u'\0'));
    body.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + body + QLatin1Char('\'');
}

QString quotedName(const QString& name)
{
    QString body = name;
    body.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + body + QLatin1Char('"');
}

// The value is trimmed and quoted for every operator. "ab" gives LIKE '%ab%' for "Contendo", LIKE
// 'ab%' for "Iniciado" and = 'ab' for "=". The trailing space keeps later text apart.
QString Predicado(const QString& operador, const QString& valor)
{
    const QString value = trimControls(valor);
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + stringLiteral(percent + value + percent)
               + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + stringLiteral(value + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + stringLiteral(percent + value) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + stringLiteral(value) + QLatin1Char(' ');
}

// Column and word are folded the same way, or they could not match. Column NOME, Maiusculas,
// "Contendo" and "ab" give WHERE Upper("NOME") LIKE '%AB%'.
QString linhaFiltro(const QString& coluna, CaseMode modo, const QString& operador,
                    const QString& palavra)
{
    QString expressao;
    QString valor;
    switch (modo) {
    case CaseMode::Maiusculas:
        expressao = QStringLiteral("Upper(") + quotedName(coluna) + QLatin1Char(')');
        valor = asciiUpper(palavra);
        break;
    case CaseMode::Minusculas:
        expressao = QStringLiteral("Lower(") + quotedName(coluna) + QLatin1Char(')');
        valor = asciiLower(palavra);
        break;
    case CaseMode::Identico:
        expressao = quotedName(coluna);
        valor = palavra;
        break;
    }
    return QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + Predicado(operador, valor);
}

QStringList montaSql(const QString& sql, const QString& orderField)
{
    QStringList lines = {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), kMarcaWhere,
                         kMarcaOrderBy};
    // The ordering goes after its marker, where ordenaPorColuna later cuts it off; a blank name
    // leaves the statement unordered.
    const QString order = orderField.trimmed();
    if (!order.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + quotedName(order));
    return lines;
}

QStringList montaSqlReport(const QString& sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), kMarcaWhere,
            kMarcaOrderBy};
}

// Searches from the end because the markers stand after the caller's statement; a similar line
// inside that statement is passed over. Gives -1 when there is none.
int linhaDaMarca(const QStringList& lines, const QString& marker)
{
    return linhaDaMarcaAntes(lines, marker, int(lines.size()));
}

// `antes` itself is excluded, and a value beyond the list is cut to its size; 0 finds nothing.
int linhaDaMarcaAntes(const QStringList& lines, const QString& marker, int antes)
{
    for (int i = std::min(antes, int(lines.size())) - 1; i >= 0; --i) {
        if (lines.at(i).trimmed().startsWith(marker))
            return i;
    }
    return -1;
}

QStringList aplicaFiltro(QStringList lines, const QString& filtro)
{
    int order = linhaDaMarca(lines, kMarcaOrderBy);
    if (order < 0) {
        // A statement without the ORDER BY marker gets one at its end.
        lines.append(kMarcaOrderBy);
        order = int(lines.size()) - 1;
    }
    // Only a WHERE marker before the ORDER BY marker holds the filter: one after it is left
    // alone, and the marker put before the ordering by an earlier search is found again.
    int where = linhaDaMarcaAntes(lines, kMarcaWhere, order);
    if (where < 0) {
        lines.insert(order, kMarcaWhere);
        where = order;
        ++order;
    }
    // The WHERE marker and any filter before the ORDER BY marker go, then come back anew.
    lines.erase(lines.begin() + where, lines.begin() + order);
    lines.insert(where, kMarcaWhere);
    lines.insert(where + 1, filtro);
    return lines;
}

// Everything from the marker on is cut, which removes the former ordering; the filter stands
// before it and stays.
QStringList ordenaPorColuna(QStringList lines, const QString& fieldName)
{
    const int order = linhaDaMarca(lines, kMarcaOrderBy);
    if (order >= 0)
        lines.erase(lines.begin() + order, lines.end());
    lines.append(kMarcaOrderBy);
    lines.append(QStringLiteral("ORDER BY ") + quotedName(fieldName));
    return lines;
}

// Starts with AND, so it has to follow a WHERE condition. Both boxes checked, or neither, mean no
// restriction and give an empty text.
QString linhaSituacao(const QString& campo, bool ativos, bool inativos)
{
    if (ativos && !inativos)
        return QStringLiteral(" AND ") + campo + QStringLiteral(" = 1 ");
    if (inativos && !ativos)
        return QStringLiteral(" AND ") + campo + QStringLiteral(" = 0 ");
    return QString();
}

QString padraoPesquisa(const QString& palavra, MatchMode modo)
{
    const QString w = trimControls(asciiUpper(palavra));
    switch (modo) {
    case MatchMode::Conteudo: return QLatin1Char('%') + w + QLatin1Char('%');
    case MatchMode::IniciadoPor: return w + QLatin1Char('%');
    case MatchMode::FinalizadoPor: return QLatin1Char('%') + w;
    }
    return w;
}

namespace {
// The text up to its end less the final line break.
QString ateOFim(const QString& text, qsizetype from)
{
    qsizetype end = text.size();
    if (text.endsWith(QLatin1Char('\n')))
        --end;
    if (end > from && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    return from < end ? text.mid(from, end - from) : QString();
}
} // namespace

PartesSql separaSql(const QString& text)
{
    // Lowering ASCII letters only keeps the length, so positions found here are valid in `text`.
    const QString lower = asciiLower(text);
    const qsizetype w = lower.indexOf(QLatin1String("where"));
    const qsizetype o = lower.indexOf(QLatin1String("order by"));
    PartesSql p;
    if (w >= 0 && o < 0) {
        p.cabeca = text.left(w);
        // 6 skips "where" and the character after it, as 9 does for "order by". In "select * from
        // T where A = 1 order by B", w is 16 and o is 28: the filter is the 6 characters from 22,
        // "A = 1 ", and the ordering starts at 37.
        p.filtro = ateOFim(text, w + 6);
    } else if (o >= 0 && w < 0) {
        p.cabeca = text.left(o);
        p.ordenacao = ateOFim(text, o + 9);
    } else if (w >= 0 && o >= 0) {
        p.cabeca = text.left(w);
        // An ORDER BY before the WHERE leaves no filter text.
        if (o > w + 6)
            p.filtro = text.mid(w + 6, o - (w + 6));
        p.ordenacao = ateOFim(text, o + 9);
    } else {
        p.cabeca = text;
    }
    return p;
}

// Repeated clicks on one field alternate: the comment written after ASC is what the next call
// looks for to choose DESC, and a descending text fails both tests and turns ascending again.
QString ordenarGridSql(const QString& text, const QString& fieldName)
{
    const PartesSql partes = separaSql(text);
    QString sql = partes.cabeca;
    const QString filtro = partes.filtro.trimmed();
    if (!filtro.isEmpty())
        sql += QStringLiteral(" where ") + filtro;
    const QString q = quotedName(fieldName);
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    // A statement already in ascending order of the field turns descending; so does one
    // whose own ordering is exactly that field, whose rows are already ascending.
    const bool ascendente = text.contains(QStringLiteral(" order by ") + q + asc)
                            || partes.ordenacao.trimmed() == q;
    sql += QStringLiteral(" order by ") + q + (ascendente ? desc : asc);
    return sql;
}

} // namespace orbex::search
