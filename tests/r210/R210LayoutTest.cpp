// The items of the R210 layout the window reaches by name, and the failure of a name the
// layout does not have.
#include <gtest/gtest.h>

#include "engine/Model.h"
#include "engine/ReportError.h"
#include "r210/R210Layout.h"

using namespace orbex;
using namespace orbex::r210;

namespace {

struct ItemNomeado
{
    const QString& nome;
    engine::ItemKind tipo;
};

const ItemNomeado kItensDaJanela[] = {
    {kItemLogotipo, engine::ItemKind::Image},
    {kItemSorteados, engine::ItemKind::CheckBox},
    {kItemSorteadosSemColeta, engine::ItemKind::CheckBox},
};

TEST(R210Layout, TheItemsTheWindowChangesAreFoundByTheirNames)
{
    engine::ReportDefinition layout;
    montaRelatorio(layout);
    for (const ItemNomeado& c : kItensDaJanela) {
        const engine::Item& item = itemDoRelatorio(layout, c.nome);
        EXPECT_EQ(item.name, c.nome);
        EXPECT_EQ(item.kind, c.tipo) << c.nome.toStdString();
    }
    // The two check boxes are distinct items, set apart by the window.
    EXPECT_NE(&itemDoRelatorio(layout, kItemSorteados),
              &itemDoRelatorio(layout, kItemSorteadosSemColeta));
}

TEST(R210Layout, ANameTheLayoutLacksFailsNamingTheItem)
{
    engine::ReportDefinition semItens;
    engine::ReportDefinition layout;
    montaRelatorio(layout);
    const QString ausentes[] = {kItemLogotipo, kItemSorteados, kItemSorteadosSemColeta};
    for (const QString& nome : ausentes) {
        try {
            itemDoRelatorio(semItens, nome);
            ADD_FAILURE() << "no failure for " << nome.toStdString();
        } catch (const engine::ReportError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + nome + QLatin1Char('"')))
                << e.message().toStdString();
        }
    }
    // A name that differs only in case is another name.
    EXPECT_THROW(itemDoRelatorio(layout, kItemSorteados.toUpper()), engine::ReportError);
}

} // namespace
