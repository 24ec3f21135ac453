#pragma once

#include "engine/Model.h"
#include "engine/Pipeline.h"

namespace orbex::engine::sample {

// A sample-control report laid out like R210 (header with filters and check boxes, a group
// per lot with header and totals, R210's ten detail columns and item names, summary, footer
// with page N of M), for tests and benchmarks of the engine. It stays a layout of its own
// (no kept-together lots, thin lines) because its stored golden pages check the engine.
void buildLayout(ReportDefinition& report);

// The data columns that layout reads.
QStringList fields();

// `rows` generated samples, `rowsPerLot` to a lot; every seventh sample has no box (NULL
// box number and weight, difference 0). Deterministic.
void fillRows(MemoryPipeline& pipeline, int rows, int rowsPerLot);

} // namespace orbex::engine::sample
