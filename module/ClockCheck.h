#pragma once

#include "db/DateTime.h"

namespace orbex::module {

// How far the server clock may be from this computer's before the R210 window refuses to
// open: 3 hours either way, a difference of exactly 3 hours still accepted.
constexpr DateTime kToleranciaRelogio = 0.125;

inline bool relogioMuitoDiferente(DateTime servidor, DateTime local)
{
    return servidor - kToleranciaRelogio > local || servidor + kToleranciaRelogio < local;
}

// The same for a server clock read between two reads of the local clock: it differs only
// when it is too far from every local instant of that span, so that where a second begins
// during the query never decides the outcome.
inline bool relogioMuitoDiferente(DateTime servidor, DateTime localAntes, DateTime localDepois)
{
    return servidor - kToleranciaRelogio > localDepois
           || servidor + kToleranciaRelogio < localAntes;
}

// This computer's clock at the server clock's resolution (whole seconds), so that a
// server exactly 3 hours away compares as exactly 3 hours.
DateTime agoraAoSegundo();

} // namespace orbex::module
