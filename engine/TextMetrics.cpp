/*
 * Measures text in millimetres and breaks or trims it to a width. The constructor loads the font
 * at a whole pixel size and keeps the factor from its units to millimetres. widthMm() sends digits
 * and date signs through a table of advances and kerning filled on demand, keeps other short texts
 * in a hash and measures long ones directly; wrap(), wrapAtSeparators() and fit() decide by it.
 * Const methods change these caches without a lock, so threads must not share an instance.
 */
#include "engine/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace orbex::engine {

namespace {

// Font engines work in whole pixels: a size is measured at the nearest whole pixel size on
// the 1200 dpi reference and scaled back, which is exact because unhinted advances grow
// linearly with the size.
QFont atReferenceSize(const QFont& font, double& mmPerUnit)
{
    const double em = TextMetrics::emMm(font);
    // A 10 pt font has an em of 3.528 mm, or 166.67 pixels, and is loaded at 167. mmPerUnit is
    // then 3.528 / 167, taken from the exact em, so the rounding cancels out. The minimum of 1
    // also avoids a division by zero.
    const int pixels = std::max(1, qRound(em / 25.4 * TextMetrics::kReferenceDpi));
    QFont sized(font);
    sized.setPixelSize(pixels);
    mmPerUnit = em / pixels;
    return sized;
}

} // namespace

void TextMetrics::installFontSubstitutions()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                                  QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    Q_UNUSED(done);
}

QFont TextMetrics::prepare(const QFont& font)
{
    installFontSubstitutions();
    QFont prepared(font);
    prepared.setHintingPreference(QFont::PreferNoHinting);
    return prepared;
}

double TextMetrics::emMm(const QFont& font)
{
    // pointSizeF() is -1 for a font whose size was set in pixels.
    if (font.pointSizeF() > 0)
        return font.pointSizeF() * 25.4 / 72.0;
    return std::max(1, font.pixelSize()) * 25.4 / 96.0; // a pixel size counts at 96 dpi
}

// atReferenceSize() writes m_mmPerUnit while m_metrics is being built. m_mmPerUnit must stay
// declared first, or its own initialiser would afterwards set it back to 0.
TextMetrics::TextMetrics(const QFont& font) : m_metrics(atReferenceSize(prepare(font), m_mmPerUnit))
{
    // A negative advance marks an unmeasured character; kerning can itself be negative, so there
    // NaN is the mark.
    std::fill(std::begin(m_advance), std::end(m_advance), -1.0);
    for (auto& row : m_kerning)
        std::fill(std::begin(row), std::end(row), std::nan(""));
    m_ascent = m_metrics.ascent() * m_mmPerUnit;
    m_lineHeight = m_metrics.lineSpacing() * m_mmPerUnit;
}

namespace {

// Numbers and dates use only these characters, among which fonts have no ligatures: their
// shaped width is the sum of the advances plus the kerning of each pair.
int numericIndex(QChar c)
{
    // The position here is the index into m_advance and m_kerning. The order must match the
    // literal in numericWidth(), and the length kNumericChars.
    static constexpr char16_t kChars[] = u"0123456789.,:/-+ ";
    for (int i = 0; i < TextMetrics::kNumericChars; ++i)
        if (kChars[i] == c.unicode())
            return i;
    return -1;
}

} // namespace

double TextMetrics::numericWidth(const QString& text) const
{
    int previous = -1;
    double width = 0;
    for (QChar c : text) {
        const int i = numericIndex(c);
        if (i < 0)
            return -1;
        if (m_advance[i] < 0)
            m_advance[i] = m_metrics.horizontalAdvance(c);
        width += m_advance[i];
        if (previous >= 0) {
            double& kern = m_kerning[previous][i];
            if (std::isnan(kern)) {
                QString ab;
                ab += QChar(u"0123456789.,:/-+ "[previous]);
                ab += c;
                // What the pair measures beyond its two advances: with advances of 90 each and a
                // pair of 178, the kerning is -2.
                kern = m_metrics.horizontalAdvance(ab) - m_advance[previous] - m_advance[i];
            }
            width += kern;
        }
        previous = i;
    }
    return width * m_mmPerUnit;
}

