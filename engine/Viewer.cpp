/*
 * Shows a report one page at a time beside a side panel with outline, thumbnails and text search.
 * Page, zoom, margin, search and current hit live in one ViewerState that the page view and the
 * search object share, so setters here change it and then refresh the view. The report's signals
 * drive the rest: a start drops the old document's state, new pages feed the panel and a waiting
 * search, and the finish catches up and runs a postponed print. Navigation goes through showPage,
 * which keeps outline, thumbnails and status in step. A running search is stopped before its state
 * is cleared or restarted.
 */
#include "engine/Viewer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/PagePainter.h"
#include "engine/Report.h"
#include "engine/ViewerHitListModel.h"
#include "engine/ViewerHitTextDelegate.h"
#include "engine/ViewerOutlineTree.h"
#include "engine/ViewerPageView.h"
#include "engine/ViewerSearch.h"
#include "engine/ViewerState.h"
#include "engine/ViewerThumbnailModel.h"

namespace orbex::engine {

namespace {
// Progress texts change at most this often: every new text lays the window out again.
constexpr int kProgressMs = 100;
// The side panel's width when the user has not set one yet (it is never narrower than its
// three tabs).
constexpr int kDefaultSideWidth = 170;
// The width the user last gave the side panel, for the viewers opened after it.
int s_userSideWidth = 0;
// Pixels of the page above a lot's header when the outline shows it at the top of the view.
constexpr int kOutlineHeadroom = 4;
} // namespace

// The order of construction matters: the side panel enters the splitter before the page view, so
// the panel is pane 0 and the view pane 1 in the calls below. The search object exists before
// buildSearchPage, and the state before everything that takes a reference to it.
Viewer::Viewer(QWidget* parent) : QWidget(parent), m_state(std::make_unique<ViewerState>())
{
    m_state->background = palette().color(QPalette::Dark);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter);

    m_side = new QTabWidget(m_splitter);
    m_side->setObjectName(QStringLiteral("sidePanel"));
    // All three tabs stay readable: the panel is never narrower than its tab bar, so the bar
    // needs no scroll arrows.
    m_side->tabBar()->setUsesScrollButtons(false);
    m_side->tabBar()->setElideMode(Qt::ElideNone);
    m_side->tabBar()->setExpanding(false);

    m_outline = new OutlineTree(m_side);
    m_side->addTab(m_outline, QStringLiteral("Estrutura"));
    connect(m_outline, &OutlineTree::nodeChosen, this, &Viewer::showPageAt);

    m_thumbnails = new QListView(m_side);
    m_thumbnails->setObjectName(QStringLiteral("thumbnails"));
    m_thumbModel = new ThumbnailModel(this);
    m_thumbnails->setModel(m_thumbModel);
    m_thumbnails->setViewMode(QListView::ListMode);
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setIconSize(m_thumbModel->iconSize());
    m_thumbnails->setSpacing(4);
    m_side->addTab(m_thumbnails, QStringLiteral("Miniaturas"));
    // Rows count from 0 and pages from 1, so row 0 opens page 1; a height of 0 means the top of
    // the page.
    connect(m_thumbnails, &QListView::clicked, this,
            [this](const QModelIndex& index) { showPageAt(index.row() + 1, 0); });

    // The search asks through this callback whether more pages may still come. It reads m_report
    // at the time of the call, so it stays right when another report is set.
    m_search = new ViewerSearch(
        *m_state, [this] { return m_report && m_report->isGenerating(); }, this);
    connect(m_search, &ViewerSearch::sliceSearched, this, &Viewer::onSearchSlice);
    connect(m_search, &ViewerSearch::progressed, this, &Viewer::onSearchProgress);
    connect(m_search, &ViewerSearch::finished, this, &Viewer::onSearchFinished);
    buildSearchPage();

    m_view = new PageView(this, *m_state);
    m_splitter->addWidget(m_view);
    // Extra width goes to the page view when the window grows; the panel keeps the width it has.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    // Provisional sizes: showEvent sets the real ones once the width of the tabs can be measured.
    m_splitter->setSizes({kDefaultSideWidth, 800});
    // The signal comes from dragging the handle, not from setSizes, so the widths set by code are
    // not remembered as the user's choice.
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this] { s_userSideWidth = m_side->width(); });
}

