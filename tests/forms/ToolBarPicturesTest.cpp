// The pictures of the tool bar buttons: one above each caption within the button's 26
// pixels, drawn at the screen's resolution (the suite runs this also at a scale of 200 %).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QToolButton>

#include "forms/C_Consult_Form5.h"
#include "forms/ToolBarPanel.h"
#include "forms/ToolIcons.h"

using namespace orbex::forms;

namespace {

// The tests for sharpness and distinctness walk this list, so a new picture is covered only once
// it is added here.
const ToolPicture kPictures[] = {
    ToolPicture::Exit,      ToolPicture::Print,      ToolPicture::Preview,
    ToolPicture::Export,    ToolPicture::Send,       ToolPicture::Find,
    ToolPicture::Details,   ToolPicture::Chart,      ToolPicture::Ok,
    ToolPicture::Cancel,    ToolPicture::Folder,     ToolPicture::FirstPage,
    ToolPicture::PriorPage, ToolPicture::NextPage,   ToolPicture::LastPage,
    ToolPicture::SelectAll, ToolPicture::SelectNone, ToolPicture::InvertSelection,
};

// Pixels of a region that differ clearly from the colour of its top left corner.
int inkedPixels(const QImage& image, const QRect& region)
{
    // The corner is taken as background, so a region must start on an unpainted pixel for the
    // count to mean anything.
    const QRgb background = image.pixel(region.topLeft());
    int inked = 0;
    // QRect's bottom and right are the last pixels inside it, hence the inclusive bounds. The
    // region has to lie within the image.
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Adds up the differences of the three channels. A grey 30 levels darker gives exactly
            // 90 and is not counted, 31 levels give 93 and are, so faint antialiasing stays out.
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                    + std::abs(qBlue(p) - qBlue(background))
                > 90)
                ++inked;
        }
    }
    return inked;
}

// Turns logical coordinates into device pixels: (5, 3, 16, 16) at a ratio of 2 becomes (10, 6, 32,
// 32).
QRect scaled(const QRect& r, qreal ratio)
{
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                 qRound(r.height() * ratio));
}

TEST(ToolBarPictures, DrawnAtTheDeviceResolutionAndAllDifferent)
{
    std::vector<QImage> shown;
    for (const ToolPicture picture : kPictures) {
        SCOPED_TRACE(int(picture));
        const QIcon icon = toolIcon(picture);
        // What a screen at 200 % asks for: 16 logical pixels drawn on 32 device pixels, not
        // a 16-pixel picture enlarged.
        const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32));
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
        const QImage full = icon.pixmap(QSize(32, 32), 1.0).toImage();
        // Images of different formats never compare equal, so the formats are matched first.
        // Equality with the true 32-pixel picture rules out an enlarged small one.
        EXPECT_EQ(sharp.toImage().convertToFormat(full.format()), full);
        EXPECT_GT(inkedPixels(full, full.rect()), 60) << "a picture, not an empty square";
        EXPECT_NE(icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage(), full)
            << "a disabled button looks disabled";
        // Comparing with all earlier pictures covers each pair once.
        for (const QImage& other : shown)
            EXPECT_NE(full, other) << "each command has its own picture";
        shown.push_back(full);
    }
}

// Buttons paint their picture straight onto the window, over and over: each paint shows the
// picture of its own state at the window's resolution, wherever the button stands.
TEST(ToolBarPictures, PaintedOnAWindowAsTheirPictureOfThatState)
{
    for (const qreal ratio : {1.0, 2.0}) {
        for (const ToolPicture picture : {ToolPicture::Print, ToolPicture::Find}) {
            SCOPED_TRACE(
                QStringLiteral("ratio %1 picture %2").arg(ratio).arg(int(picture)).toStdString());
            const QIcon icon = toolIcon(picture);
            const QRect place(5, 3, 16, 16);
            std::vector<QImage> painted;
            // Normal comes again after Disabled, so a picture left over from the previous state
            // would show up in the third paint.
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Normal}) {
                // The size is in device pixels, 60 by 48 at a ratio of 2. Setting the ratio on the
                // image lets the painter go on using logical coordinates.
                QImage window(QSize(30, 24) * ratio, QImage::Format_ARGB32_Premultiplied);
                window.setDevicePixelRatio(ratio);
                window.fill(Qt::white);
                {
                    // The inner block ends the painter before the image is compared and copied.
                    QPainter painter(&window);
                    icon.paint(&painter, place, Qt::AlignCenter, mode);
                }
                QImage expected(window.size(), window.format());
                expected.setDevicePixelRatio(ratio);
                expected.fill(Qt::white);
                {
                    QPainter painter(&expected);
                    // The reference is drawn from the pixmap for the same size, ratio and mode. It
                    // fills the whole square, so placing it at the top left matches the centred
                    // paint.
                    painter.drawPixmap(place.topLeft(), icon.pixmap(place.size(), ratio, mode));
                }
                EXPECT_EQ(window, expected) << "mode " << int(mode);
                painted.push_back(window);
            }
            EXPECT_NE(painted[0], painted[1]) << "a disabled button looks disabled";
            EXPECT_EQ(painted[0], painted[2]) << "the same picture each time";
        }
    }
}

TEST(ToolBarPictures, EachButtonShowsItsPictureAboveItsCaption)
{
    TF_Consult_Form5 w;
    w.show();
    const qreal ratio = w.devicePixelRatio();
    const QImage grabbed = w.ToolBar1()->grab().toImage();
    EXPECT_EQ(grabbed.width(), qRound(w.ToolBar1()->width() * ratio)) << "grabbed per device pixel";
    // b_grafico is left out because the form keeps it hidden, and the grabbed bar would show
    // nothing of it.
    for (const char* name : {"B_Sair", "B_Localiza", "b_detalhe", "b_imprime"}) {
        SCOPED_TRACE(name);
        auto* b = w.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->size(), QSize(65, 26)) << "the buttons keep their size";
        EXPECT_FALSE(b->icon().isNull());
        const ToolButtonParts parts = toolButtonParts(b);
        EXPECT_GE(parts.picture.height(), 11) << "a picture one can make out";
        EXPECT_EQ(parts.picture.width(), parts.picture.height());
        const QFontMetrics metrics = b->fontMetrics();
        // Capitals begin at ascent minus capHeight below the top of the line. With an ascent of 12
        // and a cap height of 9 that is 3 pixels, so the picture may reach into the blank strip
        // but not touch the letters.
        EXPECT_LT(parts.picture.bottom(),
                  parts.caption.top() + metrics.ascent() - metrics.capHeight())
            << "above the caption's letters";
        EXPECT_EQ(parts.caption.height(), b->fontMetrics().height()) << "a whole line";
        EXPECT_TRUE(b->rect().contains(parts.caption));
        // A tolerance of one pixel, since the centre of a rectangle with an even width is rounded
        // to a whole pixel.
        EXPECT_NEAR(parts.picture.center().x(), b->rect().center().x(), 1) << "centred";

        // On screen: something drawn in the picture's square and in the caption's line.
        const QRect picture = scaled(parts.picture.translated(b->pos()), ratio);
        const QRect caption = scaled(parts.caption.translated(b->pos()), ratio);
        // At least a sixth of the square must be drawn: for 11 by 11 pixels the limit is 121 / 6 =
        // 20, so 21 or more.
        EXPECT_GT(inkedPixels(grabbed, picture), picture.width() * picture.height() / 6);
        EXPECT_GT(inkedPixels(grabbed, caption), caption.width());
    }
}

} // namespace
