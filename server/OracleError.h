#pragma once

// The error type lives with the SQL library, the lowest layer that raises it; the layers
// above keep naming it through this header.
#include "server/sql/OracleError.h"
