/*
 * Rewrites a finished PDF through QPDF, giving it a bookmark tree and document information. The
 * laid-out pages' outline entries are flattened to a list in page order, nested by level into
 * nodes that refer to each other by index, then written as linked PDF dictionaries. The result
 * goes to a temporary name in the same folder and replaces the PDF only once it is completely
 * written, so a failure before that leaves the input untouched. QPDF and file errors reach the
 * caller as ReportError.
 */
#include "report/PdfOutline.h"

#include <filesystem>
#include <system_error>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// QPDF 11: the PointerHolder compatibility layer is not used here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "report/ReportError.h"

namespace orbex::report {

namespace {

// PDF user space counts 72 points to the inch, so 25.4 mm become 72 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// The two-argument arg() fills both places in one pass, so a file name containing "%2" is not
// taken for a placeholder.
QString writeError(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
        .arg(QFileInfo(fileName).absoluteFilePath(), reason);
}

// toStdString() yields UTF-8, which newUnicodeString expects; it then picks an encoding PDF
// strings allow, so accents survive.
QPDFObjectHandle text(const QString& value)
{
    return QPDFObjectHandle::newUnicodeString(value.toStdString());
}

// The tree of bookmarks: node 0 is the outline's root.
struct Node
{
    // Null for the root only. It points into the vector given to treeOf, which must outlive the
    // nodes.
    const PdfBookmark* mark = nullptr;
    // Indexes, not pointers: the node vector reallocates while treeOf fills it.
    std::vector<size_t> children;
    QPDFObjectHandle object;
};

// Relies on the marks being in reading order, since a mark's parent is the last one still open
// above its level. Levels 1, 2, 2, 1 give nodes 1 and 4 under the root and nodes 2 and 3 under
// node 1.
std::vector<Node> treeOf(const std::vector<PdfBookmark>& marks)
{
    std::vector<Node> nodes(1);
    std::vector<size_t> open{0}; // open[k]: the node at level k (0 the root)
    for (const PdfBookmark& mark : marks) {
        // A level below 1 counts as 1, so the loop below cannot pop the root and open.back() stays
        // valid.
        const size_t level = size_t(std::max(1, mark.level));
        while (open.size() > level)
            open.pop_back();
        nodes.push_back({&mark, {}, {}});
        const size_t index = nodes.size() - 1;
        nodes[open.back()].children.push_back(index);
        open.push_back(index);
    }
    return nodes;
}

// Counts the entries at all depths below the node, without the node itself.
int descendants(const std::vector<Node>& nodes, size_t index)
{
    int count = 0;
    for (size_t child : nodes[index].children)
        count += 1 + descendants(nodes, child);
    return count;
}

// Works in two passes: every node gets its indirect object first, because /First, /Last and /Next
// refer to nodes later in the list. Without marks the PDF gets neither an outline nor a page mode.
void addOutline(QPDF& pdf, const std::vector<PdfBookmark>& marks)
{
    if (marks.empty())
        return;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::vector<Node> nodes = treeOf(marks);
    for (Node& node : nodes)
        node.object = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    nodes[0].object.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));

    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& node = nodes[i];
        if (node.mark) {
            node.object.replaceKey("/Title", text(node.mark->title));
            const int pageIndex = node.mark->page - 1;
            // A mark whose page is not in the PDF keeps its title but gets no destination.
            if (pageIndex >= 0 && pageIndex < int(pages.size())) {
                QPDFObjectHandle page = pages[size_t(pageIndex)].getObjectHandle();
                const QPDFObjectHandle::Rectangle box =
                    pages[size_t(pageIndex)].getMediaBox().getArrayAsRectangle();
                // PDF measures upwards from the bottom, the bookmark downwards from the top. On a
                // page whose upper edge is at 842 points, 25.4 mm down is 842 - 72 = 770.
                const double top = box.ury - node.mark->yMm * kPointsPerMm;
                QPDFObjectHandle dest = QPDFObjectHandle::newArray();
                dest.appendItem(page);
                dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
                // The nulls for left position and zoom let the viewer keep its current values;
                // only the height is set.
                dest.appendItem(QPDFObjectHandle::newNull());
                dest.appendItem(QPDFObjectHandle::newReal(top, 2));
                dest.appendItem(QPDFObjectHandle::newNull());
                node.object.replaceKey("/Dest", dest);
            }
        }
        if (node.children.empty())
            continue;
        const auto& kids = node.children;
        node.object.replaceKey("/First", nodes[kids.front()].object);
        node.object.replaceKey("/Last", nodes[kids.back()].object);
        // The root counts the entries shown when the file opens; inner entries start closed
        // (a negative count), so a month of lots opens as one list of lots.
        node.object.replaceKey("/Count", QPDFObjectHandle::newInteger(
                                             i == 0 ? int(kids.size()) : -descendants(nodes, i)));
        // Siblings form a doubly linked chain: the first has no /Prev and the last no /Next, which
        // marks the ends.
        for (size_t k = 0; k < kids.size(); ++k) {
            QPDFObjectHandle kid = nodes[kids[k]].object;
            kid.replaceKey("/Parent", node.object);
            if (k > 0)
                kid.replaceKey("/Prev", nodes[kids[k - 1]].object);
            if (k + 1 < kids.size())
                kid.replaceKey("/Next", nodes[kids[k + 1]].object);
        }
    }
    QPDFObjectHandle root = pdf.getRoot();
    root.replaceKey("/Outlines", nodes[0].object);
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

