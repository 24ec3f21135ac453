/*
 * Thumbnails come from a cache and are drawn on demand. On a miss, data() answers with the blank
 * sheet and queues the page; a timer then runs drawSome(), which renders the page, stores it and
 * emits dataChanged, so the view asks again and finds it. setDocument() empties the model, and
 * setPageCount() then announces rows as the count grows. Cache and queue use page numbers from 1,
 * rows count from 0.
 */
#include "engine/ViewerThumbnailModel.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "engine/Report.h"
#include "engine/ViewerState.h"

namespace orbex::engine {

namespace {
constexpr int kThumbWidth = 110;
// Sheets scrolled past long ago are not worth drawing any more.
constexpr size_t kMaxQueued = 64;
} // namespace

// Each insert takes the cache's default cost of 1, so the limit of 200 counts thumbnails.
ThumbnailModel::ThumbnailModel(QObject* parent) : QAbstractListModel(parent), m_cache(200)
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { drawSome(); });
}

void ThumbnailModel::setDocument(std::shared_ptr<const Document> doc)
{
    beginResetModel();
    m_doc = std::move(doc);
    m_count = 0;
    m_cache.clear();
    m_queue.clear();
    m_timer.stop();
    endResetModel();
}

void ThumbnailModel::setPageCount(int count)
{
    // Rows are only added here: going from 3 to 5 pages inserts rows 3 and 4, and a smaller count
    // is ignored until setDocument() starts over.
    if (count <= m_count)
        return;
    beginInsertRows(QModelIndex(), m_count, count - 1);
    m_count = count;
    endInsertRows();
}

void ThumbnailModel::setDevicePixelRatio(double ratio)
{
    if (qFuzzyCompare(ratio, m_ratio))
        return;
    m_ratio = ratio;
    refresh();
}

void ThumbnailModel::refresh()
{
    m_cache.clear();
    m_blank = QPixmap();
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1), {Qt::DecorationRole});
}

QSize ThumbnailModel::iconSize() const
{
    // An A4 page gives 110 x 156, from 110 * 297 / 210 = 155.6 rounded.
    const QSizeF page = m_doc ? m_doc->setup.pageSizeMm() : QSizeF(210, 297);
    return QSize(kThumbWidth, qRound(kThumbWidth * page.height() / page.width()));
}

int ThumbnailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_doc)
        return QVariant();
    const int number = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole: return QString::number(number);
    case Qt::SizeHintRole:
        // Given here so that laying the list out never draws a page.
        return QSize(kThumbWidth + 48, iconSize().height() + 8);
    case Qt::DecorationRole:
        if (QPixmap* cached = m_cache.object(number))
            return *cached;
        const_cast<ThumbnailModel*>(this)->request(number);
        return blank();
    default: return QVariant();
    }
}

void ThumbnailModel::request(int number)
{
    // A page asked for again moves to the back, which drawSome() takes first: 3, 4, 5 becomes 4,
    // 5, 3.
    const auto found = std::find(m_queue.begin(), m_queue.end(), number);
    if (found != m_queue.end())
        m_queue.erase(found);
    m_queue.push_back(number);
    while (m_queue.size() > kMaxQueued)
        m_queue.pop_front();
    if (!m_timer.isActive())
        m_timer.start();
}

void ThumbnailModel::drawSome()
{
    const QDeadlineTimer deadline(kViewerSliceMs);
    while (!m_queue.empty() && !deadline.hasExpired()) {
        const int number = m_queue.back();
        m_queue.pop_back();
        if (!m_doc || number > m_count || m_cache.contains(number))
            continue;
        // Page width in inches times this resolution gives the thumbnail's device pixels: for 210
        // mm at ratio 1, 13.3 dpi and 110 pixels.
        const double dpi = kThumbWidth * m_ratio * 25.4 / m_doc->setup.pageSizeMm().width();
        auto* pixmap = new QPixmap(QPixmap::fromImage(Report::renderPage(*m_doc, number, dpi)));
        pixmap->setDevicePixelRatio(m_ratio);
        // The cache owns the pixmap from here on, and must hold it before dataChanged makes the
        // view ask again.
        m_cache.insert(number, pixmap);
        ++m_drawn;
        emit dataChanged(index(number - 1), index(number - 1), {Qt::DecorationRole});
    }
    // With an interval of 0 the timer would otherwise keep the event loop spinning.
    if (m_queue.empty())
        m_timer.stop();
}

QPixmap ThumbnailModel::blank() const
{
    if (m_blank.isNull()) {
        const QSize size = iconSize() * m_ratio;
        QImage sheet(size, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.setPen(QColor(190, 190, 190));
        // The outline of a one-pixel pen falls one pixel beyond the rectangle at right and bottom,
        // hence the -1.
        painter.drawRect(sheet.rect().adjusted(0, 0, -1, -1));
        painter.end();
        m_blank = QPixmap::fromImage(sheet);
        m_blank.setDevicePixelRatio(m_ratio);
    }
    return m_blank;
}

} // namespace orbex::engine
