#pragma once

// Private to the report viewer: only the engine/Viewer*.cpp files include this header.

#include <memory>

#include <QColor>

#include "engine/Page.h"
#include "engine/TextSearch.h"
#include "engine/Viewer.h"

namespace orbex::engine {

// Work done between two turns of the event loop: searching and drawing thumbnails stop after
// this many milliseconds and go on at the next turn, so the window keeps answering.
inline constexpr int kViewerSliceMs = 8;

// What a viewer shows and its page view paints: the pages, the page on show, the zoom, the
// colours and the search with its current hit. The viewer changes it; the page view only
// reads it, so it needs nothing else of the viewer's insides.
struct ViewerState
{
    std::shared_ptr<const Document> doc;
    int page = 0; // 1-based; 0 while there is no page
    Viewer::ZoomSetting zoomSetting = Viewer::ZoomSetting::PageWidth;
    int zoomPercentage = 100;
    QColor background;
    QColor pageColor = Qt::white;
    int margin = 30;
    TextSearch search;
    int currentHit = -1;
};

} // namespace orbex::engine
