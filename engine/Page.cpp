/*
 * Builds, merges and compacts lists of drawing commands, and gives access to the finished pages
 * and their placeholder texts. Text runs hold an offset and a length into the list's one text
 * buffer, so the buffer and the runs have to change together. addText and append grow both; shrink
 * rewrites the buffer and moves the offsets to match.
 */
#include "engine/Page.h"

#include <QHash>

namespace orbex::engine {

void DisplayList::addText(float x, float y, float width, quint16 style, QStringView chars)
{
    if (chars.isEmpty())
        return;
    // The offset is the buffer's size before the characters go in. The length must fit 16 bits, so
    // a text of 70000 characters keeps its first 65535.
    TextRun run{
        x, y, width, quint32(text.size()), quint16(qMin<qsizetype>(chars.size(), 0xFFFF)), style};
    text.append(chars.left(run.length));
    texts.push_back(run);
}

void DisplayList::append(const DisplayList& other, float dy)
{
    // Taken before the buffer grows: with 10 characters already here, a run at offset 3 in other
    // lands at 13.
    const quint32 base = quint32(text.size());
    text += other.text;
    for (TextRun run : other.texts) {
        run.y += dy;
        run.offset += base;
        texts.push_back(run);
    }
    for (LineCommand line : other.lines) {
        line.y1 += dy;
        line.y2 += dy;
        lines.push_back(line);
    }
    for (RectCommand rect : other.rects) {
        rect.y += dy;
        rects.push_back(rect);
    }
    for (ImageCommand image : other.images) {
        image.y += dy;
        images.push_back(image);
    }
    for (CheckCommand check : other.checks) {
        check.y += dy;
        checks.push_back(check);
    }
    for (Placeholder p : other.placeholders) {
        p.box.translate(0, dy);
        placeholders.push_back(p);
    }
}

void DisplayList::shrink()
{
    // Equal texts share their characters: the same unit, date or name comes back row after
    // row on a page, and the runs only point into the buffer.
    if (texts.size() > 1) {
        QString packed;
        packed.reserve(text.size());
        // The keys are views into the old buffer, so text must stay unchanged until the loop ends.
        // Runs "kg", "12", "kg" pack to "kg12" with offsets 0, 2 and 0.
        QHash<QStringView, quint32> seen;
        seen.reserve(qsizetype(texts.size()));
        for (TextRun& run : texts) {
            const QStringView chars = QStringView(text).mid(run.offset, run.length);
            const auto found = seen.constFind(chars);
            if (found != seen.cend()) {
                run.offset = *found;
                continue;
            }
            run.offset = quint32(packed.size());
            packed.append(chars);
            seen.insert(chars, run.offset);
        }
        text = std::move(packed);
    }
    text.squeeze();
    texts.shrink_to_fit();
    lines.shrink_to_fit();
    rects.shrink_to_fit();
    images.shrink_to_fit();
    checks.shrink_to_fit();
    placeholders.shrink_to_fit();
}

bool DisplayList::isEmpty() const
{
    return texts.empty() && lines.empty() && rects.empty() && images.empty() && checks.empty()
           && placeholders.empty();
}

const Page* Document::page(int number) const
{
    if (number < 1 || number > int(pages.size()))
        return nullptr;
    return pages[number - 1].get();
}

QString Document::placeholderText(const Placeholder& p, int number) const
{
    return placeholderText(p, number,
                           complete ? QString::number(pageCount()) : QStringLiteral("…"));
}

QString Document::placeholderText(const Placeholder& p, int number, const QString& count)
{
    switch (p.kind) {
    case SystemValueKind::PageNumber: return QString::number(number);
    case SystemValueKind::PageNumberOfCount: {
        QString pattern = p.pattern;
        // Works on a copy because replace edits in place: "%1 / %2" on page 3 of 12 becomes "3 /
        // 12".
        return pattern.replace(QLatin1String("%1"), QString::number(number))
            .replace(QLatin1String("%2"), count);
    }
    default: return QString();
    }
}

} // namespace orbex::engine
