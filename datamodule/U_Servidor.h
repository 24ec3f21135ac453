#pragma once

#include <memory>

#include <QImage>
#include <QString>
#include <QVariant>

#include "db/DateTime.h"

namespace orbex {

// Small questions the windows ask the Orbex database, each on a temporary query of its own
// on the alias "Data_Base" (so in the session the host handed over). No state between calls.

// The company's legal name with the letters a-z in upper case (others as they are); "<Todas>"
// without asking the server when the code is 0 or less; empty when no company has the code.
QString NomeEmpresa(double codigo_empresa);

// The current company's logo, owned by the caller; nothing when there is none or anything
// fails on the way (this one never raises).
std::unique_ptr<QImage> LogotipoEmpresa();

// The first column of the first row of "SELECT campo FROM tabela WHERE chave = :1", with
// "AND (condicao)" on a second line when a condition is given; Null (an invalid QVariant)
// when no row matches. The table, field, key column and condition are SQL written by the
// calling code; the key value always travels as a bound text parameter.
QVariant BuscaCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QString& condicao, const QVariant& valor);

// The session's current company code as a whole number (0 when the server has none).
QVariant EmpresaAtual();

// The server's date and time.
DateTime DataHoraServidor();

} // namespace orbex
