#include "engine/TextSearch.h"

#include <algorithm>
#include <cmath>

namespace orbex::engine {

void TextSearch::start(std::shared_ptr<const Document> document, const QString& text)
{
    m_doc = std::move(document);
    m_text = text;
    m_hits.clear();
    m_next = 1;
}

void TextSearch::clear()
{
    start(nullptr, QString());
}

namespace {

// Baselines of wrapped lines lie exactly one line height apart (the layout adds it); the
// slack absorbs rounding only, so rows of a table are not taken for one wrapped text.
constexpr float kWrapSlackMm = 0.02f;

QStringView runChars(const Page& page, const TextRun& run)
{
    return QStringView(page.text).mid(run.offset, run.length);
}

// `next` is the line after `run` in the same wrapped text.
bool continues(const Document& doc, const TextRun& run, const TextRun& next)
{
    if (run.style != next.style || run.style >= doc.styles.size())
        return false;
    const double step = doc.styles[run.style].heightMm;
    if (std::abs(double(next.y) - double(run.y) - step) > kWrapSlackMm)
        return false;
    return next.x < run.x + run.width && run.x < next.x + next.width;
}

} // namespace

void TextSearch::searchPage(const Page& page)
{
    const qsizetype size = m_text.size();
    const auto& texts = page.texts;
    size_t r = 0;
    while (r < texts.size()) {
        size_t e = r + 1;
        while (e < texts.size() && continues(*m_doc, texts[e - 1], texts[e]))
            ++e;
        if (e == r + 1) {
            const TextRun& run = texts[r];
            if (run.length >= size) {
                const QStringView chars = runChars(page, run);
                qsizetype from = 0;
                while ((from = chars.indexOf(m_text, from, Qt::CaseInsensitive)) >= 0) {
                    m_hits.push_back({m_next, int(r), int(from), int(size)});
                    from += size;
                }
            }
            r = e;
            continue;
        }
        // Lines of one wrapped text: read joined, first as they are, then with a blank
        // between them (only hits that need the blank count then).
        std::vector<Hit> found;
        for (const bool spaced : {false, true}) {
            QString joined;
            std::vector<qsizetype> starts;
            for (size_t k = r; k < e; ++k) {
                if (k > r && spaced)
                    joined += u' ';
                starts.push_back(joined.size());
                joined += runChars(page, texts[k]);
            }
            // The run holding character `at` of the joined text; a joining blank counts
            // with the run before it.
            const auto runAt = [&](qsizetype at) {
                size_t i = starts.size() - 1;
                while (i > 0 && starts[i] > at)
                    --i;
                return i;
            };
            qsizetype from = 0;
            while ((from = joined.indexOf(m_text, from, Qt::CaseInsensitive)) >= 0) {
                size_t first = runAt(from);
                if (from >= starts[first] + texts[r + first].length)
                    ++first; // starts on a joining blank
                const size_t last = runAt(from + size - 1);
                if (!spaced || last > first) {
                    Hit hit{m_next, int(r + first),
                            int(std::max<qsizetype>(0, from - starts[first])), int(size)};
                    hit.runs = int(last - first + 1);
                    hit.spaced = spaced && hit.runs > 1;
                    found.push_back(hit);
                }
                from += size;
            }
        }
        std::sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) {
            return a.run != b.run ? a.run < b.run : a.start < b.start;
        });
        m_hits.insert(m_hits.end(), found.begin(), found.end());
        r = e;
    }
}

bool TextSearch::searchUntil(QDeadlineTimer deadline)
{
    if (!m_doc)
        return true;
    while (m_next <= m_doc->pageCount()) {
        if (!m_text.isEmpty())
            searchPage(*m_doc->page(m_next));
        ++m_next;
        if (deadline.hasExpired())
            break;
    }
    return caughtUp();
}

std::pair<int, int> TextSearch::hitsOnPage(int page) const
{
    const auto first = std::lower_bound(m_hits.begin(), m_hits.end(), page,
                                        [](const Hit& h, int p) { return h.page < p; });
    const auto last = std::upper_bound(first, m_hits.end(), page,
                                       [](int p, const Hit& h) { return p < h.page; });
    return {int(first - m_hits.begin()), int(last - m_hits.begin())};
}

QString TextSearch::runsText(const Page& page, const Hit& hit)
{
    QString text;
    for (int k = 0; k < hit.runs && hit.run + k < int(page.texts.size()); ++k) {
        if (k > 0 && hit.spaced)
            text += u' ';
        text += runChars(page, page.texts[size_t(hit.run + k)]);
    }
    return text;
}

QString TextSearch::lineText(const Document& document, const Hit& hit, int* matchStart)
{
    if (matchStart)
        *matchStart = -1;
    const Page* page = document.page(hit.page);
    if (!page || hit.run < 0 || hit.run >= int(page->texts.size()))
        return QString();
    // Texts of one printed line share the baseline; a little slack absorbs rounding of
    // texts in different fonts.
    constexpr float kSameLineMm = 0.6f;
    const TextRun* own = &page->texts[size_t(hit.run)];
    const float y = own->y;
    std::vector<const TextRun*> line;
    for (const TextRun& run : page->texts) {
        if (std::abs(run.y - y) <= kSameLineMm)
            line.push_back(&run);
    }
    std::stable_sort(line.begin(), line.end(),
                     [](const TextRun* a, const TextRun* b) { return a->x < b->x; });
    QString text;
    for (const TextRun* run : line) {
        // The hit's own text is given whole: all its wrapped lines.
        const QString whole = run == own ? runsText(*page, hit) : runChars(*page, *run).toString();
        const QStringView all(whole);
        const QStringView chars = all.trimmed();
        if (chars.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1String("  ");
        if (run == own && matchStart) {
            const qsizetype lead = chars.data() - all.data();
            *matchStart = int(text.size() + std::max<qsizetype>(0, hit.start - lead));
        }
        text += chars;
    }
    return text;
}

} // namespace orbex::engine
