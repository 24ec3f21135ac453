#pragma once

#include <memory>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "db/Database.h"
#include "db/Query.h"
#include "server/Session.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempDir.h"

namespace orbex::test {

// An embedded server with a few pre-labels of every kind an export meets: whole numbers,
// weights, dates with and without time, codes with leading zeros, accents and NULLs.
// `query` selects them (id, date, weight, user) ordered by id, opened by open().
class ExportDatabase
{
public:
    ExportDatabase();
    ~ExportDatabase();

    // Opens `query` on the rows (all, or those with id above `minId`).
    void open(int minId = 0);

    TempDir dir;
    db::Query query;

private:
    std::unique_ptr<server::Session> m_session;
    db::Database m_database;
};

// A workbook read back with openpyxl (see read_xlsx.py): {"sheets": [...], "data": {sheet:
// {"rows": [[{"t","v","f"}...]...], "widths": {...}}}}. Fails the test when it cannot be read.
QJsonObject readWorkbook(const QString& path);

// The files in a folder, names only, hidden ones included, the test database's left out.
QStringList filesIn(const QString& folder);

} // namespace orbex::test
