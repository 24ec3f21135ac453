/*
 * Turns a page's millimetre commands into QPainter calls at one fixed scale. The constructor
 * prepares a font and a leftover scale for each style, and paint picks them by the style index
 * stored in the commands. The document is held by reference, so it must outlive the painter, and
 * styles added to it later have no font here. Although paint is const, it fills the metrics cache
 * on demand, so one instance must not paint from two threads at once. textRect works in
 * millimetres alone and needs no painter.
 */
#include "engine/PagePainter.h"

#include <QPainter>
#include <QPainterPath>

#include "engine/TextMetrics.h"

namespace orbex::engine {

namespace {
constexpr double kMmPerPt = 25.4 / 72.0;
}

PagePainter::PagePainter(const Document& document, double pxPerMm, double deviceDpi)
    : m_doc(document), m_pxPerMm(pxPerMm)
{
    Q_UNUSED(deviceDpi);
    // Font engines size glyphs in whole pixels; the font gets the nearest whole pixel size
    // and a scale makes up the rest, so a text is exactly as wide as it was measured.
    m_fonts.reserve(document.styles.size());
    m_fontScales.reserve(document.styles.size());
    m_metrics.resize(document.styles.size());
    for (const TextStyle& style : document.styles) {
        const double pixels = style.emMm * pxPerMm;
        // A size of 14.4 pixels gives a 14 pixel font and a scale of about 1.029. The minimum of 1
        // matters at tiny zooms, where rounding would give 0, which is no valid pixel size: 0.3
        // pixels becomes size 1 with scale 0.3.
        const int whole = std::max(1, qRound(pixels));
        QFont font(style.font);
        font.setPixelSize(whole);
        m_fonts.push_back(font);
        m_fontScales.push_back(pixels / whole);
    }
}

PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter& painter, int number, const QPointF& origin) const
{
    const Page* page = m_doc.page(number);
    if (!page)
        return;
    const double k = m_pxPerMm;
    const double ox = origin.x();
    const double oy = origin.y();

    painter.save();
    for (const RectCommand& r : page->rects) {
        const QRectF box(ox + r.x * k, oy + r.y * k, r.w * k, r.h * k);
        painter.fillRect(box, QColor::fromRgba(r.fill));
        if (qAlpha(r.outline) != 0) {
            painter.setPen(QPen(QColor::fromRgba(r.outline), r.outlineWidthPt * kMmPerPt * k));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
    }
    for (const ImageCommand& c : page->images) {
        const QImage& image = m_doc.images[c.image];
        const QRectF box(ox + c.x * k, oy + c.y * k, c.w * k, c.h * k);
        if (c.mode == ImageMode::Stretch) {
            painter.drawImage(box, image);
        } else {
            // Natural size from the bitmap's own resolution (96 dpi when it has none).
            const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
            const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
            // Pixels divided by dots per metre, times 1000, are millimetres: 300 pixels at 11811
            // dots per metre (300 dpi) give 25.4 mm, whatever the zoom.
            const QSizeF size(image.width() * 1000.0 / dpmX * k,
                              image.height() * 1000.0 / dpmY * k);
            QRectF target(QPointF(), size);
            target.moveCenter(box.center());
            painter.save();
            // An image larger than its box is cropped around its centre, not shrunk. Intersecting
            // keeps any clip the caller has set, and the save and restore pair ends this one
            // before the next image.
            painter.setClipRect(box, Qt::IntersectClip);
            painter.drawImage(target, image);
            painter.restore();
        }
    }
    if (!page->lines.empty()) {
        QPen pen(Qt::black);
        // Flat caps end a line exactly at its end points; QPen's default square cap would lengthen
        // it by half its width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        for (const LineCommand& l : page->lines) {
            pen.setColor(QColor::fromRgba(l.color));
            pen.setWidthF(l.widthPt * kMmPerPt * k);
            painter.setPen(pen);
            painter.drawLine(QPointF(ox + l.x1 * k, oy + l.y1 * k),
                             QPointF(ox + l.x2 * k, oy + l.y2 * k));
        }
    }
    if (!page->checks.empty()) {
        QPen pen(Qt::black);
        pen.setWidthF(0.25 * k);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const CheckCommand& c : page->checks) {
            // A square box as tall as the smaller side, at the left, with a tick when checked.
            const double side = std::min(c.w, c.h) * k;
            // The pen straddles the rectangle's edge, so the box is inset by half a pen width to
            // keep the outline inside the square. At 10 pixels per millimetre a 6 by 4 mm item
            // gives a side of 40, a pen of 2.5 and a rectangle of 37.5.
            const QRectF box(ox + c.x * k + pen.widthF() / 2,
                             oy + c.y * k + (c.h * k - side) / 2 + pen.widthF() / 2,
                             side - pen.widthF(), side - pen.widthF());
            painter.drawRect(box);
            if (c.checked) {
                QPainterPath tick;
                tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.5);
                tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
                tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.22);
                QPen tickPen(Qt::black, side * 0.14);
                tickPen.setCapStyle(Qt::SquareCap);
                painter.setPen(tickPen);
                painter.drawPath(tick);
                painter.setPen(pen);
            }
        }
    }
    // Keeps the caller's own transform. Each style's scale is combined with this base, not with
    // the scale set before it, or the scales would multiply from style to style.
    const QTransform base = painter.worldTransform();
    int currentStyle = -1;
    double scale = 1.0;
    for (const TextRun& t : page->texts) {
        if (t.style != currentStyle) {
            currentStyle = t.style;
            painter.setFont(m_fonts[t.style]);
            painter.setPen(m_doc.styles[t.style].color);
            scale = m_fontScales[t.style];
            painter.setWorldTransform(QTransform::fromScale(scale, scale) * base);
        }
        // Positions are divided by the scale because the transform multiplies them again: with
        // scale 0.75, device position 30 is passed as 40. The string borrows the page's characters
        // without copying them, which is enough for the length of this call.
        painter.drawText(QPointF((ox + t.x * k) / scale, (oy + t.y * k) / scale),
                         QString::fromRawData(page->text.constData() + t.offset, t.length));
    }
    for (const Placeholder& p : page->placeholders) {
        const TextStyle& style = m_doc.styles[p.style];
        const QString text = m_doc.placeholderText(p, number);
        if (!m_metrics[p.style])
            m_metrics[p.style] = std::make_unique<TextMetrics>(style.font);
        // Measured in millimetres with the style's own font, not the rounded device font, so the
        // alignment does not depend on the resolution. In a box from 100 to 140 mm, a 10 mm text
        // starts at 130 when right-aligned and at 115 when centred.
        const double width = m_metrics[p.style]->widthMm(text);
        double x = p.box.left();
        if (p.alignment & Qt::AlignRight)
            x = p.box.right() - width;
        else if (p.alignment & Qt::AlignHCenter)
            x = p.box.left() + (p.box.width() - width) / 2;
        scale = m_fontScales[p.style];
        painter.setWorldTransform(QTransform::fromScale(scale, scale) * base);
        painter.setFont(m_fonts[p.style]);
        painter.setPen(style.color);
        painter.drawText(
            QPointF((ox + x * k) / scale, (oy + (p.box.top() + style.ascentMm) * k) / scale), text);
    }
    painter.restore();
}

QRectF PagePainter::textRect(const Document& document, const Page& page, const TextRun& run,
                             int start, int length)
{
    const TextStyle& style = document.styles[run.style];
    const TextMetrics metrics(style.font);
    // start and length count within the run, not within the page's buffer. The width of the
    // characters before start gives the left edge, and the baseline minus the ascent gives the
    // top.
    const QString chars = page.text.mid(run.offset, run.length);
    const double before = metrics.widthMm(chars.left(start));
    const double width = metrics.widthMm(chars.mid(start, length));
    return QRectF(run.x + before, run.y - style.ascentMm, width, style.heightMm);
}

} // namespace orbex::engine