// Builds a new information dictionary instead of editing the old one: only the producer and the
// dates are carried over, the rest comes from the page setup.
void setProperties(QPDF& pdf, const PageSetup& setup)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle old = trailer.getKey("/Info");
    QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    if (old.isDictionary()) {
        for (const char* key : {"/Producer", "/CreationDate", "/ModDate"}) {
            if (old.hasKey(key))
                info.replaceKey(key, old.getKey(key));
        }
    }
    const DocumentProperties& p = setup.properties;
    // An empty value leaves its key out, so the PDF holds no blank author or subject.
    const auto put = [&info](const char* key, const QString& value) {
        if (!value.isEmpty())
            info.replaceKey(key, text(value));
    };
    put("/Title", p.title.isEmpty() ? setup.documentName : p.title);
    put("/Author", p.author);
    put("/Subject", p.subject);
    put("/Creator", p.creator.isEmpty() ? QStringLiteral("Orbex") : p.creator);
    trailer.replaceKey("/Info", info);
    // Qt's XMP metadata repeats the old title and creator; readers prefer it to the
    // dictionary, so it goes rather than contradict the properties set here.
    QPDFObjectHandle root = pdf.getRoot();
    if (root.hasKey("/Metadata"))
        root.removeKey("/Metadata");
}

} // namespace

std::vector<PdfBookmark> bookmarksOf(const Document& document)
{
    std::vector<PdfBookmark> marks;
    for (const std::unique_ptr<Page>& page : document.pages) {
        for (const OutlineEntry& entry : page->outline)
            marks.push_back({page->number, entry.level, double(entry.y), entry.title});
    }
    return marks;
}

void addOutlineAndProperties(const Document& document, const QString& fileName)
{
    const QFileInfo info(fileName);
    QString aside;
    {
        // Reserves an unused name in the PDF's own folder, which keeps the later rename on one
        // file system. Leaving the block deletes the probe's file and only its name is used
        // further.
        QTemporaryFile probe(info.absolutePath() + QLatin1String("/.") + info.fileName()
                             + QLatin1String(".XXXXXX.tmp"));
        if (!probe.open())
            throw ReportError(writeError(fileName, probe.errorString()));
        aside = probe.fileName();
    }
    try {
        // QPDF keeps the file names it is given as pointers: they must outlive the writing.
        const QByteArray source = QFile::encodeName(fileName);
        const QByteArray target = QFile::encodeName(aside);
        // The QPDF objects live inside the try block, so both files are closed before the rename
        // or the removal below.
        QPDF pdf;
        pdf.processFile(source.constData());
        addOutline(pdf, bookmarksOf(document));
        setProperties(pdf, document.setup);
        QPDFWriter writer(pdf, target.constData());
        // The page streams Qt compressed are copied as they are, not decoded again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    } catch (const std::exception& e) {
        QFile::remove(aside);
        throw ReportError(writeError(fileName, QString::fromUtf8(e.what())));
    }
    std::error_code error;
    // The error_code overload reports failure without throwing, so the temporary file can be
    // removed before ReportError is raised.
    std::filesystem::rename(std::filesystem::path(aside.toStdU16String()),
                            std::filesystem::path(fileName.toStdU16String()), error);
    if (error) {
        QFile::remove(aside);
        throw ReportError(writeError(fileName, QString::fromLocal8Bit(error.message())));
    }
}

} // namespace orbex::report
