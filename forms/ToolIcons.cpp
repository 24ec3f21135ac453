#include "forms/ToolIcons.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygonF>
#include <QThread>

namespace orbex::forms {

namespace {

// Outlines are bold enough to stay readable when a tool bar button has room for a picture
// of only 11 pixels; details that would blur at that size are left out.
const QColor kInk(45, 45, 50);
const QColor kNavy(0, 50, 140);
const QColor kGreen(30, 140, 50);
const QColor kRed(200, 35, 35);
const QColor kPaper(Qt::white);
constexpr double kOutline = 2.4;

QPen outline(const QColor& colour = kInk, double width = kOutline)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arrow pointing right, its shaft from `left` to the head, centred on `y`.
QPolygonF rightArrow(double left, double y, double headX, double tip, double shaft, double head)
{
    return QPolygonF({{left, y - shaft},
                      {headX, y - shaft},
                      {headX, y - head},
                      {tip, y},
                      {headX, y + head},
                      {headX, y + shaft},
                      {left, y + shaft}});
}

void drawExit(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(QColor(150, 100, 55));
    p.drawRect(QRectF(4, 3, 15, 26));
    p.setBrush(QColor(240, 228, 205));
    p.drawPolygon(QPolygonF({{4, 3}, {12, 6.5}, {12, 31}, {4, 29}})); // the open leaf
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPolygon(rightArrow(14, 16, 23, 31, 3, 8));
}

void drawPrint(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 2.5, 14, 10));
    p.setBrush(QColor(115, 120, 130));
    p.drawRoundedRect(QRectF(2.5, 11, 27, 12), 2.5, 2.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 18.5, 16, 11));
    p.setPen(outline(QColor(90, 90, 95), 1.8));
    for (const double y : {22.5, 26.0})
        p.drawLine(QPointF(11, y), QPointF(21, y));
}

void drawPreview(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(QColor(190, 220, 250));
    p.drawRoundedRect(QRectF(2.5, 3.5, 27, 19), 2, 2);
    p.setBrush(kInk);
    p.drawRect(QRectF(13.5, 22.5, 5, 4));
    p.drawRoundedRect(QRectF(8, 26.5, 16, 3), 1, 1);
    p.setPen(outline(kNavy, 2));
    for (const double y : {9.0, 13.0, 17.0})
        p.drawLine(QPointF(7, y), QPointF(y == 17.0 ? 17 : 25, y));
}

void drawExport(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 2.5, 17, 27));
    p.setPen(outline(kGreen, 2));
    for (const double y : {8.0, 13.0, 18.0, 23.0})
        p.drawLine(QPointF(6.5, y), QPointF(16.5, y));
    p.setPen(outline(Qt::white, 1.5));
    p.setBrush(kNavy);
    p.drawPolygon(rightArrow(13, 19, 22, 31, 3.5, 8.5));
}

void drawSend(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(QColor(250, 238, 195));
    p.drawRect(QRectF(2.5, 7, 27, 19));
    p.drawPolyline(QPolygonF({{2.5, 7}, {16, 18}, {29.5, 7}})); // the flap
}

void drawFind(QPainter& p)
{
    p.setPen(QPen(kNavy, 3.2));
    p.setBrush(QColor(225, 238, 252));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28.5, 28.5));
}

void drawDetails(QPainter& p)
{
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawRect(QRectF(5, 2.5, 22, 27));
    p.setPen(outline(kNavy, 2.2));
    for (const double y : {8.5, 13.5, 18.5, 23.5}) {
        p.drawPoint(QPointF(9.5, y));
        p.drawLine(QPointF(13, y), QPointF(23, y));
    }
}

void drawChart(QPainter& p)
{
    p.setPen(Qt::NoPen);
    const struct
    {
        double x, top;
        QColor colour;
    } bars[] = {{6, 17, kNavy}, {13.5, 7, kGreen}, {21, 12, QColor(230, 150, 20)}};
    for (const auto& bar : bars) {
        p.setBrush(bar.colour);
        p.drawRect(QRectF(bar.x, bar.top, 5.5, 27.5 - bar.top));
    }
    p.setPen(outline());
    p.drawPolyline(QPolygonF({{3, 3}, {3, 28.5}, {30, 28.5}})); // the axes
}

void drawOk(QPainter& p)
{
    p.setPen(QPen(kGreen, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{5, 17}, {13, 25}, {27, 8}}));
}

void drawCancel(QPainter& p)
{
    p.setPen(QPen(kRed, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 7), QPointF(25, 25));
    p.drawLine(QPointF(25, 7), QPointF(7, 25));
}

void drawFolder(QPainter& p)
{
    p.setPen(outline(QColor(120, 85, 20)));
    p.setBrush(QColor(225, 180, 70));
    p.drawPolygon(QPolygonF({{2.5, 27}, {2.5, 6}, {11, 6}, {14, 9}, {25, 9}, {25, 27}}));
    p.setBrush(QColor(250, 210, 100));
    p.drawPolygon(QPolygonF({{2.5, 27}, {8, 14}, {30, 14}, {25, 27}})); // the opened front
}

