#include "engine/Viewer.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCache>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <deque>

#include "engine/PagePainter.h"
#include "engine/Report.h"
#include "engine/TextMetrics.h"
#include "engine/ViewerState.h"

namespace orbex::engine {

namespace {
constexpr int kLineStep = 16;
constexpr int kThumbWidth = 110;
// Work done between two turns of the event loop: searching and drawing thumbnails stop after
// this many milliseconds and go on at the next turn, so the window keeps answering.
constexpr int kSliceMs = 8;
constexpr int kWheelStep = 120; // one notch of a mouse wheel
// Progress texts change at most this often: every new text lays the window out again.
constexpr int kProgressMs = 100;
// The side panel's width when the user has not set one yet (it is never narrower than its
// three tabs).
constexpr int kDefaultSideWidth = 170;
// The width the user last gave the side panel, for the viewers opened after it.
int s_userSideWidth = 0;
// An outline node's page is its Qt::UserRole; where its group starts on the page (mm), this.
constexpr int kOutlineYRole = Qt::UserRole + 1;
// The hit list's text column: where the hit starts in the line and its length.
constexpr int kMatchStartRole = Qt::UserRole;
constexpr int kMatchLengthRole = Qt::UserRole + 1;
// Room between the page number and the line in the hit list, and after the line.
constexpr int kHitTextIndent = 8;
constexpr int kHitTextRightPad = 3;
// Pixels of the page above a lot's header when the outline shows it at the top of the view.
constexpr int kOutlineHeadroom = 4;
} // namespace

// The scrolling page area: paints the shown page centred on the background, as the
// viewer's state says.
class PageView : public QAbstractScrollArea
{
public:
    PageView(Viewer* viewer, const ViewerState& state)
        : QAbstractScrollArea(viewer), m_viewer(viewer), m_state(state)
    {
        setObjectName(QStringLiteral("pageView"));
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(false);
    }

    // Device pixels per millimetre at the current zoom.
    double pxPerMm() const
    {
        const Document* doc = m_state.doc.get();
        const QSizeF page = doc ? doc->setup.pageSizeMm() : QSizeF(210, 297);
        const double screen = logicalDpiX() / 25.4;
        const int margin = m_state.margin;
        double k = screen;
        switch (m_state.zoomSetting) {
        case Viewer::ZoomSetting::PageWidth:
            k = (viewport()->width() - 2.0 * margin) / page.width();
            break;
        case Viewer::ZoomSetting::WholePage:
            k = std::min((viewport()->width() - 2.0 * margin) / page.width(),
                         (viewport()->height() - 2.0 * margin) / page.height());
            break;
        case Viewer::ZoomSetting::Percentage: k = screen * m_state.zoomPercentage / 100.0; break;
        }
        return std::max(k, screen * 0.05);
    }

    QSize pageSizePx() const
    {
        const Document* doc = m_state.doc.get();
        const QSizeF page = doc ? doc->setup.pageSizeMm() : QSizeF(210, 297);
        const double k = pxPerMm();
        return QSize(qRound(page.width() * k), qRound(page.height() * k));
    }

    QPointF pageOrigin() const
    {
        const QSize page = pageSizePx();
        const int margin = m_state.margin;
        const int w = viewport()->width();
        const double x = page.width() + 2 * margin <= w ? (w - page.width()) / 2.0
                                                        : margin - horizontalScrollBar()->value();
        const double y = margin - verticalScrollBar()->value();
        return QPointF(x, y);
    }

