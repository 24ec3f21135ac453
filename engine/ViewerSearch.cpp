/*
 * Drives the search held in the shared viewer state and measures where its hits lie on the page
 * shown. After restart() sets the text, either searchAll() does the work at once or runInSlices()
 * spreads it over timer ticks. When the search has caught up with a layout still running, the
 * timer rests while m_running stays set, and resume() carries on once pages arrive.
 */
#include "engine/ViewerSearch.h"

#include <QDeadlineTimer>

#include "engine/TextMetrics.h"
#include "engine/ViewerState.h"

namespace orbex::engine {

ViewerSearch::ViewerSearch(ViewerState& state, std::function<bool()> layoutRunning, QObject* parent)
    : QObject(parent), m_state(state), m_layoutRunning(std::move(layoutRunning))
{
    // An interval of 0 fires once pending events are handled, so input and painting get their turn
    // between slices.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ViewerSearch::runSlice);
}

void ViewerSearch::restart(const QString& text)
{
    m_state.search.start(m_state.doc, text);
    // Makes the cached rectangles stale even if the new text has as many hits on the same page.
    ++m_serial;
    m_cancelled = false;
    m_state.currentHit = -1;
}

void ViewerSearch::searchAll()
{
    m_state.search.searchAll();
}

void ViewerSearch::runInSlices()
{
    m_running = true;
    // The first slice runs right here, so a short search can emit finished() before this call
    // returns.
    runSlice();
}

bool ViewerSearch::resume()
{
    if (!m_running || m_timer.isActive())
        return false;
    runSlice();
    return true;
}

void ViewerSearch::runSlice()
{
    if (!m_running)
        return;
    const int before = int(m_state.search.hits().size());
    const bool caughtUp = m_state.search.searchUntil(QDeadlineTimer(kViewerSliceMs));
    emit sliceSearched(before);
    // Pages being laid out for a document other than the one searched do not keep the search
    // waiting.
    const bool morePages = m_layoutRunning() && m_state.search.document() == m_state.doc;
    if (caughtUp && !morePages) {
        stop(false);
        return;
    }
    // Pages still to come wake the search up as they arrive (resume).
    if (caughtUp)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
    emit progressed(before);
}

void ViewerSearch::stop(bool cancelled)
{
    m_timer.stop();
    if (!m_running)
        return;
    // Cleared before the signal, so a slot may start a new run without having it undone here.
    m_running = false;
    m_cancelled = cancelled;
    emit finished();
}

std::vector<QRectF> ViewerSearch::hitRectsOnPage() const
{
    if (!m_state.doc)
        return {};
    const Page* page = m_state.doc->page(m_state.page);
    if (!page)
        return {};
    const auto [first, last] = m_state.search.hitsOnPage(m_state.page);
    // The count is part of the key because a running search can still add hits to this page.
    if (m_hitRectsPage == m_state.page && m_hitRectsSerial == m_serial
        && m_hitRectsCount == last - first)
        return m_hitRects;
    // Measured once per page and search, with one measure per text style.
    std::vector<std::unique_ptr<TextMetrics>> metrics(m_state.doc->styles.size());
    m_hitRects.clear();
    for (int i = first; i < last; ++i) {
        const TextSearch::Hit& hit = m_state.search.hits()[size_t(i)];
        // A hit across wrapped lines is marked by one rectangle round its pieces.
        QRectF box;
        int left = hit.length;
        for (int k = 0; k < hit.runs && left > 0 && hit.run + k < int(page->texts.size()); ++k) {
            const TextRun& run = page->texts[size_t(hit.run + k)];
            const TextStyle& style = m_state.doc->styles[run.style];
            auto& m = metrics[run.style];
            if (!m)
                m = std::make_unique<TextMetrics>(style.font);
            const QString chars = page->text.mid(run.offset, run.length);
            const int from = k == 0 ? hit.start : 0;
            const int take = std::min(left, int(chars.size()) - from);
            // A spaced hit counts one character for each break between runs: 10 characters, 4 of
            // them in the first run, leave 10 - 4 - 1 = 5 for the next.
            left -= take + (hit.spaced ? 1 : 0);
            const double before = m->widthMm(chars.left(from));
            const double width = m->widthMm(chars.mid(from, take));
            // run.y is the baseline, so the top of the box lies one ascent above it.
            box |= QRectF(run.x + before, run.y - style.ascentMm, width, style.heightMm);
        }
        m_hitRects.push_back(box);
    }
    m_hitRectsPage = m_state.page;
    m_hitRectsSerial = m_serial;
    m_hitRectsCount = last - first;
    return m_hitRects;
}

} // namespace orbex::engine
