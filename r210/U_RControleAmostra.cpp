/*
 * Runs the window that asks for the R210 filters and sends the report to the preview, the printer,
 * a PDF or a spreadsheet. FormShow lists the production lines and sets the dates; from then on the
 * current row of Q_Linha is the chosen line, kept in step with the combo box. Fields are checked
 * when left, and filtros() gathers their values whenever a statement needs them. The report
 * commands pass through abreRelatorio, which opens the query before it completes the layout, while
 * geraPlanilha writes straight from the query. The query and the report are made once and used
 * again by later runs.
 */
#include "r210/U_RControleAmostra.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "controls/DateEdit.h"
#include "controls/NumEdit.h"
#include "datamodule/U_Servidor.h"
#include "db/DateTime.h"
#include "db/Query.h"
#include "engine/QueryPipeline.h"
#include "engine/Report.h"
#include "forms/ExitHandler.h"
#include "forms/ToolIcons.h"
#include "r210/R210Layout.h"
#include "r210/R210Propriedades.h"
#include "r210/R210Statement.h"
#include "reportwindow/PlanilhaSemJanela.h"
#include "reportwindow/preview/U_Preview.h"
#include "ui/ErrorHandling.h"
#include "ui/ScopeGuard.h"
#include "ui/UiServices.h"

