#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

namespace orbex::engine {

class Group;

// The document properties of the PDF files a report writes; empty ones are left out, an
// empty title falls back to the document name and an empty creator to "Orbex".
struct DocumentProperties
{
    QString title;
    QString author;
    QString subject;
    QString creator;
};

// Paper, orientation and margins of a report, all in millimetres. The size is the paper in
// portrait; landscape swaps it. The document's name and properties travel with it.
struct PageSetup
{
    QSizeF paperMm{210.0, 297.0};
    bool landscape = false;
    double leftMm = 6.35;
    double topMm = 6.35;
    double rightMm = 6.35;
    double bottomMm = 6.35;
    QString documentName = QStringLiteral("Report");
    DocumentProperties properties;

    QSizeF pageSizeMm() const { return landscape ? paperMm.transposed() : paperMm; }
    double printableWidthMm() const { return pageSizeMm().width() - leftMm - rightMm; }
};

enum class ItemKind : quint8 {
    Label,       // fixed text
    DataField,   // a field of the current row, through a display format
    Line,        // along the top edge of its box (or the left edge when taller than wide)
    Shape,       // filled rectangle
    Image,       // a bitmap, stretched to the box or centred in it
    CheckBox,    // drawn black, checked or not
    SystemValue, // page number, page number with count, date and time of generation
    Total,       // count or sum over a field
};

enum class SystemValueKind : quint8 {
    PageNumber,
    PageNumberOfCount,
    PrintDateTime,
    PrintDate,
    PrintTime
};
enum class ImageMode : quint8 { Stretch, Center };
enum class TotalKind : quint8 { Count, Sum };

// One printable element of a band. Its box is in millimetres: left from the left margin,
// top from the top of the band. Public fields, set while the report is built in code.
struct Item
{
    QString name;
    ItemKind kind = ItemKind::Label;
    QRectF rect;
    bool visible = true;
    int tag = 0;

    // Texts (label, data field, system value, total).
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false; // wraps at the box width and grows the band downwards
    // Data fields: the smallest size in points the text may shrink to so that it fits its
    // box on one line; 0 never shrinks. A word-wrapped text still too wide at that size
    // breaks only after a '-' or '/' or at a blank, never inside a run of digits.
    double minPointSize = 0;
    // Texts: how far in millimetres the item may move left to make room for a page number
    // of the same band that grows towards it; 0 stays put.
    double roomMm = 0;
    QString text;   // label caption; for PageNumberOfCount the pattern "%1 … %2"
    QString field;  // data field and total
    QString format; // display format ("#,0.000;-#,0.000", "dd/mm/yyyy", …)

    // Line and shape.
    double lineWidthPt = 0.75;
    QColor fill = Qt::white;
    QColor outline; // invalid: no outline

    ImageMode imageMode = ImageMode::Stretch;
    QImage image; // empty: nothing is drawn

    bool checked = false;

    SystemValueKind system = SystemValueKind::PageNumber;

    TotalKind totalKind = TotalKind::Sum;
    const Group* resetGroup = nullptr; // nullptr: never restarted
};

enum class BandKind : quint8 {
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    NoData,
    Summary,
    PageFooter
};

// A horizontal strip of items printed as a unit. A band grows beyond its height when a
// word-wrapped item needs more lines; items below that item move down with it.
class Band
{
public:
    explicit Band(BandKind kind) : m_kind(kind) { }

    BandKind kind() const { return m_kind; }
    double heightMm() const { return m_height; }
    void setHeightMm(double height) { m_height = height; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // The band owns its items; the returned pointers stay valid while the report lives.
    Item* addLabel(const QRectF& rect, const QString& text, const QFont& font,
                   Qt::Alignment alignment = Qt::AlignLeft);
    Item* addField(const QRectF& rect, const QString& field, const QFont& font,
                   Qt::Alignment alignment = Qt::AlignLeft, const QString& format = {});
    // A line of the given thickness along the top of rect (left edge when rect is taller).
    Item* addLine(const QRectF& rect, double widthPt = 0.75);
    Item* addShape(const QRectF& rect, const QColor& fill, const QColor& outline = {});
    Item* addImage(const QRectF& rect, ImageMode mode = ImageMode::Stretch);
    Item* addCheckBox(const QRectF& rect, bool checked = false);
    Item* addSystemValue(const QRectF& rect, SystemValueKind kind, const QFont& font,
                         Qt::Alignment alignment = Qt::AlignLeft);
    Item* addTotal(const QRectF& rect, TotalKind kind, const QString& field, const QFont& font,
                   Qt::Alignment alignment, const QString& format = {},
                   const Group* resetGroup = nullptr);

    const std::vector<std::unique_ptr<Item>>& items() const { return m_items; }
    Item* findItem(const QString& name) const;

private:
    Item* add(ItemKind kind, const QRectF& rect);

    BandKind m_kind;
    double m_height = 0.0;
    bool m_visible = true;
    std::vector<std::unique_ptr<Item>> m_items;
};

// A group of consecutive rows sharing the value of a break field, with its header and
// footer. Kept together: a group that does not fit the rest of a page starts on the next
// one, also when it is larger than a whole page; it then breaks where it must.
class Group
{
public:
    explicit Group(const QString& breakField)
        : m_breakField(breakField), m_header(BandKind::GroupHeader), m_footer(BandKind::GroupFooter)
    { }

    QString name;
    bool keepTogether = true;
    bool outline = true;  // one outline node per group
    QString outlineField; // the node's text; empty: the break field

    QString breakField() const { return m_breakField; }
    Band& header() { return m_header; }
    Band& footer() { return m_footer; }
    const Band& header() const { return m_header; }
    const Band& footer() const { return m_footer; }

private:
    QString m_breakField;
    Band m_header;
    Band m_footer;
};

// A font the way report items are declared: family, size in points, bold, italic.
QFont reportFont(const QString& family, double pointSize, bool bold = false, bool italic = false);

} // namespace orbex::engine

namespace orbex::engine {

// The whole layout of a report: page, bands and groups (outermost first). Plain data, built
// in code; Layouter turns it and a pipeline into pages.
class ReportDefinition
{
public:
    ReportDefinition();

    PageSetup page;
    QLocale locale;      // display formats; the user's locale unless set
    QDateTime printedAt; // the generation time printed; invalid: the clock at each generation

    Band pageHeader{BandKind::PageHeader};
    Band detail{BandKind::Detail};
    Band noData{BandKind::NoData}; // once, before the summary, when there is no row at all
    Band summary{BandKind::Summary};
    Band pageFooter{BandKind::PageFooter};
    // What the data fields of the page header and footer, the summary and the no-data band
    // show when there is no row (field name, matched without regard to case); the fields
    // not listed stay empty.
    QHash<QString, QVariant> valuesWithoutRows;

    Group& addGroup(const QString& breakField);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }
    Item* findItem(const QString& name) const;

private:
    std::vector<std::unique_ptr<Group>> m_groups;
};

} // namespace orbex::engine
