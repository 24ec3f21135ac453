#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orbex::server {

struct DemoOptions
{
    std::int64_t samples = 2000; // pre-labels drawn as samples
    std::uint64_t seed = 1;
    std::optional<double> lastDay;           // last production day; today when not given
    std::optional<std::string> rolePassword; // a random one when not given
};

struct DemoSummary
{
    std::int64_t companies = 0, lines = 0, products = 0, salesOrders = 0, pcpTables = 0;
    std::int64_t lots = 0, preLabels = 0, samples = 0, boxes = 0;
    double firstDay = 0, lastDay = 0;
    std::string rolePassword; // the one set
    bool rolePasswordGenerated = false;
};

// Builds a new database filled with a plant's data: three companies (one with a logo, one
// the demo users may not see), lines of several process types, products with and without
// pre-weighing, sales orders with slaughter destinations, one PCP table per line and
// production day (Monday to Saturday) up to the last day, separation lots, pre-labels of
// which about a third are samples (collected or not), and registered boxes (some missing,
// some of weight 0). Each sample line makes 4 to 12 samples a day; more samples first mean
// more days (up to two years), then more lines. A line's day is made from the seed, the
// line and the day alone, so two databases of different sizes with the same seed and last
// day hold the same rows for line 1 in the days both cover.
// The file is written aside and moved into place when complete; an existing file is refused.
// Throws std::runtime_error.
DemoSummary createDemoDatabase(const std::string& file, const DemoOptions& options,
                               const std::function<void(const std::string&)>& progress = {});

} // namespace orbex::server
