/*
 * Builds a window that lists accounting inconsistencies in a grid and prints the same query as a
 * report. The constructor creates the query, grid, report and pipeline, wires them together, then
 * opens the query and runs FormCreate. Opening triggers a handler that titles the known fields and
 * hides the rest, and each reset of the grid's model reapplies the column widths. The report reads
 * the rows through the pipeline, and takes the company and period from two members copied into its
 * header just before printing.
 */
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/grid/DataGrid.h"
#include "datamodule/U_Servidor.h"
#include "db/Query.h"
#include "engine/QueryPipeline.h"
#include "engine/Report.h"
#include "ui/ErrorHandling.h"

namespace orbex {

// A QPointer turns null by itself when the window is destroyed, so it never dangles.
QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

namespace {

// The grid's columns: title, field and width in pixels (0: the rest of the width).
struct Coluna
{
    // UTF-8 bytes, decoded with QString::fromUtf8; read as Latin-1, the é of "Espécie" would show
    // as two characters.
    const char* titulo;
    const char* campo;
    int largura;
};
// The fixed widths add up to 76 + 74 + 69 + 126 + 146 = 491 pixels, so at the initial window width
// of 885 at most 394 remain for "Descrição".
const Coluna kColunas[] = {{"Empresa", "CODIGO_EMPRESA", 76},
                           {"Data", "DATA", 74},
                           {"Chave", "CHAVE", 69},
                           {"Espécie", "ESPECIE", 126},
                           {"Documento", "DOCUMENTO", 146},
                           {"Descrição", "DESCRICAO", 0}};

// Asks for the server's time on each call, nothing is kept; 5 March 2024 gives "05/03/2024".
QString dataServidor()
{
    return datetime::toDate(DataHoraServidor()).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    addDivider(toolBar());
    m_imprime = addToolButton(toolBar(), QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), forms::ToolPicture::Print);
    // The lambda calls the virtual handler, so an override in a subclass receives the click.
    connect(m_imprime, &QToolButton::clicked, this,
            ui::guarded(m_imprime, [this] { B_ImprimeClick(m_imprime); }));

    m_query = new db::Query(this);
    m_query->setObjectName(QStringLiteral("Q_Inconsistencia"));
    m_query->setDatabaseName(QStringLiteral("Data_Base"));
    m_query->setSql(kSqlInconsistencia);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new grid::DataGrid(clientArea());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    layout->addWidget(m_grid);
    montaGrade();

    m_relatorio = new engine::Report(this);
    m_relatorio->setObjectName(QStringLiteral("Relatorio"));
    // Must exist before montaRelatorio, which hands its raw pointer to the report; the window
    // keeps the ownership.
    m_pipeline = std::make_unique<engine::QueryPipeline>(m_query);
    montaRelatorio();

    // Opened after montaGrade, whose after-open handler must already be in place to title and hide
    // the fields of this first result.
    m_query->open();
    FormCreate();
}

// Members are destroyed before the QObject base deletes its children, so a report left to its
// parent would still exist when m_pipeline goes. The query, also a child, is deleted later than
// the pipeline that uses it.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The report must not outlive its pipeline.
    delete m_relatorio;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // Kept in a local so that the start is read before the end: the operands of one + expression
    // may be evaluated in either order. Reads on both sides of midnight give, for example,
    // "31/01/2024 a 01/02/2024".
    const QString inicio = dataServidor();
    sPeriodoContabil = inicio + QStringLiteral(" a ") + dataServidor();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    m_relatorio->setDeviceType(engine::Report::Device::Printer);
    m_relatorio->print();
}

// Replaces the "-" placeholders of the two header labels. The items are looked up by name and
// dereferenced at once, so these names must stay equal to those given in montaRelatorio.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    m_relatorio->findItem(QStringLiteral("pplbEmpresa"))->text = sEmpresaContabil;
    m_relatorio->findItem(QStringLiteral("pplbPeriodo"))->text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::montaGrade()
{
    // The fields come anew at every open: titles and the columns shown are set each time,
    // before the grid rebuilds its columns. Only the six columns show, in their order.
    m_query->setAfterOpen([this](db::Query& query) {
        // Starts empty at each open and collects the fields that match no entry of kColunas,
        // whatever their letter case.
        QStringList ocultos;
        for (int i = 0; i < query.fieldCount(); ++i) {
            db::Field& field = query.field(i);
            const Coluna* coluna = nullptr;
            for (const Coluna& c : kColunas)
                if (field.fieldName().compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0)
                    coluna = &c;
            if (coluna)
                field.setDisplayLabel(QString::fromUtf8(coluna->titulo));
            else
                ocultos << field.fieldName();
        }
        m_grid->model()->setHiddenFields(ocultos);
    });
    m_grid->setQuery(m_query);
    m_grid->setFooterCount(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Total:,0"));
    QTableView* table = m_grid->table();
    // A grid of the grid toolkit: Enter leaves it like any other control.
    table->setProperty("orbexToolkitGrid", true);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // "Descrição" has no width of its own and gets the remaining space through this stretch, which
    // applies to the last visible column.
    table->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid->model(), &QAbstractItemModel::modelReset, this, [this] {
        for (const Coluna& c : kColunas) {
            const int column = m_grid->model()->columnOfField(QLatin1String(c.campo));
            // Skips a field the grid does not show and the zero width of "Descrição", which would
            // otherwise collapse the column.
            if (column >= 0 && c.largura > 0)
                m_grid->table()->setColumnWidth(column, c.largura);
        }
    });
}

