// The request orbex-host r210 hands the module: whatever a value holds, it stays that one
// value, and the module reads back exactly what the host was given.
#include <gtest/gtest.h>

#include "host/HeadlessR210.h"
#include "r210/R210Arquivo.h"

using namespace orbex;

namespace {

// A complete request that reads back without error, so a test that changes one field knows the
// outcome comes from that field. Product, the pending flag and the xlsx path stay at their
// defaults.
host::HeadlessR210Options options()
{
    host::HeadlessR210Options o;
    o.line = "1";
    o.from = "01/03/2024";
    o.to = "03/03/2024";
    o.pdf = "/tmp/r210.pdf";
    return o;
}

} // namespace

TEST(HeadlessRequest, NoValueCanAddOrChangeAnotherKey)
{
    // Values the command line reader lets through (no control characters), built to break
    // out of a line, a quoted string or an object.
    const QString hostile[] = {
        "0;line=3", "0\",\"line\":\"3", "0\"}", "0\\", "{\"line\":\"3\"}", "Ação 'x'", "line=3",
    };
    // Each value makes the whole trip: headlessR210Request() writes the request and lePedido()
    // reads it back. Beyond the product itself, the other fields are compared because a leak would
    // show there: if `0;line=3` broke out of its value, linha would be 3 instead of 1.
    for (const QString& product : hostile) {
        SCOPED_TRACE(product.toStdString());
        host::HeadlessR210Options o = options();
        o.product = product;
        o.pendingOnly = true;
        r210::PedidoR210 pedido;
        QString erro;
        // ASSERT leaves the whole test, not just this round, because pedido holds nothing worth
        // comparing after a refused request.
        ASSERT_TRUE(r210::lePedido(host::headlessR210Request(o), &pedido, &erro))
            << erro.toStdString();
        EXPECT_EQ(pedido.produto, product);
        EXPECT_EQ(pedido.linha, 1);
        EXPECT_EQ(pedido.dataInicial, QDate(2024, 3, 1));
        EXPECT_EQ(pedido.dataFinal, QDate(2024, 3, 3));
        EXPECT_TRUE(pedido.semColeta);
        EXPECT_EQ(pedido.pdf, "/tmp/r210.pdf");
        EXPECT_TRUE(pedido.xlsx.isEmpty());
    }
}

TEST(HeadlessRequest, ALineBreakInAValueIsRefusedNotRead)
{
    host::HeadlessR210Options o = options();
    // Unlike the values of the test above, this one holds a real line feed. The host side still
    // writes a request for it, and the reading side refuses it and names the key.
    o.product = "0\nline=3";
    r210::PedidoR210 pedido;
    QString erro;
    EXPECT_FALSE(r210::lePedido(host::headlessR210Request(o), &pedido, &erro));
    EXPECT_TRUE(erro.contains("o valor de product contém um caractere de controle"))
        << erro.toStdString();
}

TEST(HeadlessRequest, TheModuleRefusesWhatIsNoWellFormedRequest)
{
    struct Case
    {
        QString request;
        QString error; // contained in the message
    };
    // One broken rule per row: not an object, a control character that only appears once the JSON
    // escape is decoded, a number where text is expected, text where a boolean is expected, and a
    // key the module does not know.
    const Case cases[] = {
        // The former line form, with a value that added a key: no request at all now.
        {"line=1\nfrom=01/03/2024\nto=03/03/2024\nproduct=0\nline=3\npdf=/tmp/x.pdf",
         "não é um objeto JSON"},
        {"[]", "não é um objeto JSON"},
        {R"({"line":"1","from":"01/03/2024","to":"03/03/2024","product":"0\nline=3","pdf":"x"})",
         "o valor de product contém um caractere de controle"},
        {R"({"line":"1","from":"01/03/2024","to":"03/03/2024","pdf":"x\u0000.pdf"})",
         "o valor de pdf contém um caractere de controle"},
        {R"({"line":1,"from":"01/03/2024","to":"03/03/2024","pdf":"x"})",
         "o valor de line deve ser um texto"},
        {R"({"line":"1","from":"01/03/2024","to":"03/03/2024","pdf":"x","pending-only":"1"})",
         "pending-only deve ser true ou false"},
        {R"({"line":"1","from":"01/03/2024","to":"03/03/2024","pdf":"x","user":"ORBEX"})",
         "chave desconhecida user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        r210::PedidoR210 pedido;
        QString erro;
        EXPECT_FALSE(r210::lePedido(c.request, &pedido, &erro));
        EXPECT_TRUE(erro.contains(c.error)) << erro.toStdString();
    }
}

TEST(HeadlessRequest, TheModulesOwnTextReadsBack)
{
    r210::PedidoR210 p;
    p.linha = 7;
    // A leap day as the first date and the next day as the last, so the dates must survive the
    // text form across a month end.
    p.dataInicial = QDate(2024, 2, 29);
    p.dataFinal = QDate(2024, 3, 1);
    p.ordemProducao = 12;
    p.ordemVenda = 34;
    // The quote has to be escaped by textoPedido() and unescaped by lePedido(), or the text would
    // end early.
    p.produto = "A\"B";
    p.xlsx = "/tmp/r.xlsx";
    r210::PedidoR210 lido;
    QString erro;
    ASSERT_TRUE(r210::lePedido(r210::textoPedido(p), &lido, &erro)) << erro.toStdString();
    EXPECT_EQ(lido.linha, 7);
    EXPECT_EQ(lido.dataInicial, p.dataInicial);
    EXPECT_EQ(lido.dataFinal, p.dataFinal);
    EXPECT_EQ(lido.ordemProducao, 12);
    EXPECT_EQ(lido.ordemVenda, 34);
    EXPECT_EQ(lido.produto, "A\"B");
    EXPECT_EQ(lido.xlsx, "/tmp/r.xlsx");
    EXPECT_TRUE(lido.pdf.isEmpty());
}