// A triangle pointing left (-1) or right (1), with a bar at its tip for first and last.
void drawPageArrow(QPainter& p, int direction, bool bar)
{
    if (direction < 0) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    const double left = bar ? 7 : 9;
    p.drawPolygon(QPolygonF({{left, 5}, {left + 15, 16}, {left, 27}}));
    if (bar)
        p.drawRect(QRectF(23, 5, 4, 22));
}

void drawBox(QPainter& p, const QRectF& box, bool ticked)
{
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawRect(box);
    if (!ticked)
        return;
    p.setPen(QPen(kGreen, box.width() / 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double x = box.x(), y = box.y(), w = box.width();
    p.drawPolyline(QPolygonF(
        {{x + w * 0.2, y + w * 0.5}, {x + w * 0.42, y + w * 0.72}, {x + w * 0.8, y + w * 0.25}}));
}

void draw(QPainter& p, ToolPicture picture)
{
    switch (picture) {
    case ToolPicture::Exit: drawExit(p); break;
    case ToolPicture::Print: drawPrint(p); break;
    case ToolPicture::Preview: drawPreview(p); break;
    case ToolPicture::Export: drawExport(p); break;
    case ToolPicture::Send: drawSend(p); break;
    case ToolPicture::Find: drawFind(p); break;
    case ToolPicture::Details: drawDetails(p); break;
    case ToolPicture::Chart: drawChart(p); break;
    case ToolPicture::Ok: drawOk(p); break;
    case ToolPicture::Cancel: drawCancel(p); break;
    case ToolPicture::Folder: drawFolder(p); break;
    case ToolPicture::FirstPage: drawPageArrow(p, -1, true); break;
    case ToolPicture::PriorPage: drawPageArrow(p, -1, false); break;
    case ToolPicture::NextPage: drawPageArrow(p, 1, false); break;
    case ToolPicture::LastPage: drawPageArrow(p, 1, true); break;
    case ToolPicture::SelectAll: drawBox(p, QRectF(4, 4, 24, 24), true); break;
    case ToolPicture::SelectNone: drawBox(p, QRectF(4, 4, 24, 24), false); break;
    case ToolPicture::InvertSelection:
        drawBox(p, QRectF(2.5, 2.5, 16, 16), true);
        drawBox(p, QRectF(13.5, 13.5, 16, 16), false);
        break;
    }
}

// Paints one picture, drawn on a 32 x 32 grid, scaled to the requested square. A picture
// is drawn once per size, state and device pixel ratio and kept in the application's
// pixmap cache: buttons repaint on every hover and every window of the module shows the
// same pictures, so they are copied rather than drawn again.
class DrawnIconEngine : public QIconEngine
{
public:
    explicit DrawnIconEngine(ToolPicture picture) : m_picture(picture) { }

    QIconEngine* clone() const override { return new DrawnIconEngine(m_picture); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // A copy is only as sharp as the vectors where it lands on whole device pixels:
        // a printer or a file, a scaled or rotated painter, a fractional screen scale or
        // a shift by part of a pixel get the vectors themselves.
        const QTransform transform = painter->worldTransform();
        const QPaintDevice* target = painter->device();
        const int kind = target ? target->devType() : 0;
        const qreal ratio = target ? target->devicePixelRatioF() : 1.0;
        const bool onPixels = (kind == QInternal::Widget || kind == QInternal::Pixmap
                               || kind == QInternal::Image)
                              && transform.type() <= QTransform::TxTranslate
                              && transform.dx() == std::round(transform.dx())
                              && transform.dy() == std::round(transform.dy())
                              && ratio == std::round(ratio) && ratio >= 1;
        if (!onPixels || rect.isEmpty() || !cacheable()) {
            drawVectors(painter, rect, mode);
            return;
        }
        const QSize device = rect.size() * qRound(ratio);
        painter->drawPixmap(rect.topLeft(), drawn(device, mode, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels: the picture is drawn at that resolution, not enlarged
    // from a small one.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (cacheable())
            return drawn(size, mode, scale);
        return render(size, mode, scale);
    }

private:
    void drawVectors(QPainter* painter, const QRect& rect, QIcon::Mode mode) const
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const double side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 32.0, side / 32.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        draw(*painter, m_picture);
        painter->restore();
    }

    // `size` in device pixels.
    QPixmap render(const QSize& size, QIcon::Mode mode, qreal scale) const
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            drawVectors(&painter, QRect(QPoint(0, 0), size), mode);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // The pixmap cache belongs to the application's thread.
    static bool cacheable()
    {
        return QCoreApplication::instance()
               && QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    QPixmap drawn(const QSize& size, QIcon::Mode mode, qreal scale) const
    {
        const QString key = QStringLiteral("orbex-tool-%1-%2x%3-%4-%5")
                                .arg(static_cast<int>(m_picture))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode))
                                .arg(scale);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = render(size, mode, scale);
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    ToolPicture m_picture;
};

} // namespace

QIcon toolIcon(ToolPicture picture)
{
    return QIcon(new DrawnIconEngine(picture));
}

} // namespace orbex::forms
