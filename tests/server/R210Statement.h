#pragma once

// The sample-control report's query (R210), exactly as the report window sends it: the
// product's own copy, seen under the names the server's tests use.
#include "r210/R210Statement.h"

namespace orbex::test {

using r210::kR210Lines;
using r210::r210Statement;

} // namespace orbex::test
