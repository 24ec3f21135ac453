/*
 * Lays a report out into pages of drawing commands, one or more pages per step(). For each row,
 * processRow() closes and opens the groups whose break value changed, adds to the totals and emits
 * the detail band. emitBand() renders a band at once with the row and totals of that moment, then
 * either places it or holds it in m_pending for a group that is kept together. place() decides on
 * page breaks and cuts bands taller than a page. start() must run first, because rendering works
 * with slot, style and total numbers assigned there, and finish() fits the page numbers once the
 * page count is known.
 */
#include "engine/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Format.h"
#include "engine/Pipeline.h"
#include "engine/ReportError.h"
#include "engine/TextMetrics.h"

namespace orbex::engine {

namespace {
// Slack for comparing sums of doubles, so that a band or text that exactly fills its space still
// counts as fitting.
constexpr double kEpsilon = 1e-6;
}

// An item with its look-ups done once: slot indexes the row vectors, total indexes m_totals, and
// style indexes both the document's styles and m_metrics. The item pointer refers to the report
// definition, whose items must stay in place during the layout.
struct Layouter::PreparedItem
{
    const Item* item = nullptr;
    int slot = -1;  // data field
    int total = -1; // total state
    quint16 style = 0;
    quint32 image = 0;
    // A text that shrinks to fit: its style per quarter point below its size, made when
    // first needed (-1 until then).
    mutable std::vector<int> shrunk;
};

// wraps is set when some text may need several lines or a smaller size; without it render() skips
// its measuring pass.
struct Layouter::PreparedBand
{
    const Band* band = nullptr;
    std::vector<PreparedItem> items;
    bool wraps = false;
};

// One running total. With a slot, count holds the rows whose value is not null; with slot -1 it
// holds all rows since the last reset.
struct Layouter::TotalState
{
    TotalKind kind;
    int slot;
    int resetLevel; // -1: never
    double sum = 0;
    qint64 count = 0;
};

// A rendered band that no longer needs its row. Its y positions start at the band's top, while x
// already includes the left margin, so placing it takes a vertical offset alone.
struct Layouter::BandInstance
{
    DisplayList list;
    double height = 0;
    int outlineLevel = 0;
    QString outlineTitle;
    std::vector<quint32> roomRuns; // texts that move left for the page number
    // The farthest those texts may move, the smallest limit among them; 0 when none moves.
    double room = 0;
};

Layouter::Layouter(const ReportDefinition& definition, DataPipeline* pipeline)
    : m_def(definition), m_pipeline(pipeline)
{ }

// Defined here because the nested types that the members own are complete in this place.
Layouter::~Layouter() = default;

// Returns the number of a style, adding it on first use. Styles and metrics are appended together,
// so one number serves both lists. Metrics sit behind pointers, which keeps a reference to one
// valid while render() adds smaller styles.
quint16 Layouter::styleFor(const QFont& font, const QColor& color)
{
    // Compared in prepared form, as that is the form stored.
    const QFont prepared = TextMetrics::prepare(font);
    for (size_t i = 0; i < m_doc->styles.size(); ++i) {
        const TextStyle& s = m_doc->styles[i];
        if (s.font == prepared && s.color == color)
            return quint16(i);
    }
    auto metrics = std::make_unique<TextMetrics>(prepared);
    TextStyle style;
    style.font = prepared;
    style.color = color;
    style.emMm = TextMetrics::emMm(prepared);
    style.ascentMm = metrics->ascentMm();
    style.heightMm = metrics->lineHeightMm();
    m_doc->styles.push_back(style);
    m_metrics.push_back(std::move(metrics));
    return quint16(m_doc->styles.size() - 1);
}

// Gives each field used by the report one slot, so a row read fetches just those fields and a
// field used twice is read once. A field missing from the data, or no data source at all, throws.
int Layouter::slotFor(const QString& field)
{
    for (int i = 0; i < m_slotFields.size(); ++i) {
        if (m_slotFields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    const int index = m_pipeline ? m_pipeline->fieldIndex(field) : -1;
    if (index < 0)
        throw ReportError(
            QStringLiteral("O campo %1 do relatório não existe nos dados.").arg(field));
    m_slotFields << field;
    m_slotIndex.push_back(index);
    return int(m_slotFields.size() - 1);
}

// Resolves a band's items ahead of the first row. Hidden bands and items are passed over entirely,
// so their fields need not exist in the data and their totals are not kept.
void Layouter::prepareBand(const Band& band, PreparedBand& out)
{
    out.band = &band;
    out.items.clear();
    out.wraps = false;
    if (!band.isVisible())
        return;
    for (const auto& owned : band.items()) {
        const Item& item = *owned;
        if (!item.visible)
            continue;
        PreparedItem p;
        p.item = &item;
        switch (item.kind) {
        case ItemKind::DataField:
            p.slot = slotFor(item.field);
            p.style = styleFor(item.font, item.color);
            if (item.minPointSize > 0 && item.minPointSize < item.font.pointSizeF()) {
                // One entry per quarter point: from 10 down to 7.5 there are 10 steps, entry 0
                // being 9.75 and entry 9 being 7.5. The slack keeps an exact quotient from being
                // floored one too low.
                const int steps = int(
                    std::floor((item.font.pointSizeF() - item.minPointSize) * 4 + kEpsilon));
                p.shrunk.assign(size_t(std::max(1, steps)), -1);
                out.wraps = true;
            }
            break;
        case ItemKind::Label:
        case ItemKind::SystemValue: p.style = styleFor(item.font, item.color); break;
        case ItemKind::Total: {
            p.style = styleFor(item.font, item.color);
            // No field means counting rows; a reset level of -1 runs through the whole report
            // unless a matching group is found below.
            TotalState t{item.totalKind, item.field.isEmpty() ? -1 : slotFor(item.field), -1};
            const auto& groups = m_def.groups();
            for (size_t g = 0; g < groups.size(); ++g) {
                if (groups[g].get() == item.resetGroup)
                    t.resetLevel = int(g);
            }
            p.total = int(m_totals.size());
            m_totals.push_back(t);
            break;
        }
        case ItemKind::Image:
            // Leaves the switch and the loop body, so an item without a picture draws nothing.
            if (item.image.isNull())
                continue;
            p.image = quint32(m_doc->images.size());
            m_doc->images.push_back(item.image);
            break;
        default: break;
        }
        if (item.wordWrap
            && (item.kind == ItemKind::Label || item.kind == ItemKind::DataField
                || item.kind == ItemKind::Total))
            out.wraps = true;
        out.items.push_back(p);
    }
}

// Resets all state and prepares the bands. m_started is set last, so if anything here throws, the
// next step() begins again from scratch.
void Layouter::start()
{
    m_doc = std::make_shared<Document>();
    m_doc->setup = m_def.page;
    m_doc->locale = m_def.locale;
    // Taken once, so that all pages show the same time however long the layout takes.
    m_doc->printedAt = m_def.printedAt.isValid() ? m_def.printedAt : QDateTime::currentDateTime();
    m_metrics.clear();
    m_bands.clear();
    m_totals.clear();
    m_slotFields.clear();
    m_slotIndex.clear();
    m_groupHeaders.clear();
    m_groupFooters.clear();
    m_breakSlots.clear();
    m_outlineSlots.clear();
    m_pending.clear();
    m_pendingHeight = 0;
    m_keepLevel = -1;
    m_buffering = false;
    m_rowsSeen = false;
    m_page.reset();
    m_done = false;

    auto prepare = [this](const Band& band) {
        // Each band has its own allocation, so the returned pointers stay valid as m_bands grows.
        m_bands.push_back(std::make_unique<PreparedBand>());
        prepareBand(band, *m_bands.back());
        return m_bands.back().get();
    };
    m_pageHeader = prepare(m_def.pageHeader);
    m_pageFooter = prepare(m_def.pageFooter);
    m_detail = prepare(m_def.detail);
    m_noData = prepare(m_def.noData);
    m_summary = prepare(m_def.summary);
    for (const auto& group : m_def.groups()) {
        m_groupHeaders.push_back(prepare(group->header()));
        m_groupFooters.push_back(prepare(group->footer()));
        m_breakSlots.push_back(slotFor(group->breakField()));
        m_outlineSlots.push_back(
            group->outline
                ? slotFor(group->outlineField.isEmpty() ? group->breakField() : group->outlineField)
                : -1);
    }
    // Sized after the last slotFor() call above; a slot added later would lie beyond the end of
    // these vectors.
    m_current.assign(m_slotFields.size(), QVariant());
    m_previous.assign(m_slotFields.size(), QVariant());
    m_noRow.assign(m_slotFields.size(), QVariant());
    for (auto it = m_def.valuesWithoutRows.cbegin(); it != m_def.valuesWithoutRows.cend(); ++it) {
        for (int i = 0; i < m_slotFields.size(); ++i) {
            // Values for fields the report does not use find no slot and are ignored.
            if (m_slotFields.at(i).compare(it.key(), Qt::CaseInsensitive) == 0)
                m_noRow[size_t(i)] = it.value();
        }
    }

    const QSizeF size = m_def.page.pageSizeMm();
    // The band area is fixed for all pages from the designed header and footer heights. Hidden
    // ones take no space.
    m_contentTop = m_def.page.topMm
                   + (m_pageHeader->band->isVisible() ? m_def.pageHeader.heightMm() : 0);
    m_contentBottom = size.height() - m_def.page.bottomMm
                      - (m_pageFooter->band->isVisible() ? m_def.pageFooter.heightMm() : 0);
    // place() relies on a fresh page having some room, or cutting a tall band would never get on.
    if (m_contentBottom - m_contentTop < 1.0)
        throw ReportError(
            QStringLiteral("As margens e os cabeçalhos não deixam espaço na página."));

    if (m_pipeline)
        m_pipeline->first();
    m_started = true;
}

void Layouter::run()
{
    while (step()) { }
}

// Works until at least one more page is finished and returns true; returns false once the report
// is complete. A tall band or a kept group can finish several pages in one call.
bool Layouter::step()
{
    if (!m_started)
        start();
    if (m_done)
        return false;
    const size_t before = m_doc->pages.size();
    while (!m_done && m_doc->pages.size() == before) {
        if (!m_page)
            startPage();
        // At the end of the rows, finish() closes the last page and sets m_done, which ends the
        // loop.
        if (!m_pipeline || m_pipeline->eof())
            finish();
        else
            processRow();
    }
    return true;
}

void Layouter::readRow()
{
    for (size_t i = 0; i < m_slotIndex.size(); ++i)
        m_current[i] = m_pipeline->value(m_slotIndex[i]);
}

// Handles one row in a fixed order: close ended groups, open new ones, add to totals, print,
// advance. Each part depends on the one before, so the steps must not be swapped.
void Layouter::processRow()
{
    readRow();
    const int groups = int(m_groupHeaders.size());
    // The first row opens all groups and has none to close.
    int level = 0;
    if (m_rowsSeen) {
        // The outermost changed group takes all inner ones with it. With region at 0 and city at
        // 1, a new city closes and reopens level 1; a new region closes 1 and 0, then opens 0 and
        // 1, even if the city is the same.
        level = groups;
        for (int g = 0; g < groups; ++g) {
            if (m_current[m_breakSlots[g]] != m_previous[m_breakSlots[g]]) {
                level = g;
                break;
            }
        }
        // Inner footers come first, and before the totals see the new row, so they still show the
        // sums of the group that ended.
        for (int g = groups - 1; g >= level; --g)
            closeGroup(g);
    }
    for (int g = level; g < groups; ++g)
        openGroup(g);

    // Added before the detail band is printed, so a total placed in that band is a running one
    // that includes its own row.
    for (TotalState& t : m_totals) {
        if (t.slot < 0) {
            ++t.count;
            continue;
        }
        const QVariant& v = m_current[t.slot];
        // Nulls neither add to a sum nor count.
        if (v.isNull() || !v.isValid())
            continue;
        ++t.count;
        if (t.kind == TotalKind::Sum)
            t.sum += v.toDouble();
    }
    emitBand(*m_detail, m_current);
    // The printed row becomes m_previous, which group footers and page bands use; m_current holds
    // stale values until the next readRow().
    std::swap(m_previous, m_current);
    m_rowsSeen = true;
    m_pipeline->next();
}

void Layouter::openGroup(int level)
{
    // Reset before the header is emitted, so a total in the header does not carry the last group's
    // figures.
    for (TotalState& t : m_totals) {
        if (t.resetLevel == level) {
            t.sum = 0;
            t.count = 0;
        }
    }
    const Group& group = *m_def.groups()[level];
    // The outermost kept group does the buffering; kept groups inside it are already part of its
    // block.
    if (group.keepTogether && m_keepLevel < 0) {
        m_keepLevel = level;
        m_buffering = true;
    }
    QString title;
    if (m_outlineSlots[level] >= 0)
        title = DisplayFormat::value(m_current[m_outlineSlots[level]], QString(), m_doc->locale);
    // Outline levels count from 1, as 0 means no entry.
    emitBand(*m_groupHeaders[level], m_current, m_outlineSlots[level] >= 0 ? level + 1 : 0, title);
}

void Layouter::closeGroup(int level)
{
    // Uses the previous row because m_current already belongs to the next group. The footer goes
    // out before the flush so that it stays with its group.
    emitBand(*m_groupFooters[level], m_previous);
    if (level == m_keepLevel) {
        flushPending(true);
        m_keepLevel = -1;
        m_buffering = false;
    }
}

void Layouter::finish()
{
    if (m_rowsSeen) {
        for (int g = int(m_groupHeaders.size()) - 1; g >= 0; --g)
            closeGroup(g);
    }
    flushPending(false);
    // Without rows the no-data band takes the place of the groups and details; the summary follows
    // in either case.
    if (!m_rowsSeen)
        emitBand(*m_noData, m_noRow);
    emitBand(*m_summary, m_rowsSeen ? m_previous : m_noRow);
    finishPage();
    m_doc->complete = true;
    m_done = true;
    // The page count is final now, so footers that made room for a guessed count are adjusted to
    // the real one.
    const QString count = QString::number(m_doc->pageCount());
    for (const auto& page : m_doc->pages) {
        if (page->roomForNumber)
            makeRoom(*page, count);
    }
}

// The finished text of an item for one row. Page numbers give an empty text here, since render()
// turns them into placeholders.
QString Layouter::itemText(const PreparedItem& p, const std::vector<QVariant>& row) const
{
    const Item& item = *p.item;
    switch (item.kind) {
    case ItemKind::Label: return item.text;
    case ItemKind::DataField: return DisplayFormat::value(row[p.slot], item.format, m_doc->locale);
    case ItemKind::Total: {
        const TotalState& t = m_totals[p.total];
        if (t.kind == TotalKind::Count)
            return DisplayFormat::value(QVariant(t.count), item.format, m_doc->locale);
        return DisplayFormat::number(t.sum, item.format, m_doc->locale);
    }
    case ItemKind::SystemValue:
        switch (item.system) {
        case SystemValueKind::PrintDateTime:
            return DisplayFormat::dateTime(m_doc->printedAt, item.format);
        case SystemValueKind::PrintDate:
            // Needs an explicit default, as an empty format would add the time as well.
            return DisplayFormat::dateTime(m_doc->printedAt, item.format.isEmpty()
                                                                 ? QStringLiteral("dd/mm/yyyy")
                                                                 : item.format);
        case SystemValueKind::PrintTime:
            return DisplayFormat::dateTime(
                m_doc->printedAt, item.format.isEmpty() ? QStringLiteral("hh:nn:ss") : item.format);
        default: return QString();
        }
    default: return QString();
    }
}

// Draws a band in two passes: the first measures texts that may wrap or shrink, the second emits
// the commands with the items below those texts moved down.
void Layouter::render(const PreparedBand& band, const std::vector<QVariant>& row, BandInstance& out)
{
    out.list = DisplayList();
    out.height = band.band->heightMm();
    const double left = m_def.page.leftMm;

    // Word-wrapped texts first: how far each grows decides where the items below it go.
    struct Wrapped
    {
        size_t index;
        QStringList lines;
        double growth;
        quint16 style;
        double baseline; // of the first line, from the top of the box
    };
    std::vector<Wrapped> wrapped;
    double maxGrowth = 0;
    if (band.wraps) {
        for (size_t i = 0; i < band.items.size(); ++i) {
            const PreparedItem& p = band.items[i];
            const ItemKind kind = p.item->kind;
            const bool shrinks = !p.shrunk.empty();
            if ((!p.item->wordWrap && !shrinks)
                || (kind != ItemKind::Label && kind != ItemKind::DataField
                    && kind != ItemKind::Total))
                continue;
            const QString text = itemText(p, row);
            const double limit = p.item->rect.width();
            const TextMetrics& base = *m_metrics[p.style];
            // The baseline comes from the full-size font, so a shrunk text still lines up with its
            // neighbours.
            Wrapped w{i, {}, 0, shrinks ? shrunkStyle(p, text, limit) : p.style, base.ascentMm()};
            const TextMetrics& m = *m_metrics[w.style];
            if (m.widthMm(text) <= limit + kEpsilon)
                w.lines << text;
            else if (!p.item->wordWrap)
                w.lines << m.fit(text, limit, p.item->alignment);
            else if (shrinks)
                w.lines = m.wrapAtSeparators(text, limit);
            else
                w.lines = m.wrap(text, limit);
            // A smaller text keeps the baseline of the box's own font.
            const double bottom = w.baseline - m.ascentMm() + w.lines.size() * m.lineHeightMm();
            // Two lines of 4 mm in a box 5 mm high grow by 3 mm; a text that fits its box grows by
            // 0.
            w.growth = std::max(0.0, bottom - p.item->rect.height());
            maxGrowth = std::max(maxGrowth, w.growth);
            wrapped.push_back(std::move(w));
        }
        // The band takes the largest growth rather than the sum, since texts side by side share
        // the extra height.
        out.height += maxGrowth;
    }
    auto shiftFor = [&](const Item& item) {
        double shift = 0;
        for (const Wrapped& w : wrapped) {
            const Item& source = *band.items[w.index].item;
            // Just the items that start at or below the designed bottom of a growing text move;
            // those beside it stay where they are.
            if (&source != &item && item.rect.top() >= source.rect.bottom() - kEpsilon)
                shift = std::max(shift, w.growth);
        }
        return shift;
    };

    // The measured texts are in item order, so a single cursor is enough to match them up.
    size_t nextWrapped = 0;
    for (size_t i = 0; i < band.items.size(); ++i) {
        const PreparedItem& p = band.items[i];
        const Item& item = *p.item;
        const double dy = wrapped.empty() ? 0.0 : shiftFor(item);
        const float x = float(left + item.rect.left());
        const float y = float(item.rect.top() + dy);
        const float w = float(item.rect.width());
        const float h = float(item.rect.height());
        const size_t textsBefore = out.list.texts.size();
        switch (item.kind) {
        case ItemKind::Label:
        case ItemKind::DataField:
        case ItemKind::Total: {
            const TextMetrics& m = *m_metrics[p.style];
            auto put = [&](const QString& line, double width, double baseline, quint16 style) {
                // Alignment moves the start by the measured width, not the box width; a
                // right-aligned text wider than its box runs out to the left.
                double tx = x;
                if (item.alignment & Qt::AlignRight)
                    tx = x + w - width;
                else if (item.alignment & Qt::AlignHCenter)
                    tx = x + (w - width) / 2;
                out.list.addText(float(tx), float(baseline), float(width), style, line);
            };
            if (nextWrapped < wrapped.size() && wrapped[nextWrapped].index == i) {
                const Wrapped& wr = wrapped[nextWrapped++];
                const TextMetrics& wm = *m_metrics[wr.style];
                double baseline = y + wr.baseline;
                for (const QString& line : wr.lines) {
                    put(line, wm.widthMm(line), baseline, wr.style);
                    baseline += wm.lineHeightMm();
                }
            } else if (item.kind == ItemKind::Label) {
                put(item.text, m.widthMm(item.text), y + m.ascentMm(),
                    p.style); // captions stay whole
            } else {
                double width = 0;
                const QString text = m.fit(itemText(p, row), w, item.alignment, &width);
                put(text, width, y + m.ascentMm(), p.style);
            }
            break;
        }
        case ItemKind::SystemValue:
            if (item.system == SystemValueKind::PageNumber
                || item.system == SystemValueKind::PageNumberOfCount) {
                // The total count is unknown while pages are being made, so the box, style and
                // kind are kept and the text is made later.
                out.list.placeholders.push_back(
                    {QRectF(x, y, w, h), p.style, item.alignment, item.system, item.text});
            } else {
                const TextMetrics& m = *m_metrics[p.style];
                double width = 0;
                const QString text = m.fit(itemText(p, row), w, item.alignment, &width);
                double tx = x;
                if (item.alignment & Qt::AlignRight)
                    tx = x + w - width;
                else if (item.alignment & Qt::AlignHCenter)
                    tx = x + (w - width) / 2;
                out.list.addText(float(tx), float(y + m.ascentMm()), float(width), p.style, text);
            }
            break;
        case ItemKind::Line:
            // The longer side sets the direction: a taller box gives a vertical line on its left
            // edge, any other a horizontal one on its top edge. The thickness comes from
            // lineWidthPt, not from the shorter side.
            if (item.rect.height() > item.rect.width())
                out.list.lines.push_back(
                    {x, y, x, y + h, float(item.lineWidthPt), item.color.rgba()});
            else
                out.list.lines.push_back(
                    {x, y, x + w, y, float(item.lineWidthPt), item.color.rgba()});
            break;
        case ItemKind::Shape:
            // An item without an outline colour gets 0, which is fully transparent.
            out.list.rects.push_back({x, y, w, h, item.fill.rgba(),
                                      item.outline.isValid() ? item.outline.rgba() : QRgb(0),
                                      float(item.lineWidthPt)});
            break;
        case ItemKind::Image:
            out.list.images.push_back({x, y, w, h, p.image, item.imageMode});
            break;
        case ItemKind::CheckBox: out.list.checks.push_back({x, y, w, h, item.checked}); break;
        }
        // A wrapped item adds several texts, so each one added since textsBefore is noted.
        if (item.roomMm > 0 && out.list.texts.size() > textsBefore) {
            for (size_t t = textsBefore; t < out.list.texts.size(); ++t)
                out.roomRuns.push_back(quint32(t));
            out.room = out.room > 0 ? std::min(out.room, item.roomMm) : item.roomMm;
        }
    }
}

// Needs an item with at least one shrink step. Styles are made on first use and remembered in the
// item, so later rows reuse them.
quint16 Layouter::shrunkStyle(const PreparedItem& p, const QString& text, double limit)
{
    // The largest quarter-point size at which the text fits; the smallest when none does.
    const double width = m_metrics[p.style]->widthMm(text);
    if (width <= limit + kEpsilon)
        return p.style;
    const double full = p.item->font.pointSizeF();
    auto styleAt = [&](size_t step) {
        if (p.shrunk[step] < 0) {
            QFont font(p.item->font);
            font.setPointSizeF(full - 0.25 * double(step + 1));
            p.shrunk[step] = styleFor(font, p.item->color);
        }
        return quint16(p.shrunk[step]);
    };
    // Widths grow with the size (hinting is off): start from the size that scales the text
    // to the box, one step larger in case rounding favours it.
    const double scaled = full * limit / width;
    // For 10 pt, width 50 and limit 40 the scaled size is 8, eight quarter steps down; starting at
    // index 6 tries 8.25 before 8.
    size_t step = size_t(std::max(0.0, std::ceil((full - scaled) * 4 - kEpsilon) - 2));
    step = std::min(step, p.shrunk.size() - 1);
    for (; step < p.shrunk.size(); ++step) {
        const quint16 style = styleAt(step);
        if (m_metrics[style]->widthMm(text) <= limit + kEpsilon)
            return style;
    }
    // Nothing fits, so the smallest size is used and render() then wraps or fits the text at that
    // size.
    return styleAt(p.shrunk.size() - 1);
}

// The row shown by page headers and footers: the last one printed, or before any is printed the
// first one, which startPage() has read. With no rows the configured stand-by values serve.
const std::vector<QVariant>& Layouter::pageRow() const
{
    if (m_rowsSeen)
        return m_previous;
    if (m_pipeline && !m_pipeline->eof())
        return m_current;
    return m_noRow;
}

// Moves the footer texts left until they clear the page number. If they end at 180 mm, the number
// starts at 178 and the gap is 1.5, they move by 3.5 mm, or by the allowed room if that is less.
void Layouter::makeRoom(Page& page, const QString& count) const
{
    RoomForNumber& r = *page.roomForNumber;
    const Placeholder& p = page.placeholders[r.placeholder];
    const QString text = Document::placeholderText(p, page.number, count);
    const double width = m_metrics[p.style]->widthMm(text);
    double left = p.box.left();
    if (p.alignment & Qt::AlignRight)
        left = p.box.right() - width;
    else if (p.alignment & Qt::AlignHCenter)
        left = p.box.left() + (p.box.width() - width) / 2;
    double right = -std::numeric_limits<double>::infinity();
    // Adding the shift already applied gives the original right edge, so the method can run again
    // with another count.
    for (quint32 i : r.runs)
        right = std::max(right, double(page.texts[i].x) + page.texts[i].width + r.shift);
    // Half an em between the moved texts and the number.
    const double gap = m_doc->styles[p.style].emMm / 2;
    const float shift = float(std::clamp(right + gap - left, 0.0, double(r.room)));
    // Just the difference is applied; a negative one moves the texts back to the right.
    const float delta = shift - r.shift;
    if (delta == 0)
        return;
    for (quint32 i : r.runs)
        page.texts[i].x -= delta;
    r.shift = shift;
}

void Layouter::emitBand(const PreparedBand& band, const std::vector<QVariant>& row,
                        int outlineLevel, const QString& outlineTitle)
{
    if (!band.band->isVisible())
        return;
    BandInstance instance;
    // Rendered even when the band has to wait, because the row and the totals will have changed by
    // the time it is placed.
    render(band, row, instance);
    instance.outlineLevel = outlineLevel;
    instance.outlineTitle = outlineTitle;
    if (m_buffering) {
        m_pendingHeight += instance.height;
        m_pending.push_back(std::move(instance));
        // Taller than a whole page: it cannot be kept together. It still starts on a new
        // page (its header never stands alone at a page foot), then flows over as many
        // pages as it needs.
        if (m_pendingHeight > capacity() + kEpsilon) {
            flushPending(true);
            // m_keepLevel stays set, so kept groups inside this one do not start buffering again
            // before it closes. Its remaining bands go straight to the page.
            m_buffering = false;
        }
        return;
    }
    place(instance);
}

void Layouter::flushPending(bool keepTogether)
{
    if (m_pending.empty())
        return;
    // Breaks first when the block does not fit in what is left. On a fresh page a break would gain
    // nothing and leave an empty page behind.
    if (keepTogether && !m_pageFresh && m_y + m_pendingHeight > m_contentBottom + kEpsilon) {
        finishPage();
        startPage();
    }
    for (BandInstance& band : m_pending)
        place(band);
    m_pending.clear();
    m_pendingHeight = 0;
}

// Puts a band at the current position and moves m_y below it. The band is used up: cutting
// replaces its list and height with what remains.
void Layouter::place(BandInstance& band)
{
    if (!m_page)
        startPage();
    // A band that does not fit moves whole to a new page; on a fresh page it stays and is cut by
    // the loop below.
    if (m_y + band.height > m_contentBottom + kEpsilon && !m_pageFresh) {
        finishPage();
        startPage();
    }
    // Recorded after the break above, so the entry points to the page where the band begins.
    if (band.outlineLevel > 0)
        m_page->outline.push_back({band.outlineLevel, float(m_y), band.outlineTitle});
    // A band taller than the room of a whole page goes on in pieces, cut above the first
    // command that does not fit, so no text line is split and nothing runs into the footer.
    while (m_y + band.height > m_contentBottom + kEpsilon) {
        const float room = float(m_contentBottom - m_y);
        DisplayList fits;
        DisplayList rest;
        float cut = room;
        // With 10 mm of room and 4 mm lines at 0, 4 and 8, the third would end at 12, so the cut
        // is at 8 and that line starts the next page at 0. Texts alone decide the cut.
        for (const TextRun& t : band.list.texts) {
            const TextStyle& s = m_doc->styles[t.style];
            const float top = float(t.y - s.ascentMm);
            if (top + s.heightMm > room)
                cut = std::min(cut, top);
        }
        if (cut <= 0) // not even one line fits an empty page: cut through it
            cut = room;
        // A text refers to its characters by offset into its own list, so it has to be added anew
        // instead of copied like the other commands.
        for (const TextRun& t : band.list.texts) {
            const TextStyle& s = m_doc->styles[t.style];
            const float top = float(t.y - s.ascentMm);
            QStringView chars = QStringView(band.list.text).mid(t.offset, t.length);
            if (top < cut)
                fits.addText(t.x, t.y, t.width, t.style, chars);
            else
                rest.addText(t.x, t.y - cut, t.width, t.style, chars);
        }
        // Boxes, pictures and check boxes go by their top edge: one that starts above the cut
        // stays whole on this page.
        auto split = [&](auto member) {
            for (auto c : band.list.*member) {
                if (c.y < cut)
                    (fits.*member).push_back(c);
                else {
                    c.y -= cut;
                    (rest.*member).push_back(c);
                }
            }
        };
        split(&DisplayList::rects);
        split(&DisplayList::images);
        split(&DisplayList::checks);
        // Lines have two y values, so they cannot share the helper above, and both ends must move
        // together.
        for (LineCommand l : band.list.lines) {
            if (l.y1 < cut)
                fits.lines.push_back(l);
            else {
                l.y1 -= cut;
                l.y2 -= cut;
                rest.lines.push_back(l);
            }
        }
        for (Placeholder p : band.list.placeholders) {
            if (p.box.top() < cut)
                fits.placeholders.push_back(p);
            else {
                p.box.translate(0, -cut);
                rest.placeholders.push_back(p);
            }
        }
        m_page->append(fits, float(m_y));
        band.list = std::move(rest);
        // The cut is above 0, so the remainder shrinks on each pass and the loop ends.
        band.height = std::max(0.0, band.height - cut);
        finishPage();
        startPage();
    }
    m_page->append(band.list, float(m_y));
    m_y += band.height;
    m_pageFresh = false;
}

// Opens a page, draws its header and sets m_y to the top of the band area. The number follows from
// the pages already finished, so the previous page must be stored first.
void Layouter::startPage()
{
    m_page = std::make_unique<Page>();
    m_page->number = int(m_doc->pages.size()) + 1;
    if (!m_rowsSeen && m_pipeline && !m_pipeline->eof())
        readRow(); // the first page's header shows the first row
    BandInstance header;
    render(*m_pageHeader, pageRow(), header);
    if (m_pageHeader->band->isVisible())
        m_page->append(header.list, float(m_def.page.topMm));
    m_y = m_contentTop;
    // Tells place() and flushPending() that no band is on the page yet, so they do not break again
    // at once.
    m_pageFresh = true;
}

// Draws the footer and hands the page to the document. Drawing it this late lets it show the last
// row and the totals as they stand when the page closes. Without an open page it does nothing.
void Layouter::finishPage()
{
    if (!m_page)
        return;
    if (m_pageFooter->band->isVisible()) {
        BandInstance footer;
        render(*m_pageFooter, pageRow(), footer);
        // Sizes before the append: with 40 texts on the page, the footer's text 2 becomes text 42.
        const quint32 texts = quint32(m_page->texts.size());
        const quint32 placeholders = quint32(m_page->placeholders.size());
        m_page->append(footer.list, float(m_contentBottom));
        const auto& own = footer.list.placeholders;
        // The first page number in the footer is the one the texts make room for.
        const auto number = std::find_if(own.begin(), own.end(), [](const Placeholder& p) {
            return p.kind == SystemValueKind::PageNumberOfCount
                   || p.kind == SystemValueKind::PageNumber;
        });
        if (!footer.roomRuns.empty() && number != own.end()) {
            auto room = std::make_unique<RoomForNumber>();
            for (quint32 run : footer.roomRuns)
                room->runs.push_back(texts + run);
            room->placeholder = placeholders + quint32(number - own.begin());
            room->room = float(footer.room);
            m_page->roomForNumber = std::move(room);
            // Until the count is known, room for a count as long as this page's number.
            makeRoom(*m_page, QString::number(m_page->number));
        }
    }
    m_page->shrink();
    // The move leaves m_page empty, which is how step() and place() know that a new page is
    // needed.
    m_doc->pages.push_back(std::move(m_page));
}

} // namespace orbex::engine
