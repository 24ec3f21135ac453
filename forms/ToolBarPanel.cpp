#include "forms/ToolBarPanel.h"

#include <QFrame>
#include <QHBoxLayout>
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

} // namespace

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
                           const QString& caption, const QString& hint, int width)
{
    auto* button = new QToolButton(bar.toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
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