    void updateScrollBars()
    {
        const QSize page = pageSizePx();
        const int margin = m_state.margin;
        const QSize vp = viewport()->size();
        horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * margin - vp.width()));
        verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * margin - vp.height()));
        horizontalScrollBar()->setSingleStep(kLineStep);
        verticalScrollBar()->setSingleStep(kLineStep);
        horizontalScrollBar()->setPageStep(vp.width());
        verticalScrollBar()->setPageStep(vp.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

    void wheelEvent(QWheelEvent* event) override
    {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            m_wheel = 0;
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        // Fine-grained wheels (touch pads) send small deltas: a step every full notch.
        m_wheel += event->angleDelta().y();
        const int steps = m_wheel / kWheelStep;
        m_wheel -= steps * kWheelStep;
        if (steps != 0)
            m_viewer->zoomByStep(steps, event->position());
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter over the page goes on to the next hit of the search.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && !m_state.search.text().isEmpty()) {
            m_viewer->findNext();
            event->accept();
            return;
        }
        // The page keys work here as in the preview's page field: a screen at a time across
        // the pages, Ctrl+Home and Ctrl+End to the first and the last page.
        const bool onlyCtrl = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_PageDown: m_viewer->screenDown(); break;
        case Qt::Key_PageUp: m_viewer->screenUp(); break;
        case Qt::Key_Home:
            if (onlyCtrl)
                m_viewer->firstPage();
            m_viewer->scrollToTop();
            break;
        case Qt::Key_End:
            if (onlyCtrl)
                m_viewer->lastPage();
            m_viewer->scrollToBottom();
            break;
        default: QAbstractScrollArea::keyPressEvent(event); return;
        }
        event->accept();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), m_state.background);
        const Document* doc = m_state.doc.get();
        if (!doc || !doc->page(m_state.page))
            return;
        const QPointF origin = pageOrigin();
        const QSize size = pageSizePx();
        painter.fillRect(QRectF(origin, QSizeF(size)), m_state.pageColor);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double k = pxPerMm();
        const std::vector<QRectF> hits = m_viewer->hitRectsOnPage();
        const auto [first, last] = m_state.search.hitsOnPage(m_state.page);
        const int current = m_state.currentHit;
        for (size_t i = 0; i < hits.size(); ++i) {
            const QRectF& r = hits[i];
            const bool isCurrent = current >= first && current < last && int(i) == current - first;
            painter.fillRect(QRectF(origin.x() + r.x() * k, origin.y() + r.y() * k, r.width() * k,
                                    r.height() * k),
                             isCurrent ? QColor(255, 150, 0) : QColor(255, 240, 0));
        }
        PagePainter(*doc, k, viewport()->logicalDpiY()).paint(painter, m_state.page, origin);
    }

private:
    Viewer* m_viewer; // for its public commands: zoom steps, the next hit, the hit rectangles
    const ViewerState& m_state;
    int m_wheel = 0;
};

// Page thumbnails. A thumbnail is drawn only when the list asks for it to paint it: until
// then the list shows a blank sheet, and the sheets asked for are drawn a few at a time
// between turns of the event loop, the latest first. Drawn ones are kept in a small cache.
class ThumbnailModel : public QAbstractListModel
{
public:
    explicit ThumbnailModel(QObject* parent) : QAbstractListModel(parent), m_cache(200)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { drawSome(); });
    }

    void setDocument(std::shared_ptr<const Document> doc)
    {
        beginResetModel();
        m_doc = std::move(doc);
        m_count = 0;
        m_cache.clear();
        m_queue.clear();
        m_timer.stop();
        endResetModel();
    }

    void setPageCount(int count)
    {
        if (count <= m_count)
            return;
        beginInsertRows(QModelIndex(), m_count, count - 1);
        m_count = count;
        endInsertRows();
    }

    void setDevicePixelRatio(double ratio)
    {
        if (qFuzzyCompare(ratio, m_ratio))
            return;
        m_ratio = ratio;
        refresh();
    }

    void refresh()
    {
        m_cache.clear();
        m_blank = QPixmap();
        if (m_count > 0)
            emit dataChanged(index(0), index(m_count - 1), {Qt::DecorationRole});
    }

    QSize iconSize() const
    {
        const QSizeF page = m_doc ? m_doc->setup.pageSizeMm() : QSizeF(210, 297);
        return QSize(kThumbWidth, qRound(kThumbWidth * page.height() / page.width()));
    }

    int drawn() const { return m_drawn; }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_count;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || !m_doc)
            return QVariant();
        const int number = index.row() + 1;
        switch (role) {
        case Qt::DisplayRole: return QString::number(number);
        case Qt::SizeHintRole:
            // Given here so that laying the list out never draws a page.
            return QSize(kThumbWidth + 48, iconSize().height() + 8);
        case Qt::DecorationRole:
            if (QPixmap* cached = m_cache.object(number))
                return *cached;
            const_cast<ThumbnailModel*>(this)->request(number);
            return blank();
        default: return QVariant();
        }
    }

