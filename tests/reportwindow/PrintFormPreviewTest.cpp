/*
 * Drives a report window through its preview command and checks that the preview shows the right
 * report, generates its pages and is deleted on closing. The preview blocks in a modal loop, so a
 * timer started before it opens does the inspecting and closing from within that loop. What the
 * timer saw is kept in the window's public fields and checked after the click returns.
 */
#include <stdexcept>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "engine/Pipeline.h"
#include "engine/Report.h"
#include "engine/Viewer.h"
#include "reportwindow/C_Print_Form5.h"
#include "reportwindow/preview/U_Preview.h"
#include "ui/ErrorHandling.h"

using namespace orbex;
using orbex::reportwindow::TF_Preview;
using orbex::reportwindow::TF_Print_Form5;

namespace {

// Finds the preview among the application's top-level windows, because the command hands out no
// pointer to it. Hidden previews are skipped, and null means none is showing.
TF_Preview* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<TF_Preview*>(w); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

// A report window whose preview command uses the base's Preview.
class JanelaComPreview : public TF_Print_Form5
{
public:
    engine::MemoryPipeline pipeline{{QStringLiteral("n")}};
    engine::Report relatorio;
    std::function<void(TF_Preview&)> noPreview;
    // A QPointer turns null when its object is deleted, which lets the test see that the preview
    // was released without touching freed memory.
    QPointer<TF_Preview> visto;
    bool viuRelatorio = false;
    bool viuPaginas = false;

    JanelaComPreview()
    {
        for (int i = 1; i <= 5; ++i)
            pipeline.addRow({i});
        relatorio.setPipeline(&pipeline);
        relatorio.detail().setHeightMm(10);
        relatorio.detail().addField(QRectF(0, 0, 40, 8), QStringLiteral("n"),
                                    engine::reportFont(QStringLiteral("Arial"), 10));
    }

protected:
    void B_VisualizaClick(QObject* sender) override
    {
        relatorio.setDeviceType(engine::Report::Device::Screen);
        // Closes the preview from inside its modal loop once its pages are there.
        QTimer poll;
        // The timer is a local, yet outlives the preview: Preview does not return until the modal
        // loop ends.
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TF_Preview* preview = openPreview();
            if (!preview || !preview->executed() || relatorio.isGenerating())
                return;
            // Stopped before the inspection, so a hook that runs the event loop cannot bring this
            // code in a second time.
            poll.stop();
            visto = preview;
            viuRelatorio = preview->viewer()->report() == &relatorio;
            viuPaginas = preview->executed();
            if (noPreview)
                noPreview(*preview);
            preview->close();
        });
        poll.start();
        // Closes a preview still open after 20 seconds, so a failed generation ends in failed
        // expectations and not in a hanging run.
        QTimer::singleShot(20000, [] {
            if (TF_Preview* hung = openPreview())
                hung->close();
        });
        Preview(sender, relatorio);
    }
};

TEST(PrintFormPreview, ShowsTheReportAndReleasesThePreviewWindow)
{
    QStringList errors;
    ui::setErrorHandler([&](QObject*, const std::exception& e) { errors << ui::errorMessage(e); });
    JanelaComPreview w;
    w.show();
    w.B_Visualiza()->click();
    EXPECT_TRUE(w.viuRelatorio) << "the preview showed this report";
    EXPECT_TRUE(w.viuPaginas) << "and generated its pages";
    EXPECT_TRUE(w.visto.isNull()) << "the preview window was deleted when it closed";
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_FALSE(w.BotaoClicado());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The handler refers to the local errors list and must be gone before the list is.
    ui::setErrorHandler({});
}

} // namespace
