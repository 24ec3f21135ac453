#pragma once

#include <memory>
#include <vector>

#include <QFont>
#include <QPointF>

#include "engine/Page.h"

class QPainter;

namespace orbex::engine {

class TextMetrics;

// The one paint path of laid-out pages, for every device: screen, printer, PDF and images.
// Coordinates are millimetres scaled by pxPerMm into the painter's device units, and fonts
// are sized for the device, so each device draws at its own resolution. Fills go first, then
// images, lines, check boxes and texts on top.
class PagePainter
{
public:
    // pxPerMm: device units per millimetre (the device's dpi / 25.4 times the zoom);
    // deviceDpi: the logical dpi of the painter's device, which Qt applies to point sizes.
    PagePainter(const Document& document, double pxPerMm, double deviceDpi);
    ~PagePainter();

    // Paints page `number` (1-based) with the page's top-left corner at origin (device units).
    void paint(QPainter& painter, int number, const QPointF& origin = {}) const;

    // The rectangle of characters [start, start+length) of a text run, in millimetres.
    static QRectF textRect(const Document& document, const Page& page, const TextRun& run,
                           int start, int length);

    double pxPerMm() const { return m_pxPerMm; }

private:
    const Document& m_doc;
    double m_pxPerMm;
    std::vector<QFont> m_fonts;       // per style, in whole device pixels
    std::vector<double> m_fontScales; // the rest of the size, as a painter scale
    mutable std::vector<std::unique_ptr<TextMetrics>> m_metrics; // page-count texts, on demand
};

} // namespace orbex::engine