private:
    void request(int number)
    {
        const auto found = std::find(m_queue.begin(), m_queue.end(), number);
        if (found != m_queue.end())
            m_queue.erase(found);
        m_queue.push_back(number);
        // Sheets scrolled past long ago are not worth drawing any more.
        while (m_queue.size() > 64)
            m_queue.pop_front();
        if (!m_timer.isActive())
            m_timer.start();
    }

    void drawSome()
    {
        const QDeadlineTimer deadline(kSliceMs);
        while (!m_queue.empty() && !deadline.hasExpired()) {
            const int number = m_queue.back();
            m_queue.pop_back();
            if (!m_doc || number > m_count || m_cache.contains(number))
                continue;
            const double dpi = kThumbWidth * m_ratio * 25.4 / m_doc->setup.pageSizeMm().width();
            auto* pixmap = new QPixmap(QPixmap::fromImage(Report::renderPage(*m_doc, number, dpi)));
            pixmap->setDevicePixelRatio(m_ratio);
            m_cache.insert(number, pixmap);
            ++m_drawn;
            emit dataChanged(index(number - 1), index(number - 1), {Qt::DecorationRole});
        }
        if (m_queue.empty())
            m_timer.stop();
    }

    QPixmap blank() const
    {
        if (m_blank.isNull()) {
            const QSize size = iconSize() * m_ratio;
            QImage sheet(size, QImage::Format_ARGB32_Premultiplied);
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            painter.setPen(QColor(190, 190, 190));
            painter.drawRect(sheet.rect().adjusted(0, 0, -1, -1));
            painter.end();
            m_blank = QPixmap::fromImage(sheet);
            m_blank.setDevicePixelRatio(m_ratio);
        }
        return m_blank;
    }

    std::shared_ptr<const Document> m_doc;
    int m_count = 0;
    double m_ratio = 1.0;
    int m_drawn = 0;
    mutable QCache<int, QPixmap> m_cache;
    mutable QPixmap m_blank;
    std::deque<int> m_queue;
    QTimer m_timer;
};

// The hits of the search, one line each: the page and the text of the line the hit stands
// on (worked out only for the lines the list shows).
class HitListModel : public QAbstractTableModel
{
public:
    HitListModel(const TextSearch& search, QObject* parent)
        : QAbstractTableModel(parent), m_search(search)
    { }

    void reset()
    {
        beginResetModel();
        m_rows = 0;
        endResetModel();
    }

    // Shows the hits found since the last call.
    void catchUp()
    {
        const int count = int(m_search.hits().size());
        if (count <= m_rows)
            return;
        beginInsertRows(QModelIndex(), m_rows, count - 1);
        m_rows = count;
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows || !m_search.document())
            return QVariant();
        const TextSearch::Hit& hit = m_search.hits()[size_t(index.row())];
        if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == 1))
            return index.column() == 0 ? QVariant(hit.page)
                                       : QVariant(TextSearch::lineText(*m_search.document(), hit));
        if (role == kMatchStartRole && index.column() == 1) {
            int start = -1;
            TextSearch::lineText(*m_search.document(), hit, &start);
            return start;
        }
        if (role == kMatchLengthRole && index.column() == 1)
            return hit.length;
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Pág.") : QStringLiteral("Texto");
        return QVariant();
    }

private:
    const TextSearch& m_search;
    int m_rows = 0;
};

