#include "tests/support/PdfReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace orbex::test {

QString runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

void collect(const QJsonArray& items, std::vector<OutlineEntry>& out)
{
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        out.push_back({o["title"].toString(), o["destpageposfrom1"].toInt()});
        collect(o["kids"].toArray(), out);
    }
}

} // namespace

std::vector<OutlineEntry> outlineOf(const QString& pdf)
{
    const QString json = runProgram("qpdf", {"--json=2", "--json-key=outlines", pdf});
    std::vector<OutlineEntry> entries;
    collect(QJsonDocument::fromJson(json.toUtf8()).object()["outlines"].toArray(), entries);
    return entries;
}

int pdfPageCount(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(runProgram(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return runProgram("pdftotext", {"-layout", "-f", n, "-l", n, pdf, "-"});
}

} // namespace orbex::test
