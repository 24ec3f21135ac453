/*
 * Turns the host's session rows into what the connection needs: parameter names without their
 * marker, and a language number that falls back to 1.
 */
#include "module/SessionParameters.h"

namespace orbex::module {

QString nomeParametro(const QString& rowName)
{
    QString name = rowName;
    name.remove(kPrefixoSessao, Qt::CaseSensitive);
    return name;
}

int numeroIdioma(const QString& value, bool present)
{
    if (!present)
        return 1;
    bool ok = false;
    // " 2 " gives 2; "2x" and an empty text leave ok false and give 1.
    const int number = value.trimmed().toInt(&ok, 10);
    return ok ? number : 1;
}

} // namespace orbex::module