// The hit list's text column: the line set off from the page number, shortened around the
// hit where the column is too narrow for all of it.
class HitTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect textRect(const QRect& cell)
    {
        return cell.adjusted(kHitTextIndent, 0, -kHitTextRightPad, 0);
    }

    static QString shownText(const QModelIndex& index, const QFontMetrics& metrics, int width)
    {
        return Viewer::elideAround(index.data(Qt::DisplayRole).toString(),
                                   index.data(kMatchStartRole).toInt(),
                                   index.data(kMatchLengthRole).toInt(), metrics, width);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect area = textRect(opt.rect);
        const bool selected = opt.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active)
                                               ? QPalette::Active
                                               : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          shownText(index, QFontMetrics(opt.font), area.width()));
        painter->restore();
    }
};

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

    m_outline = new QTreeWidget(m_side);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderHidden(true);
    m_outline->setUniformRowHeights(true);
    m_side->addTab(m_outline, QStringLiteral("Estrutura"));
    // A page node shows the top of its page, a group (a lot) its header at the top of the view.
    const auto showNode = [this](QTreeWidgetItem* item) {
        showPageAt(item->data(0, Qt::UserRole).toInt(), item->data(0, kOutlineYRole).toDouble());
    };
    connect(m_outline, &QTreeWidget::itemActivated, this, showNode);
    connect(m_outline, &QTreeWidget::itemClicked, this, showNode);

    m_thumbnails = new QListView(m_side);
    m_thumbnails->setObjectName(QStringLiteral("thumbnails"));
    m_thumbModel = new ThumbnailModel(this);
    m_thumbnails->setModel(m_thumbModel);
    m_thumbnails->setViewMode(QListView::ListMode);
    m_thumbnails->setUniformItemSizes(true);
    m_thumbnails->setIconSize(m_thumbModel->iconSize());
    m_thumbnails->setSpacing(4);
    m_side->addTab(m_thumbnails, QStringLiteral("Miniaturas"));
    connect(m_thumbnails, &QListView::clicked, this,
            [this](const QModelIndex& index) { showPageAt(index.row() + 1, 0); });

    buildSearchPage();

    m_view = new PageView(this, *m_state);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_splitter->setSizes({kDefaultSideWidth, 800});
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this] { s_userSideWidth = m_side->width(); });

    m_searchTimer = new QTimer(this);
    m_searchTimer->setInterval(0);
    connect(m_searchTimer, &QTimer::timeout, this, &Viewer::runSearchSlice);
}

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
    m_searchEdit->installEventFilter(this);
    // Compact buttons: the panel stays as narrow as its tab bar.
    auto* searchButtons = new QHBoxLayout;
    searchButtons->setSpacing(2);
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
    m_searchCancel->setEnabled(false);
    m_searchResult = new QLabel(m_searchPage);
    m_searchResult->setObjectName(QStringLiteral("searchResult"));
    m_searchResult->setWordWrap(true);

    m_hitModel = new HitListModel(m_state->search, this);
    m_hitList = new QTreeView(m_searchPage);
    m_hitList->setObjectName(QStringLiteral("searchHits"));
    m_hitList->setModel(m_hitModel);
    m_hitList->setRootIsDecorated(false);
    m_hitList->setUniformRowHeights(true);
    m_hitList->setAllColumnsShowFocus(true);
    m_hitList->setTextElideMode(Qt::ElideRight);
    m_hitList->setItemDelegateForColumn(1, new HitTextDelegate(m_hitList));
    m_hitList->header()->setStretchLastSection(true);
    m_hitList->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_hitList->header()->resizeSection(
        0, m_hitList->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);

    searchLayout->addWidget(m_searchEdit);
    searchLayout->addLayout(searchButtons);
    searchLayout->addWidget(m_searchResult);
    searchLayout->addWidget(m_hitList, 1);
    m_side->addTab(m_searchPage, QStringLiteral("Localizar"));

    connect(m_searchEdit, &QLineEdit::returnPressed, this, &Viewer::findNext);
    connect(prior, &QToolButton::clicked, this, &Viewer::findPrevious);
    connect(next, &QToolButton::clicked, this, &Viewer::findNext);
    connect(m_searchCancel, &QToolButton::clicked, this, &Viewer::cancelSearch);
    connect(m_hitList, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { goToHit(index.row()); });
    connect(m_hitList, &QTreeView::activated, this,
            [this](const QModelIndex& index) { goToHit(index.row()); });
}

Viewer::~Viewer()
{
    if (m_report) {
        m_report->cancel();
        m_report->removeScreen();
    }
}

void Viewer::setReport(Report* report)
{
    if (m_report == report)
        return;
    if (m_report) {
        m_report->cancel();
        m_report->removeScreen();
        disconnect(m_report, nullptr, this, nullptr);
    }
    showReport(report);
}

