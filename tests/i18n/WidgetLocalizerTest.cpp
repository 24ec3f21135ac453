/*
 * Checks how a catalogue file found in a folder changes the texts of Qt's widgets. load reports a
 * missing file by returning false and an unreadable one by throwing; a good one stays in effect
 * for the whole application until its WidgetLocalizer is destroyed.
 */
#include <stdexcept>

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "i18n/WidgetLocalizer.h"
#include "tests/support/TempDir.h"

using namespace orbex::i18n;

namespace {

// Asks Qt for a text of QLineEdit's own context, so no widget is needed; without a catalogue the
// source "&Undo" comes back.
QString undoText()
{
    return QCoreApplication::translate("QLineEdit", "&Undo");
}

TEST(WidgetLocalizer, NoCatalogueBesideTheExecutableLeavesQtTextsAlone)
{
    orbex::test::TempDir dir;
    WidgetLocalizer localizer;
    EXPECT_FALSE(localizer.load(dir.path()));
    EXPECT_FALSE(localizer.isActive());
    EXPECT_EQ(undoText(), QStringLiteral("&Undo"));
}

// The catalogue is copied under kFileName, the name load looks for in the folder it is given.
TEST(WidgetLocalizer, ACatalogueBesideTheExecutableTranslatesQtWidgetTexts)
{
    orbex::test::TempDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORBEX_TEST_WIDGET_QM),
                            dir.path(QString::fromLatin1(WidgetLocalizer::kFileName))));
    {
        WidgetLocalizer localizer;
        EXPECT_TRUE(localizer.load(dir.path()));
        EXPECT_TRUE(localizer.isActive());
        EXPECT_EQ(undoText(), QStringLiteral("&Deshacer"));
    }
    EXPECT_EQ(undoText(), QStringLiteral("&Undo")) << "the catalogue leaves with its localizer";
}

// The file exists but has no valid content, which must not pass for a missing one: load throws,
// and the message names the file.
TEST(WidgetLocalizer, AnUnreadableCatalogueIsAnErrorAndStaysInactive)
{
    orbex::test::TempDir dir;
    QFile bad(dir.path(QString::fromLatin1(WidgetLocalizer::kFileName)));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not a compiled catalogue");
    bad.close();
    WidgetLocalizer localizer;
    try {
        localizer.load(dir.path());
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(WidgetLocalizer::kFileName));
    }
    EXPECT_FALSE(localizer.isActive());
}

TEST(WidgetLocalizer, LooksBesideTheProcessExecutableByDefault)
{
    WidgetLocalizer localizer;
    // The test binary's folder has no catalogue.
    EXPECT_FALSE(localizer.load());
    EXPECT_FALSE(localizer.isActive());
}

} // namespace
