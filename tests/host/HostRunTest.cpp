// orbex-host run as a user runs it: the demo database created on first use in a fresh data
// folder, the module loaded and handed the session, R210 opened, screenshots taken.

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using orbex::test::TempDir;

namespace {

struct HostRun
{
    int exitCode = -1;
    QString output;
};

HostRun runHost(const QString& program, const QStringList& arguments, const TempDir& home,
                const QString& platform, bool display = true)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display) {
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    // A fresh machine: no settings and no demo database yet.
    env.insert("XDG_DATA_HOME", home.path("data"));
    env.insert("XDG_CONFIG_HOME", home.path("config"));
    env.insert("QT_QPA_PLATFORM", platform);
    // Nor a desktop session's runtime folder.
    env.remove("XDG_RUNTIME_DIR");
    env.remove("ORBEX_ROLE_PASSWORD");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    HostRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.output = "timed out: " + QString::fromLocal8Bit(process.readAll());
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// A screenshot that shows a window, not an empty or one-coloured area.
void expectNotBlank(const QString& file, int minWidth, int minHeight)
{
    const QImage image(file);
    ASSERT_FALSE(image.isNull()) << file.toStdString();
    EXPECT_GE(image.width(), minWidth);
    EXPECT_GE(image.height(), minHeight);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << file.toStdString() << " looks blank";
}

} // namespace

TEST(OrbexHost, FirstRunCreatesTheDemoAndOpensR210Offscreen)
{
    TempDir home;
    const HostRun run = runHost(ORBEX_HOST, {"--screenshot", home.path("shots")}, home,
                                "offscreen");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(home.path("data/Orbex/orbex-host/demo.orbex")));
    EXPECT_FALSE(run.output.contains("XDG_RUNTIME_DIR")) << run.output.toStdString();
    expectNotBlank(home.path("shots/host.png"), 300, 200);
    expectNotBlank(home.path("shots/r210.png"), 300, 150);
}

TEST(OrbexHost, RealWindowsUnderXvfb)
{
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty()) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    TempDir home;
    const HostRun run = runHost(
        "xvfb-run", {"-a", ORBEX_HOST, "--language", "3", "--screenshot", home.path("shots")}, home,
        "xcb");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectNotBlank(home.path("shots/host.png"), 300, 200);
    expectNotBlank(home.path("shots/r210.png"), 300, 150);
}

TEST(OrbexHost, OptionsAndTheirErrorsNeedNoDisplay)
{
    TempDir home;
    // The platform a desktop uses, with no display to open: only a window would need one.
    const HostRun help = runHost(ORBEX_HOST, {"--help"}, home, "xcb", false);
    EXPECT_EQ(help.exitCode, 0) << help.output.toStdString();
    EXPECT_TRUE(help.output.startsWith("Uso: orbex-host")) << help.output.toStdString();

    const HostRun wrong = runHost(ORBEX_HOST, {"--language", "9"}, home, "xcb", false);
    EXPECT_EQ(wrong.exitCode, 1) << wrong.output.toStdString();
    EXPECT_TRUE(wrong.output.contains("Idioma inválido: 9")) << wrong.output.toStdString();
    EXPECT_TRUE(wrong.output.contains("Uso: orbex-host")) << wrong.output.toStdString();
}
