/*
 * Paints a hit's line in two passes: the style draws the cell without its text, then the shortened
 * line goes on top in the matching colour. textRect() and shownText() are static, so the text a
 * cell shows can be worked out without painting it.
 */
#include "engine/ViewerHitTextDelegate.h"

#include <QApplication>
#include <QPainter>

#include "engine/Viewer.h"
#include "engine/ViewerHitListModel.h"

namespace orbex::engine {

namespace {
// Room between the page number and the line in the hit list, and after the line.
constexpr int kHitTextIndent = 8;
constexpr int kHitTextRightPad = 3;
} // namespace

QRect HitTextDelegate::textRect(const QRect& cell)
{
    // A cell 200 pixels wide leaves 200 - 8 - 3 = 189 for the text.
    return cell.adjusted(kHitTextIndent, 0, -kHitTextRightPad, 0);
}

QString HitTextDelegate::shownText(const QModelIndex& index, const QFontMetrics& metrics, int width)
{
    // The index has to be in the text column; for the page column the model gives neither start
    // nor length, and both would read as 0.
    return Viewer::elideAround(index.data(Qt::DisplayRole).toString(),
                               index.data(HitListModel::MatchStartRole).toInt(),
                               index.data(HitListModel::MatchLengthRole).toInt(), metrics, width);
}

void HitTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Left in, the style would draw the full line under the shortened one.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect area = textRect(opt.rect);
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    // The view uses the same painter for other cells, so font and pen must not carry over.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shownText(index, QFontMetrics(opt.font), area.width()));
    painter->restore();
}

} // namespace orbex::engine
