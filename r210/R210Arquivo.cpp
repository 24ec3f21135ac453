/*
 * Carries a report request as JSON text and runs the R210 window unseen to write one PDF or
 * workbook. textoPedido and lePedido mirror each other in keys, date format and number format, so
 * a change in one needs the same change in the other. geraR210Arquivo then takes the parsed
 * request through the window in a fixed order: target check, show step, line, dates, production
 * order, sales order, product, sample choice, output. Whatever the window says on the way collects
 * in ServicosSemTela, and the first message ends the run as its result.
 */
#include "r210/R210Arquivo.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include "controls/NumEdit.h"
#include "fileout/SafeFileWriter.h"
#include "r210/R210Filtros.h"
#include "r210/U_RControleAmostra.h"
#include "ui/ErrorHandling.h"
#include "ui/UiServices.h"

namespace orbex::r210 {

namespace {

// Used for writing and for parsing, so a date that textoPedido writes is read back as the same
// day.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// The dialogs of a run without a screen: a message is kept (the run fails with it), and
// nothing is ever confirmed.
class ServicosSemTela : public ui::UiServices
{
public:
    // Never cleared during a run: a check after any step also sees what earlier steps said, and
    // first() is the earliest message.
    QStringList mensagens;

    // Ok comes back whatever buttons were offered, so a caller that tests for Yes takes the other
    // branch.
    ui::StandardButton messageDlg(const QString& text, ui::DialogType, ui::StandardButtons) override
    {
        mensagens << text;
        return ui::StandardButton::Ok;
    }
    ui::StandardButton messageBox(const QString& text, const QString&, ui::MessageIcon,
                                  ui::StandardButtons) override
    {
        mensagens << text;
        return ui::StandardButton::Ok;
    }
    std::optional<QString> saveFileName(const ui::SaveFileOptions&) override
    {
        return std::nullopt;
    }
    bool printDialog(QPrinter&, const ui::PrintDialogOptions&) override { return false; }
};

QString numero(double value)
{
    // Fixed notation keeps large numbers readable by toLongLong: 1234567 gives "1234567", where
    // the default format would give "1.23457e+06".
    return QString::number(value, 'f', 0);
}

} // namespace

QString textoPedido(const PedidoR210& p)
{
    QJsonObject pedido{
        {QStringLiteral("line"), numero(p.linha)},
        {QStringLiteral("from"), p.dataInicial.toString(kFormatoData)},
        {QStringLiteral("to"), p.dataFinal.toString(kFormatoData)},
        {QStringLiteral("production-order"), numero(p.ordemProducao)},
        {QStringLiteral("sales-order"), numero(p.ordemVenda)},
        {QStringLiteral("product"), p.produto},
        {QStringLiteral("pending-only"), p.semColeta},
    };
    // The workbook wins if both paths are set. With neither, an empty "pdf" is written, which
    // lePedido refuses as a missing output file.
    if (p.xlsx.isEmpty())
        pedido.insert(QStringLiteral("pdf"), p.pdf);
    else
        pedido.insert(QStringLiteral("xlsx"), p.xlsx);
    return QString::fromUtf8(QJsonDocument(pedido).toJson(QJsonDocument::Compact));
}

// Everything is read into a local request and copied to *pedido only at the end, so a refused text
// leaves the caller's request as it was. Keys that are absent keep the defaults of PedidoR210.
// erro may be null; pedido may not.
bool lePedido(const QString& texto, PedidoR210* pedido, QString* erro)
{
    PedidoR210 p;
    bool temLinha = false;
    auto falha = [&](const QString& mensagem) {
        if (erro)
            *erro = mensagem;
        return false;
    };
    QJsonParseError problema;
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &problema);
    // The parser accepts an array such as [1] without error, so isObject is tested as well; that
    // case gets "outro valor" in the message.
    if (problema.error != QJsonParseError::NoError || !documento.isObject())
        return falha(QStringLiteral("Pedido inválido: não é um objeto JSON (%1).")
                         .arg(problema.error != QJsonParseError::NoError
                                  ? problema.errorString()
                                  : QStringLiteral("outro valor")));
    const QJsonObject objeto = documento.object();
    for (auto item = objeto.begin(); item != objeto.end(); ++item) {
        const QString chave = item.key();
        // The one boolean key is handled first and skips the text check below. The text "true" in
        // quotes is refused.
        if (chave == u"pending-only") {
            if (!item.value().isBool())
                return falha(QStringLiteral("Pedido inválido: pending-only deve ser true ou "
                                            "false."));
            p.semColeta = item.value().toBool();
            continue;
        }
        // Numbers must come quoted too: "line": "7" passes, "line": 7 does not.
        if (!item.value().isString())
            return falha(
                QStringLiteral("Pedido inválido: o valor de %1 deve ser um texto.").arg(chave));
        const QString valor = item.value().toString();
        // A value is one field as typed: no line breaks, tabs or other control characters.
        if (std::any_of(valor.begin(), valor.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; }))
            return falha(QStringLiteral("Pedido inválido: o valor de %1 contém um caractere "
                                        "de controle (quebra de linha, tabulação ou outro).")
                             .arg(chave));
        // Accepts whole numbers from zero up, with blanks around them: " 12 " gives 12, while
        // "7.5", "-1" and an empty text fail and leave the target alone.
        auto numeroInteiro = [&](double* alvo) {
            bool ok = false;
            const qlonglong n = valor.trimmed().toLongLong(&ok);
            if (!ok || n < 0)
                return false;
            *alvo = double(n);
            return true;
        };
        // Checks the calendar as well as the shape: 31/02/2024 gives an invalid date and is
        // refused.
        auto data = [&](QDate* alvo) {
            *alvo = QDate::fromString(valor.trimmed(), kFormatoData);
            return alvo->isValid();
        };
        if (chave == u"line") {
            if (!numeroInteiro(&p.linha))
                return falha(QStringLiteral("Linha de produção inválida: %1").arg(valor));
            // A flag is needed because "0" is accepted as a line and equals the default, so the
            // value alone cannot tell whether the key was given.
            temLinha = true;
        } else if (chave == u"from") {
            if (!data(&p.dataInicial))
                return falha(
                    QStringLiteral("Data inicial inválida: %1 (use DD/MM/AAAA).").arg(valor));
        } else if (chave == u"to") {
            if (!data(&p.dataFinal))
                return falha(
                    QStringLiteral("Data final inválida: %1 (use DD/MM/AAAA).").arg(valor));
        } else if (chave == u"production-order") {
            if (!numeroInteiro(&p.ordemProducao))
                return falha(QStringLiteral("Ordem de produção inválida: %1").arg(valor));
        } else if (chave == u"sales-order") {
            if (!numeroInteiro(&p.ordemVenda))
                return falha(QStringLiteral("Ordem de venda inválida: %1").arg(valor));
        } else if (chave == u"product") {
            p.produto = valor;
        } else if (chave == u"pdf") {
            p.pdf = valor;
        } else if (chave == u"xlsx") {
            p.xlsx = valor;
        } else {
            // An unknown key fails the whole request; a misspelt filter would otherwise be dropped
            // and the report would cover more than was asked.
            return falha(QStringLiteral("Pedido inválido: chave desconhecida %1.").arg(chave));
        }
    }
    if (!temLinha)
        return falha(QStringLiteral("Informe a linha de produção."));
    // Only an absent "from" or "to" gets this far, since a malformed one has already returned
    // above.
    if (!p.dataInicial.isValid() || !p.dataFinal.isValid())
        return falha(QStringLiteral("Informe as datas de produção (DD/MM/AAAA)."));
    // Equal answers mean both paths are empty or both are filled, and either is refused. With only
    // a PDF given, false == true does not hold and the request passes.
    if (p.pdf.isEmpty() == p.xlsx.isEmpty())
        return falha(QStringLiteral("Informe um arquivo de saída: PDF ou planilha."));
    *pedido = p;
    return true;
}

