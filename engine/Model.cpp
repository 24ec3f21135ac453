/*
 * Builds the report model in memory: bands fill up with items, and the definition collects groups
 * around its fixed bands. The typed add methods of a band all go through one private helper that
 * allocates and stores the item, then set just the fields their kind uses and leave the rest at
 * the defaults from the header. Callers get a raw pointer or reference back to adjust further,
 * while ownership stays with the band or definition. Lookup by name walks the same containers.
 */
#include "engine/Model.h"

#include "engine/TextMetrics.h"

namespace orbex::engine {

Item* Band::add(ItemKind kind, const QRectF& rect)
{
    auto item = std::make_unique<Item>();
    item->kind = kind;
    item->rect = rect;
    // The move empties the local pointer, so the result is read back from the vector. Later growth
    // moves the unique_ptrs, not the items, which keeps pointers handed out earlier valid.
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

Item* Band::addLabel(const QRectF& rect, const QString& text, const QFont& font,
                     Qt::Alignment alignment)
{
    Item* item = add(ItemKind::Label, rect);
    item->text = text;
    item->font = font;
    item->alignment = alignment;
    return item;
}

Item* Band::addField(const QRectF& rect, const QString& field, const QFont& font,
                     Qt::Alignment alignment, const QString& format)
{
    Item* item = add(ItemKind::DataField, rect);
    item->field = field;
    item->font = font;
    item->alignment = alignment;
    item->format = format;
    return item;
}

Item* Band::addLine(const QRectF& rect, double widthPt)
{
    Item* item = add(ItemKind::Line, rect);
    item->lineWidthPt = widthPt;
    return item;
}

Item* Band::addShape(const QRectF& rect, const QColor& fill, const QColor& outline)
{
    Item* item = add(ItemKind::Shape, rect);
    item->fill = fill;
    item->outline = outline;
    return item;
}

Item* Band::addImage(const QRectF& rect, ImageMode mode)
{
    Item* item = add(ItemKind::Image, rect);
    item->imageMode = mode;
    return item;
}

Item* Band::addCheckBox(const QRectF& rect, bool checked)
{
    Item* item = add(ItemKind::CheckBox, rect);
    item->checked = checked;
    return item;
}

Item* Band::addSystemValue(const QRectF& rect, SystemValueKind kind, const QFont& font,
                           Qt::Alignment alignment)
{
    Item* item = add(ItemKind::SystemValue, rect);
    item->system = kind;
    item->font = font;
    item->alignment = alignment;
    // Only this kind needs a pattern; page 3 of 12 gives "Página 3 de 12". A caller can replace
    // the text afterwards.
    if (kind == SystemValueKind::PageNumberOfCount)
        item->text = QStringLiteral("Página %1 de %2");
    return item;
}

Item* Band::addTotal(const QRectF& rect, TotalKind kind, const QString& field, const QFont& font,
                     Qt::Alignment alignment, const QString& format, const Group* resetGroup)
{
    Item* item = add(ItemKind::Total, rect);
    item->totalKind = kind;
    item->field = field;
    item->font = font;
    item->alignment = alignment;
    item->format = format;
    // Stored as a bare pointer, so the group must outlive the item.
    item->resetGroup = resetGroup;
    return item;
}

// Names are compared case-sensitively and the first match in insertion order wins. The add methods
// set no name, so an item is found by one only after the caller assigns it.
Item* Band::findItem(const QString& name) const
{
    for (const auto& item : m_items) {
        if (item->name == name)
            return item.get();
    }
    return nullptr;
}

ReportDefinition::ReportDefinition()
{
    TextMetrics::installFontSubstitutions();
}

// Groups are held by pointer so that the returned reference, and a total's reset group, survive
// later additions. Call order is nesting order, outermost first.
Group& ReportDefinition::addGroup(const QString& breakField)
{
    m_groups.push_back(std::make_unique<Group>(breakField));
    return *m_groups.back();
}

Item* ReportDefinition::findItem(const QString& name) const
{
    // With duplicate names the fixed bands win over the groups, in the order listed here.
    for (const Band* band : {&pageHeader, &detail, &noData, &summary, &pageFooter}) {
        if (Item* item = band->findItem(name))
            return item;
    }
    for (const auto& group : m_groups) {
        if (Item* item = group->header().findItem(name))
            return item;
        if (Item* item = group->footer().findItem(name))
            return item;
    }
    return nullptr;
}

QFont reportFont(const QString& family, double pointSize, bool bold, bool italic)
{
    TextMetrics::installFontSubstitutions();
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace orbex::engine
