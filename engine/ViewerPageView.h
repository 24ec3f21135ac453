#pragma once

// Private to the report viewer: only the engine/Viewer*.cpp files include this header.

#include <QAbstractScrollArea>
#include <QPointF>
#include <QSize>

namespace orbex::engine {

class Viewer;
struct ViewerState;

// The scrolling page area: paints the shown page centred on the background, as the
// viewer's state says.
class PageView : public QAbstractScrollArea
{
public:
    PageView(Viewer* viewer, const ViewerState& state);

    // Device pixels per millimetre at the current zoom.
    double pxPerMm() const;
    QSize pageSizePx() const;
    QPointF pageOrigin() const;
    void updateScrollBars();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    Viewer* m_viewer; // for its public commands: zoom steps, the next hit, the hit rectangles
    const ViewerState& m_state;
    int m_wheel = 0;
};

} // namespace orbex::engine
