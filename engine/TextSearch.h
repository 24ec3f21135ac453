#pragma once

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include <QDeadlineTimer>
#include <QString>

#include "engine/Page.h"

namespace orbex::engine {

// Finds a text, ignoring case, in the laid-out pages of a document, one page after the other.
// A search runs in slices (searchUntil) and can follow a document that is still growing: each
// call goes on from the first page not searched yet, so pages laid out later are searched
// when they come. The hits stay in page order.
// A text wrapped over several lines of its box (a long lot number, say) is searched as one:
// lines that follow one another in the same font, one line height apart and one under the
// other, are read joined, as they were before the wrap (without a blank where the wrap took
// a separator along, with one where it dropped a blank).
class TextSearch
{
public:
    struct Hit
    {
        int page;  // 1-based
        int run;   // index of the text run on the page
        int start; // first character within the run
        int length;
        // A hit across wrapped lines runs on over `runs` runs in a row (the first from
        // `start`, the others from their first character); `spaced` when the lines were
        // joined with a blank.
        int runs = 1;
        bool spaced = false;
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

    // The line a hit stands on: the texts of its page on the same baseline, left to right
    // (the hit's own text whole, wrapped lines joined). `matchStart`, when given, receives
    // where the hit starts in that line.
    static QString lineText(const Document& document, const Hit& hit, int* matchStart = nullptr);
    // The characters of a hit's text runs [hit.run, hit.run + hit.runs) joined as the search
    // read them.
    static QString runsText(const Page& page, const Hit& hit);

private:
    void searchPage(const Page& page);

    std::shared_ptr<const Document> m_doc;
    QString m_text;
    std::vector<Hit> m_hits;
    int m_next = 1;
};

} // namespace orbex::engine
