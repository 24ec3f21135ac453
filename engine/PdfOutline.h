#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "engine/Page.h"

namespace orbex::fileout {
class SafeFileWriter;
}

namespace orbex::engine {

// One bookmark of a written PDF: the group that starts on `page` (1-based) at `y` mm from
// the page's top, nested by level (1 the outermost group).
struct PdfBookmark
{
    int page = 0;
    int level = 1;
    double yMm = 0;
    QString title;
};

// The bookmarks of a laid-out document, in page order: one per group start, as the viewer's
// outline has them. With `pages` (the document's page numbers a PDF holds, in its order)
// only the bookmarks of those pages, numbered by their place in the PDF.
std::vector<PdfBookmark> bookmarksOf(const Document& document, const std::vector<int>& pages = {});

// Qt's PDF writer has no outline and no author or subject: this pass takes the PDF Qt wrote
// (`pdf`, in memory, holding the document's `pages`, all when empty), adds the outline (one
// entry per group start, opening its page at the group, shown when the file opens) and the
// document properties of the document's page setup (title, author, subject, creator), and
// writes the result to `out` (the caller commits it). Throws ReportError when the PDF cannot
// be read or the file cannot be written.
void writeWithOutlineAndProperties(const Document& document, const QByteArray& pdf,
                                   fileout::SafeFileWriter& out,
                                   const std::vector<int>& pages = {});

} // namespace orbex::engine
