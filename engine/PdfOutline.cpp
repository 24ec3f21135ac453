#include "engine/PdfOutline.h"

#include <optional>

// QPDF 11: the PointerHolder compatibility layer is not used here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "engine/ReportError.h"
#include "fileout/SafeFileWriter.h"

namespace orbex::engine {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// The end of QPDF's output: the safe writer. A write that fails keeps the writer's message,
// so the user reads it rather than QPDF's account of the stopped pipeline.
class ToWriter : public Pipeline
{
public:
    explicit ToWriter(fileout::SafeFileWriter& out) : Pipeline("pdf", nullptr), m_out(out) { }
    void write(unsigned char const* data, size_t size) override
    {
        try {
            m_out.write(reinterpret_cast<const char*>(data), size);
        } catch (const fileout::FileError& e) {
            failure = e.message();
            throw;
        }
    }
    void finish() override { }
    std::optional<QString> failure;

private:
    fileout::SafeFileWriter& m_out;
};

QPDFObjectHandle text(const QString& value)
{
    return QPDFObjectHandle::newUnicodeString(value.toStdString());
}

// The tree of bookmarks: node 0 is the outline's root.
struct Node
{
    const PdfBookmark* mark = nullptr;
    std::vector<size_t> children;
    QPDFObjectHandle object;
};

std::vector<Node> treeOf(const std::vector<PdfBookmark>& marks)
{
    std::vector<Node> nodes(1);
    std::vector<size_t> open{0}; // open[k]: the node at level k (0 the root)
    for (const PdfBookmark& mark : marks) {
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

int descendants(const std::vector<Node>& nodes, size_t index)
{
    int count = 0;
    for (size_t child : nodes[index].children)
        count += 1 + descendants(nodes, child);
    return count;
}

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
            if (pageIndex >= 0 && pageIndex < int(pages.size())) {
                QPDFObjectHandle page = pages[size_t(pageIndex)].getObjectHandle();
                const QPDFObjectHandle::Rectangle box =
                    pages[size_t(pageIndex)].getMediaBox().getArrayAsRectangle();
                const double top = box.ury - node.mark->yMm * kPointsPerMm;
                QPDFObjectHandle dest = QPDFObjectHandle::newArray();
                dest.appendItem(page);
                dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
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

std::vector<PdfBookmark> bookmarksOf(const Document& document, const std::vector<int>& pages)
{
    std::vector<PdfBookmark> marks;
    if (pages.empty()) {
        for (const std::unique_ptr<Page>& page : document.pages) {
            for (const OutlineEntry& entry : page->outline)
                marks.push_back({page->number, entry.level, double(entry.y), entry.title});
        }
        return marks;
    }
    std::vector<bool> seen(document.pages.size() + 1, false);
    for (size_t at = 0; at < pages.size(); ++at) {
        const int number = pages[at];
        if (number < 1 || number > int(document.pages.size()) || seen[size_t(number)])
            continue; // a second copy of a page has no bookmarks of its own
        seen[size_t(number)] = true;
        for (const OutlineEntry& entry : document.pages[size_t(number - 1)]->outline)
            marks.push_back({int(at) + 1, entry.level, double(entry.y), entry.title});
    }
    return marks;
}

void writeWithOutlineAndProperties(const Document& document, const QByteArray& pdf,
                                   fileout::SafeFileWriter& out, const std::vector<int>& pages)
{
    // QPDF names the input in its messages only; names go to QPDF as UTF-8 everywhere.
    const std::string description = out.target().toStdString();
    ToWriter sink(out);
    try {
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.processMemoryFile(description.c_str(), pdf.constData(), size_t(pdf.size()));
        addOutline(qpdf, bookmarksOf(document, pages));
        setProperties(qpdf, document.setup);
        QPDFWriter writer(qpdf);
        writer.setOutputPipeline(&sink);
        // The page streams Qt compressed are copied as they are, not decoded again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    } catch (const std::exception& e) {
        if (sink.failure)
            throw ReportError(*sink.failure);
        throw ReportError(out.failure(QString::fromUtf8(e.what())));
    }
}

} // namespace orbex::engine
