/*
 * Shows one page of a shared Document at a time, beside a panel with outline, thumbnails and
 * search. Report signals drive it: the start handler takes over the document, the pages handler
 * shows page 1 and fills the panel, and the finish handler adds what is left. Navigation goes
 * through showPage, which keeps the page number valid and asks for a repaint. The page view holds
 * almost no state of its own: it reads document, page, zoom, margin and hits from the viewer on
 * each paint, so whoever changes one of these must refresh the scroll bars or the viewport.
 */
#include "report/Viewer.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QCache>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "report/PagePainter.h"
#include "report/Report.h"

namespace orbex::report {

namespace {
constexpr int kLineStep = 16;
constexpr int kThumbWidth = 110;
}

// The scrolling page area: paints the shown page centred on the background.
class PageView : public QAbstractScrollArea
{
public:
    explicit PageView(Viewer* viewer) : QAbstractScrollArea(viewer), m_viewer(viewer)
    {
        setObjectName(QStringLiteral("pageView"));
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent fills the whole viewport itself, so Qt need not fill it first.
        viewport()->setAutoFillBackground(false);
    }

    // Device pixels per millimetre at the current zoom.
    double pxPerMm() const
    {
        const Document* doc = m_viewer->m_doc.get();
        // Without a document an A4 page is assumed, so zoom and scroll ranges can be worked out at
        // any time.
        const QSizeF page = doc ? doc->setup.pageSizeMm() : QSizeF(210, 297);
        const double screen = logicalDpiX() / 25.4;
        const int margin = m_viewer->m_margin;
        double k = screen;
        switch (m_viewer->m_zoomSetting) {
        case Viewer::ZoomSetting::PageWidth:
            // The margin counts on both sides: a viewport 860 px wide with margin 30 leaves 800
            // px, which for a 210 mm page gives about 3.81 px per mm.
            k = (viewport()->width() - 2.0 * margin) / page.width();
            break;
        case Viewer::ZoomSetting::WholePage:
            // The smaller of the two scales wins, so neither side of the page overflows.
            k = std::min((viewport()->width() - 2.0 * margin) / page.width(),
                         (viewport()->height() - 2.0 * margin) / page.height());
            break;
        case Viewer::ZoomSetting::Percentage:
            k = screen * m_viewer->m_zoomPercentage / 100.0;
            break;
        }
        // A viewport narrower than its margins would give a zero or negative scale; the floor of 5
        // % of screen size keeps it positive.
        return std::max(k, screen * 0.05);
    }

    // Rounded to whole pixels; the origin, the scroll ranges and the painted sheet all use this
    // size, so they agree with each other.
    QSize pageSizePx() const
    {
        const Document* doc = m_viewer->m_doc.get();
        const QSizeF page = doc ? doc->setup.pageSizeMm() : QSizeF(210, 297);
        const double k = pxPerMm();
        return QSize(qRound(page.width() * k), qRound(page.height() * k));
    }

    // Top left corner of the page in viewport coordinates, with scrolling already taken off. A
    // page that fits with its margins is centred: 600 px in an 800 px viewport starts at x = 100.
    // A wider one starts at the margin and moves left with the scroll bar.
    QPointF pageOrigin() const
    {
        const QSize page = pageSizePx();
        const int margin = m_viewer->m_margin;
        const int w = viewport()->width();
        const double x = page.width() + 2 * margin <= w ? (w - page.width()) / 2.0
                                                         : margin - horizontalScrollBar()->value();
        // Vertically there is no centring: a short page stays at the top, one margin down.
        const double y = margin - verticalScrollBar()->value();
        return QPointF(x, y);
    }

    void updateScrollBars()
    {
        const QSize page = pageSizePx();
        const int margin = m_viewer->m_margin;
        const QSize vp = viewport()->size();
        // The range is just the part that does not fit: a page 1131 px high with margin 30 in a
        // 600 px viewport scrolls from 0 to 591. When everything fits the range is 0 and the bar
        // has nothing to move.
        horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * margin - vp.width()));
        verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * margin - vp.height()));
        horizontalScrollBar()->setSingleStep(kLineStep);
        verticalScrollBar()->setSingleStep(kLineStep);
        horizontalScrollBar()->setPageStep(vp.width());
        verticalScrollBar()->setPageStep(vp.height());
    }

