#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

namespace orbex::test {

// Runs a program to its end and gives its standard output; a failure to start, a timeout or
// a non-zero exit is a test failure (and an empty result).
QString runProgram(const QString& program, const QStringList& arguments);

// A PDF's outline as qpdf reads it: title and page (1-based), kids flattened in order.
struct OutlineEntry
{
    QString title;
    int page = 0;
    bool operator==(const OutlineEntry&) const = default;
};
std::vector<OutlineEntry> outlineOf(const QString& pdf);
inline void PrintTo(const OutlineEntry& e, std::ostream* out)
{
    *out << '"' << e.title.toStdString() << "\" p. " << e.page;
}

// The number of pages pdfinfo reads; -1 when it cannot.
int pdfPageCount(const QString& pdf);

// The text of one page (1-based) as pdftotext -layout reads it.
QString pdfPageText(const QString& pdf, int page);

// A word of a page as pdftotext -bbox reads it, with its box in points from the page's
// top-left corner.
struct PdfWord
{
    QString text;
    QRectF box;
};
std::vector<PdfWord> pdfWords(const QString& pdf, int page);

} // namespace orbex::test
