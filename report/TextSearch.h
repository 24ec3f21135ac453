#pragma once

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include <QDeadlineTimer>
#include <QString>

#include "report/Page.h"

namespace orbex::report {

// Finds a text, ignoring case, in the laid-out pages of a document, one page after the other.
// A search runs in slices (searchUntil) and can follow a document that is still growing: each
// call goes on from the first page not searched yet, so pages laid out later are searched
// when they come. The hits stay in page order.
class TextSearch
{
public:
    struct Hit
    {
        int page;  // 1-based
        int run;   // index of the text run on the page
        int start; // first character within the run
        int length;
    };

    // Starts over on `document` (shared, so a new generation cannot free its pages meanwhile).
    // An empty text finds nothing.
    void start(std::shared_ptr<const Document> document, const QString& text);
    void clear();

    // Searches the pages laid out so far until they are all done or the deadline passes (at
    // least one page per call). Returns true when every page laid out so far was searched.
    bool searchUntil(QDeadlineTimer deadline);
    bool searchAll() { return searchUntil(QDeadlineTimer(QDeadlineTimer::Forever)); }

    const QString& text() const { return m_text; }
    const std::shared_ptr<const Document>& document() const { return m_doc; }
    const std::vector<Hit>& hits() const { return m_hits; }
    int searchedPages() const { return m_next - 1; }
    // Every page laid out so far has been searched.
    bool caughtUp() const { return !m_doc || m_next > m_doc->pageCount(); }

    // The hits of page `page` as the index range [first, last) into hits().
    std::pair<int, int> hitsOnPage(int page) const;

    // The line a hit stands on: the texts of its page on the same baseline, left to right.
    static QString lineText(const Document& document, const Hit& hit);

private:
    std::shared_ptr<const Document> m_doc;
    QString m_text;
    std::vector<Hit> m_hits;
    int m_next = 1;
};

} // namespace orbex::report