protected:
    // At page width and whole page the scale follows the viewport, so each resize changes the page
    // size and with it the ranges.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    }

    // Repaints everything instead of shifting pixels; pageOrigin reads the new scroll values
    // during the paint.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), m_viewer->m_background);
        const Document* doc = m_viewer->m_doc.get();
        if (!doc || !doc->page(m_viewer->m_page))
            return;
        const QPointF origin = pageOrigin();
        const QSize size = pageSizePx();
        // The order of painting matters: sheet colour, then hit highlights, then the page
        // contents, so that the text stays readable on top of the highlights.
        painter.fillRect(QRectF(origin, QSizeF(size)), m_viewer->m_pageColor);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double k = pxPerMm();
        const std::vector<QRectF> hits = m_viewer->hitRectsOnPage();
        for (size_t i = 0; i < hits.size(); ++i) {
            const QRectF& r = hits[i];
            // m_currentOnPage counts within one page only. Without the page check, a hit with the
            // same position on another page would be painted as the current one after the user
            // turns the page.
            const bool current = m_viewer->m_currentHit >= 0
                && m_viewer->m_hits[m_viewer->m_currentHit].page == m_viewer->m_page
                && i == m_currentOnPage;
            painter.fillRect(QRectF(origin.x() + r.x() * k, origin.y() + r.y() * k, r.width() * k,
                                    r.height() * k),
                             current ? QColor(255, 150, 0) : QColor(255, 240, 0));
        }
        PagePainter(*doc, k, viewport()->logicalDpiY()).paint(painter, m_viewer->m_page, origin);
    }

public:
    // Position of the current hit among the hits of its own page, not in the whole list; set by
    // Viewer::goToHit.
    size_t m_currentOnPage = 0;

private:
    Viewer* m_viewer;
};

// Page thumbnails, painted only when the list shows them and kept in a small cache.
class ThumbnailModel : public QAbstractListModel
{
public:
    // Entries are inserted at the default cost of 1, so the limit means 200 pixmaps.
    explicit ThumbnailModel(QObject* parent) : QAbstractListModel(parent), m_cache(200) {}

    // Starts with no rows; they arrive through setPageCount. The cache is keyed by page number
    // alone, so old pictures would pass for pages of the new document if they were kept.
    void setDocument(std::shared_ptr<const Document> doc)
    {
        beginResetModel();
        m_doc = std::move(doc);
        m_count = 0;
        m_cache.clear();
        endResetModel();
    }

    // Only grows. Rows are inserted rather than the model reset, so the view keeps its position
    // and selection: going from 3 to 5 pages inserts rows 3 and 4.
    void setPageCount(int count)
    {
        if (count <= m_count)
            return;
        beginInsertRows(QModelIndex(), m_count, count - 1);
        m_count = count;
        endInsertRows();
    }

    // Drops the pictures and reports every row as changed, which makes the view ask data() again
    // for the rows it shows.
    void refresh()
    {
        m_cache.clear();
        if (m_count > 0)
            emit dataChanged(index(0), index(m_count - 1));
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_count;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_doc)
            return QVariant();
        const int number = index.row() + 1;
        if (role == Qt::DisplayRole)
            return QString::number(number);
        if (role == Qt::DecorationRole) {
            if (QPixmap* cached = m_cache.object(number))
                return *cached;
            // Resolution at which the page comes out kThumbWidth pixels wide: for 210 mm, 110 *
            // 25.4 / 210 is about 13.3 dpi.
            const double dpi = kThumbWidth * 25.4 / m_doc->setup.pageSizeMm().width();
            auto* pixmap = new QPixmap(QPixmap::fromImage(Report::renderPage(*m_doc, number, dpi)));
            // Copied before the insert because the cache then owns the pixmap and may delete it.
            // The copy shares the pixel data, so it costs little.
            const QPixmap copy = *pixmap;
            m_cache.insert(number, pixmap);
            return copy;
        }
        return QVariant();
    }