double TextMetrics::widthMm(const QString& text) const
{
    if (text.isEmpty())
        return 0.0;
    const double numeric = numericWidth(text);
    if (numeric >= 0)
        return numeric;
    if (text.size() <= 24) {
        auto it = m_widths.constFind(text);
        if (it != m_widths.constEnd())
            return *it;
        const double w = m_metrics.horizontalAdvance(text) * m_mmPerUnit;
        // A full hash takes no more entries, which bounds the memory; further texts are measured
        // each time.
        if (m_widths.size() < 4096)
            m_widths.insert(text, w);
        return w;
    }
    return m_metrics.horizontalAdvance(text) * m_mmPerUnit;
}

QStringList TextMetrics::wrap(const QString& text, double limit) const
{
    QStringList lines;
    const QStringList paragraphs =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& paragraph : paragraphs) {
        // The tolerance keeps rounding from wrapping a text that fits exactly.
        if (widthMm(paragraph) <= limit + 1e-6) {
            lines << paragraph;
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(u' ');
        for (int i = 0; i < words.size(); ++i) {
            QString word = words.at(i);
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (widthMm(candidate) <= limit + 1e-6) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word wider than the whole line is cut between characters.
            while (widthMm(word) > limit + 1e-6 && word.size() > 1) {
                // At least one character is taken even if it is too wide, so the loop ends. The
                // rest becomes the current line, which later words may join.
                int n = word.size() - 1;
                while (n > 1 && widthMm(word.left(n)) > limit + 1e-6)
                    --n;
                lines << word.left(n);
                word = word.mid(n);
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

QStringList TextMetrics::wrapAtSeparators(const QString& text, double limit) const
{
    // Pieces ending after a separator, each with whether a blank came before it.
    struct Piece
    {
        QString text;
        bool blankBefore;
    };
    // AB-12 34/56 becomes AB-, 12, 34/ and 56, with blankBefore set for 34/ alone. Lines put one
    // blank back there, so runs of blanks shrink to one.
    std::vector<Piece> pieces;
    QString piece;
    bool blank = false;
    for (QChar c : text) {
        if (c == u' ') {
            if (!piece.isEmpty())
                pieces.push_back({piece, blank});
            piece.clear();
            blank = true;
            continue;
        }
        piece += c;
        if (c == u'-' || c == u'/') {
            pieces.push_back({piece, blank});
            piece.clear();
            blank = false;
        }
    }
    if (!piece.isEmpty())
        pieces.push_back({piece, blank});

    auto fits = [&](const QString& s) { return widthMm(s) <= limit + 1e-6; };
    QStringList lines;
    QString line;
    for (const Piece& p : pieces) {
        const QString candidate = line.isEmpty()
                                      ? p.text
                                      : line + (p.blankBefore ? QStringLiteral(" ") : QString())
                                            + p.text;
        if (fits(candidate)) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = p.text;
        while (!fits(line) && line.size() > 1) {
            int n = int(line.size()) - 1;
            while (n > 1 && !fits(line.left(n)))
                --n;
            // Back to where a digit does not follow a digit, if there is such a place.
            int cut = n;
            // For AB1234 with four characters fitting, cut goes from 4 to 2 and gives AB and 1234.
            // In a pure run of digits it reaches 1, and the cut goes back to n.
            while (cut > 1 && line.at(cut - 1).isDigit() && line.at(cut).isDigit())
                --cut;
            if (cut <= 1)
                cut = n;
            lines << line.left(cut);
            line = line.mid(cut);
        }
    }
    // An empty or blank text still gives one empty line.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

QString TextMetrics::fit(const QString& text, double limit, Qt::Alignment alignment,
                         double* width) const
{
    QString part = text;
    const bool right = alignment & Qt::AlignRight;
    const bool centre = alignment & Qt::AlignHCenter;
    bool fromLeft = true;
    double w = widthMm(part);
    while (!part.isEmpty() && w > limit + 1e-6) {
        if (right)
            part.remove(0, 1);
        else if (centre) {
            // Centred text loses characters from both ends in turn, beginning on the left: ABCDE
            // with room for three goes to BCDE, then BCD.
            if (fromLeft)
                part.remove(0, 1);
            else
                part.chop(1);
            fromLeft = !fromLeft;
        } else
            part.chop(1);
        w = widthMm(part);
    }
    // This is the width of the trimmed text, 0 when nothing fits, so the caller need not measure
    // again.
    if (width)
        *width = w;
    return part;
}

} // namespace orbex::engine
