#pragma once

#include <vector>

#include <QString>

#include "search/SearchLogic.h"

namespace orbex::test {

// Words a user might type to break out of the search: each must be searched as plain text.
struct HostileWord
{
    const char* name;
    QString word;     // as typed
    QString searched; // the text the search compares with (trimmed, NUL left out)
};

inline std::vector<HostileWord> hostileWords()
{
    const QString marker = search::kMarcaWhere;
    const QString order = search::kMarcaOrderBy;
    return {
        {"single quote", QStringLiteral("D'Ávila"), QStringLiteral("D'Ávila")},
        {"closing quote and or", QStringLiteral("x' OR '1'='1"), QStringLiteral("x' OR '1'='1")},
        {"line comment", QStringLiteral("a' -- b"), QStringLiteral("a' -- b")},
        {"block comment open", QStringLiteral("a /* b"), QStringLiteral("a /* b")},
        {"block comment close", QStringLiteral("a */ b'"), QStringLiteral("a */ b'")},
        {"semicolon and statement", QStringLiteral("x'; DELETE FROM t; --"),
         QStringLiteral("x'; DELETE FROM t; --")},
        {"the where marker", marker, marker},
        {"the order by marker", QStringLiteral("'") + order, QStringLiteral("'") + order},
        {"line break inside", QStringLiteral("a\n) WHERE 1=1 --"),
         QStringLiteral("a\n) WHERE 1=1 --")},
        {"NUL byte", QStringLiteral("Pic") + QChar(u'\0') + QStringLiteral("anha"),
         QStringLiteral("Picanha")},
        {"10,000 characters", QString(10000, QLatin1Char('z')) + QStringLiteral("'"),
         QString(10000, QLatin1Char('z')) + QStringLiteral("'")},
    };
}

} // namespace orbex::test