private:
    std::shared_ptr<const Document> m_doc;
    int m_count = 0;
    // Mutable because data() is const but fills the cache on demand.
    mutable QCache<int, QPixmap> m_cache;
};

Viewer::Viewer(QWidget* parent)
    : QWidget(parent)
{
    m_background = palette().color(QPalette::Dark);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter);

    m_side = new QTabWidget(m_splitter);
    m_side->setObjectName(QStringLiteral("sidePanel"));

    m_outline = new QTreeWidget(m_side);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderHidden(true);
    m_side->addTab(m_outline, QStringLiteral("Estrutura"));
    // Activation covers the keyboard and the signal below covers a single click; both read the
    // page number that rebuildOutline stored in the item.
    connect(m_outline, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        gotoPage(item->data(0, Qt::UserRole).toInt());
    });
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        gotoPage(item->data(0, Qt::UserRole).toInt());
    });

    m_thumbnails = new QListView(m_side);
    m_thumbnails->setObjectName(QStringLiteral("thumbnails"));
    m_thumbModel = new ThumbnailModel(this);
    m_thumbnails->setModel(m_thumbModel);
    m_thumbnails->setViewMode(QListView::ListMode);
    // Measuring an item asks for its picture, so with uniform sizes a long list can be laid out
    // without rendering every page.
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setIconSize(QSize(kThumbWidth, kThumbWidth * 3 / 2));
    m_thumbnails->setSpacing(4);
    m_side->addTab(m_thumbnails, QStringLiteral("Miniaturas"));
    connect(m_thumbnails, &QListView::clicked, this,
            [this](const QModelIndex& index) { gotoPage(index.row() + 1); });

    m_searchPage = new QWidget(m_side);
    auto* searchLayout = new QVBoxLayout(m_searchPage);
    m_searchEdit = new QLineEdit(m_searchPage);
    m_searchEdit->setObjectName(QStringLiteral("searchText"));
    m_searchEdit->setPlaceholderText(QStringLiteral("Localizar texto"));
    auto* searchButtons = new QHBoxLayout;
    auto* prior = new QPushButton(QStringLiteral("Anterior"), m_searchPage);
    auto* next = new QPushButton(QStringLiteral("Próximo"), m_searchPage);
    prior->setObjectName(QStringLiteral("searchPrior"));
    next->setObjectName(QStringLiteral("searchNext"));
    auto* result = new QLabel(m_searchPage);
    result->setObjectName(QStringLiteral("searchResult"));
    searchButtons->addWidget(prior);
    searchButtons->addWidget(next);
    searchLayout->addWidget(m_searchEdit);
    searchLayout->addLayout(searchButtons);
    searchLayout->addWidget(result);
    searchLayout->addStretch();
    m_side->addTab(m_searchPage, QStringLiteral("Localizar"));
    // Enter on an unchanged text steps to the next hit. A changed text, or one that had no hits,
    // is searched anew, which also takes in pages laid out since.
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this, result] {
        if (m_searchEdit->text() == m_searchText && !m_hits.empty()) {
            findNext();
        } else {
            const int n = findText(m_searchEdit->text());
            result->setText(n == 0 ? QStringLiteral("Texto não encontrado.")
                                   : QStringLiteral("%1 ocorrência(s).").arg(n));
        }
    });
    connect(prior, &QPushButton::clicked, this, &Viewer::findPrevious);
    // Searches first when the text was edited since the last search, so the button never steps
    // through hits of an older text.
    connect(next, &QPushButton::clicked, this, [this, result] {
        if (m_searchEdit->text() != m_searchText) {
            const int n = findText(m_searchEdit->text());
            result->setText(n == 0 ? QStringLiteral("Texto não encontrado.")
                                   : QStringLiteral("%1 ocorrência(s).").arg(n));
        } else {
            findNext();
        }
    });

    m_view = new PageView(this);
    m_splitter->addWidget(m_view);
    // Extra width goes to the page area; the side panel keeps its width when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({170, 800});
}

