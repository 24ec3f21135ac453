#pragma once

#include <QRect>
#include <QString>

#include "forms/ToolIcons.h"

class QFrame;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace orbex::forms {

// The white tool bar strip at the top of the module's windows: `Panel_ToolBar` (37 high)
// holding the spacer `Panel_TopToolBar` (5 high), the tool bar `ToolBar1` (30 high,
// buttons left to right) and the bottom line `Bevel_Panel`.
struct ToolBarPanel
{
    QFrame* panel = nullptr;        // Panel_ToolBar
    QFrame* topStrip = nullptr;     // Panel_TopToolBar
    QWidget* toolBar = nullptr;     // ToolBar1
    QHBoxLayout* buttons = nullptr; // ToolBar1's row; append with addToolButton/addDivider
    QFrame* bevel = nullptr;        // Bevel_Panel
};

// Builds the strip as a child of `window`; the caller puts `panel` at the top of its layout.
ToolBarPanel buildToolBarPanel(QWidget* window);

// A flat tool bar button, 26 high, with its picture above a bold navy caption; "&" marks
// the Alt accelerator. The picture takes the height the caption leaves. It takes no focus,
// so clicking it leaves the focused field alone.
QToolButton* addToolButton(const ToolBarPanel& bar, const QString& objectName,
                           const QString& caption, const QString& hint, ToolPicture picture,
                           int width = 65);

// Where a tool bar button draws its picture (a square, centred, at the top) and its caption
// (one line at the bottom, the font's full height); the picture ends above the caption's
// capitals.
struct ToolButtonParts
{
    QRect picture;
    QRect caption;
};
ToolButtonParts toolButtonParts(const QToolButton* button);

// An empty gap between buttons.
QWidget* addDivider(const ToolBarPanel& bar, int width = 8);

} // namespace orbex::forms
