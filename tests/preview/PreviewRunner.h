#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

#include "engine/Report.h"
#include "reportwindow/preview/U_Preview.h"

namespace orbex::test {

// Runs the preview's Execute on `report` in `window`; `body` runs inside the modal loop once
// the pages are all there, then the window is closed if the body left it open. A hung body
// closes the window after `timeoutMs`. False when the preview never came up with its pages.
// Polled rather than waited for: the pages are made inside the page field's focus entry,
// which lets events run, so a wait would sit inside that generation.
inline bool runInPreview(engine::Report& report, reportwindow::TF_Preview& window,
                         const std::function<void(reportwindow::TF_Preview&)>& body, int timeoutMs)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (ran || !window.isActiveWindow() || !window.executed() || report.isGenerating())
            return;
        ran = true;
        poll.stop();
        body(window);
        if (window.isVisible())
            window.close();
    });
    poll.start();
    QTimer::singleShot(timeoutMs, &window, [&] { window.close(); });
    window.Execute(&report);
    return ran;
}

} // namespace orbex::test
