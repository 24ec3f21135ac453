#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QStringList>
#include <gtest/gtest.h>

#include "db/Database.h"
#include "server/Session.h"
#include "tests/support/TempDir.h"
#include "ui/ScriptedUiServices.h"

class QWidget;

namespace orbex::test {

// The search dialogs' tests on the embedded server: a new database with a few products,
// the connection "Data_Base" working in its session, scripted message boxes and an error
// handling that records what reached it.
//
// Products (sequencial_produto, codigo_produto, descricao, utiliza_pre_pesagem):
//   1 10101 Picanha 1, 2 10102 Alcatra 1, 3 30101 Carcaça 0, 4 20201 Costela 1,
//   5 20202 Costela Janela 0, 6 40401 Fraldinha 1, 7 50501 coração 1, 8 70701 D'Ávila 1,
//   9 80801 50% desconto 1
class SearchFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs plain SQLite text on the database file (fixtures).
    void exec(const std::string& sqliteText);
    // Number of products in the table now.
    int countProducts();

    // Runs `script` once the next modal dialog is shown and active (inside its loop).
    static void whenShown(QWidget* dialog, std::function<void()> script);
    // The statements the server was asked to prepare since the last call.
    QStringList takeStatements();

    // "select codigo_produto "Código", descricao "Descrição" from orbex_ven.produto"
    static QString produtos();

    TempDir dir;
    std::unique_ptr<server::Session> session;
    std::unique_ptr<server::Session> recording;
    db::Database database;
    ui::ScriptedUiServices dialogs;
    std::unique_ptr<ui::ScopedServices> scoped;
    QStringList errors;
};

} // namespace orbex::test
