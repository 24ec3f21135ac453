/*
 * Scales, places and paints the page shown, and turns wheel and key input into calls to the
 * viewer. Everything rests on pxPerMm(): the page size in pixels follows from it, the origin and
 * the scroll ranges follow from that size, and painting uses one scale and origin for both the hit
 * marks and the page. The shared state is only read here. Of the events handled here only a resize
 * refreshes the scroll bars, so a change of zoom, margin or page size needs its own call to
 * updateScrollBars().
 */
#include "engine/ViewerPageView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "engine/PagePainter.h"
#include "engine/ViewerState.h"

namespace orbex::engine {

namespace {
constexpr int kLineStep = 16;
constexpr int kWheelStep = 120; // one notch of a mouse wheel
} // namespace

PageView::PageView(Viewer* viewer, const ViewerState& state)
    : QAbstractScrollArea(viewer), m_viewer(viewer), m_state(state)
{
    setObjectName(QStringLiteral("pageView"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent() fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
}

// Without a document an A4 page stands in. At 96 dpi the screen has 96 / 25.4 = 3.78 pixels per
// millimetre, so 50 % gives 1.89; at page width, a viewport of 880 pixels with a margin of 20
// shows a 210 mm page at 840 / 210 = 4.
double PageView::pxPerMm() const
{
    const Document* doc = m_state.doc.get();
    const QSizeF page = doc ? doc->setup.pageSizeMm() : QSizeF(210, 297);
    const double screen = logicalDpiX() / 25.4;
    const int margin = m_state.margin;
    double k = screen;
    switch (m_state.zoomSetting) {
    case Viewer::ZoomSetting::PageWidth:
        k = (viewport()->width() - 2.0 * margin) / page.width();
        break;
    case Viewer::ZoomSetting::WholePage:
        // The smaller ratio wins, so that both width and height fit.
        k = std::min((viewport()->width() - 2.0 * margin) / page.width(),
                     (viewport()->height() - 2.0 * margin) / page.height());
        break;
    case Viewer::ZoomSetting::Percentage: k = screen * m_state.zoomPercentage / 100.0; break;
    }
    // A viewport smaller than its two margins would give a zero or negative scale; 5 % of the
    // screen scale is the floor.
    return std::max(k, screen * 0.05);
}

QSize PageView::pageSizePx() const
{
    const Document* doc = m_state.doc.get();
    const QSizeF page = doc ? doc->setup.pageSizeMm() : QSizeF(210, 297);
    const double k = pxPerMm();
    return QSize(qRound(page.width() * k), qRound(page.height() * k));
}

QPointF PageView::pageOrigin() const
{
    const QSize page = pageSizePx();
    const int margin = m_state.margin;
    const int w = viewport()->width();
    // A page that fits with its margins is centred: 600 pixels in a view of 1000 start at x = 200.
    // Vertically a short page is not centred but starts at the margin.
    const double x = page.width() + 2 * margin <= w ? (w - page.width()) / 2.0
                                                    : margin - horizontalScrollBar()->value();
    const double y = margin - verticalScrollBar()->value();
    return QPointF(x, y);
}

void PageView::updateScrollBars()
{
    const QSize page = pageSizePx();
    const int margin = m_state.margin;
    const QSize vp = viewport()->size();
    // A page 1100 pixels wide with margins of 20 in a viewport of 800 scrolls from 0 to 340; one
    // that fits gets an empty range.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * margin - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * margin - vp.height()));
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setPageStep(vp.height());
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // A part of a notch gathered with Ctrl held must not count towards a later zoom.
        m_wheel = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Fine-grained wheels (touch pads) send small deltas: a step every full notch.
    m_wheel += event->angleDelta().y();
    // Division rounds towards zero and the rest keeps its sign: three deltas of 50 make one step
    // and leave 30, and -150 makes one step down and leaves -30.
    const int steps = m_wheel / kWheelStep;
    m_wheel -= steps * kWheelStep;
    if (steps != 0)
        m_viewer->zoomByStep(steps, event->position());
    event->accept();
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    // Enter over the page goes on to the next hit of the search.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !m_state.search.text().isEmpty()) {
        m_viewer->findNext();
        event->accept();
        return;
    }
    // The page keys work here as in the preview's page field: a screen at a time across
    // the pages, Ctrl+Home and Ctrl+End to the first and the last page.
    const bool onlyCtrl = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown: m_viewer->screenDown(); break;
    case Qt::Key_PageUp: m_viewer->screenUp(); break;
    case Qt::Key_Home:
        if (onlyCtrl)
            m_viewer->firstPage();
        // Needed after firstPage() too, which leaves the view where it is when the first page is
        // already shown.
        m_viewer->scrollToTop();
        break;
    case Qt::Key_End:
        if (onlyCtrl)
            m_viewer->lastPage();
        m_viewer->scrollToBottom();
        break;
    // Returns before the accept() below, so the base class decides what becomes of other keys.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_state.background);
    const Document* doc = m_state.doc.get();
    if (!doc || !doc->page(m_state.page))
        return;
    const QPointF origin = pageOrigin();
    const QSize size = pageSizePx();
    painter.fillRect(QRectF(origin, QSizeF(size)), m_state.pageColor);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double k = pxPerMm();
    const std::vector<QRectF> hits = m_viewer->hitRectsOnPage();
    const auto [first, last] = m_state.search.hitsOnPage(m_state.page);
    const int current = m_state.currentHit;
    for (size_t i = 0; i < hits.size(); ++i) {
        const QRectF& r = hits[i];
        // Rectangle i belongs to hit first + i of the whole search, and last is one past the end:
        // with first 4, last 7 and current hit 5, rectangle 1 gets the stronger colour.
        const bool isCurrent = current >= first && current < last && int(i) == current - first;
        painter.fillRect(
            QRectF(origin.x() + r.x() * k, origin.y() + r.y() * k, r.width() * k, r.height() * k),
            isCurrent ? QColor(255, 150, 0) : QColor(255, 240, 0));
    }
    // Painted after the marks, so the text lies over their colour.
    PagePainter(*doc, k, viewport()->logicalDpiY()).paint(painter, m_state.page, origin);
}

} // namespace orbex::engine