// Builds the third tab. The buttons, the Return key and F3-style stepping end in findNext and
// findPrevious, which decide themselves whether to start a new search or move through the hits
// already found.
void Viewer::buildSearchPage()
{
    m_searchPage = new QWidget(m_side);
    m_searchPage->setObjectName(QStringLiteral("searchPage"));
    auto* searchLayout = new QVBoxLayout(m_searchPage);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    m_searchEdit = new QLineEdit(m_searchPage);
    m_searchEdit->setObjectName(QStringLiteral("searchText"));
    m_searchEdit->setPlaceholderText(QStringLiteral("Localizar texto"));
    m_searchEdit->setClearButtonEnabled(true);
    // Esc in the box is handled in eventFilter, before the line edit sees it.
    m_searchEdit->installEventFilter(this);
    // Compact buttons: the panel stays as narrow as its tab bar.
    auto* searchButtons = new QHBoxLayout;
    searchButtons->setSpacing(2);
    // Each call appends its button to the row, so the order of the calls below is the order on
    // screen.
    const auto button =
        [this, searchButtons](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(m_searchPage);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        searchButtons->addWidget(b);
        return b;
    };
    QToolButton* prior = button("searchPrior", QStringLiteral("Anterior"),
                                QStringLiteral("Ocorrência anterior (Shift+F3)"));
    QToolButton* next = button("searchNext", QStringLiteral("Próximo"),
                               QStringLiteral("Próxima ocorrência (F3)"));
    m_searchCancel = button("searchCancel", QStringLiteral("Parar"),
                            QStringLiteral("Interromper a busca"));
    // Enabled by startSearch and disabled again by onSearchFinished.
    m_searchCancel->setEnabled(false);
    m_searchResult = new QLabel(m_searchPage);
    m_searchResult->setObjectName(QStringLiteral("searchResult"));
    m_searchResult->setWordWrap(true);

    // The model reads the hits straight from the shared search, so it needs a reset whenever they
    // are cleared and a catchUp when more are found.
    m_hitModel = new HitListModel(m_state->search, this);
    m_hitList = new QTreeView(m_searchPage);
    m_hitList->setObjectName(QStringLiteral("searchHits"));
    m_hitList->setModel(m_hitModel);
    m_hitList->setRootIsDecorated(false);
    m_hitList->setUniformRowHeights(true);
    m_hitList->setAllColumnsShowFocus(true);
    m_hitList->setTextElideMode(Qt::ElideRight);
    // Column 1 holds the text around the hit; searchHitShownText uses the same delegate to work
    // out what is visible there.
    m_hitList->setItemDelegateForColumn(1, new HitTextDelegate(m_hitList));
    m_hitList->header()->setStretchLastSection(true);
    m_hitList->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    // The fixed column has room for five digits plus 12 pixels of padding; the text column takes
    // what is left.
    m_hitList->header()->resizeSection(
        0, m_hitList->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);

    searchLayout->addWidget(m_searchEdit);
    searchLayout->addLayout(searchButtons);
    searchLayout->addWidget(m_searchResult);
    searchLayout->addWidget(m_hitList, 1);
    m_side->addTab(m_searchPage, QStringLiteral("Localizar"));

    // Return starts a search when the box holds a new text, and otherwise moves on to the next
    // hit.
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &Viewer::findNext);
    connect(prior, &QToolButton::clicked, this, &Viewer::findPrevious);
    connect(next, &QToolButton::clicked, this, &Viewer::findNext);
    connect(m_searchCancel, &QToolButton::clicked, this, &Viewer::cancelSearch);
    connect(m_hitList, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { goToHit(index.row()); });
    // Activation covers the keyboard. Where a click also activates, goToHit runs twice with the
    // same row, which gives the same result.
    connect(m_hitList, &QTreeView::activated, this,
            [this](const QModelIndex& index) { goToHit(index.row()); });
}

// The report outlives the viewer, so a generation still running is cancelled and the screen count
// given back, matching the addScreen in showReport.
Viewer::~Viewer()
{
    if (m_report) {
        m_report->cancel();
        m_report->removeScreen();
    }
}

// Detaches from the old report before showReport attaches to the new one. Setting the report
// already shown changes nothing, so page and hits stay; null empties the viewer.
void Viewer::setReport(Report* report)
{
    if (m_report == report)
        return;
    if (m_report) {
        m_report->cancel();
        m_report->removeScreen();
        // This also drops the connection to destroyed. Left in place, the later deletion of the
        // old report would empty a viewer that already shows another one.
        disconnect(m_report, nullptr, this, nullptr);
    }
    showReport(report);
}

