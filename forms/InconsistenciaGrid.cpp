/*
 * Shows a query's rows in a read-only table with a row count below it. The model listens to the
 * query's opened and closed signals and copies the display texts into its own rows, so painting
 * does not move the query's cursor. Each reload resets the model, and that reset refreshes the
 * footer. The column table drives the titles, the fields read and the widths alike.
 */
#include "forms/InconsistenciaGrid.h"

#include <iterator>
#include <vector>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include "db/Query.h"
#include "report/Format.h"

namespace orbex {

namespace {

// One grid column. The title is read as UTF-8 because of its accents, the field name as Latin-1.
struct Coluna
{
    const char* titulo;
    const char* campo;
    int largura; // 0: the rest of the width
};

// The order here is the order on screen. Modelo::data right-aligns positions 0 and 2 by number,
// and the width 0 works because the last column stretches; moving entries means adapting both.
const Coluna kColunas[] = {{"Empresa", "CODIGO_EMPRESA", 76}, {"Data", "DATA", 74},
                           {"Chave", "CHAVE", 69},            {"Espécie", "ESPECIE", 126},
                           {"Documento", "DOCUMENTO", 146},   {"Descrição", "DESCRICAO", 0}};
constexpr int kColunaCount = int(std::size(kColunas));

// The rows of the query as the grid shows them, read again each time the query opens.
class Modelo : public QAbstractTableModel
{
public:
    // The model starts empty and does not read the query here; rows arrive with the next opened
    // signal.
    Modelo(db::Query* query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
    {
        connect(query, &db::Query::opened, this, &Modelo::recarrega);
        connect(query, &db::Query::closed, this, &Modelo::recarrega);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent means a cell, and cells have no children in a flat table.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : kColunaCount;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return m_rows[index.row()][index.column()];
        if (role == Qt::TextAlignmentRole && (index.column() == 0 || index.column() == 2))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(kColunas[section].titulo);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    // Runs for opening and closing alike: an inactive query leaves the rows empty. The reset calls
    // must enclose the whole change, since views drop their old indexes and the footer reads
    // rowCount when the reset ends.
    void recarrega()
    {
        beginResetModel();
        m_rows.clear();
        if (m_query->isActive()) {
            for (m_query->first(); !m_query->eof(); m_query->next()) {
                QStringList row;
                for (const Coluna& c : kColunas)
                    row << m_query->fieldByName(QString::fromLatin1(c.campo)).displayText();
                m_rows.push_back(row);
            }
            // The loop leaves the cursor past the last row; this puts it back on the first one for
            // other users of the query.
            m_query->first();
        }
        endResetModel();
    }

    db::Query* m_query;
    std::vector<QStringList> m_rows;
};

} // namespace

QString textoRodapeInconsistencias(int count)
{
    // QLocale() is the application's default locale, so the grouping follows that setting.
    return report::DisplayFormat::number(count, QStringLiteral("Total:,0"), QLocale());
}

QWidget* criaGradeInconsistencias(QWidget* parent, db::Query* query)
{
    auto* grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    auto* layout = new QVBoxLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* view = new QTableView(grid);
    view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // Enter leaves this grid like any other control.
    view->setProperty("orbexToolkitGrid", true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    auto* model = new Modelo(query, view);
    view->setModel(model);
    // Must come after setModel, since the header has no sections to size before it knows the
    // model's columns.
    for (int i = 0; i < kColunaCount; ++i) {
        if (kColunas[i].largura > 0)
            view->setColumnWidth(i, kColunas[i].largura);
    }
    view->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(view, 1);

    auto* footer = new QLabel(grid);
    footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    footer->setIndent(4);
    layout->addWidget(footer);
    auto atualiza = [footer, model] {
        footer->setText(textoRodapeInconsistencias(model->rowCount()));
    };
    // The footer is the connection's context object, so the lambda is no longer called once the
    // label is destroyed.
    QObject::connect(model, &QAbstractItemModel::modelReset, footer, atualiza);
    // No reset has happened yet, so the first text, the count of an empty model, is set by hand.
    atualiza();
    return grid;
}

} // namespace orbex
