// Opens the preview on an R210-like sample report of about 30 pages on a real display and
// checks what a user sees as it opens: the window covers the screen's available area (also
// with no window manager to maximise it) and the side panel shows its three tabs with no
// scroll arrows. With a folder given it saves screenshots of the whole screen there: the
// opened window, the search with its hit list, and the thumbnails.
//
//   preview_shot [FOLDER]     (exit code 0 when every check passed)
//   xvfb-run -a -s "-screen 0 1600x1000x24" preview_shot shots/   (QT_SCALE_FACTOR=2 too)
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/Report.h"
#include "engine/Viewer.h"
#include "reportwindow/preview/U_Preview.h"
#include "tests/engine/SampleReport.h"

using namespace orbex;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? QString::fromLocal8Bit(qgetenv("QT_SCALE_FACTOR"))
                              : QStringLiteral("1");

    engine::Report report;
    engine::MemoryPipeline data;
    engine::sample::buildLayout(report.definition());
    report.definition().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    engine::sample::fillRows(data, 1200, 40);
    report.setPipeline(&data);

    int failures = 0;
    const auto check = [&](bool ok, const QString& what) {
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", qPrintable(what));
        failures += ok ? 0 : 1;
    };
    const auto shoot = [&](const QString& name) {
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        const QString file = QStringLiteral("%1/%2-scale%3.png").arg(folder, name, scale);
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        std::printf("saved %s\n", qPrintable(file));
    };

    reportwindow::TF_Preview window;
    auto* viewer = window.viewer();
    bool done = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (done || !window.isVisible() || !window.executed() || report.isGenerating())
            return;
        done = true;
        poll.stop();
        const QRect available = window.screen()->availableGeometry();
        check(window.frameGeometry() == available || window.geometry() == available,
              QStringLiteral("window %1,%2 %3x%4 covers the available area %5x%6")
                  .arg(window.geometry().x())
                  .arg(window.geometry().y())
                  .arg(window.geometry().width())
                  .arg(window.geometry().height())
                  .arg(available.width())
                  .arg(available.height()));
        auto* side = window.findChild<QTabWidget*>(QStringLiteral("sidePanel"));
        QTabBar* tabs = side->tabBar();
        bool inside = tabs->count() == 3;
        for (int i = 0; i < tabs->count(); ++i)
            inside = inside && tabs->rect().contains(tabs->tabRect(i));
        check(inside,
              QStringLiteral("the three tabs fit the tab bar (%1 px wide)").arg(tabs->width()));
        bool arrows = false;
        for (const QToolButton* b : tabs->findChildren<QToolButton*>())
            arrows = arrows || b->isVisible();
        check(!arrows, QStringLiteral("no scroll arrows on the tab bar"));
        check(viewer->pageCount() >= 25,
              QStringLiteral("%1 pages laid out").arg(viewer->pageCount()));
        shoot(QStringLiteral("preview"));

        // A lot low on page 7 chosen in the outline: its header shows at the top of the view.
        auto* outline = window.findChild<QTreeWidget*>(QStringLiteral("outline"));
        QTreeWidgetItem* page7 = outline->topLevelItem(6);
        if (page7 && page7->childCount() > 0) {
            QTreeWidgetItem* lot = page7->child(page7->childCount() - 1);
            page7->setExpanded(true);
            outline->scrollToItem(lot);
            QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                              outline->visualItemRect(lot).center());
            check(viewer->absolutePageNo() == 7,
                  QStringLiteral("the outline click shows page %1").arg(viewer->absolutePageNo()));
            shoot(QStringLiteral("outline-click"));
        } else {
            check(false, QStringLiteral("page 7 has a lot in the outline"));
        }

        viewer->showSearch();
        viewer->startSearch(QStringLiteral("corte bovino 7"));
        while (viewer->isSearching())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        check(viewer->searchHitCount() > 0,
              QStringLiteral("%1 hits listed").arg(viewer->searchHitCount()));
        viewer->findNext();
        shoot(QStringLiteral("find"));

        side->setCurrentIndex(1);
        QTimer::singleShot(600, &window, [&] {
            shoot(QStringLiteral("thumbnails"));
            window.close();
        });
    });
    poll.start();
    QTimer::singleShot(120000, &window, [&] {
        check(false, QStringLiteral("the preview came up in time"));
        window.close();
    });
    window.Execute(&report);
    check(done, QStringLiteral("the preview showed its pages"));
    return failures == 0 ? 0 : 1;
}
