/*
 * Supplies the icons of the preview tool bar, taking the desktop theme's icon first and a drawn
 * one as fallback. The drawn icons come from a `QIconEngine` that keeps only which picture it
 * shows and paints it afresh at whatever size is requested. Both `paint` and `pixmap` end in
 * `draw`, whose shapes all use coordinates of a 32 x 32 grid.
 */
#include "reportout/preview/PreviewIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orbex::reportout {

namespace {

const QColor kInk(40, 40, 40);
const QColor kArrow(0, 70, 160);    // navigation arrows
const QColor kExitArrow(190, 30, 30);

// Paints one picture on a 32 x 32 grid scaled to the requested size.
class DrawnIconEngine : public QIconEngine
{
public:
    explicit DrawnIconEngine(PreviewPicture picture) : m_picture(picture) {}

    // `QIcon` calls this when it needs its own copy of the engine; the caller owns the result.
    QIconEngine* clone() const override { return new DrawnIconEngine(m_picture); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The painter may belong to a widget, so its transform, opacity and pen are restored at
        // the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The picture stays square and centred: in a 48 x 32 rectangle the side is 32 and the left
        // offset 8. The shift comes before the scaling because it is measured in the rectangle's
        // units, not in grid units.
        const double side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 32.0, side / 32.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        draw(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, so it must be cleared before the shapes are painted
        // over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

private:
    void draw(QPainter& p) const
    {
        switch (m_picture) {
        case PreviewPicture::Print: drawPrinter(p); break;
        case PreviewPicture::Exit: drawExit(p); break;
        case PreviewPicture::FirstPage: drawArrows(p, -1, true); break;
        case PreviewPicture::PriorPage: drawArrows(p, -1, false); break;
        case PreviewPicture::NextPage: drawArrows(p, 1, false); break;
        case PreviewPicture::LastPage: drawArrows(p, 1, true); break;
        }
    }

    // A printer: the sheet going in at the top, the body, the printed sheet coming out.
    static void drawPrinter(QPainter& p)
    {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(Qt::white);
        // The parts are painted back to front: the body, starting at y 11, hides the lower edge of
        // this sheet, and the printed sheet then covers the body from y 19 down.
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(120, 124, 132));
        p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);
        p.setBrush(QColor(60, 180, 75));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(23.5, 14, 3, 3));
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 19, 16, 10));
        p.setPen(QPen(QColor(90, 90, 90), 1.0));
        for (const double y : {22.0, 24.5, 27.0})
            p.drawLine(QPointF(10.5, y), QPointF(21.5, y));
    }

    // A door with an arrow leaving through it.
    static void drawExit(QPainter& p)
    {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(150, 105, 60));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(QColor(235, 225, 205));
        // The open door leaf: it shares the left edge x 5 with the frame, and its free edge at x
        // 13 sits lower, which gives the impression of depth.
        QPainterPath opened;
        opened.moveTo(5, 3);
        opened.lineTo(13, 6);
        opened.lineTo(13, 31);
        opened.lineTo(5, 29);
        opened.closeSubpath();
        p.drawPath(opened);
        p.setPen(Qt::NoPen);
        p.setBrush(kExitArrow);
        // Painted last so that it lies over the door. It starts inside the frame at x 15 and its
        // tip at x 30 is well outside it.
        QPainterPath arrow;
        arrow.moveTo(15, 13.5);
        arrow.lineTo(23, 13.5);
        arrow.lineTo(23, 9);
        arrow.lineTo(30, 16);
        arrow.lineTo(23, 23);
        arrow.lineTo(23, 18.5);
        arrow.lineTo(15, 18.5);
        arrow.closeSubpath();
        p.drawPath(arrow);
    }

    // A triangle pointing left (-1) or right (1), with a bar at its tip for first and last.
    static void drawArrows(QPainter& p, int direction, bool bar)
    {
        p.save();
        // Only the right-pointing shape is defined; for left, x becomes 32 - x. The bar at 23 to
        // 26.5 thus lands at 5.5 to 9.
        if (direction < 0) {
            p.translate(32, 0);
            p.scale(-1, 1);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kArrow);
        QPainterPath triangle;
        // With a bar the triangle moves 2 units back, so its tip at x 22 stops just short of the
        // bar at 23. Without one it spans 10 to 24.
        const double left = bar ? 8 : 10;
        triangle.moveTo(left, 6);
        triangle.lineTo(left + 14, 16);
        triangle.lineTo(left, 26);
        triangle.closeSubpath();
        p.drawPath(triangle);
        if (bar)
            p.drawRect(QRectF(23, 6, 3.5, 20));
        p.restore();
    }

    PreviewPicture m_picture;
};

// The names follow the freedesktop icon naming convention, so a theme that keeps to it can supply
// them.
QString themeName(PreviewPicture picture)
{
    switch (picture) {
    case PreviewPicture::Exit: return QStringLiteral("application-exit");
    case PreviewPicture::Print: return QStringLiteral("document-print");
    case PreviewPicture::FirstPage: return QStringLiteral("go-first");
    case PreviewPicture::PriorPage: return QStringLiteral("go-previous");
    case PreviewPicture::NextPage: return QStringLiteral("go-next");
    case PreviewPicture::LastPage: return QStringLiteral("go-last");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

} // namespace

QIcon drawnPreviewIcon(PreviewPicture picture)
{
    // `QIcon` takes ownership of the engine and deletes it.
    return QIcon(new DrawnIconEngine(picture));
}

QIcon previewIcon(PreviewPicture picture)
{
    // The fallback is built on each call, but it costs little: nothing is painted until the icon
    // is shown.
    return QIcon::fromTheme(themeName(picture), drawnPreviewIcon(picture));
}

} // namespace orbex::reportout
