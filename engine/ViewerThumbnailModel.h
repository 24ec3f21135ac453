#pragma once

// Private to the report viewer: only the engine/Viewer*.cpp files include this header.

#include <deque>
#include <memory>

#include <QAbstractListModel>
#include <QCache>
#include <QPixmap>
#include <QTimer>

#include "engine/Page.h"

namespace orbex::engine {

// Page thumbnails. A thumbnail is drawn only when the list asks for it to paint it: until
// then the list shows a blank sheet, and the sheets asked for are drawn a few at a time
// between turns of the event loop, the latest first. Drawn ones are kept in a small cache.
class ThumbnailModel : public QAbstractListModel
{
public:
    explicit ThumbnailModel(QObject* parent);

    void setDocument(std::shared_ptr<const Document> doc);
    void setPageCount(int count);
    void setDevicePixelRatio(double ratio);
    // Draws every sheet again when it is next shown.
    void refresh();

    QSize iconSize() const;
    int drawn() const { return m_drawn; }

    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void request(int number);
    void drawSome();
    QPixmap blank() const;

    std::shared_ptr<const Document> m_doc;
    int m_count = 0;
    double m_ratio = 1.0;
    int m_drawn = 0;
    mutable QCache<int, QPixmap> m_cache;
    mutable QPixmap m_blank;
    std::deque<int> m_queue;
    QTimer m_timer;
};

} // namespace orbex::engine
