#pragma once

// Private to the report viewer: only the engine/Viewer*.cpp files include this header.

#include <functional>
#include <vector>

#include <QObject>
#include <QRectF>
#include <QTimer>

namespace orbex::engine {

struct ViewerState;

// The viewer's search over the pages it shows (the state's TextSearch): all at once, or in
// slices between turns of the event loop that follow the pages still being laid out, so the
// window keeps answering. It also measures the rectangles of the hits on the page shown, once
// per page and search, since the page view asks for them on every paint. It knows no widget:
// the viewer follows it through its signals.
class ViewerSearch : public QObject
{
    Q_OBJECT
public:
    // `layoutRunning` tells whether the report is still laying out pages, which a sliced
    // search waits for once it has caught up with them.
    ViewerSearch(ViewerState& state, std::function<bool()> layoutRunning, QObject* parent);

    // Starts over on the state's pages with `text`: no hits yet, none current.
    void restart(const QString& text);
    // Searches the pages laid out so far, all at once.
    void searchAll();
    // Searches in slices until the last page is searched or stop(); the first slice runs
    // before this returns, so a report of a few pages is searched at once.
    void runInSlices();
    // A sliced search waiting for pages goes on at once (a page came, the layout ended).
    // Returns false when there is none waiting.
    bool resume();
    // Ends a sliced search; finished() follows when one was running.
    void stop(bool cancelled);
    bool isRunning() const { return m_running; }
    // The last sliced search was stopped before its end.
    bool wasCancelled() const { return m_cancelled; }

    // Rectangles (in millimetres) of the hits on the state's page.
    std::vector<QRectF> hitRectsOnPage() const;

signals:
    // A slice was searched; `hitsBefore` hits had been found before it.
    void sliceSearched(int hitsBefore);
    // A slice left the search running (after sliceSearched).
    void progressed(int hitsBefore);
    void finished();

private:
    void runSlice();

    ViewerState& m_state;
    std::function<bool()> m_layoutRunning;
    QTimer m_timer;
    bool m_running = false;
    bool m_cancelled = false;
    int m_serial = 0; // changes with every new search, for the cached hit rectangles
    mutable std::vector<QRectF> m_hitRects;
    mutable int m_hitRectsPage = -1;
    mutable int m_hitRectsCount = -1;
    mutable int m_hitRectsSerial = -1;
};

} // namespace orbex::engine
