#pragma once

#include <memory>
#include <vector>

#include <QVariant>

#include "engine/Model.h"
#include "engine/Page.h"

namespace orbex::engine {

class DataPipeline;
class TextMetrics;

// Lays a report definition out into pages while reading the pipeline row by row, so the first
// page is ready long before the last row is read. step() finishes at least one more page.
//
// Per page: page header at the top margin, page footer ending at the bottom margin, bands in
// between. A group kept together that does not fit the rest of a page starts on the next
// page, also when it is taller than a whole page; it then flows over as many pages as it
// needs. A band
// that does not fit the rest of a page moves to the next one; a band taller than a whole page
// (a very long wrapped text) is split between its lines. Page-count texts are left as
// placeholders and resolved when a page is painted; texts of the page footer that make room
// for the page number move left as far as its text needs, once for the page's own number as
// the count while the report grows, and again when the count is known.
//
// With no row at all, the no-data band prints before the summary, and the fields show the
// definition's values without rows.
class Layouter
{
public:
    // Neither the definition nor the pipeline is owned; both must outlive the layouter.
    Layouter(const ReportDefinition& definition, DataPipeline* pipeline);
    ~Layouter();

    // Rewinds the pipeline and starts a new document. Throws ReportError when a field the
    // report names is not in the data.
    void start();
    // Lays out until one more page is finished; false when the report was already complete.
    bool step();
    bool isDone() const { return m_done; }
    // Lays out everything that is left.
    void run();

    std::shared_ptr<Document> document() const { return m_doc; }

private:
    struct PreparedItem;
    struct PreparedBand;
    struct TotalState;
    struct BandInstance;

    void prepareBand(const Band& band, PreparedBand& out);
    quint16 styleFor(const QFont& font, const QColor& color);
    int slotFor(const QString& field);
    void readRow();
    QString itemText(const PreparedItem& p, const std::vector<QVariant>& row) const;
    void render(const PreparedBand& band, const std::vector<QVariant>& row, BandInstance& out);
    quint16 shrunkStyle(const PreparedItem& p, const QString& text, double limit);
    const std::vector<QVariant>& pageRow() const;
    void makeRoom(Page& page, const QString& count) const;

    void processRow();
    void finish();
    void openGroup(int level);
    void closeGroup(int level);
    void emitBand(const PreparedBand& band, const std::vector<QVariant>& row, int outlineLevel = 0,
                  const QString& outlineTitle = {});
    void flushPending(bool keepTogether);
    void place(BandInstance& band);
    void startPage();
    void finishPage();
    double capacity() const { return m_contentBottom - m_contentTop; }

    const ReportDefinition& m_def;
    DataPipeline* m_pipeline;
    std::shared_ptr<Document> m_doc;
    std::vector<std::unique_ptr<TextMetrics>> m_metrics; // per style

    std::vector<std::unique_ptr<PreparedBand>> m_bands;
    PreparedBand* m_pageHeader = nullptr;
    PreparedBand* m_pageFooter = nullptr;
    PreparedBand* m_detail = nullptr;
    PreparedBand* m_noData = nullptr;
    PreparedBand* m_summary = nullptr;
    std::vector<PreparedBand*> m_groupHeaders;
    std::vector<PreparedBand*> m_groupFooters;
    std::vector<int> m_breakSlots;
    std::vector<int> m_outlineSlots;
    std::vector<TotalState> m_totals;

    QStringList m_slotFields;
    std::vector<int> m_slotIndex; // pipeline field index per slot
    std::vector<QVariant> m_current;
    std::vector<QVariant> m_previous;
    std::vector<QVariant> m_noRow; // what the fields show when there is no row at all
    bool m_rowsSeen = false;

    std::unique_ptr<Page> m_page;
    double m_y = 0;
    double m_contentTop = 0;
    double m_contentBottom = 0;
    bool m_pageFresh = true;

    int m_keepLevel = -1; // the group being held back to keep it on one page
    bool m_buffering = false;
    std::vector<BandInstance> m_pending;
    double m_pendingHeight = 0;

    bool m_started = false;
    bool m_done = false;
};

} // namespace orbex::engine
