/*
 * Lays out the R210 filter window inside the client area of its base form: a production line, a
 * date range, three text filters and a choice of samples. No pointer to a control is kept, so each
 * input carries an object name by which it can be found. No signal is connected and the combo box
 * starts empty.
 */
#include "module/standin/U_RControleAmostra.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace orbex {

namespace {
// Hands the widget back with its own type, so a control can be named inside the addWidget call and
// still be used as a QDateEdit or QRadioButton.
template <class W>
W* nomeado(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TF_RControleAmostra::TF_RControleAmostra(QWidget* parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RControleAmostra"));
    setWindowTitle(QStringLiteral("R210 - Controle de Amostras Produção"));
    setFixedSize(588, 283);

    // The grid belongs to the client area, and widgets added to it become that area's children, so
    // the controls created without a parent are freed with the window.
    auto* grid = new QGridLayout(clientArea());
    grid->addWidget(new QLabel(QStringLiteral("Linha Produção")), 0, 0);
    grid->addWidget(nomeado(new QComboBox, "cmbLinha"), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data Produção")), 1, 0);
    auto* dataInicial = nomeado(new QDateEdit(QDate::currentDate()), "edtDataInicial");
    auto* dataFinal = nomeado(new QDateEdit(QDate::currentDate()), "edtDataFinal");
    for (auto* edit : {dataInicial, dataFinal})
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    grid->addWidget(dataInicial, 1, 1);
    grid->addWidget(dataFinal, 1, 2);
    const struct { const char* caption; const char* edit; const char* text; const char* all; }
        filtros[] = {{"Ordem Produção", "edtOrdemProducao", "txtOrdemProducao", "<Todas>"},
                     {"Ordem Venda", "edtOrdemVenda", "txtOrdemVenda", "<Todas>"},
                     {"Produto", "edtProduto", "txtProduto", "<Todos>"}};
    // Rows 0 and 1 are taken; the three filters fill rows 2 to 4, which leaves row at 5 for the
    // samples.
    int row = 2;
    for (const auto& f : filtros) {
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption)), row, 0);
        grid->addWidget(nomeado(new QLineEdit, f.edit), row, 1);
        grid->addWidget(nomeado(new QLabel(QString::fromUtf8(f.all)), f.text), row, 2);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("Amostras")), row, 0);
    // Both radio buttons end up under the same parent, which makes them exclude each other without
    // a button group.
    auto* sorteadas = nomeado(new QRadioButton(QStringLiteral("Sorteadas")), "rdbSorteadas");
    sorteadas->setChecked(true);
    grid->addWidget(sorteadas, row, 1);
    grid->addWidget(nomeado(new QRadioButton(QStringLiteral("Sorteadas sem Apontamento Coleta")),
                            "rdbSorteadasSemColeta"),
                    row, 2);
    // The empty row 6 takes the spare height and keeps the controls packed at the top.
    grid->setRowStretch(row + 1, 1);
}

} // namespace orbex
