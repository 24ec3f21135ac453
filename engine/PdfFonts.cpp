/*
 * Edits the PDF's bytes in three steps: it collects the tags from the font descriptors, lists
 * where they must be inserted, then splices them in and corrects the offsets behind them. Insert
 * positions count from the start of the tail, while the numbers in the file count from its first
 * byte. pdf is assigned only at the very end, so each early return leaves it as it was.
 */
#include "engine/PdfFonts.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QRegularExpression>

namespace orbex::engine {

bool tagSubsetFonts(QByteArray& pdf)
{
    static const QRegularExpression fontName(
        QStringLiteral("/FontName /([A-Z]{6})\\+([^\\s/<>\\[\\]()]+)"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont /([^\\s/<>\\[\\]()]+)"));
    // Qt writes the fonts after the pages, so only the tail from the first font object on
    // is read as text (Latin-1: one character per byte, so positions map to offsets).
    const qsizetype firstBase = pdf.indexOf("/BaseFont /");
    const qsizetype firstName = pdf.indexOf("/FontName /");
    if (firstBase < 0 || firstName < 0)
        return true;
    const qsizetype tail = std::min(firstBase, firstName);
    const QString text = QString::fromLatin1(pdf.constData() + tail, pdf.size() - tail);
    std::map<QString, QString> tags;
    for (auto it = fontName.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // "/FontName /QNAAAA+Name" is stored as Name with the tag QNAAAA.
        tags[m.captured(2)] = m.captured(1);
    }
    if (tags.empty())
        return true;

    struct Insert
    {
        qsizetype at;
        QString text;
    };
    std::vector<Insert> inserts;
    for (auto it = baseFont.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // A BaseFont that already carries its tag is looked up with the tag included and not
        // found, so it is not tagged twice.
        const auto tag = tags.find(m.captured(1));
        if (tag != tags.end())
            inserts.push_back({m.capturedStart(1), tag->second + u'+'}); // tail positions
    }
    if (inserts.empty())
        return true;
    // With 7-character inserts at file offsets 1000 and 2000, offset 1500 moves to 1507 and 2500
    // to 2514; offsets before the first insert stay.
    auto moved = [&](qsizetype offset) { // file offsets
        qsizetype shift = 0;
        for (const Insert& i : inserts)
            if (tail + i.at < offset)
                shift += i.text.size();
        return offset + shift;
    };

    // The leading line break keeps this from matching the end of "startxref".
    const qsizetype xref = text.lastIndexOf(QLatin1String("\nxref"));
    const qsizetype startxref = text.lastIndexOf(QLatin1String("startxref"));
    if (xref < 0 || startxref < xref)
        return false;
    // Only entries in use, marked n, hold byte offsets to move; free entries are copied as they
    // are.
    static const QRegularExpression entry(QStringLiteral("^(\\d{10}) (\\d{5}) n"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression start(QStringLiteral("startxref\\s+(\\d+)"));
    const auto startMatch = start.match(text, startxref);
    if (!startMatch.hasMatch())
        return false;

    QString out;
    out.reserve(text.size() + qsizetype(inserts.size()) * 8);
    qsizetype pos = 0;
    for (const Insert& i : inserts) {
        out += QStringView(text).mid(pos, i.at - pos);
        out += i.text;
        pos = i.at;
    }
    // Body up to the cross-reference table, then the table with moved offsets.
    out += QStringView(text).mid(pos, xref - pos);
    QString table = text.mid(xref, startMatch.capturedStart(1) - xref);
    QString fixed;
    qsizetype last = 0;
    for (auto it = entry.globalMatch(table); it.hasNext();) {
        const auto m = it.next();
        fixed += QStringView(table).mid(last, m.capturedStart(1) - last);
        // Padded back to ten digits because table entries have a fixed width.
        fixed += QString::number(moved(m.captured(1).toLongLong())).rightJustified(10, u'0');
        last = m.capturedEnd(1);
    }
    fixed += QStringView(table).mid(last);
    out += fixed;
    out += QString::number(moved(startMatch.captured(1).toLongLong()));
    out += QStringView(text).mid(startMatch.capturedEnd(1));
    // Latin-1 turns each character back into its one byte, so binary data in the tail survives the
    // round trip.
    pdf = pdf.left(tail) + out.toLatin1();
    return true;
}

} // namespace orbex::engine
