/*
 * Measures text in millimetres against a fixed in-memory device, so line breaks do not depend on
 * the screen or printer in use. The font is first stripped of hinting and given its substitutes;
 * wrapping and cutting then both rest on the same width function. Their comparisons allow a tiny
 * excess, so rounding does not break a text that fits exactly.
 */
#include "report/TextMetrics.h"

#include <QImage>

namespace orbex::report {

namespace {

constexpr double kMmPerRefPixel = 25.4 / TextMetrics::kReferenceDpi;

// A single pixel is enough, since only its resolution matters to the font metrics. It is made once
// and lives until the program ends.
const QImage& referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(TextMetrics::kReferenceDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

// Substitutions are process-wide, so the static initialiser adds them just once. The Liberation
// fonts have the same character widths as the ones they replace, which keeps line breaks alike
// where those are not installed.
void TextMetrics::installFontSubstitutions()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                                  QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"),
                                  QStringLiteral("Liberation Mono"));
        return true;
    }();
    Q_UNUSED(done);
}

// Hinting would fit glyph widths to the pixel grid of one resolution; without it they scale evenly
// to other devices.
QFont TextMetrics::prepare(const QFont& font)
{
    installFontSubstitutions();
    QFont prepared(font);
    prepared.setHintingPreference(QFont::PreferNoHinting);
    return prepared;
}

TextMetrics::TextMetrics(const QFont& font)
    : m_metrics(prepare(font), &referenceDevice())
{
    m_ascent = m_metrics.ascent() * kMmPerRefPixel;
    m_lineHeight = m_metrics.lineSpacing() * kMmPerRefPixel;
}

double TextMetrics::widthMm(const QString& text) const
{
    if (text.isEmpty())
        return 0.0;
    // Only short texts are cached, and at most 4096 of them, which bounds the memory. Once the
    // cache is full, new texts are simply measured each time.
    if (text.size() <= 24) {
        auto it = m_widths.constFind(text);
        if (it != m_widths.constEnd())
            return *it;
        // Rounded to float before the first return too, so a text has the same width whether
        // measured or cached.
        const float w = float(m_metrics.horizontalAdvance(text) * kMmPerRefPixel);
        if (m_widths.size() < 4096)
            m_widths.insert(text, w);
        return w;
    }
    return m_metrics.horizontalAdvance(text) * kMmPerRefPixel;
}

// Breaks greedily at spaces, paragraph by paragraph. With room for 10 equal characters, "red green
// blue" gives "red green" and "blue". An empty text gives one empty line.
QStringList TextMetrics::wrap(const QString& text, double limit) const
{
    QStringList lines;
    const QStringList paragraphs = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       .split(u'\n');
    for (const QString& paragraph : paragraphs) {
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
                int n = word.size() - 1;
                // At least one character is taken each time, so the loop ends even when the limit
                // is narrower than a character. The remainder starts a line that following words
                // may join.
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

// Drops characters on the side away from the alignment. With room for three digits, "12345"
// becomes "123" left-aligned, "345" right-aligned and "234" centred, where the ends are cut in
// turn, left first.
QString TextMetrics::fit(const QString& text, double limit, Qt::Alignment alignment) const
{
    QString part = text;
    const bool right = alignment & Qt::AlignRight;
    const bool centre = alignment & Qt::AlignHCenter;
    bool fromLeft = true;
    while (!part.isEmpty() && widthMm(part) > limit + 1e-6) {
        if (right)
            part.remove(0, 1);
        else if (centre) {
            if (fromLeft)
                part.remove(0, 1);
            else
                part.chop(1);
            fromLeft = !fromLeft;
        } else
            part.chop(1);
    }
    return part;
}

} // namespace orbex::report
