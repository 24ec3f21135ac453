#pragma once

#include <QString>

namespace orbex::module {

// The prefix of the session rows meant for the module's connection.
inline const QString kPrefixoSessao = QStringLiteral("*BDE*");

// A row's parameter name: the row's name without any "*BDE*" in it (every occurrence,
// case-sensitive, not only the leading one).
QString nomeParametro(const QString& rowName);

// The language number of a LANGUAGE value: 1 when missing or not a whole number.
int numeroIdioma(const QString& value, bool present);

} // namespace orbex::module
