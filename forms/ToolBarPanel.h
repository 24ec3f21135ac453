#pragma once

#include <QString>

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
    QFrame* panel = nullptr;       // Panel_ToolBar
    QFrame* topStrip = nullptr;    // Panel_TopToolBar
    QWidget* toolBar = nullptr;    // ToolBar1
    QHBoxLayout* buttons = nullptr; // ToolBar1's row; append with addToolButton/addDivider
    QFrame* bevel = nullptr;       // Bevel_Panel
};

// Builds the strip as a child of `window`; the caller puts `panel` at the top of its layout.
ToolBarPanel buildToolBarPanel(QWidget* window);

// A flat tool bar button with a bold navy caption under its picture; "&" marks the
// Alt accelerator. It takes no focus, so clicking it leaves the focused field alone.
QToolButton* addToolButton(const ToolBarPanel& bar, const QString& objectName,
                           const QString& caption, const QString& hint, int width = 65);

// An empty gap between buttons.
QWidget* addDivider(const ToolBarPanel& bar, int width = 8);

} // namespace orbex::forms
