#include "forms/ToolBarPanel.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace orbex::forms {

namespace {

void paintWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The style would put the caption under a picture of the icon size and cut it off in a
// button 26 high; this button shares its height out itself: the caption keeps its line
// and the picture takes what is left, drawn as vectors so it is sharp at any scale.
class ToolBarButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // The raised frame of a hovered or pressed button, without the style's contents.
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);

        const ToolButtonParts parts = toolButtonParts(this);
        QPoint shift; // a pressed button's contents move as the style moves them
        if (isDown())
            shift = QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        icon().paint(&painter, parts.picture.translated(shift), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
            flags |= Qt::TextHideMnemonic;
        style()->drawItemText(&painter, parts.caption.translated(shift), flags, palette(),
                              isEnabled(), text(), QPalette::ButtonText);
    }
};

} // namespace

ToolButtonParts toolButtonParts(const QToolButton* button)
{
    const QFontMetrics metrics = button->fontMetrics();
    const QRect area = button->rect().adjusted(1, 1, -1, 0);
    ToolButtonParts parts;
    // The caption's line at the bottom; its descent keeps the Alt underline.
    parts.caption = QRect(area.left(), area.bottom() + 1 - metrics.height(), area.width(),
                          metrics.height());
    // The line's band above the capitals is empty in the captions (no accented capital),
    // so the picture reaches down to one pixel above them: a few pixels more of picture in
    // 26.
    const int capitals = parts.caption.top() + metrics.ascent() - metrics.capHeight();
    const int side = std::max(0, std::min(area.width(), capitals - 1 - area.top()));
    parts.picture = QRect(area.left() + (area.width() - side) / 2, area.top(), side, side);
    return parts;
}

ToolBarPanel buildToolBarPanel(QWidget* window)
{
    ToolBarPanel bar;
    bar.panel = new QFrame(window);
    bar.panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    bar.panel->setFrameShape(QFrame::NoFrame);
    bar.panel->setFixedHeight(37);
    paintWhite(bar.panel);

    auto* column = new QVBoxLayout(bar.panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bar.topStrip = new QFrame(bar.panel);
    bar.topStrip->setObjectName(QStringLiteral("Panel_TopToolBar"));
    bar.topStrip->setFixedHeight(5);
    paintWhite(bar.topStrip);
    column->addWidget(bar.topStrip);

    bar.toolBar = new QWidget(bar.panel);
    bar.toolBar->setObjectName(QStringLiteral("ToolBar1"));
    bar.toolBar->setFixedHeight(30);
    paintWhite(bar.toolBar);
    bar.buttons = new QHBoxLayout(bar.toolBar);
    bar.buttons->setContentsMargins(0, 0, 0, 4);
    bar.buttons->setSpacing(0);
    bar.buttons->addStretch(1);
    column->addWidget(bar.toolBar);

    bar.bevel = new QFrame(bar.panel);
    bar.bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bar.bevel->setFrameShape(QFrame::HLine);
    bar.bevel->setFrameShadow(QFrame::Sunken);
    bar.bevel->setFixedHeight(2);
    column->addWidget(bar.bevel);
    return bar;
}

QToolButton* addToolButton(const ToolBarPanel& bar, const QString& objectName,
                           const QString& caption, const QString& hint, ToolPicture picture,
                           int width)
{
    auto* button = new ToolBarButton(bar.toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(toolIcon(picture));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(width, 26);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(palette);
    // Before the closing stretch, so buttons line up from the left.
    bar.buttons->insertWidget(bar.buttons->count() - 1, button);
    return button;
}

QWidget* addDivider(const ToolBarPanel& bar, int width)
{
    auto* divider = new QWidget(bar.toolBar);
    divider->setFixedWidth(width);
    bar.buttons->insertWidget(bar.buttons->count() - 1, divider);
    return divider;
}

} // namespace orbex::forms
