#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QRectF>
#include <QString>

#include "engine/Model.h"

namespace orbex::engine {

// The laid-out pages: simple drawing commands in millimetres from the page's top-left
// corner, small enough that a thousand pages stay a few megabytes. Every device paints the
// same commands (see PagePainter).

// A font and colour shared by many texts; commands refer to it by index.
struct TextStyle
{
    QFont font;
    QColor color;
    double emMm = 0; // font size
    double ascentMm = 0;
    double heightMm = 0; // line spacing
};

// One line of text, left end of its baseline at (x, y). The characters live in the page's
// text buffer.
struct TextRun
{
    float x;
    float y;
    float width;
    quint32 offset;
    quint16 length;
    quint16 style;
};

struct LineCommand
{
    float x1, y1, x2, y2;
    float widthPt;
    QRgb color;
};

struct RectCommand
{
    float x, y, w, h;
    QRgb fill;
    QRgb outline; // alpha 0: none
    float outlineWidthPt;
};

struct ImageCommand
{
    float x, y, w, h; // the item's box
    quint32 image;    // index into Document::images
    ImageMode mode;
};

struct CheckCommand
{
    float x, y, w, h;
    bool checked;
};

// A text whose value is known only when the page is painted (the page count).
struct Placeholder
{
    QRectF box;
    quint16 style;
    Qt::Alignment alignment;
    SystemValueKind kind;
    QString pattern; // "%1 … %2" for the page number with the count
};

struct OutlineEntry
{
    int level; // 1 for the outermost group
    float y;   // where the group starts on its page
    QString title;
};

// A display list: a page, or a band waiting to be placed on one.
struct DisplayList
{
    QString text;
    std::vector<TextRun> texts;
    std::vector<LineCommand> lines;
    std::vector<RectCommand> rects;
    std::vector<ImageCommand> images;
    std::vector<CheckCommand> checks;
    std::vector<Placeholder> placeholders;

    void addText(float x, float y, float width, quint16 style, QStringView chars);
    // Appends other, moved down by dy millimetres.
    void append(const DisplayList& other, float dy);
    void shrink();
    bool isEmpty() const;
};

// Texts that move left, together, to make room for a page-number placeholder growing
// towards them (Item::roomMm): the runs listed, at most `room` millimetres; `shift` is how
// far they have moved.
struct RoomForNumber
{
    std::vector<quint32> runs;
    quint32 placeholder = 0;
    float room = 0;
    float shift = 0;
};

struct Page : DisplayList
{
    int number = 0; // 1-based
    std::vector<OutlineEntry> outline;
    std::unique_ptr<RoomForNumber> roomForNumber; // only where a footer asks for it
};

// Everything one run of a report produced: the pages so far, and what painting them needs.
// Shared between the report and its viewers, so a new run never pulls pages from under a
// viewer that is painting.
struct Document
{
    PageSetup setup;
    QLocale locale;
    QDateTime printedAt;
    std::vector<TextStyle> styles;
    std::vector<QImage> images;
    std::vector<std::unique_ptr<Page>> pages;
    bool complete = false; // every row laid out
    bool cancelled = false;

    int pageCount() const { return int(pages.size()); }
    const Page* page(int number) const; // 1-based; nullptr outside
    // The text of a placeholder on page `number` (the count is "…" until known).
    QString placeholderText(const Placeholder& p, int number) const;
    // The same for a given page count.
    static QString placeholderText(const Placeholder& p, int number, const QString& count);
};

} // namespace orbex::engine