// Lays out the report once, at construction. Positions are in millimetres, given as left, top,
// width and height within their band.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio()
{
    using namespace engine;
    Report& r = *m_relatorio;
    r.setPipeline(m_pipeline.get());
    r.setBeforePrint([this](Report&) { RelatorioBeforePrint(); });

    PageSetup& page = r.pageSetup();
    page.paperMm = QSizeF(210.079, 296.863);
    page.landscape = false;
    page.topMm = 6.35;
    page.leftMm = 6.35;
    page.rightMm = 6.35;
    page.bottomMm = 19.05;
    page.documentName = QStringLiteral("Report");

    // Heights are not part of the layout: each text box is one line of its font.
    const QFont titulo = reportFont(QStringLiteral("Arial"), 14, true);
    const QFont italico = reportFont(QStringLiteral("Arial"), 9, false, true);
    const QFont normal9 = reportFont(QStringLiteral("Arial"), 9);
    const QFont normal8 = reportFont(QStringLiteral("Arial"), 8);
    constexpr double kLinha14 = 5.821;
    constexpr double kLinha9 = 3.969;
    constexpr double kLinha8 = 3.44;
    constexpr double kLargura = 202.142;

    Band& header = r.pageHeader();
    header.setHeightMm(38.1);
    header.addLabel({99.748, 11.377, 97.102, kLinha14},
                    QStringLiteral("Relação Inconsistências Contabilização"), titulo,
                    Qt::AlignRight);
    header.addLine({0.265, 18.256, kLargura, 0}, 0.75);
    header.addLabel({0.794, 20.638, 14.023, kLinha9}, QStringLiteral("Empresa:"), italico);
    // The label is named so that RelatorioBeforePrint can find it and put the company in place of
    // the dash.
    header.addLabel({15.61, 20.638, 113.242, kLinha9}, QStringLiteral("-"), italico)->name =
        QStringLiteral("pplbEmpresa");
    header.addLabel({2.117, 25.4, 12.7, kLinha9}, QStringLiteral("Período:"), italico);
    header.addLabel({15.61, 25.4, 67.733, kLinha9}, QStringLiteral("-"), italico)->name =
        QStringLiteral("pplbPeriodo");
    header.addLine({0, 32.808, kLargura, 0}, 0.75);
    // The titles end at 33.338 + 3.44 = 36.778, just above the line at 37.306 that closes the
    // header.
    const struct
    {
        const char* texto;
        double left;
        double width;
    } titulos[] = {{"Empresa", 0.794, 12.0},    {"Data", 13.229, 17.0},
                   {"Chave", 40.217, 9.0},      {"Espécie", 49.477, 36.0},
                   {"Documento", 86.519, 21.0}, {"Descrição", 107.95, 85.461}};
    for (const auto& t : titulos)
        header.addLabel({t.left, 33.338, t.width, kLinha8}, QString::fromUtf8(t.texto), normal8);
    header.addLine({0, 37.306, kLargura, 0}, 0.75);

    Band& detail = r.detail();
    // Room for one line: the offset 0.265 plus the text height 3.44 comes to about 3.704.
    detail.setHeightMm(3.704);
    // The lefts differ from the titles' where values align right: CHAVE starts at 30.956 and ends
    // at 30.956 + 17.463 = 48.419, under a title that starts at 40.217.
    const struct
    {
        const char* campo;
        Qt::Alignment alinhamento;
        double left;
        double width;
    } campos[] = {{"CODIGO_EMPRESA", Qt::AlignRight, 0.529, 11.113},
                  {"DATA", Qt::AlignLeft, 13.229, 16.933},
                  {"CHAVE", Qt::AlignRight, 30.956, 17.463},
                  {"ESPECIE", Qt::AlignLeft, 49.213, 35.983},
                  {"DOCUMENTO", Qt::AlignLeft, 86.519, 20.638}};
    for (const auto& c : campos)
        detail.addField({c.left, 0.265, c.width, kLinha8}, QString::fromLatin1(c.campo), normal8,
                        c.alinhamento);
    // The whole description, over as many lines as it needs: the band stretches with it.
    Item* descricao = detail.addField({107.95, 0.265, 85.461, kLinha8},
                                      QStringLiteral("DESCRICAO_ERRO"), normal8);
    // This item prints DESCRICAO_ERRO, whereas the grid's column shows DESCRICAO.
    descricao->name = QStringLiteral("ppDescricaoErro");
    descricao->wordWrap = true;

    Band& footer = r.pageFooter();
    footer.setHeightMm(5.027);
    footer.addLine({0, 0, kLargura, 0}, 0.75);
    footer.addLabel({0, 1.058, 60, kLinha9}, QStringLiteral("Orbex - Sistemas Corporativos - RB"),
                    normal9);
    footer.addLabel({138.377, 1.058, 15, kLinha9}, QStringLiteral("Emissão:"), normal9);
    footer.addSystemValue({153.723, 1.058, 22, kLinha9}, SystemValueKind::PrintDate, normal9);
    footer.addLabel({178.859, 1.058, 10, kLinha9}, QStringLiteral("Pag.:"), normal9);
    // The width reaches the right end of the footer line, 202.142 - 194.998 = 7.144, and right
    // alignment makes longer page numbers grow to the left.
    footer.addSystemValue({194.998, 1.058, kLargura - 194.998, kLinha9},
                          SystemValueKind::PageNumber, normal9, Qt::AlignRight);
}

} // namespace orbex