QString geraR210Arquivo(const PedidoR210& pedido)
{
    ServicosSemTela servicos;
    // Installed before the window exists, so that messages from its creation and show step are
    // kept too. servicos is declared first and therefore outlives this scope.
    ui::ScopedServices escopo(servicos);
    const bool planilha = !pedido.xlsx.isEmpty();
    // Made absolute once, so the check below and the writer work on the same path.
    const QString destino = QFileInfo(planilha ? pedido.xlsx : pedido.pdf).absoluteFilePath();
    // A target that cannot take the file is refused before the window and its query run.
    const QString problema = fileout::SafeFileWriter::targetProblem(destino);
    if (!problema.isEmpty())
        return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
            .arg(QDir::toNativeSeparators(destino), problema);
    try {
        TF_RControleAmostra janela;
        janela.FormShow();
        // The window can report a problem through a dialog without throwing, so the kept messages
        // are looked at after each step that may speak.
        if (!servicos.mensagens.isEmpty())
            return servicos.mensagens.first();
        // The line and the dates go in before the orders, because the look-ups that validate those
        // are limited to that line and period.
        if (!janela.selecionaLinha(pedido.linha))
            return QStringLiteral("A linha de produção %1 não está disponível para o "
                                  "usuário.")
                .arg(numero(pedido.linha));

        // The fields as a user fills them, each validated as it is left.
        // A date the field cannot hold is refused, never moved to its nearest limit.
        const std::pair<QDateEdit*, const QDate*> datas[] = {
            {janela.findChild<QDateEdit*>(QStringLiteral("edtDataInicial")), &pedido.dataInicial},
            {janela.findChild<QDateEdit*>(QStringLiteral("edtDataFinal")), &pedido.dataFinal},
        };
        for (const auto& [campo, data] : datas) {
            // Reading the date back exposes a limit: with a minimum of 01/01/2000, a request for
            // 31/12/1999 leaves a different date in the field. An invalid date is ignored by
            // setDate and fails the same comparison.
            campo->setDate(*data);
            if (campo->date() != *data)
                return QStringLiteral("A data %1 está fora do período aceito (%2 a %3).")
                    .arg(data->toString(kFormatoData), campo->minimumDate().toString(kFormatoData),
                         campo->maximumDate().toString(kFormatoData));
        }
        // Controls are found by object name and used without a null test, so these names must
        // match the window's. Setting a value moves no focus, hence the explicit call of the exit
        // step.
        janela.findChild<controls::TNumEdit*>(QStringLiteral("edtOrdemProducao"))
            ->setValue(pedido.ordemProducao);
        janela.edtOrdemProducaoExit();
        // Stops before the sales order, whose validation is narrowed by the production order.
        if (!servicos.mensagens.isEmpty())
            return servicos.mensagens.first();
        janela.findChild<controls::TNumEdit*>(QStringLiteral("edtOrdemVenda"))
            ->setValue(pedido.ordemVenda);
        janela.edtOrdemVendaExit();
        if (!servicos.mensagens.isEmpty())
            return servicos.mensagens.first();
        janela.findChild<QLineEdit*>(QStringLiteral("edtProduto"))->setText(pedido.produto);
        janela.edtProdutoExit();
        if (!servicos.mensagens.isEmpty())
            return servicos.mensagens.first();
        janela
            .findChild<QRadioButton*>(pedido.semColeta ? QStringLiteral("rdbSorteadasSemColeta")
                                                       : QStringLiteral("rdbSorteadas"))
            ->setChecked(true);

        // Both writers write through the module's safe writer: a temporary of a name of its
        // own beside the target, renamed over it only once complete.
        if (planilha)
            return janela.geraPlanilha(destino);
        janela.geraPdf(destino);
    } catch (const std::exception& e) {
        // The window has already been destroyed by unwinding here, while the screenless services
        // are still in place.
        return ui::errorMessage(e);
    }
    return QString();
}

} // namespace orbex::r210
