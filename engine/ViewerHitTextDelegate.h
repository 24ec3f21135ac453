#pragma once

// Private to the report viewer: only the engine/Viewer*.cpp files include this header.

#include <QStyledItemDelegate>

namespace orbex::engine {

// The hit list's text column: the line set off from the page number, shortened around the
// hit where the column is too narrow for all of it.
class HitTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the text goes in a cell of the column.
    static QRect textRect(const QRect& cell);
    // The text a cell of the hit list model shows in `width` pixels.
    static QString shownText(const QModelIndex& index, const QFontMetrics& metrics, int width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace orbex::engine
