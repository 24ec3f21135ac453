/*
 * Finds a text in a document's pages in time slices, so a long search can be spread over several
 * calls. After a start, each call goes on from the page where the last one stopped and appends its
 * hits. Pages are visited in ascending order, which keeps the hits sorted and lets those of one
 * page be found by binary search.
 */
#include "report/TextSearch.h"

#include <algorithm>
#include <cmath>

namespace orbex::report {

void TextSearch::start(std::shared_ptr<const Document> document, const QString& text)
{
    m_doc = std::move(document);
    m_text = text;
    m_hits.clear();
    m_next = 1;
}

// Without a document, searchUntil reports completion at once.
void TextSearch::clear()
{
    start(nullptr, QString());
}

// The deadline is tested after a page, so even an expired one advances the search by a page. The
// page count is read anew each round, so pages added later are picked up by a further call.
bool TextSearch::searchUntil(QDeadlineTimer deadline)
{
    if (!m_doc)
        return true;
    const qsizetype size = m_text.size();
    while (m_next <= m_doc->pageCount()) {
        const Page* page = m_doc->page(m_next);
        if (size > 0) {
            const QStringView all(page->text);
            for (size_t r = 0; r < page->texts.size(); ++r) {
                const TextRun& run = page->texts[r];
                // Each run is searched by itself; a match never spans two runs.
                if (run.length < size)
                    continue;
                const QStringView chars = all.mid(run.offset, run.length);
                qsizetype from = 0;
                while ((from = chars.indexOf(m_text, from, Qt::CaseInsensitive)) >= 0) {
                    m_hits.push_back({m_next, int(r), int(from), int(size)});
                    // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
                    from += size;
                }
            }
        }
        ++m_next;
        if (deadline.hasExpired())
            break;
    }
    return caughtUp();
}

// Returns a half-open index range. Hits on pages 1, 3, 3, 5 give {1, 3} for page 3 and the empty
// {3, 3} for page 4.
std::pair<int, int> TextSearch::hitsOnPage(int page) const
{
    const auto first = std::lower_bound(m_hits.begin(), m_hits.end(), page,
                                        [](const Hit& h, int p) { return h.page < p; });
    const auto last = std::upper_bound(first, m_hits.end(), page,
                                       [](int p, const Hit& h) { return p < h.page; });
    return {int(first - m_hits.begin()), int(last - m_hits.begin())};
}

QString TextSearch::lineText(const Document& document, const Hit& hit)
{
    const Page* page = document.page(hit.page);
    // A hit that does not fit this document gives an empty text.
    if (!page || hit.run < 0 || hit.run >= int(page->texts.size()))
        return QString();
    // Texts of one printed line share the baseline; a little slack absorbs rounding of
    // texts in different fonts.
    constexpr float kSameLineMm = 0.6f;
    const float y = page->texts[size_t(hit.run)].y;
    std::vector<const TextRun*> line;
    for (const TextRun& run : page->texts) {
        if (std::abs(run.y - y) <= kSameLineMm)
            line.push_back(&run);
    }
    // Runs are put in reading order from left to right; those at the same x keep their page order.
    std::stable_sort(line.begin(), line.end(),
                     [](const TextRun* a, const TextRun* b) { return a->x < b->x; });
    QString text;
    for (const TextRun* run : line) {
        const QStringView chars = QStringView(page->text).mid(run->offset, run->length).trimmed();
        if (chars.isEmpty())
            continue;
        // Two spaces keep neighbouring columns apart; blank runs add none.
        if (!text.isEmpty())
            text += QLatin1String("  ");
        text += chars;
    }
    return text;
}

} // namespace orbex::report
