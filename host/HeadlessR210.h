#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "host/HostOptions.h"

namespace orbex::host {

// `orbex-host r210 ...`: report R210 written to a file without a screen, as a plant
// schedules it every morning.
struct HeadlessR210Options : LoginOptions
{
    QString line; // the filters, as typed (checked here for their form only)
    QString from;
    QString to;
    QString productionOrder = QStringLiteral("0");
    QString salesOrder = QStringLiteral("0");
    QString product = QStringLiteral("0");
    bool pendingOnly = false;
    QString pdf;
    QString xlsx;
    bool help = false;
};

struct HeadlessR210Parse
{
    HeadlessR210Options options;
    QString error; // Portuguese message; empty when the line was understood
};

// Parses the arguments after "r210" as orbex-host reads its own (the same login options and
// rules). Dates must be DD/MM/YYYY and real days, the line and the orders whole numbers;
// exactly one of --pdf and --xlsx.
HeadlessR210Parse parseHeadlessR210(const QStringList& arguments);

// The request the module's OrbexRunR210 reads: a JSON object of the filters and the target,
// in which no value can add or change another.
QString headlessR210Request(const HeadlessR210Options& options);

QString headlessR210Usage();

// The whole command: parses, logs in, hands the session to the module with DBSync, has the
// module write the report, unloads it. Messages go to standard error; returns the exit code.
// Runs on the offscreen platform unless another one is asked for.
int headlessR210Main(int argc, char** argv);

} // namespace orbex::host
