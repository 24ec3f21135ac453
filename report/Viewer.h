#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "report/Page.h"

class QAbstractScrollArea;
class QLineEdit;
class QListView;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbex::report {

class Report;
class PageView;
class ThumbnailModel;

// Shows the pages of a report one at a time, centred on a background with a margin around the
// page, at page width, whole page or a percentage. Pages appear while the report is still
// being made; the status text says "Gerando página N…" meanwhile and the page position
// ("Página 3 de 12") afterwards. A side panel, which can be hidden, holds the outline (a node
// per page and per group), page thumbnails and a text search whose hits are highlighted.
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

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Out-of-range numbers go to the nearest page that exists.
    void gotoPage(int absolutePageNo);
    int absolutePageNo() const { return m_page; } // 1-based; 0 while there is no page
    int pageCount() const;

    QString status() const { return m_status; }

    void setZoomSetting(ZoomSetting setting);
    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    // Also switches the zoom setting to Percentage. Clamped to 5..800.
    void setZoomPercentage(int percentage);
    int zoomPercentage() const { return m_zoomPercentage; }
    // The percentage in effect, whatever the setting.
    int calculatedZoom() const;

    // Prints the pages shown (the report's print dialog and printer settings apply). Asked
    // while pages are still being made, it prints once they are all there.
    void print();

    // The page area: its scroll bars give position, range and line step; the viewport's
    // height is the visible height.
    QAbstractScrollArea* scrollArea() const;

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    void setPageColor(const QColor& color);
    QColor pageColor() const { return m_pageColor; }
    void setPageMargin(int px);
    int pageMargin() const { return m_margin; }

    // Side panel: outline, thumbnails and search.
    void setSidePanelVisible(bool visible);
    bool isSidePanelVisible() const;
    void setOutlineVisible(bool visible);
    void setThumbnailsVisible(bool visible);
    void setSearchEnabled(bool enabled);

    // Finds text (ignoring case) on every page; returns the number of hits and goes to the
    // first. Hits on the shown page are highlighted, the current one more strongly.
    int findText(const QString& text);
    void findNext();
    void findPrevious();
    int searchHitCount() const { return int(m_hits.size()); }
    int currentSearchHit() const { return m_currentHit; } // -1 when none

    // Rectangles (in millimetres) of the hits on the shown page, for painting and tests.
    std::vector<QRectF> hitRectsOnPage() const;

signals:
    void pageChanged();
    void statusChanged();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    friend class PageView;
    struct Hit
    {
        int page;
        int run;
        int start;
        int length;
    };

    void onGenerationStarted();
    void onPagesGenerated(int count);
    void onGenerationFinished();
    void setStatus(const QString& status);
    void updatePageStatus();
    void showPage(int page, bool forceSignal);
    void rebuildOutline(int fromPage);
    void goToHit(int index);

    QPointer<Report> m_report;
    std::shared_ptr<const Document> m_doc;
    int m_page = 0;
    int m_outlinePages = 0;
    QString m_status;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    QColor m_background;
    QColor m_pageColor = Qt::white;
    int m_margin = 30;
    bool m_printWhenDone = false;
    QElapsedTimer m_sideUpdated;

    QSplitter* m_splitter = nullptr;
    QTabWidget* m_side = nullptr;
    QTreeWidget* m_outline = nullptr;
    QListView* m_thumbnails = nullptr;
    ThumbnailModel* m_thumbModel = nullptr;
    QWidget* m_searchPage = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    PageView* m_view = nullptr;

    QString m_searchText;
    std::vector<Hit> m_hits;
    int m_currentHit = -1;
};

} // namespace orbex::report