// Resets the viewer and attaches to `report`, which may be null. It does not touch the previous
// report, so it can also run from that report's destroyed signal; setReport does the detaching.
void Viewer::showReport(Report* report)
{
    m_report = report;
    m_state->doc.reset();
    m_state->page = 0;
    // The search must stop before its hits are cleared, and the list model is reset after that so
    // it does not keep rows for hits that are gone.
    m_search->stop(true);
    m_state->search.clear();
    m_hitModel->reset();
    m_state->currentHit = -1;
    m_outline->clearPages();
    m_thumbModel->setDocument(nullptr);
    if (report) {
        report->addScreen();
        connect(report, &Report::generationStarted, this, &Viewer::onGenerationStarted);
        connect(report, &Report::pagesGenerated, this, &Viewer::onPagesGenerated);
        connect(report, &Report::generationFinished, this, &Viewer::onGenerationFinished);
        // A report going away leaves the viewer empty; it is gone, so nothing is asked of it.
        connect(report, &QObject::destroyed, this, [this] { showReport(nullptr); });
        // A report may have been generated, or be halfway, before it came here. Its missed signals
        // are replayed in their usual order, with the finish left out while it is still
        // generating.
        if (report->document()) {
            onGenerationStarted();
            onPagesGenerated(report->pageCount());
            if (!report->isGenerating())
                onGenerationFinished();
        }
    }
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

Report* Viewer::report() const
{
    return m_report.data();
}

int Viewer::absolutePageNo() const
{
    return m_state->page;
}

Viewer::ZoomSetting Viewer::zoomSetting() const
{
    return m_state->zoomSetting;
}

int Viewer::zoomPercentage() const
{
    return m_state->zoomPercentage;
}

QColor Viewer::backgroundColor() const
{
    return m_state->background;
}

QColor Viewer::pageColor() const
{
    return m_state->pageColor;
}

int Viewer::pageMargin() const
{
    return m_state->margin;
}

int Viewer::searchHitCount() const
{
    return int(m_state->search.hits().size());
}

int Viewer::currentSearchHit() const
{
    return m_state->currentHit;
}

QString Viewer::searchText() const
{
    return m_state->search.text();
}

int Viewer::pageCount() const
{
    return m_state->doc ? m_state->doc->pageCount() : 0;
}

// Moves the viewer to the document of the new run. The page becomes 0, meaning none, until
// onPagesGenerated shows the first one.
void Viewer::onGenerationStarted()
{
    m_state->doc = m_report ? m_report->document() : nullptr;
    // Hits of the last run point into pages that are gone.
    m_search->stop(true);
    m_state->search.clear();
    m_hitModel->reset();
    m_state->currentHit = -1;
    updateSearchResult();
    m_outline->clearPages();
    m_thumbModel->setDocument(m_state->doc);
    m_thumbnails->setIconSize(m_thumbModel->iconSize());
    // Listeners hear of the loss of the page only if there was one; on a first run the page was 0
    // already.
    const bool hadPage = m_state->page != 0;
    m_state->page = 0;
    if (hadPage)
        emit pageChanged();
    refreshStatus();
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

// `count` is the number of pages so far, not the number added, so calls may skip values without
// harm.
void Viewer::onPagesGenerated(int count)
{
    if (!m_state->doc)
        return;
    // The side panel catches up a few times a second, not for every page.
    if (count == 1 || !m_sideUpdated.isValid() || m_sideUpdated.elapsed() >= 250) {
        m_thumbModel->setPageCount(count);
        m_outline->catchUp(*m_state->doc, m_state->page);
        m_sideUpdated.start();
    }
    // The first page is shown as soon as it exists, without waiting for the rest. Later calls
    // leave the user on the page chosen meanwhile.
    if (m_state->page == 0 && count > 0) {
        showPage(1, true);
        m_view->verticalScrollBar()->setValue(0);
    }
    // A search waiting for this page goes on at once.
    if (m_search->resume())
        return;
    // The first page and the first text ever shown bypass the time limit; after that a new text
    // waits until kProgressMs have passed since the last one.
    if (count == 1 || !m_progressShown.isValid() || m_progressShown.elapsed() >= kProgressMs)
        refreshStatus();
}

void Viewer::onGenerationFinished()
{
    if (m_state->doc) {
        // Pages that came within 250 ms of the last panel update were left out there, so the panel
        // is brought up to the full count here.
        m_thumbModel->setPageCount(m_state->doc->pageCount());
        m_outline->catchUp(*m_state->doc, m_state->page);
        m_thumbModel->refresh(); // the page count is known now
    }
    m_search->resume();
    refreshStatus();
    m_view->viewport()->update();
    if (m_printWhenDone) {
        // The flag is cleared before printing so one request prints once. A run that ended
        // incomplete drops the request instead of printing part of the report.
        m_printWhenDone = false;
        if (m_state->doc && m_state->doc->complete)
            print();
    }
}

void Viewer::setStatus(const QString& status)
{
    // The clock restarts even when the text is unchanged, so the limit on progress texts counts
    // from the last attempt.
    m_progressShown.start();
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

// Picks the status by priority: a running search first, then generation, then the page shown. The
// two progress texts name the page being worked on, so with 7 pages done they say 8.
void Viewer::refreshStatus()
{
    if (m_search->isRunning()) {
        setStatus(QStringLiteral("Localizando \"%1\"… página %2")
                      .arg(m_state->search.text())
                      .arg(m_state->search.searchedPages() + 1));
    } else if (m_report && m_report->isGenerating()) {
        setStatus(QStringLiteral("Gerando página %1…").arg(pageCount() + 1));
    } else {
        updatePageStatus();
    }
}

void Viewer::updatePageStatus()
{
    // showPage calls this directly, so without the test turning a page would overwrite the
    // progress text of a search or a generation.
    if (m_search->isRunning() || (m_report && m_report->isGenerating()))
        return;
    if (!m_state->doc || m_state->doc->pageCount() == 0)
        setStatus(m_state->doc ? QStringLiteral("Nenhuma página") : QString());
    else
        setStatus(
            QStringLiteral("Página %1 de %2").arg(m_state->page).arg(m_state->doc->pageCount()));
}

// The one place that sets a page to show. Numbers out of range are clamped: with 10 pages, 0
// becomes 1 and 12 becomes 10. `forceSignal` emits pageChanged even if the page stays the same.
// The scroll position is left to the caller.
void Viewer::showPage(int page, bool forceSignal)
{
    const int count = pageCount();
    if (count == 0)
        return;
    page = std::clamp(page, 1, count);
    const bool changed = page != m_state->page;
    m_state->page = page;
    if (changed) {
        m_view->updateScrollBars();
        m_view->viewport()->update();
    }
    if (changed || forceSignal)
        emit pageChanged();
    m_outline->markPage(page);
    // The thumbnails follow the page shown.
    const QModelIndex thumbnail = m_thumbModel->index(page - 1);
    // Setting the current index does not emit clicked, so this does not loop back through
    // showPageAt.
    if (thumbnail.isValid() && m_thumbnails->currentIndex() != thumbnail)
        m_thumbnails->setCurrentIndex(thumbnail);
    updatePageStatus();
}

void Viewer::firstPage()
{
    gotoPage(1);
}

void Viewer::priorPage()
{
    // On the first page this asks for page 0, which showPage turns back into 1, so nothing moves.
    gotoPage(m_state->page - 1);
}

void Viewer::nextPage()
{
    gotoPage(m_state->page + 1);
}

void Viewer::lastPage()
{
    gotoPage(pageCount());
}

void Viewer::gotoPage(int absolutePageNo)
{
    const int before = m_state->page;
    showPage(absolutePageNo, true);
    // At either end of the document the page stays the same, and so does the scroll position.
    if (m_state->page != before)
        scrollToTop();
}

// Used by the outline and the thumbnails. Unlike gotoPage it sets the scroll position even when
// the page is already shown, because two outline entries can lie on one page.
void Viewer::showPageAt(int absolutePageNo, double yMm)
{
    if (pageCount() == 0)
        return;
    showPage(absolutePageNo, true);
    QScrollBar* v = m_view->verticalScrollBar();
    // With a margin of 10, 4 pixels per millimetre and 50 mm, the value is 10 + 200 - 4 = 206. The
    // scroll bar clamps a value beyond its range.
    if (yMm <= 0)
        v->setValue(0);
    else
        v->setValue(qRound(m_state->margin + yMm * m_view->pxPerMm()) - kOutlineHeadroom);
}

void Viewer::scrollToTop()
{
    m_view->verticalScrollBar()->setValue(0);
}

void Viewer::scrollToBottom()
{
    QScrollBar* v = m_view->verticalScrollBar();
    v->setValue(v->maximum());
}

void Viewer::screenDown()
{
    QScrollBar* v = m_view->verticalScrollBar();
    if (v->value() >= v->maximum()) {
        showPage(m_state->page + 1, true);
        v->setValue(0);
        return;
    }
    // Moves by a view less one line step, so a strip stays visible for the reader: a page step of
    // 600 and a single step of 20 give 580. In a very low view it still moves by one single step.
    v->setValue(v->value() + std::max(v->singleStep(), v->pageStep() - v->singleStep()));
}

void Viewer::screenUp()
{
    QScrollBar* v = m_view->verticalScrollBar();
    if (v->value() <= 0) {
        showPage(m_state->page - 1, true);
        // The maximum is read after showPage, which has fitted the scroll range to the new page;
        // pages may differ in height.
        v->setValue(v->maximum());
        return;
    }
    v->setValue(v->value() - std::max(v->singleStep(), v->pageStep() - v->singleStep()));
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    m_state->zoomSetting = setting;
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

// Limits the value to 5 to 800 and also switches the mode to Percentage, so it takes effect even
// if the zoom followed the page width before.
void Viewer::setZoomPercentage(int percentage)
{
    m_state->zoomPercentage = std::clamp(percentage, 5, 800);
    setZoomSetting(ZoomSetting::Percentage);
}

void Viewer::setZoomSteps(std::vector<int> steps)
{
    // zoomByStep looks steps up by binary search, so they must be sorted; duplicates are dropped.
    // An empty list is ignored and the former steps stay.
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    if (!steps.empty())
        m_zoomSteps = std::move(steps);
}

// Moves `steps` places through the zoom list, up if positive and down if negative, and keeps the
// page point under `anchor` (in viewport pixels) where it is.
void Viewer::zoomByStep(int steps, const QPointF& anchor)
{
    if (steps == 0 || m_zoomSteps.empty())
        return;
    // The zoom in effect need not be a step (page width): the first step goes to the
    // nearest step in the wheel's direction.
    const double current = m_view->pxPerMm() / (m_view->logicalDpiX() / 25.4) * 100.0;
    // The scale divided by the pixels per millimetre of the screen gives the percentage: at 96
    // dpi, 3.78 pixels per millimetre is about 100.
    int target = qRound(current);
    for (int s = 0; s < std::abs(steps); ++s) {
        if (steps > 0) {
            // The half keeps a step equal to the target from being chosen again. With steps 50,
            // 75, 100 and 150 and a zoom of 88, one step up gives 100 and a second 150; past the
            // end the last step stays.
            const auto up = std::upper_bound(m_zoomSteps.begin(), m_zoomSteps.end(), target + 0.5);
            target = up == m_zoomSteps.end() ? m_zoomSteps.back() : *up;
        } else {
            // Finds the first step not below the target, then takes the one before it: from 88
            // that is 75, and from 75 it is 50. At the start of the list the lowest step stays.
            const auto down = std::lower_bound(m_zoomSteps.begin(), m_zoomSteps.end(),
                                               target - 0.5);
            target = down == m_zoomSteps.begin() ? m_zoomSteps.front() : *(down - 1);
        }
    }
    // At the end of the list nothing changes, so no signal is sent. In another mode the call goes
    // on even for an equal percentage, because the mode itself has to change.
    if (m_state->zoomSetting == ZoomSetting::Percentage && target == m_state->zoomPercentage)
        return;
    // The page point under the anchor, in millimetres, stays under it.
    const double before = m_view->pxPerMm();
    // Must be read before setZoomPercentage, which changes both the scale and the page origin.
    const QPointF mm = (anchor - m_view->pageOrigin()) / before;
    setZoomPercentage(target);
    const double after = m_view->pxPerMm();
    QScrollBar* h = m_view->horizontalScrollBar();
    QScrollBar* v = m_view->verticalScrollBar();
    // Solves for the scroll value that puts the point back: with margin 10, 50 mm, a new scale of
    // 4 and an anchor at 110, it is 10 + 200 - 110 = 100. The range already fits the new zoom, as
    // setZoomPercentage updated it.
    h->setValue(qRound(m_state->margin + mm.x() * after - anchor.x()));
    v->setValue(qRound(m_state->margin + mm.y() * after - anchor.y()));
    emit zoomChanged();
}

// The zoom in effect, whatever the mode; zoomPercentage returns the stored setting, which may
// differ from it.
int Viewer::calculatedZoom() const
{
    return qRound(m_view->pxPerMm() / (m_view->logicalDpiX() / 25.4) * 100.0);
}

// While pages are still being generated the request is kept, and onGenerationFinished prints once
// the document is complete.
void Viewer::print()
{
    if (!m_report)
        return;
    if (m_report->isGenerating()) {
        m_printWhenDone = true;
        return;
    }
    m_report->printToPrinter();
}

QAbstractScrollArea* Viewer::scrollArea() const
{
    return m_view;
}

void Viewer::setBackgroundColor(const QColor& color)
{
    m_state->background = color;
    m_view->viewport()->update();
}

void Viewer::setPageColor(const QColor& color)
{
    m_state->pageColor = color;
    m_view->viewport()->update();
}

void Viewer::setPageMargin(int px)
{
    m_state->margin = std::max(0, px);
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

void Viewer::setSidePanelVisible(bool visible)
{
    m_side->setVisible(visible);
}

bool Viewer::isSidePanelVisible() const
{
    // isHidden tells whether the panel itself was hidden, so the answer is right even before the
    // window is shown, when isVisible would be false.
    return !m_side->isHidden();
}

int Viewer::sidePanelWidth() const
{
    return m_side->width();
}

void Viewer::setOutlineVisible(bool visible)
{
    m_side->setTabVisible(m_side->indexOf(m_outline), visible);
}

void Viewer::setThumbnailsVisible(bool visible)
{
    m_side->setTabVisible(m_side->indexOf(m_thumbnails), visible);
}

void Viewer::setSearchEnabled(bool enabled)
{
    m_side->setTabVisible(m_side->indexOf(m_searchPage), enabled);
}

int Viewer::thumbnailsDrawn() const
{
    return m_thumbModel->drawn();
}

void Viewer::showSearch()
{
    m_side->setVisible(true);
    // The tab may have been switched off by setSearchEnabled, and a hidden tab could not be
    // brought to the front.
    m_side->setTabVisible(m_side->indexOf(m_searchPage), true);
    m_side->setCurrentWidget(m_searchPage);
    m_searchEdit->setFocus(Qt::ShortcutFocusReason);
    m_searchEdit->selectAll();
}

// Searches in one go and returns the number of hits, blocking until the pages laid out so far are
// done. The list model is filled before goToHit, which selects a row in it.
int Viewer::findText(const QString& text)
{
    m_search->stop(true);
    m_search->restart(text);
    m_search->searchAll();
    m_hitModel->reset();
    m_hitModel->catchUp();
    if (searchHitCount() > 0)
        goToHit(0);
    else
        m_view->viewport()->update();
    updateSearchResult();
    refreshStatus();
    return searchHitCount();
}

// Searches in slices so the window stays responsive. Results arrive through onSearchSlice and
// onSearchProgress, and the end through onSearchFinished.
void Viewer::startSearch(const QString& text)
{
    m_search->stop(true);
    m_search->restart(text);
    m_hitModel->reset();
    if (m_searchEdit->text() != text)
        m_searchEdit->setText(text);
    m_view->viewport()->update();
    // With nothing to search no slice will run, so the end is signalled here for listeners that
    // wait for it.
    if (text.isEmpty() || !m_state->doc) {
        updateSearchResult();
        emit searchFinished();
        return;
    }
    m_searchCancel->setEnabled(true);
    // Lets the first progress report through at once instead of waiting out the time limit of an
    // earlier text.
    m_progressShown.invalidate();
    m_search->runInSlices();
}

void Viewer::onSearchSlice(int hitsBefore)
{
    // The rows must exist before goToHit selects one. The jump happens when the first hits arrive;
    // later slices do not pull the user away from where they are.
    m_hitModel->catchUp();
    if (hitsBefore == 0 && searchHitCount() > 0)
        goToHit(0);
}

void Viewer::onSearchProgress(int hitsBefore)
{
    // New hits are shown at once; without any, the texts change at the pace of kProgressMs.
    if (!m_progressShown.isValid() || m_progressShown.elapsed() >= kProgressMs
        || searchHitCount() > hitsBefore) {
        updateSearchResult();
        refreshStatus();
    }
}

void Viewer::cancelSearch()
{
    m_search->stop(true);
}

bool Viewer::isSearching() const
{
    return m_search->isRunning();
}

void Viewer::onSearchFinished()
{
    m_searchCancel->setEnabled(false);
    updateSearchResult();
    refreshStatus();
    m_view->viewport()->update();
    emit searchFinished();
}

void Viewer::updateSearchResult()
{
    // The running state is tested before the cancelled one, and both before the count, so "not
    // found" appears only after a search that was not interrupted. The arguments go by number: %1
    // is the count in both texts, even where %2 stands first.
    const int n = searchHitCount();
    QString text;
    if (m_state->search.text().isEmpty())
        text.clear();
    else if (m_search->isRunning())
        text = QStringLiteral("%1 ocorrência(s) até a página %2…")
                   .arg(n)
                   .arg(m_state->search.searchedPages());
    else if (m_search->wasCancelled())
        text = QStringLiteral("Busca interrompida na página %2: %1 ocorrência(s).")
                   .arg(n)
                   .arg(m_state->search.searchedPages());
    else if (n == 0)
        text = QStringLiteral("Texto não encontrado.");
    else
        text = QStringLiteral("%1 ocorrência(s).").arg(n);
    // Setting the same text again would cause a needless new layout.
    if (m_searchResult->text() != text)
        m_searchResult->setText(text);
}

// Returns true when the caller may step to another hit. A new text in the box starts a search
// instead, which goes to its first hit by itself, so the caller must not step as well. An empty
// box keeps stepping through the last search.
bool Viewer::readyToStepThroughHits()
{
    const QString box = m_searchEdit->text();
    if (!box.isEmpty() && box != m_state->search.text()) {
        startSearch(box);
        return false;
    }
    if (m_state->search.text().isEmpty()) {
        showSearch();
        return false;
    }
    return searchHitCount() > 0;
}

void Viewer::findNext()
{
    // Before any hit is chosen the index is -1, so this gives 0; after the last of 5 hits, (4 + 1)
    // % 5 leads back to 0. The count is above 0 here, so the division is valid.
    if (readyToStepThroughHits())
        goToHit((m_state->currentHit + 1) % searchHitCount());
}

void Viewer::findPrevious()
{
    if (!readyToStepThroughHits())
        return;
    const int n = searchHitCount();
    // Both no current hit (-1) and the first hit (0) lead to the last one.
    goToHit(m_state->currentHit <= 0 ? n - 1 : m_state->currentHit - 1);
}

// Returns 0 for an index out of range, which no page has, since pages count from 1.
int Viewer::searchHitPage(int index) const
{
    if (index < 0 || index >= searchHitCount())
        return 0;
    return m_state->search.hits()[size_t(index)].page;
}

QString Viewer::searchHitShownText(int index) const
{
    const QModelIndex cell = m_hitModel->index(index, 1);
    if (!cell.isValid())
        return QString();
    // Uses the present width of the text column, so the result changes when the panel is resized.
    const QRect area = HitTextDelegate::textRect(
        QRect(0, 0, m_hitList->header()->sectionSize(1), m_hitList->fontMetrics().height()));
    return HitTextDelegate::shownText(cell, m_hitList->fontMetrics(), area.width());
}

// Shortens `text` to `width` pixels so that the hit stays visible, with dots on the sides that
// were cut. A text that fits is returned unchanged.
QString Viewer::elideAround(const QString& text, int start, int length, const QFontMetrics& metrics,
                            int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("…");
    const int n = int(text.size());
    // Start and end are forced into the text, so a start of -1, given when it is unknown, counts
    // as 0.
    start = std::clamp(start, 0, n);
    int end = std::clamp(start + std::max(length, 0), start, n);
    const auto shown = [&](int from, int to) {
        return (from > 0 ? dots : QString()) + text.mid(from, to - from)
               + (to < n ? dots : QString());
    };
    // Measures the whole candidate with its dots, as the widths of single characters need not add
    // up to the width of the text.
    const auto fits = [&](int from, int to) {
        return metrics.horizontalAdvance(shown(from, to)) <= width;
    };
    if (start >= end || !fits(start, end)) // not even the hit fits: as much of it as fits
        return metrics.elidedText(text.mid(start, end - start), Qt::ElideRight, width);
    // Widen around the hit, a character at a time on either side, while it fits: what
    // leads to the hit and what follows it share the room.
    int from = start;
    int to = end;
    bool grew = true;
    // Ends when neither side can grow. For a hit at [4, 6) in 10 characters the range goes to [3,
    // 6), [3, 7), [2, 7) and so on; once one side reaches the end of the text or no longer fits,
    // the other may still take what room is left.
    while (grew) {
        grew = false;
        if (from > 0 && fits(from - 1, to)) {
            --from;
            grew = true;
        }
        if (to < n && fits(from, to + 1)) {
            ++to;
            grew = true;
        }
    }
    return shown(from, to);
}

QString Viewer::searchHitLine(int index) const
{
    if (index < 0 || index >= searchHitCount() || !m_state->search.document())
        return QString();
    // Uses the document the search ran on, because the hits index into its pages and runs.
    return TextSearch::lineText(*m_state->search.document(), m_state->search.hits()[size_t(index)]);
}

// Makes a hit the current one: shows its page, selects its row and scrolls if it is out of view.
// An index out of range is ignored.
void Viewer::goToHit(int index)
{
    if (index < 0 || index >= searchHitCount() || !m_state->doc)
        return;
    m_state->currentHit = index;
    const TextSearch::Hit& hit = m_state->search.hits()[size_t(index)];
    // The page comes first, since the scroll values below need the range of that page. pageChanged
    // is sent only if the page really changes.
    showPage(hit.page, false);
    const QModelIndex row = m_hitModel->index(index, 0);
    if (m_hitList->currentIndex() != row)
        m_hitList->setCurrentIndex(row);
    // Scroll so the hit is inside the visible part of the page.
    const Page* page = m_state->doc->page(hit.page);
    const TextRun& first = page->texts[size_t(hit.run)];
    // A hit over wrapped lines is longer than what its first run holds, so the length is cut to
    // that run: start 8 and length 12 in a run of 15 characters leave 7. The scrolling follows
    // this first part.
    const QRectF r = PagePainter::textRect(*m_state->doc, *page, first, hit.start,
                                           std::min(hit.length, int(first.length) - hit.start));
    const double k = m_view->pxPerMm();
    QScrollBar* v = m_view->verticalScrollBar();
    const int top = int(r.top() * k) + m_state->margin;
    // A hit already in full view does not move the page. Otherwise it lands a third of the way
    // down, with some text above it: top 1000 in a view 600 high scrolls to 800.
    if (top < v->value() || top + r.height() * k > v->value() + m_view->viewport()->height())
        v->setValue(top - m_view->viewport()->height() / 3);
    QScrollBar* h = m_view->horizontalScrollBar();
    const int left = int(r.left() * k) + m_state->margin;
    // With no horizontal range the page fits the width, and there is nothing to scroll.
    if (h->maximum() > 0
        && (left < h->value() || left + r.width() * k > h->value() + m_view->viewport()->width()))
        h->setValue(left - m_view->viewport()->width() / 3);
    // Needed even when page and scroll bars stay put, because the current hit has changed.
    m_view->viewport()->update();
}

std::vector<QRectF> Viewer::hitRectsOnPage() const
{
    return m_search->hitRectsOnPage();
}

void Viewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read at each showing, as the window may by then be on a screen with another pixel ratio.
    m_thumbModel->setDevicePixelRatio(devicePixelRatioF());
    if (!m_sideSized) {
        // Wide enough for the three tabs; a width the user chose earlier is kept.
        m_sideSized = true;
        const int width = std::max(
            {s_userSideWidth, kDefaultSideWidth, m_side->minimumSizeHint().width()});
        // The splitter may still be narrow at this point, so the total is raised to leave the page
        // view at least 200 pixels in the proportion.
        const int total = std::max(m_splitter->width(), width + 200);
        m_splitter->setSizes({width, total - width});
    }
}

void Viewer::hideEvent(QHideEvent* event)
{
    // Closing the window hides the viewer; a minimised window (spontaneous hide) keeps going.
    if (!event->spontaneous() && m_report && m_report->isGenerating())
        m_report->cancel();
    QWidget::hideEvent(event);
}

bool Viewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchEdit) {
        // Esc in the search box belongs to the box (not to the window's Esc): it stops a
        // running search and hands the focus back to the window.
        const auto isEscape = [event] {
            // The cast is valid because both callers test for a key event type before they call
            // this.
            const auto* key = static_cast<QKeyEvent*>(event);
            return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        };
        if (event->type() == QEvent::ShortcutOverride && isEscape()) {
            // Accepting the override makes Qt deliver the key to the box as a normal press instead
            // of triggering a shortcut; that press arrives in the branch below.
            event->accept();
            return false;
        }
        if (event->type() == QEvent::KeyPress && isEscape()) {
            cancelSearch();
            emit searchBoxEscaped();
            // The press is consumed here, so neither the line edit nor its parents act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orbex::engine
