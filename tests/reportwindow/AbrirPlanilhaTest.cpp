// Opening an exported workbook: stand-in spreadsheet programs on a PATH the test builds.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "reportwindow/C_Print_Form5.h"
#include "tests/reportwindow/ExportFixture.h"
#include "tests/support/TempDir.h"
#include "ui/ScriptedUiServices.h"

using namespace orbex;

namespace {

// Puts small shell scripts named like spreadsheet programs on a PATH that holds nothing else, asks
// the print form to open a workbook and compares the arguments the script wrote down with the path
// expected. The script runs detached, so the tests wait for its file instead of reading it at
// once. Message boxes are scripted, which lets the tests check the warning given when no program
// is found.
const QString kAviso = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o "
                                      "OpenOffice.\r\nVerifique se algum destes softwares "
                                      "estão instalado!");

// Makes abrir_planilha callable from the tests through a using declaration.
class Janela : public reportwindow::TF_Print_Form5
{
public:
    Janela() : TF_Print_Form5(nullptr) { }
    using TF_Print_Form5::abrir_planilha;
};

class AbrirPlanilhaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldPath = qgetenv("PATH");
        // Looked up before PATH is replaced, since afterwards it could not be found.
        m_mv = QStandardPaths::findExecutable("mv");
        ASSERT_FALSE(m_mv.isEmpty());
        ASSERT_TRUE(QDir().mkpath(bin.path()));
        qputenv("PATH", QFile::encodeName(bin.path()));
    }
    // PATH belongs to the whole process, so later tests would inherit the changed one.
    void TearDown() override { qputenv("PATH", m_oldPath); }

    // A program on the PATH that writes its arguments, one a line, to `<name>.args`.
    void standIn(const QString& name)
    {
        const QString program = bin.path(name);
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray args = QFile::encodeName(argsOf(name));
        // Writes to a .part file and renames it, so that `received` never finds the final name
        // with half the contents.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + args + ".part\"\n"
                   + QFile::encodeName(m_mv) + " \"" + args + ".part\" \"" + args + "\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    QString argsOf(const QString& name) const { return work.path(name + ".args"); }

    // The arguments a stand-in received (it runs detached: wait for it).
    QByteArray received(const QString& name)
    {
        // Bounded, so a program that never starts gives an empty result and a failed comparison,
        // not a hang.
        QDeadlineTimer deadline(20000);
        while (!QFile::exists(argsOf(name)) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile file(argsOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempDir bin;
    test::TempDir work;
    ui::ScriptedUiServices answers;
    ui::ScopedServices scope{answers};
    Janela janela;

private:
    QByteArray m_oldPath;
    QString m_mv; // the stand-ins' PATH has nothing but them
};

TEST_F(AbrirPlanilhaTest, LibreOfficeGetsTheWholePathWithBlanksAndAccents)
{
    standIn("libreoffice");
    // Blanks, quotes and $HOME would be split or replaced if the path went through a shell
    // unquoted.
    const QString file = work.path("Relatório de amostras 'março' $HOME.xlsx");
    janela.abrir_planilha(file);
    EXPECT_EQ(received("libreoffice"), file.toUtf8() + "\n");
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(AbrirPlanilhaTest, SofficeIsFoundWhenLibreOfficeIsNotThere)
{
    standIn("soffice");
    janela.abrir_planilha(work.path("a.xlsx"));
    EXPECT_EQ(received("soffice"), work.path("a.xlsx").toUtf8() + "\n");
}

TEST_F(AbrirPlanilhaTest, RelativePathIsMadeAbsoluteSoItIsNeverAnOption)
{
    standIn("libreoffice");
    // Passed as it stands, a name with a leading dash could be read as an option.
    janela.abrir_planilha("-relatorio.xlsx");
    EXPECT_EQ(received("libreoffice"),
              QFileInfo("-relatorio.xlsx").absoluteFilePath().toUtf8() + "\n");
}

TEST_F(AbrirPlanilhaTest, NoSpreadsheetProgramGivesTheWarning)
{
    janela.abrir_planilha(work.path("a.xlsx"));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, kAviso);
    EXPECT_EQ(answers.shown()[0].caption, ".:: Advertência ::.");
    EXPECT_EQ(answers.shown()[0].icon, ui::MessageIcon::Warning);
    EXPECT_EQ(answers.shown()[0].kind, ui::ScriptedUiServices::Kind::MessageBox);
}

TEST_F(AbrirPlanilhaTest, AnsweringYesAfterTheExportOpensTheWorkbook)
{
    standIn("libreoffice");
    test::ExportDatabase data;
    data.open();
    const QString path = data.dir.path("aberta.xlsx");
    answers.answerMessage(ui::StandardButton::Yes);
    janela.exportar_excel2(data.query, path);
    EXPECT_EQ(received("libreoffice"), path.toUtf8() + "\n");
    // Only the question after the export was shown, no warning.
    EXPECT_EQ(answers.shown().size(), 1u);
}

} // namespace
