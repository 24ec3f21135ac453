/*
 * Walks a statement once, copying its text and putting "?" in place of each named bind, while
 * noting which name each "?" stands for. For "a = :x or b = :X" the names are [x], the occurrences
 * [0, 0] and the positional text "a = ? or b = ?".
 */
#include "db/SqlParams.h"

#include <string_view>

#include "server/sql/SqlScanner.h"

namespace orbex::db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
           || c == QLatin1Char('#');
}

} // namespace

SqlParams parseSqlParams(const QString& sql)
{
    SqlParams result;
    result.positional.reserve(sql.size());
    const qsizetype n = sql.size();
    const std::u16string_view text(QStringView(sql).utf16(), std::size_t(n));
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        result.positional += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        // A colon starts a bind if a name character follows it and no colon precedes it, so
        // neither colon of "a::int" does.
        const QChar c = sql.at(i);
        // A ":name" inside a comment, a literal or a quoted name is no bind.
        if (const auto skip = server::sql::skipAt(text, std::size_t(i))) {
            copyUntil(qsizetype(skip->end));
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql.at(i + 1))
                   && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int index = -1;
            for (int k = 0; k < result.names.size(); ++k) {
                if (result.names.at(k).compare(name, Qt::CaseInsensitive) == 0) {
                    index = k;
                    break;
                }
            }
            if (index < 0) {
                index = int(result.names.size());
                result.names.append(name);
            }
            // Repeats are recorded too, since a positional marker takes its value by place, not by
            // name.
            result.occurrences.append(index);
            result.positional += QLatin1Char('?');
            i = j;
        } else {
            result.positional += c;
            ++i;
        }
    }
    return result;
}

} // namespace orbex::db
