/*
 * Builds the consultation window's extra tool buttons on top of the base window and supplies the
 * query re-sorting its grids use. CliqueTitulo holds a BusyCursor while it passes the query's
 * lines through ordenarPorCampo and opens the query again. Of the added buttons, B_Localiza is
 * connected here, and its click ends in leaveFocusedControl.
 */
#include "forms/C_Consult_Form5.h"

#include <QApplication>
#include <QToolButton>

#include "forms/ExitHandler.h"
#include "ui/ErrorHandling.h"
#include "ui/UiServices.h"

namespace orbex::forms {

namespace {
const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
} // namespace

QStringList ordenarPorCampo(const QStringList& lines, const QString& fieldName)
{
    QStringList result = lines;
    int marker = -1;
    for (int i = result.size() - 1; i >= 0; --i) {
        if (result.at(i).contains(kOrderByMarker)) {
            marker = i;
            break;
        }
    }
    if (marker >= 0)
        result.erase(result.begin() + marker, result.end());
    else
        result.append(kWhereMarker);
    result.append(kOrderByMarker);
    QString quoted = fieldName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    result.append(QStringLiteral("ORDER BY \"%1\"").arg(quoted));
    return result;
}

BusyCursor::BusyCursor()
{
    // Qt stacks override cursors, so nested BusyCursor objects work as long as each push here
    // meets its one pop in the destructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair()->setToolTip(QStringLiteral("Fechar a janela"));

    addDivider(toolBar(), 8);
    m_localiza = addToolButton(toolBar(), QStringLiteral("B_Localiza"),
                               QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"),
                               ToolPicture::Find);
    m_detalhe = addToolButton(toolBar(), QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"),
                              ToolPicture::Details);
    m_imprime = addToolButton(toolBar(), QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"), ToolPicture::Print);
    m_grafico = addToolButton(toolBar(), QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"), ToolPicture::Chart);
    m_grafico->hide();

    connect(m_localiza, &QToolButton::clicked, this,
            ui::guarded(m_localiza, [this] { B_LocalizaClick(m_localiza); }));
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

bool TF_Consult_Form5::PrintDialog1(QPrinter& printer)
{
    return ui::services().printDialog(printer, ui::PrintDialogOptions{});
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    // Tool buttons have no focus policy, so clicking one leaves the edited control focused and its
    // exit handling would not run without this call. A failure there is thrown on to the guarded
    // click.
    leaveFocusedControl(this);
}

} // namespace orbex::forms
