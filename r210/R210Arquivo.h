#pragma once

#include <QDate>
#include <QString>

namespace orbex::r210 {

// A run of the sample-control report without a screen, as a plant schedules it: the
// filters a user would type, and the file to write.
struct PedidoR210
{
    double linha = 0;
    QDate dataInicial;
    QDate dataFinal;
    double ordemProducao = 0;
    double ordemVenda = 0;
    QString produto = QStringLiteral("0");
    bool semColeta = false;
    QString pdf;  // the PDF file to write, or
    QString xlsx; // the workbook to write (exactly one of the two)
};

// The request as a JSON object, the form in which the host passes it: texts "line", "from",
// "to" (DD/MM/YYYY), "production-order", "sales-order", "product", "pdf" or "xlsx", and
// "pending-only" true or false. No value can add or change another key.
QString textoPedido(const PedidoR210& pedido);
// Reads such a text; on a malformed one (not an object, an unknown key, a value of the wrong
// kind or holding a control character) returns false with a Portuguese message.
bool lePedido(const QString& texto, PedidoR210* pedido, QString* erro);

// Creates the R210 window hidden, runs its show step, fills its controls and runs their
// validations as a user leaving each field would, then sends the report to the PDF-file
// device, or writes the report query's rows to the workbook `xlsx`. The file appears only
// when the whole of it was written (written aside, then renamed over the target). Returns an empty text on success, otherwise the message the
// window gave (a line it does not offer, a code that failed its validation, a database or
// file error); no file is left behind then. Needs a QApplication and the module's session.
QString geraR210Arquivo(const PedidoR210& pedido);

} // namespace orbex::r210