Viewer::~Viewer()
{
    if (m_report) {
        m_report->cancel();
        m_report->detachViewer(this);
    }
}

void Viewer::setReport(Report* report)
{
    if (m_report == report)
        return;
    // Leaves the old report completely before taking the new one; otherwise its signals would
    // still reach this viewer and mix with the new document.
    if (m_report) {
        m_report->cancel();
        m_report->detachViewer(this);
        disconnect(m_report, nullptr, this, nullptr);
    }
    m_report = report;
    m_doc.reset();
    m_page = 0;
    m_hits.clear();
    m_currentHit = -1;
    m_outline->clear();
    m_outlinePages = 0;
    m_thumbModel->setDocument(nullptr);
    if (report) {
        report->attachViewer(this);
        connect(report, &Report::generationStarted, this, &Viewer::onGenerationStarted);
        connect(report, &Report::pagesGenerated, this, &Viewer::onPagesGenerated);
        connect(report, &Report::generationFinished, this, &Viewer::onGenerationFinished);
        connect(report, &QObject::destroyed, this, [this] { setReport(nullptr); });
        // A report that already has a document sent its signals before this viewer was connected,
        // so they are replayed by hand. onGenerationStarted must come first, as it sets m_doc,
        // which the other two work on.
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

int Viewer::pageCount() const
{
    return m_doc ? m_doc->pageCount() : 0;
}

// Also called directly by setReport. The hits are dropped because they refer to pages and runs by
// index, which mean nothing in another document.
void Viewer::onGenerationStarted()
{
    m_doc = m_report ? m_report->document() : nullptr;
    m_hits.clear();
    m_currentHit = -1;
    m_outline->clear();
    m_outlinePages = 0;
    m_thumbModel->setDocument(m_doc);
    const bool hadPage = m_page != 0;
    // Set before the signal so listeners read 0, and it makes onPagesGenerated show page 1 of the
    // new document. The signal is sent only if a page was shown before.
    m_page = 0;
    if (hadPage)
        emit pageChanged();
    setStatus(QStringLiteral("Gerando página 1…"));
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

void Viewer::onPagesGenerated(int count)
{
    if (!m_doc)
        return;
    // The side panel catches up a few times a second, not for every page.
    if (count == 1 || !m_sideUpdated.isValid() || m_sideUpdated.elapsed() >= 250) {
        // The first page goes in at once. Pages skipped by the time limit are not lost: the next
        // call that passes it, or onGenerationFinished, continues after the last one added.
        m_thumbModel->setPageCount(count);
        rebuildOutline(m_outlinePages + 1);
        m_sideUpdated.start();
    }
    // True for the first pages of a generation only, so a user who has moved on is not pulled back
    // to page 1.
    if (m_page == 0 && count > 0) {
        showPage(1, true);
        m_view->verticalScrollBar()->setValue(0);
    }
    // Names the page in progress, not the last one done: with 3 pages ready it says page 4.
    if (m_report && m_report->isGenerating())
        setStatus(QStringLiteral("Gerando página %1…").arg(count + 1));
}

void Viewer::onGenerationFinished()
{
    if (m_doc) {
        // Adds the pages that the time limit in onPagesGenerated held back.
        m_thumbModel->setPageCount(m_doc->pageCount());
        rebuildOutline(m_outlinePages + 1);
        m_thumbModel->refresh(); // the page count is known now
    }
    updatePageStatus();
    m_view->viewport()->update();
    if (m_printWhenDone) {
        // Cleared before printing so that a request is served once. If the document is not marked
        // complete, the request is dropped rather than kept for the next generation.
        m_printWhenDone = false;
        if (m_doc && m_doc->complete)
            print();
    }
}

// Appends nodes for the pages from fromPage on and removes nothing, so callers pass m_outlinePages
// + 1 to avoid duplicates.
void Viewer::rebuildOutline(int fromPage)
{
    if (!m_doc)
        return;
    for (int n = fromPage; n <= m_doc->pageCount(); ++n) {
        const Page* page = m_doc->page(n);
        auto* node = new QTreeWidgetItem(m_outline, {QStringLiteral("Página %1").arg(n)});
        node->setData(0, Qt::UserRole, n);
        std::vector<QTreeWidgetItem*> parents{node};
        for (const OutlineEntry& entry : page->outline) {
            // Levels below 1 count as 1, which keeps the page node at the bottom of the stack as a
            // parent for every entry.
            const int level = std::max(1, entry.level);
            // The stack holds the path from the page node down to the last entry. For levels 1, 2,
            // 1 the second entry goes under the first; the third cuts the stack back to the page
            // node and becomes a sibling of the first. A skipped level simply hangs under the
            // deepest entry there is.
            while (int(parents.size()) > level)
                parents.pop_back();
            auto* child = new QTreeWidgetItem(parents.back(), {entry.title});
            child->setData(0, Qt::UserRole, n);
            parents.push_back(child);
        }
        m_outlinePages = n;
    }
}

void Viewer::setStatus(const QString& status)
{
    // statusChanged goes out only for a real change, so callers may set the status as often as
    // they like.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void Viewer::updatePageStatus()
{
    // While pages are being made the progress text stands, even if the user turns pages.
    if (m_report && m_report->isGenerating())
        return;
    if (!m_doc || m_doc->pageCount() == 0)
        setStatus(m_doc ? QStringLiteral("Nenhuma página") : QString());
    else
        setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(m_doc->pageCount()));
}

// Common path of all page changes. The page is repainted only when it changes; forceSignal sends
// pageChanged even when it stays the same, as when nextPage is called on the last page.
void Viewer::showPage(int page, bool forceSignal)
{
    const int count = pageCount();
    // Besides having nothing to show, std::clamp needs an upper bound not below the lower one.
    if (count == 0)
        return;
    page = std::clamp(page, 1, count);
    const bool changed = page != m_page;
    m_page = page;
    if (changed) {
        m_view->updateScrollBars();
        m_view->viewport()->update();
    }
    if (changed || forceSignal)
        emit pageChanged();
    updatePageStatus();
}

void Viewer::firstPage()
{
    showPage(1, true);
}

void Viewer::priorPage()
{
    showPage(m_page - 1, true);
}

void Viewer::nextPage()
{
    showPage(m_page + 1, true);
}

void Viewer::lastPage()
{
    showPage(pageCount(), true);
}

void Viewer::gotoPage(int absolutePageNo)
{
    showPage(absolutePageNo, true);
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

void Viewer::setZoomPercentage(int percentage)
{
    m_zoomPercentage = std::clamp(percentage, 5, 800);
    // Goes through setZoomSetting, which also refreshes the scroll ranges and the view.
    setZoomSetting(ZoomSetting::Percentage);
}

// Turns the scale back into a percentage of screen size: 3.81 px per mm at 96 dpi, where 100 % is
// 3.78, gives 101.
int Viewer::calculatedZoom() const
{
    return qRound(m_view->pxPerMm() / (m_view->logicalDpiX() / 25.4) * 100.0);
}

void Viewer::print()
{
    if (!m_report)
        return;
    if (m_report->isGenerating()) {
        // Only remembered here; onGenerationFinished calls print() again.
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
    m_background = color;
    m_view->viewport()->update();
}

void Viewer::setPageColor(const QColor& color)
{
    m_pageColor = color;
    m_view->viewport()->update();
}

void Viewer::setPageMargin(int px)
{
    m_margin = std::max(0, px);
    // The margin enters both the scroll ranges and, at page width or whole page, the scale itself.
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

void Viewer::setSidePanelVisible(bool visible)
{
    m_side->setVisible(visible);
}

bool Viewer::isSidePanelVisible() const
{
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // window has not been shown yet.
    return !m_side->isHidden();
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

// Collects the hits page by page and run by run, an order that goToHit relies on. It covers the
// pages laid out at the time of the call.
int Viewer::findText(const QString& text)
{
    m_searchText = text;
    m_hits.clear();
    m_currentHit = -1;
    // An empty text matches everywhere with length 0, so the inner loop would never advance.
    if (m_doc && !text.isEmpty()) {
        for (int n = 1; n <= m_doc->pageCount(); ++n) {
            const Page* page = m_doc->page(n);
            for (size_t r = 0; r < page->texts.size(); ++r) {
                const TextRun& run = page->texts[r];
                // Each run is searched by itself, so positions count from the start of the run and
                // a text split over two runs is not found.
                const QStringView chars = QStringView(page->text).mid(run.offset, run.length);
                qsizetype from = 0;
                while ((from = chars.indexOf(text, from, Qt::CaseInsensitive)) >= 0) {
                    m_hits.push_back({n, int(r), int(from), int(text.size())});
                    // Continues behind the hit, so hits do not overlap: "aa" in "aaaa" is found at
                    // 0 and 2.
                    from += text.size();
                }
            }
        }
    }
    if (!m_hits.empty())
        goToHit(0);
    else
        m_view->viewport()->update();
    return int(m_hits.size());
}

void Viewer::findNext()
{
    // Wraps round: after the last of 4 hits, (3 + 1) % 4 leads back to 0.
    if (!m_hits.empty())
        goToHit((m_currentHit + 1) % int(m_hits.size()));
}

void Viewer::findPrevious()
{
    // The size is added first because the remainder of a negative number is negative in C++: from
    // hit 0 of 4, (0 - 1 + 4) % 4 gives 3.
    if (!m_hits.empty())
        goToHit((m_currentHit - 1 + int(m_hits.size())) % int(m_hits.size()));
}

// index must be a valid position in m_hits; the callers check that the list is not empty.
void Viewer::goToHit(int index)
{
    m_currentHit = index;
    const Hit& hit = m_hits[index];
    // Comes before the scrolling below, since a page change updates the scroll ranges. Without the
    // forced signal, moving between hits on one page does not send pageChanged.
    showPage(hit.page, false);
    size_t onPage = 0;
    // Counts the hits before this one on the same page. As the list is in page order, it can stop
    // at the first other page: for hits on pages 1, 1, 2, 2, 2, index 4 gives 2.
    for (int i = index - 1; i >= 0 && m_hits[i].page == hit.page; --i)
        ++onPage;
    m_view->m_currentOnPage = onPage;
    // Scroll so the hit is inside the visible part of the page.
    const Page* page = m_doc->page(hit.page);
    const QRectF r
        = PagePainter::textRect(*m_doc, *page, page->texts[hit.run], hit.start, hit.length);
    const double k = m_view->pxPerMm();
    QScrollBar* v = m_view->verticalScrollBar();
    // From millimetres on the page to scroll coordinates, in which the page begins one margin
    // down.
    const int top = int(r.top() * k) + m_margin;
    // A hit in full view leaves the scroll position alone. Otherwise it lands a third of the way
    // down: top 900 in a 600 px viewport scrolls to 700, and the bar limits the value to its
    // range.
    if (top < v->value() || top + r.height() * k > v->value() + m_view->viewport()->height())
        v->setValue(top - m_view->viewport()->height() / 3);
    // Needed even without scrolling, as the stronger highlight has moved to another hit.
    m_view->viewport()->update();
}

// Keeps the order of m_hits, because the page view compares positions in this result with
// m_currentOnPage.
std::vector<QRectF> Viewer::hitRectsOnPage() const
{
    std::vector<QRectF> rects;
    if (!m_doc)
        return rects;
    const Page* page = m_doc->page(m_page);
    // Covers page number 0, when no page is shown yet.
    if (!page)
        return rects;
    for (const Hit& hit : m_hits) {
        if (hit.page == m_page)
            rects.push_back(PagePainter::textRect(*m_doc, *page, page->texts[hit.run], hit.start,
                                                  hit.length));
    }
    return rects;
}

void Viewer::hideEvent(QHideEvent* event)
{
    // Closing the window hides the viewer; a minimised window (spontaneous hide) keeps going.
    if (!event->spontaneous() && m_report && m_report->isGenerating())
        m_report->cancel();
    // Any hide made by the program counts as closing, including hiding a parent widget; the base
    // class gets the event in either case.
    QWidget::hideEvent(event);
}

} // namespace orbex::report