namespace orbex {

namespace {

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <class W> W* nomeado(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Captions end at x = 99, just left of the fields that start at 104. The text is read as UTF-8
// because captions such as "Ordem Produção" have accents.
QLabel* legenda(QWidget* parent, const char* name, const char* text, int y)
{
    auto* label = nomeado(new QLabel(QString::fromUtf8(text), parent), name);
    label->setGeometry(0, y, 99, 21);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A look-up can come back as an invalid variant or as a valid one that holds a database null; both
// count as nothing found.
bool ehNulo(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

// The binding is made while the base is being constructed, before build() has created a single
// control. The lambda therefore only stores `this`; the handler needs the finished window.
TF_RControleAmostra::TF_RControleAmostra(QWidget* parent)
    : TF_Print_Form5(parent, [this] {
          // One handler for both report commands; the sender tells them apart.
          FormBindings b;
          b.imprime = [this](QObject* sender) { B_VisualizaClick(sender); };
          return b;
      }())
{
    build();
}

// The report is a child of the window and would otherwise go only with the other children, after
// the pipeline member it reads. Deleting it here gives the order report, pipeline, query.
TF_RControleAmostra::~TF_RControleAmostra()
{
    // The report reads the query through its pipeline: both go before the query does.
    delete m_ppRelatorio;
    m_ppRelatorio = nullptr;
}

// Creates the controls and connects them, but opens no query: the list of lines and the dates wait
// for FormShow. The exit handlers are attached after the first values are set.
void TF_RControleAmostra::build()
{
    setObjectName(QStringLiteral("F_RControleAmostra"));
    setWindowTitle(QStringLiteral("R210 - Controle de Amostras Produção"));
    setFixedSize(588, 283);

    m_qLinha = nomeado(new db::Query(this), "Q_Linha");
    m_qLinha->setDatabaseName(QStringLiteral("Data_Base"));
    m_qLinha->setSql(r210::linhasQLinha());

    // The report query, its pipeline and the report are made when first asked for (see
    // preparaRelatorio): most openings of the window print nothing.

    QWidget* area = clientArea();
    const QIcon lupa = forms::toolIcon(forms::ToolPicture::Find);
    QFont destaque = font();
    destaque.setBold(true);
    QPalette marinho = palette();
    marinho.setColor(QPalette::WindowText, QColor(0, 0, 128));

    legenda(area, "Label1", "Linha Produção", 12);
    cmbLinha = nomeado(new QComboBox(area), "cmbLinha");
    cmbLinha->setGeometry(104, 12, 353, 21);
    // Clearing and filling the combo box also emit this signal, and without the flag that would
    // move the very cursor the filling loop is walking. Entries count from 0 and rows from 1, so
    // entry 2 is row 3.
    connect(cmbLinha, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The chosen entry is the current row of Q_Linha, which every later step reads.
        if (!m_preenchendoLinhas && index >= 0 && m_qLinha->isActive())
            m_qLinha->moveTo(index + 1);
    });

    legenda(area, "Label2", "Data Produção", 40);
    edtDataInicial = nomeado(new controls::TDateEdit(area), "edtDataInicial");
    edtDataFinal = nomeado(new controls::TDateEdit(area), "edtDataFinal");
    int x = 104;
    for (controls::TDateEdit* data : {edtDataInicial, edtDataFinal}) {
        data->setGeometry(x, 40, 105, 21);
        x += 111;
        // `data` is captured by value because the loop variable is gone when the handler runs;
        // both dates share the one handler.
        forms::onExit(data, [this, data] { edtDataExit(data); });
    }

    struct Filtro
    {
        const char* label;
        const char* caption;
        const char* button;
        const char* text;
        int y;
    };
    // The order of these rows matters: the buttons and texts are handed to the members by index
    // after the loop, so row 0 must stay the production order, row 1 the sales order and row 2 the
    // product.
    const Filtro filtros[] = {
        {"Label3", "Ordem Produção", "btnOrdemProducao", "txtOrdemProducao", 68},
        {"Label6", "Ordem Venda", "btnOrdemVenda", "txtOrdemVenda", 96},
        {"Label4", "Produto", "btnProduto", "txtProduto", 124},
    };
    QToolButton* botoes[3];
    QLabel* textos[3];
    for (int i = 0; i < 3; ++i) {
        const Filtro& f = filtros[i];
        legenda(area, f.label, f.caption, f.y);
        botoes[i] = nomeado(new QToolButton(area), f.button);
        botoes[i]->setGeometry(188, f.y - 1, 23, 23);
        botoes[i]->setAutoRaise(true);
        botoes[i]->setIcon(lupa);
        // A click on the button leaves the focus where it was; pesquisaCampo then moves it to the
        // field itself, which validates the field being left.
        botoes[i]->setFocusPolicy(Qt::NoFocus);
        textos[i] = nomeado(new QLabel(area), f.text);
        textos[i]->setGeometry(216, f.y, 240, 21);
        textos[i]->setFont(destaque);
        textos[i]->setPalette(marinho);
    }
    btnOrdemProducao = botoes[0];
    btnOrdemVenda = botoes[1];
    btnProduto = botoes[2];
    txtOrdemProducao = textos[0];
    txtOrdemVenda = textos[1];
    txtProduto = textos[2];
    btnOrdemProducao->setToolTip(QStringLiteral("Pesquisar ordens de produção (F3)"));
    btnOrdemVenda->setToolTip(QStringLiteral("Pesquisar ordens de venda (F3)"));
    btnProduto->setToolTip(QStringLiteral("Pesquisar produtos (F3)"));

    edtOrdemProducao = nomeado(new controls::TNumEdit(area), "edtOrdemProducao");
    edtOrdemVenda = nomeado(new controls::TNumEdit(area), "edtOrdemVenda");
    for (controls::TNumEdit* ordem : {edtOrdemProducao, edtOrdemVenda}) {
        ordem->setAlignment(Qt::AlignRight);
        ordem->setDecimals(0);
        ordem->setShowSeparator(true);
        ordem->clear(); // value 0, shown as an empty box
    }
    edtOrdemProducao->setGeometry(104, 68, 81, 21);
    edtOrdemVenda->setGeometry(104, 96, 81, 21);
    // "0" is the value for all products, the same one the report statement compares with; the
    // orders use the number 0.
    edtProduto = nomeado(new QLineEdit(QStringLiteral("0"), area), "edtProduto");
    edtProduto->setGeometry(104, 124, 81, 21);
    txtOrdemProducao->setText(r210::todas());
    txtOrdemVenda->setText(r210::todas());
    txtProduto->setText(r210::todos());

    legenda(area, "Label5", "Amostras", 154);
    rdbSorteadas = nomeado(new QRadioButton(QStringLiteral("Sorteadas"), area), "rdbSorteadas");
    rdbSorteadas->setGeometry(104, 154, 90, 21);
    // Radio buttons with the same parent exclude each other, so with one checked here a choice is
    // in force from the start, and filtros() needs to read only the other one.
    rdbSorteadas->setChecked(true);
    rdbSorteadasSemColeta = nomeado(
        new QRadioButton(QStringLiteral("Sorteadas sem Apontamento Coleta"), area),
        "rdbSorteadasSemColeta");
    rdbSorteadasSemColeta->setGeometry(200, 154, 260, 21);

    setTabOrder(cmbLinha, edtDataInicial);
    setTabOrder(edtDataInicial, edtDataFinal);
    setTabOrder(edtDataFinal, edtOrdemProducao);
    setTabOrder(edtOrdemProducao, edtOrdemVenda);
    setTabOrder(edtOrdemVenda, edtProduto);
    setTabOrder(edtProduto, rdbSorteadas);
    setTabOrder(rdbSorteadas, rdbSorteadasSemColeta);

    forms::onExit(edtOrdemProducao, [this] { edtOrdemProducaoExit(); });
    forms::onExit(edtOrdemVenda, [this] { edtOrdemVendaExit(); });
    forms::onExit(edtProduto, [this] { edtProdutoExit(); });
    for (const LookUp& l : lookUps()) {
        l.campo->installEventFilter(this); // F3
        // The member pointer is copied into the lambda, since the table that lookUps() returns
        // lasts only as long as this loop.
        connect(l.botao, &QToolButton::clicked, this,
                ui::guarded(l.botao, [this, clique = l.clique] { (this->*clique)(); }));
    }
    // The base hides the export command; this window offers it and binds it itself.
    B_Exportar()->show();
    connect(B_Exportar(), &QToolButton::clicked, this,
            ui::guarded(B_Exportar(), [this] { B_ExportarClick(); }));
}

// One table ties each field to its button and its look-up, so F3 and the click cannot lead to
// different searches. It copies the member pointers when called, so build() must have created the
// controls first.
std::array<TF_RControleAmostra::LookUp, 3> TF_RControleAmostra::lookUps() const
{
    return {{{edtOrdemProducao, btnOrdemProducao, &TF_RControleAmostra::btnOrdemProducaoClick},
             {edtOrdemVenda, btnOrdemVenda, &TF_RControleAmostra::btnOrdemVendaClick},
             {edtProduto, btnProduto, &TF_RControleAmostra::btnProdutoClick}}};
}

// Makes the query, the pipeline over it and the report that reads the pipeline, in that order. It
// may be called any number of times, since an existing report ends it at once. It is const so that
// the const accessors can call it, and the cast is there because the new objects need the window
// as a parent that is not const.
void TF_RControleAmostra::preparaRelatorio() const
{
    if (m_ppRelatorio)
        return;
    auto* self = const_cast<TF_RControleAmostra*>(this);
    m_qRelatorio = nomeado(new db::Query(self), "Q_Relatorio");
    m_qRelatorio->setDatabaseName(QStringLiteral("Data_Base"));
    QStringList linhas;
    // The statement contains an accented "à", so its lines must be decoded as UTF-8 for the period
    // to print correctly.
    for (const char* line : r210::kR210Lines)
        linhas << QString::fromUtf8(line);
    m_qRelatorio->setSql(linhas);

    m_ppDBPipeline1 = std::make_unique<engine::QueryPipeline>(m_qRelatorio);
    m_ppRelatorio = nomeado(new engine::Report(self), "ppRelatorio");
    // The layout's items exist only from here on; itemDoRelatorio would not find the check boxes
    // or the logo before this.
    r210::montaRelatorio(m_ppRelatorio->definition());
    m_ppRelatorio->setPipeline(m_ppDBPipeline1.get());
    m_ppRelatorio->setDeviceType(engine::Report::Device::Screen);
    m_ppRelatorio->setAllowPrintToFile(true);
    m_ppRelatorio->setBeforePrint([self](engine::Report&) { self->ppRelatorioBeforePrint(); });
}

db::Query* TF_RControleAmostra::Q_Relatorio() const
{
    preparaRelatorio();
    return m_qRelatorio;
}

engine::Report* TF_RControleAmostra::ppRelatorio() const
{
    preparaRelatorio();
    return m_ppRelatorio;
}

// Reads the controls afresh on each call and keeps nothing, so callers get the values of that
// moment. When Q_Linha has no row the line keeps its default value, and callers that need a line
// test temLinha() first.
r210::FiltrosR210 TF_RControleAmostra::filtros() const
{
    r210::FiltrosR210 f;
    if (temLinha())
        f.linha = m_qLinha->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value();
    f.dataInicial = edtDataInicial->date();
    f.dataFinal = edtDataFinal->date();
    f.ordemProducao = edtOrdemProducao->value();
    f.ordemVenda = edtOrdemVenda->value();
    f.produto = edtProduto->text();
    f.semColeta = rdbSorteadasSemColeta->isChecked();
    return f;
}

bool TF_RControleAmostra::temLinha() const
{
    return m_qLinha->isActive() && !m_qLinha->isEmpty();
}

void TF_RControleAmostra::FormShow()
{
    TF_Print_Form5::FormShow();

    // 1. The lines, listed anew.
    m_qLinha->close();
    m_qLinha->open();
    // Stays set until the final entry is chosen, because the first addItem already makes entry 0
    // current and emits the change signal.
    m_preenchendoLinhas = true;
    cmbLinha->clear();
    for (m_qLinha->first(); !m_qLinha->eof(); m_qLinha->next())
        cmbLinha->addItem(m_qLinha->fieldByName(QStringLiteral("DESCRICAO")).asString(),
                          m_qLinha->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());

    // 2. The current company's first line, or the first of the list.
    const double empresa = EmpresaAtual().toDouble();
    // 0 means no row matched, which is possible because rows are numbered from 1. With companies
    // 1, 3, 3 and current company 3, the loop stops at row 2, and the combo box later shows entry
    // 1.
    int atual = 0;
    int numero = 1;
    for (m_qLinha->first(); !m_qLinha->eof(); m_qLinha->next(), ++numero) {
        const db::Field& codigo = m_qLinha->fieldByName(QStringLiteral("CODIGO_EMPRESA"));
        // The null test comes first so that a line without a company is not compared as if it had
        // a number.
        if (!codigo.isNull() && codigo.asFloat() == empresa) {
            atual = numero;
            break;
        }
    }
    if (!m_qLinha->isEmpty())
        m_qLinha->moveTo(atual > 0 ? atual : 1);

    // 3. Both dates from the server's clock, read once for each.
    edtDataInicial->setDate(datetime::toDate(std::floor(DataHoraServidor())));
    edtDataFinal->setDate(datetime::toDate(std::floor(DataHoraServidor())));

    // 4. The entry of the current row.
    cmbLinha->setCurrentIndex(m_qLinha->isEmpty() ? -1 : m_qLinha->recNo() - 1);
    m_preenchendoLinhas = false;

    // The warning comes last, when the controls are already filled and the flag is cleared, since
    // the dialog may let other events run.
    if (m_qLinha->isEmpty())
        ui::services().messageDlg(r210::msgSemLinha(), ui::DialogType::Warning,
                                  ui::StandardButton::Ok);
}

// Chooses a line by its id and returns false, with the choice unchanged, when the list has no such
// line. It works only after FormShow has filled the list.
bool TF_RControleAmostra::selecionaLinha(double linha)
{
    for (int i = 0; i < cmbLinha->count(); ++i) {
        if (cmbLinha->itemData(i).toDouble() == linha) {
            cmbLinha->setCurrentIndex(i);
            // The row is moved here as well because setCurrentIndex emits nothing when the entry
            // is already the current one.
            m_qLinha->moveTo(i + 1);
            return true;
        }
    }
    return false;
}

void TF_RControleAmostra::naoEncontrado(const QString& mensagem)
{
    ui::services().messageDlg(mensagem, ui::DialogType::Error, ui::StandardButton::Ok);
}

void TF_RControleAmostra::edtDataExit(controls::TDateEdit* data)
{
    // A typed text that is not a date was refused and the box shows its date again; the
    // user is told, and a report command that took the focus away ends here, so nothing
    // is printed for dates the user did not see.
    if (data->refusal().isEmpty())
        return;
    ui::services().messageDlg(data->refusal(), ui::DialogType::Warning, ui::StandardButton::Ok);
    ui::abortSilently();
}

void TF_RControleAmostra::edtOrdemProducaoExit()
{
    validaOrdem(edtOrdemProducao, txtOrdemProducao, &r210::buscaOrdemProducao,
                r210::msgOrdemProducao());
}

void TF_RControleAmostra::edtOrdemVendaExit()
{
    validaOrdem(edtOrdemVenda, txtOrdemVenda, &r210::buscaOrdemVenda, r210::msgOrdemVenda());
}

// Checks a production or sales order and shows its description. `busca` turns the current filters
// into the parts of the look-up, so the check depends on the chosen line and on the other filters
// it uses. Zero means all orders and needs no query. An order not found gives the message, returns
// the focus to the field and sets it back to 0, so a rejected number does not stay in the filters.
void TF_RControleAmostra::validaOrdem(controls::TNumEdit* campo, QLabel* descricaoCampo,
                                      r210::BuscaR210 (*busca)(const r210::FiltrosR210&),
                                      const QString& mensagem)
{
    if (campo->value() == 0) {
        descricaoCampo->setText(r210::todas());
        return;
    }
    // Without a line no order can belong to it: nothing is sent to the server, which would
    // reject the statement.
    QVariant descricao;
    if (temLinha()) {
        const r210::BuscaR210 b = busca(filtros());
        descricao = BuscaCampo(b.tabela, b.campo, b.chave, b.condicao, b.valor);
    }
    if (!ehNulo(descricao)) {
        descricaoCampo->setText(descricao.toString());
        return;
    }
    naoEncontrado(mensagem);
    campo->setFocus(Qt::OtherFocusReason);
    campo->setValue(0);
    descricaoCampo->setText(r210::todas());
}

// Unlike the orders, the product is looked up by its text alone and needs no line. An unknown code
// falls back to "0", all products.
void TF_RControleAmostra::edtProdutoExit()
{
    if (r210::todosProdutos(edtProduto->text())) {
        txtProduto->setText(r210::todos());
        return;
    }
    const r210::BuscaR210 b = r210::buscaProduto(edtProduto->text());
    const QVariant descricao = BuscaCampo(b.tabela, b.campo, b.chave, b.condicao, b.valor);
    if (!ehNulo(descricao)) {
        txtProduto->setText(descricao.toString());
        return;
    }
    // The focus goes wherever the user moved it.
    naoEncontrado(r210::msgProduto());
    edtProduto->setText(QStringLiteral("0"));
    txtProduto->setText(r210::todos());
}

// A function set in m_pesquisa takes the place of the search window and gets the same arguments.
// With neither at hand the result is an invalid variant, which callers treat as nothing chosen.
QVariant TF_RControleAmostra::pesquisa(const QString& sql, const QString& orderField)
{
    if (m_pesquisa)
        return m_pesquisa(sql, 1, 2, 3, pgWordSearch, orderField);
    if (!F_PesquisaGlobal5)
        return QVariant();
    return F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, orderField);
}

// The steps shared by the three look-ups. The SQL comes as a function so that it is built after
// the focus change: validating the field just left may reset it, and the search must use the
// corrected filters. A null result leaves the field as it was.
void TF_RControleAmostra::pesquisaCampo(QWidget* campo, const std::function<QString()>& sql,
                                        const QString& ordem,
                                        const std::function<void(const QVariant&)>& poeValor,
                                        const std::function<void()>& aoSair)
{
    // The field that had the focus is validated before the list opens.
    campo->setFocus(Qt::OtherFocusReason);
    if (!temLinha())
        return;
    const QVariant resultado = pesquisa(sql(), ordem);
    if (ehNulo(resultado))
        return;
    poeValor(resultado);
    // Setting the value in code does not leave the field, so its exit check is called here to
    // bring the description up to date.
    aoSair();
}

void TF_RControleAmostra::btnOrdemProducaoClick()
{
    pesquisaCampo(
        edtOrdemProducao, [this] { return r210::pesquisaOrdemProducao(filtros()); }, QString(),
        [this](const QVariant& v) { edtOrdemProducao->setValue(v.toDouble()); },
        [this] { edtOrdemProducaoExit(); });
}

void TF_RControleAmostra::btnOrdemVendaClick()
{
    pesquisaCampo(
        edtOrdemVenda, [this] { return r210::pesquisaOrdemVenda(filtros()); }, QString(),
        [this](const QVariant& v) { edtOrdemVenda->setText(v.toString()); },
        [this] { edtOrdemVendaExit(); });
}

void TF_RControleAmostra::btnProdutoClick()
{
    pesquisaCampo(
        edtProduto, [] { return r210::pesquisaProduto(); }, r210::ordemPesquisaProduto(),
        [this](const QVariant& v) { edtProduto->setText(v.toString()); },
        [this] { edtProdutoExit(); });
}

bool TF_RControleAmostra::eventFilter(QObject* watched, QEvent* event)
{
    // F3 opens the field's look-up whatever Shift, Ctrl or Alt are held; the key goes on
    // to the field as well.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        // Keys pressed in other watched objects match no row and simply go on to the base.
        for (const LookUp& l : lookUps()) {
            if (watched == l.campo)
                ui::runGuarded(l.campo, [this, clique = l.clique] { (this->*clique)(); });
        }
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

// Prepares one run: opens the query with the current filters, then sets on the layout what depends
// on them. It leaves the query open, and the caller decides when to close it.
void TF_RControleAmostra::abreRelatorio()
{
    preparaRelatorio();
    // The query may still be open from an earlier print, so it is closed before new values are
    // bound; open() then runs the statement for the new filters.
    m_qRelatorio->close();
    r210::bindRelatorio(*m_qRelatorio, filtros());
    m_qRelatorio->open();
    engine::ReportDefinition& layout = m_ppRelatorio->definition();
    r210::itemDoRelatorio(layout, r210::kItemSorteados).checked = rdbSorteadas->isChecked();
    r210::itemDoRelatorio(layout, r210::kItemSorteadosSemColeta).checked =
        rdbSorteadasSemColeta->isChecked();
    // This must follow open(), because the author is taken from the USUARIO field of the first
    // row.
    r210::aplicaPropriedadesR210(*m_ppRelatorio, *m_qRelatorio, filtros(), cmbLinha->currentText());
    // With no sample the page still shows what was asked for, and says nothing was found.
    r210::preencheSemAmostras(m_ppRelatorio->definition(), filtros(),
                              {cmbLinha->currentText(), txtOrdemProducao->text(),
                               txtOrdemVenda->text(), txtProduto->text()});
}

// Any sender other than the print button leads to the preview. The device is set on both paths
// because the same report object serves every run and still holds the device of the last one.
void TF_RControleAmostra::B_VisualizaClick(QObject* sender)
{
    abreRelatorio();
    if (sender == B_Imprime()) {
        // The query stays open until the next run or until the window goes.
        m_ppRelatorio->setAllowPrintToFile(true);
        m_ppRelatorio->setDeviceType(engine::Report::Device::Printer);
        m_ppRelatorio->print();
        return;
    }
    m_ppRelatorio->setDeviceType(engine::Report::Device::Screen);
    // The guard closes the query when runPreview returns and also when it throws; the preview may
    // need the rows until then.
    const ui::ScopeGuard fecha([this] { m_qRelatorio->close(); });
    reportwindow::runPreview(*m_ppRelatorio);
}

void TF_RControleAmostra::B_ExportarClick()
{
    // The field being typed in is validated first, as before the report commands.
    forms::leaveFocusedControl(this);
    abreRelatorio();
    const ui::ScopeGuard fecha([this] { m_qRelatorio->close(); });
    exportar_relatorio(*m_qRelatorio, *m_ppRelatorio, 0);
}

// Writes the report to `fileName` without a dialog of its own, using the filters as the controls
// hold them. No field is made to lose the focus first, so a caller that sets values must finish
// doing so before this call.
void TF_RControleAmostra::geraPdf(const QString& fileName)
{
    abreRelatorio();
    m_ppRelatorio->setDeviceType(engine::Report::Device::PdfFile);
    m_ppRelatorio->setTextFileName(fileName);
    const ui::ScopeGuard fecha([this] { m_qRelatorio->close(); });
    m_ppRelatorio->print();
}

// Exports the query's rows without touching the report layout, so the check boxes, the properties
// and the text for an empty result are not set here. It returns whatever the export function
// returns.
QString TF_RControleAmostra::geraPlanilha(const QString& fileName)
{
    preparaRelatorio();
    m_qRelatorio->close();
    r210::bindRelatorio(*m_qRelatorio, filtros());
    // A year of samples is written as it is read, not kept.
    m_qRelatorio->setUniDirectional(true);
    // Created before open(), so a failed statement also restores the mode. The same query later
    // feeds the report, which must not inherit the forward-only reading.
    const ui::ScopeGuard fecha([this] {
        m_qRelatorio->close();
        m_qRelatorio->setUniDirectional(false);
    });
    m_qRelatorio->open();
    return reportwindow::exportarPlanilhaSemJanela(*m_qRelatorio, fileName);
}

void TF_RControleAmostra::ppRelatorioBeforePrint()
{
    preparaRelatorio();
    engine::Item& logo = r210::itemDoRelatorio(m_ppRelatorio->definition(), r210::kItemLogotipo);
    // Tag 1 marks a logo already asked for. A hidden logo is left unmarked, so it can still be
    // loaded if it is visible in a later run.
    if (!logo.visible || logo.tag == 1)
        return;
    // Marked before the attempt, so a load that throws or gives no image is not repeated on later
    // runs; the report prints all the same.
    logo.tag = 1;
    // Once per window; a failure leaves the image as it was.
    try {
        if (std::unique_ptr<QImage> imagem = LogotipoEmpresa())
            logo.image = *imagem;
    } catch (...) { }
}

} // namespace orbex