void Viewer::showReport(Report* report)
{
    m_report = report;
    m_state->doc.reset();
    m_state->page = 0;
    finishSearch(true);
    m_state->search.clear();
    m_hitModel->reset();
    m_state->currentHit = -1;
    m_outline->clear();
    m_outlinePages = 0;
    m_thumbModel->setDocument(nullptr);
    if (report) {
        report->addScreen();
        connect(report, &Report::generationStarted, this, &Viewer::onGenerationStarted);
        connect(report, &Report::pagesGenerated, this, &Viewer::onPagesGenerated);
        connect(report, &Report::generationFinished, this, &Viewer::onGenerationFinished);
        // A report going away leaves the viewer empty; it is gone, so nothing is asked of it.
        connect(report, &QObject::destroyed, this, [this] { showReport(nullptr); });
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

void Viewer::onGenerationStarted()
{
    m_state->doc = m_report ? m_report->document() : nullptr;
    // Hits of the last run point into pages that are gone.
    finishSearch(true);
    m_state->search.clear();
    m_hitModel->reset();
    m_state->currentHit = -1;
    updateSearchResult();
    m_outline->clear();
    m_outlinePages = 0;
    m_thumbModel->setDocument(m_state->doc);
    m_thumbnails->setIconSize(m_thumbModel->iconSize());
    const bool hadPage = m_state->page != 0;
    m_state->page = 0;
    if (hadPage)
        emit pageChanged();
    refreshStatus();
    m_view->updateScrollBars();
    m_view->viewport()->update();
}

void Viewer::onPagesGenerated(int count)
{
    if (!m_state->doc)
        return;
    // The side panel catches up a few times a second, not for every page.
    if (count == 1 || !m_sideUpdated.isValid() || m_sideUpdated.elapsed() >= 250) {
        m_thumbModel->setPageCount(count);
        rebuildOutline(m_outlinePages + 1);
        m_sideUpdated.start();
    }
    if (m_state->page == 0 && count > 0) {
        showPage(1, true);
        m_view->verticalScrollBar()->setValue(0);
    }
    // A search waiting for this page goes on at once.
    if (m_searching && !m_searchTimer->isActive())
        runSearchSlice();
    else if (count == 1 || !m_progressShown.isValid() || m_progressShown.elapsed() >= kProgressMs)
        refreshStatus();
}

void Viewer::onGenerationFinished()
{
    if (m_state->doc) {
        m_thumbModel->setPageCount(m_state->doc->pageCount());
        rebuildOutline(m_outlinePages + 1);
        m_thumbModel->refresh(); // the page count is known now
    }
    if (m_searching && !m_searchTimer->isActive())
        runSearchSlice();
    refreshStatus();
    m_view->viewport()->update();
    if (m_printWhenDone) {
        m_printWhenDone = false;
        if (m_state->doc && m_state->doc->complete)
            print();
    }
}

void Viewer::rebuildOutline(int fromPage)
{
    if (!m_state->doc)
        return;
    QList<QTreeWidgetItem*> nodes;
    for (int n = fromPage; n <= m_state->doc->pageCount(); ++n) {
        const Page* page = m_state->doc->page(n);
        auto* node = new QTreeWidgetItem({QStringLiteral("Página %1").arg(n)});
        node->setData(0, Qt::UserRole, n);
        std::vector<QTreeWidgetItem*> parents{node};
        for (const OutlineEntry& entry : page->outline) {
            const int level = std::max(1, entry.level);
            while (int(parents.size()) > level)
                parents.pop_back();
            auto* child = new QTreeWidgetItem(parents.back(), {entry.title});
            child->setData(0, Qt::UserRole, n);
            child->setData(0, kOutlineYRole, double(entry.y));
            parents.push_back(child);
        }
        nodes.append(node);
        m_outlinePages = n;
    }
    // Added in one go: the tree lays itself out once, not once per page.
    if (!nodes.isEmpty()) {
        m_outline->addTopLevelItems(nodes);
        markOutlinePage();
    }
}

void Viewer::markOutlinePage()
{
    QTreeWidgetItem* node = m_outline->topLevelItem(m_state->page - 1);
    if (!node)
        return;
    // A lot of the page shown, chosen in the outline, stays marked.
    const QTreeWidgetItem* current = m_outline->currentItem();
    if (current && current->data(0, Qt::UserRole).toInt() == m_state->page)
        return;
    m_outline->setCurrentItem(node);
    m_outline->scrollToItem(node);
}

void Viewer::setStatus(const QString& status)
{
    m_progressShown.start();
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void Viewer::refreshStatus()
{
    if (m_searching) {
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
    if (m_searching || (m_report && m_report->isGenerating()))
        return;
    if (!m_state->doc || m_state->doc->pageCount() == 0)
        setStatus(m_state->doc ? QStringLiteral("Nenhuma página") : QString());
    else
        setStatus(
            QStringLiteral("Página %1 de %2").arg(m_state->page).arg(m_state->doc->pageCount()));
}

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
    markOutlinePage();
    // The thumbnails follow the page shown.
    const QModelIndex thumbnail = m_thumbModel->index(page - 1);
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
    if (m_state->page != before)
        scrollToTop();
}

void Viewer::showPageAt(int absolutePageNo, double yMm)
{
    if (pageCount() == 0)
        return;
    showPage(absolutePageNo, true);
    QScrollBar* v = m_view->verticalScrollBar();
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
    v->setValue(v->value() + std::max(v->singleStep(), v->pageStep() - v->singleStep()));
}

void Viewer::screenUp()
{
    QScrollBar* v = m_view->verticalScrollBar();
    if (v->value() <= 0) {
        showPage(m_state->page - 1, true);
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

void Viewer::setZoomPercentage(int percentage)
{
    m_state->zoomPercentage = std::clamp(percentage, 5, 800);
    setZoomSetting(ZoomSetting::Percentage);
}

void Viewer::setZoomSteps(std::vector<int> steps)
{
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    if (!steps.empty())
        m_zoomSteps = std::move(steps);
}

void Viewer::zoomByStep(int steps, const QPointF& anchor)
{
    if (steps == 0 || m_zoomSteps.empty())
        return;
    // The zoom in effect need not be a step (page width): the first step goes to the
    // nearest step in the wheel's direction.
    const double current = m_view->pxPerMm() / (m_view->logicalDpiX() / 25.4) * 100.0;
    int target = qRound(current);
    for (int s = 0; s < std::abs(steps); ++s) {
        if (steps > 0) {
            const auto up = std::upper_bound(m_zoomSteps.begin(), m_zoomSteps.end(), target + 0.5);
            target = up == m_zoomSteps.end() ? m_zoomSteps.back() : *up;
        } else {
            const auto down = std::lower_bound(m_zoomSteps.begin(), m_zoomSteps.end(),
                                               target - 0.5);
            target = down == m_zoomSteps.begin() ? m_zoomSteps.front() : *(down - 1);
        }
    }
    if (m_state->zoomSetting == ZoomSetting::Percentage && target == m_state->zoomPercentage)
        return;
    // The page point under the anchor, in millimetres, stays under it.
    const double before = m_view->pxPerMm();
    const QPointF mm = (anchor - m_view->pageOrigin()) / before;
    setZoomPercentage(target);
    const double after = m_view->pxPerMm();
    QScrollBar* h = m_view->horizontalScrollBar();
    QScrollBar* v = m_view->verticalScrollBar();
    h->setValue(qRound(m_state->margin + mm.x() * after - anchor.x()));
    v->setValue(qRound(m_state->margin + mm.y() * after - anchor.y()));
    emit zoomChanged();
}

int Viewer::calculatedZoom() const
{
    return qRound(m_view->pxPerMm() / (m_view->logicalDpiX() / 25.4) * 100.0);
}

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
    m_side->setTabVisible(m_side->indexOf(m_searchPage), true);
    m_side->setCurrentWidget(m_searchPage);
    m_searchEdit->setFocus(Qt::ShortcutFocusReason);
    m_searchEdit->selectAll();
}

int Viewer::findText(const QString& text)
{
    finishSearch(true);
    m_state->search.start(m_state->doc, text);
    m_state->search.searchAll();
    ++m_searchSerial;
    m_searchCancelled = false;
    m_state->currentHit = -1;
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

void Viewer::startSearch(const QString& text)
{
    finishSearch(true);
    m_state->search.start(m_state->doc, text);
    ++m_searchSerial;
    m_searchCancelled = false;
    m_state->currentHit = -1;
    m_hitModel->reset();
    if (m_searchEdit->text() != text)
        m_searchEdit->setText(text);
    m_view->viewport()->update();
    if (text.isEmpty() || !m_state->doc) {
        updateSearchResult();
        emit searchFinished();
        return;
    }
    m_searching = true;
    m_searchCancel->setEnabled(true);
    m_progressShown.invalidate();
    // The first slice runs now: a report of a few pages is searched before this returns.
    runSearchSlice();
}

void Viewer::runSearchSlice()
{
    if (!m_searching)
        return;
    const bool caughtUp = m_state->search.searchUntil(QDeadlineTimer(kSliceMs));
    const int before = m_hitModel->rowCount(QModelIndex());
    m_hitModel->catchUp();
    if (before == 0 && searchHitCount() > 0)
        goToHit(0);
    const bool morePages = m_report && m_report->isGenerating()
                           && m_state->search.document() == m_state->doc;
    if (caughtUp && !morePages) {
        finishSearch(false);
        return;
    }
    // Pages still to come wake the search up as they arrive (onPagesGenerated).
    if (caughtUp)
        m_searchTimer->stop();
    else if (!m_searchTimer->isActive())
        m_searchTimer->start();
    if (!m_progressShown.isValid() || m_progressShown.elapsed() >= kProgressMs
        || searchHitCount() > before) {
        updateSearchResult();
        refreshStatus();
    }
}

void Viewer::cancelSearch()
{
    if (m_searching)
        finishSearch(true);
}

void Viewer::finishSearch(bool cancelled)
{
    m_searchTimer->stop();
    if (!m_searching)
        return;
    m_searching = false;
    m_searchCancelled = cancelled;
    m_searchCancel->setEnabled(false);
    updateSearchResult();
    refreshStatus();
    m_view->viewport()->update();
    emit searchFinished();
}

void Viewer::updateSearchResult()
{
    const int n = searchHitCount();
    QString text;
    if (m_state->search.text().isEmpty())
        text.clear();
    else if (m_searching)
        text = QStringLiteral("%1 ocorrência(s) até a página %2…")
                   .arg(n)
                   .arg(m_state->search.searchedPages());
    else if (m_searchCancelled)
        text = QStringLiteral("Busca interrompida na página %2: %1 ocorrência(s).")
                   .arg(n)
                   .arg(m_state->search.searchedPages());
    else if (n == 0)
        text = QStringLiteral("Texto não encontrado.");
    else
        text = QStringLiteral("%1 ocorrência(s).").arg(n);
    if (m_searchResult->text() != text)
        m_searchResult->setText(text);
}

void Viewer::findNext()
{
    const QString box = m_searchEdit->text();
    if (!box.isEmpty() && box != m_state->search.text()) {
        startSearch(box);
        return;
    }
    if (m_state->search.text().isEmpty()) {
        showSearch();
        return;
    }
    if (searchHitCount() > 0)
        goToHit((m_state->currentHit + 1) % searchHitCount());
}

void Viewer::findPrevious()
{
    const QString box = m_searchEdit->text();
    if (!box.isEmpty() && box != m_state->search.text()) {
        startSearch(box);
        return;
    }
    if (m_state->search.text().isEmpty()) {
        showSearch();
        return;
    }
    const int n = searchHitCount();
    if (n > 0)
        goToHit(m_state->currentHit <= 0 ? n - 1 : m_state->currentHit - 1);
}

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
    const QRect area = HitTextDelegate::textRect(
        QRect(0, 0, m_hitList->header()->sectionSize(1), m_hitList->fontMetrics().height()));
    return HitTextDelegate::shownText(cell, m_hitList->fontMetrics(), area.width());
}

QString Viewer::elideAround(const QString& text, int start, int length, const QFontMetrics& metrics,
                            int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("…");
    const int n = int(text.size());
    start = std::clamp(start, 0, n);
    int end = std::clamp(start + std::max(length, 0), start, n);
    const auto shown = [&](int from, int to) {
        return (from > 0 ? dots : QString()) + text.mid(from, to - from)
               + (to < n ? dots : QString());
    };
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
    return TextSearch::lineText(*m_state->search.document(), m_state->search.hits()[size_t(index)]);
}

void Viewer::goToHit(int index)
{
    if (index < 0 || index >= searchHitCount() || !m_state->doc)
        return;
    m_state->currentHit = index;
    const TextSearch::Hit& hit = m_state->search.hits()[size_t(index)];
    showPage(hit.page, false);
    const QModelIndex row = m_hitModel->index(index, 0);
    if (m_hitList->currentIndex() != row)
        m_hitList->setCurrentIndex(row);
    // Scroll so the hit is inside the visible part of the page.
    const Page* page = m_state->doc->page(hit.page);
    const TextRun& first = page->texts[size_t(hit.run)];
    const QRectF r = PagePainter::textRect(*m_state->doc, *page, first, hit.start,
                                           std::min(hit.length, int(first.length) - hit.start));
    const double k = m_view->pxPerMm();
    QScrollBar* v = m_view->verticalScrollBar();
    const int top = int(r.top() * k) + m_state->margin;
    if (top < v->value() || top + r.height() * k > v->value() + m_view->viewport()->height())
        v->setValue(top - m_view->viewport()->height() / 3);
    QScrollBar* h = m_view->horizontalScrollBar();
    const int left = int(r.left() * k) + m_state->margin;
    if (h->maximum() > 0
        && (left < h->value() || left + r.width() * k > h->value() + m_view->viewport()->width()))
        h->setValue(left - m_view->viewport()->width() / 3);
    m_view->viewport()->update();
}

std::vector<QRectF> Viewer::hitRectsOnPage() const
{
    if (!m_state->doc)
        return {};
    const Page* page = m_state->doc->page(m_state->page);
    if (!page)
        return {};
    const auto [first, last] = m_state->search.hitsOnPage(m_state->page);
    if (m_hitRectsPage == m_state->page && m_hitRectsSerial == m_searchSerial
        && m_hitRectsCount == last - first)
        return m_hitRects;
    // Measured once per page and search, with one measure per text style.
    std::vector<std::unique_ptr<TextMetrics>> metrics(m_state->doc->styles.size());
    m_hitRects.clear();
    for (int i = first; i < last; ++i) {
        const TextSearch::Hit& hit = m_state->search.hits()[size_t(i)];
        // A hit across wrapped lines is marked by one rectangle round its pieces.
        QRectF box;
        int left = hit.length;
        for (int k = 0; k < hit.runs && left > 0 && hit.run + k < int(page->texts.size()); ++k) {
            const TextRun& run = page->texts[size_t(hit.run + k)];
            const TextStyle& style = m_state->doc->styles[run.style];
            auto& m = metrics[run.style];
            if (!m)
                m = std::make_unique<TextMetrics>(style.font);
            const QString chars = page->text.mid(run.offset, run.length);
            const int from = k == 0 ? hit.start : 0;
            const int take = std::min(left, int(chars.size()) - from);
            left -= take + (hit.spaced ? 1 : 0);
            const double before = m->widthMm(chars.left(from));
            const double width = m->widthMm(chars.mid(from, take));
            box |= QRectF(run.x + before, run.y - style.ascentMm, width, style.heightMm);
        }
        m_hitRects.push_back(box);
    }
    m_hitRectsPage = m_state->page;
    m_hitRectsSerial = m_searchSerial;
    m_hitRectsCount = last - first;
    return m_hitRects;
}

void Viewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_thumbModel->setDevicePixelRatio(devicePixelRatioF());
    if (!m_sideSized) {
        // Wide enough for the three tabs; a width the user chose earlier is kept.
        m_sideSized = true;
        const int width = std::max(
            {s_userSideWidth, kDefaultSideWidth, m_side->minimumSizeHint().width()});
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
            const auto* key = static_cast<QKeyEvent*>(event);
            return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        };
        if (event->type() == QEvent::ShortcutOverride && isEscape()) {
            event->accept();
            return false;
        }
        if (event->type() == QEvent::KeyPress && isEscape()) {
            cancelSearch();
            emit searchBoxEscaped();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orbex::engine
