#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "engine/Page.h"
#include "engine/TextSearch.h"

class QAbstractScrollArea;
class QFontMetrics;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;
class QSplitter;
class QTabWidget;
class QTreeView;

namespace orbex::engine {

class Report;
class PageView;
struct ViewerState;
class ViewerSearch;
class OutlineTree;
class ThumbnailModel;
class HitListModel;

// Shows the pages of a report one at a time, centred on a background with a margin around the
// page, at page width, whole page or a percentage. Pages appear while the report is still
// being made; the status text says "Gerando página N…" meanwhile and the page position
// ("Página 3 de 12") afterwards. A side panel, which can be hidden, holds the outline (a node
// per page and per group), page thumbnails (drawn only when they scroll into view) and a text
// search with a list of its hits, which are highlighted on the page. A search runs in short
// slices and follows the pages still being laid out, so the window keeps answering.
// Ctrl+mouse wheel over the page steps through the zoom steps around the pointer.
// Hiding the viewer (closing its window) or destroying it stops a running generation.
class Viewer : public QWidget
{
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // Attaches the viewer as a screen device of report (not owned; nullptr detaches).
    void setReport(Report* report);
    Report* report() const;

    // Page commands. Another page shows from its top; asking for the page already shown
    // leaves the view where it is.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Out-of-range numbers go to the nearest page that exists.
    void gotoPage(int absolutePageNo);
    // Shows page `absolutePageNo` with the point `yMm` millimetres below its top edge at the
    // top of the view (as far as the page scrolls): 0 shows the top of the page.
    void showPageAt(int absolutePageNo, double yMm);
    // The top or the foot of the page shown.
    void scrollToTop();
    void scrollToBottom();
    // Page Down and Page Up: a screen down (up), keeping a line of the screen before in
    // view; from the foot of a page to the top of the next, from the top of a page to the
    // foot of the one before (on the last and the first page the view jumps within it).
    void screenDown();
    void screenUp();
    int absolutePageNo() const; // 1-based; 0 while there is no page
    int pageCount() const;

    QString status() const { return m_status; }

    void setZoomSetting(ZoomSetting setting);
    ZoomSetting zoomSetting() const;
    // Also switches the zoom setting to Percentage. Clamped to 5..800.
    void setZoomPercentage(int percentage);
    // The percentages Ctrl+wheel steps through (ascending); 10, 25, 50, 75, 100, 150 at first.
    void setZoomSteps(std::vector<int> steps);
    // One zoom step up (steps > 0) or down from the zoom in effect, keeping the page point
    // under `anchor` (a position in the page area's viewport) where it is.
    void zoomByStep(int steps, const QPointF& anchor);
    int zoomPercentage() const;
    // The percentage in effect, whatever the setting.
    int calculatedZoom() const;

    // Prints the pages shown (the report's print dialog and printer settings apply). Asked
    // while pages are still being made, it prints once they are all there.
    void print();

    // The page area: its scroll bars give position, range and line step; the viewport's
    // height is the visible height.
    QAbstractScrollArea* scrollArea() const;

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    void setPageColor(const QColor& color);
    QColor pageColor() const;
    void setPageMargin(int px);
    int pageMargin() const;

    // Side panel: outline, thumbnails and search.
    void setSidePanelVisible(bool visible);
    bool isSidePanelVisible() const;
    void setOutlineVisible(bool visible);
    void setThumbnailsVisible(bool visible);
    void setSearchEnabled(bool enabled);

    // Width of the side panel; a width the user gives it by dragging is kept for the viewers
    // opened later in the same program run.
    int sidePanelWidth() const;

    // Shows the search tab of the side panel and puts the focus in its box, text selected.
    void showSearch();
    // Finds text (ignoring case) on the pages laid out so far, all at once; returns the
    // number of hits and goes to the first. Hits on the shown page are highlighted, the
    // current one more strongly.
    int findText(const QString& text);
    // Finds text in slices, following the pages still being laid out, until the last page
    // is searched or cancelSearch(); goes to the first hit as soon as it is found. Progress
    // shows in status(); searchFinished() ends it.
    void startSearch(const QString& text);
    void cancelSearch();
    bool isSearching() const;
    // Next or previous hit, wrapping round at the ends. With a text in the search box that
    // was not searched yet, they search it; with none, they show the search box.
    void findNext();
    void findPrevious();
    int searchHitCount() const;
    int currentSearchHit() const; // -1 when none
    QString searchText() const;
    // The page and the line text of hit `index`, as the hit list shows them.
    int searchHitPage(int index) const;
    QString searchHitLine(int index) const;
    // The text the hit list shows for hit `index` in its text column as wide as it is now:
    // the line, shortened around the hit with "…" where it does not fit, so the hit shows.
    QString searchHitShownText(int index) const;
    // `text` shortened with "…" at either end to fit `width` pixels of `metrics`, keeping the
    // characters [start, start + length) in view (and what surrounds them, as far as it fits).
    static QString elideAround(const QString& text, int start, int length,
                               const QFontMetrics& metrics, int width);
    // Thumbnails drawn so far (they are drawn only when they come into view).
    int thumbnailsDrawn() const;

    // Rectangles (in millimetres) of the hits on the shown page, for painting and tests.
    std::vector<QRectF> hitRectsOnPage() const;

signals:
    void pageChanged();
    void statusChanged();
    void zoomChanged();      // the zoom changed from inside the viewer (Ctrl+wheel)
    void searchFinished();   // a search reached the last page or was cancelled
    void searchBoxEscaped(); // Esc in the search box: the window puts the focus elsewhere

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchPage();
    void showReport(Report* report);
    void onGenerationStarted();
    void onPagesGenerated(int count);
    void onGenerationFinished();
    void setStatus(const QString& status);
    void updatePageStatus();
    void showPage(int page, bool forceSignal);
    void goToHit(int index);
    // Before a step to the next or previous hit: searches a new text from the box, or shows
    // the box when nothing was searched; true when there are hits to step through.
    bool readyToStepThroughHits();
    void onSearchSlice(int hitsBefore);
    void onSearchProgress(int hitsBefore);
    void onSearchFinished();
    void refreshStatus();
    void updateSearchResult();

    QPointer<Report> m_report;
    // What is shown, shared with the page view that paints it (engine/ViewerState.h).
    std::unique_ptr<ViewerState> m_state;
    ViewerSearch* m_search = nullptr;
    QString m_status;
    bool m_printWhenDone = false;
    QElapsedTimer m_sideUpdated;
    QElapsedTimer m_progressShown; // when the status last changed

    QSplitter* m_splitter = nullptr;
    QTabWidget* m_side = nullptr;
    OutlineTree* m_outline = nullptr;
    QListView* m_thumbnails = nullptr;
    ThumbnailModel* m_thumbModel = nullptr;
    QWidget* m_searchPage = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QToolButton* m_searchCancel = nullptr;
    QLabel* m_searchResult = nullptr;
    QTreeView* m_hitList = nullptr;
    HitListModel* m_hitModel = nullptr;
    PageView* m_view = nullptr;
    bool m_sideSized = false;
    std::vector<int> m_zoomSteps{10, 25, 50, 75, 100, 150};
};

} // namespace orbex::engine
