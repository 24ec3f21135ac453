/*
 * Reads PDFs for the tests by running qpdf, pdfinfo and pdftotext and parsing what they print.
 * runProgram() is the one way out to these tools and reports a failure to the running test. It
 * then returns empty text, which the parsers turn into an empty list or -1, so callers get a plain
 * value instead of an exception.
 */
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
    // waitForFinished() is also false when the program never started; the limit is 60 seconds.
    // ADD_FAILURE does not stop the test, hence the empty result.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

// Depth first, parent before kids: A with kid B, followed by C, gives A, B, C. A missing "kids"
// reads as an empty array, which ends the recursion.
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
    // Text that is not valid JSON gives an empty document, and from there an empty list.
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
    // The same page as first and last limits the output to it, and the final "-" sends the text to
    // standard output.
    return runProgram("pdftotext", {"-layout", "-f", n, "-l", n, pdf, "-"});
}

std::vector<PdfWord> pdfWords(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    const QString html = runProgram("pdftotext", {"-bbox", "-f", n, "-l", n, pdf, "-"});
    // Relies on the attribute order pdftotext writes; a word element in another form is passed
    // over.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        // The ampersand comes last: "&amp;lt;" must end as "&lt;", and decoding it first would go
        // on to make "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The box is built from two corners, so x from 10 to 40 and y from 20 to 32 give 30 by 12
        // points.
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({text, QRectF(from, to)});
    }
    return words;
}

} // namespace orbex::test
