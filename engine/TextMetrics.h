#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>

namespace orbex::engine {

// Text measurement independent of the output device: every font is measured on a fixed
// 1200 dpi reference, so a text wraps and aligns the same on screen, paper and PDF.
class TextMetrics
{
public:
    static constexpr double kReferenceDpi = 1200.0;
    static constexpr int kNumericChars = 17;

    // Arial (the reports' font) resolves to the metric-compatible Liberation Sans.
    static void installFontSubstitutions();
    // The font as painted: hinting off, so advances scale linearly with the size.
    static QFont prepare(const QFont& font);

    explicit TextMetrics(const QFont& font);

    // The font's size (its em) in millimetres.
    static double emMm(const QFont& font);

    double widthMm(const QString& text) const;
    double ascentMm() const { return m_ascent; }
    double lineHeightMm() const { return m_lineHeight; }

    // Lines of text broken at blanks to fit widthMm (a word longer than the width is broken
    // between characters); explicit line breaks are kept.
    QStringList wrap(const QString& text, double limit) const;
    // Lines of a code or number broken only after a '-' or '/' or at a blank (which is
    // dropped), so a run of digits stays on one line; a piece wider than the whole line is
    // broken where a digit does not follow a digit, and only failing that between digits.
    QStringList wrapAtSeparators(const QString& text, double limit) const;
    // The longest part of text that fits widthMm: its start for left alignment, its end for
    // right alignment, its middle for centred text.
    QString fit(const QString& text, double limit, Qt::Alignment alignment,
                double* width = nullptr) const;

private:
    double m_mmPerUnit = 0; // set before m_metrics is built
    QFontMetricsF m_metrics;
    double m_ascent = 0;
    double m_lineHeight = 0;
    double numericWidth(const QString& text) const; // -1 when not only digits and signs

    mutable QHash<QString, double> m_widths; // repeated texts (users, captions) measured once
    mutable double m_advance[kNumericChars];
    mutable double m_kerning[kNumericChars][kNumericChars];
};

} // namespace orbex::engine
