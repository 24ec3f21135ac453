#pragma once

#include <vector>

#include <QString>

#include "report/Page.h"

namespace orbex::report {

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
// outline has them.
std::vector<PdfBookmark> bookmarksOf(const Document& document);

// Qt's PDF writer has no outline and no author or subject: this pass adds to the PDF at
// `fileName` the outline (one entry per group start, opening its page at the group, shown
// when the file opens) and the document properties of the document's page setup (title,
// author, subject, creator). The file is rewritten beside itself and moved into place.
// Throws ReportError when the file cannot be read or written.
void addOutlineAndProperties(const Document& document, const QString& fileName);

} // namespace orbex::report
