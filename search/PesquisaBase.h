#pragma once

#include <functional>
#include <initializer_list>

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include "forms/ToolBarPanel.h"
#include "search/SearchLogic.h"

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace orbex::db {
class Field;
class Query;
} // namespace orbex::db
namespace orbex::grid {
class DataGrid;
}
namespace orbex::forms {
class KeyPreview;
}

namespace orbex {

// Search style of the search dialogs' Open.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The tool bar every search dialog opens with: "&OK" and "&Cancela", without hints.
struct BarraPesquisa
{
    forms::ToolBarPanel bar;
    QToolButton* ok = nullptr;
    QToolButton* cancela = nullptr;
};
BarraPesquisa montaBarraPesquisa(QWidget* dialog);

// The grid's menu `PopupMenu1` of the search dialogs: `Pesquisar1` (the search, F3), a
// separator, `OK1` "OK" (Enter) and `Cancela1` "Cancela" (Esc), short cuts acting only where
// the menu's widget has the focus.
struct MenuGrade
{
    QMenu* menu = nullptr;
    QAction* pesquisar1 = nullptr;
    QAction* ok1 = nullptr;
    QAction* cancela1 = nullptr;
};
MenuGrade montaMenuGrade(QWidget* dialog, const QString& textoPesquisa);

// A column's value in the current row, typed as the column: dates and times as date-times
// (not the count of days the query holds them as), null for NULL.
QVariant valorTipado(db::Field& field);

// The listing every search dialog shows: its query "Query" on "Data_Base" and the grid
// "DBGrid1" over it.
struct GradePesquisa
{
    db::Query* query = nullptr;
    grid::DataGrid* grid = nullptr;
};
GradePesquisa montaGradePesquisa(QWidget* dialog);

// The frame "Panel1" that holds a dialog's search controls.
QFrame* montaPainelPesquisa(QWidget* dialog);

// `menu` pops up where the user asks for a context menu on `widget` (on a table's rows, at
// the row clicked).
void abreMenuEm(QWidget* widget, QMenu* menu);

// Centres `dialog` on its screen, where each search opens.
void centraNaTela(QWidget* dialog);

// Stacks a dialog's parts from top to bottom, edge to edge; `stretch` takes the height left.
void empilhaPartes(QWidget* dialog, std::initializer_list<QWidget*> parts, QWidget* stretch);

// A search dialog that ends confirmed or cancelled: OK and Cancel (the close box too) end
// its modal run, and executa tells which it was.
class TF_DialogoConfirmavel : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Closes as confirmed or as cancelled.
    virtual void B_OKClick();
    virtual void B_CancelaClick();

protected:
    // Runs the dialog modally; true when confirmed.
    bool executa();
    void closeEvent(QCloseEvent* event) override;

    // OK and Cancel, from the tool bar and from the grid's menu, end the dialog.
    void ligaConfirmacao(const BarraPesquisa& barra, const MenuGrade& menu);
    // A click on a column title runs `ordena`; a double-click on a row confirms.
    void ligaGrade(grid::DataGrid* grade,
                   std::function<void(int column, const QString& field)> ordena);

private:
    bool m_confirmado = false;
};

// What the search dialogs that wrap a caller's statement have in common: the query on
// "Data_Base" with its grid, the column and operator lists, the word box with its three
// case modes, the OK and Cancel buttons, the two context menus, and the search itself
// (a filter line between the statement's markers). Each dialog lays the parts out and
// binds its keys.
class TF_PesquisaBase : public TF_DialogoConfirmavel
{
    Q_OBJECT
public:
    explicit TF_PesquisaBase(QWidget* parent = nullptr);
    ~TF_PesquisaBase() override;

    db::Query* Query() const { return m_query; }
    grid::DataGrid* DBGrid1() const { return m_grid; }
    QComboBox* ComboBox1() const { return m_combo1; }
    QComboBox* ComboBox2() const { return m_combo2; }
    QLineEdit* Word_Search() const { return m_word; }
    QRadioButton* RadioMaiuscula() const { return m_maiuscula; }
    QRadioButton* RadioMinuscula() const { return m_minuscula; }
    QRadioButton* RadioIdentico() const { return m_identico; }
    QFrame* Panel1() const { return m_panel; }
    QToolButton* B_OK() const { return m_ok; }
    QToolButton* B_Cancela() const { return m_cancela; }
    QMenu* PopupMenu1() const { return m_menu1; }
    QMenu* PopupMenu2() const { return m_menu2; }

    search::CaseMode caseMode() const;

protected:
    // Replaces the filter line with one built from the chosen column, operator, case mode
    // and word, and runs the query; the busy cursor shows meanwhile.
    void aplicaPesquisa();
    // Counts the rows up to two: one confirms the dialog, several end the command silently
    // on the first row, none leave the empty grid.
    void confirmaSeUnica();
    // Orders by the clicked column, keeping the filter.
    void ordenaPorTitulo(const QString& fieldName);
    // The value of a column (1-based) in the current row, typed as the column; null when no
    // row is current.
    QVariant valorDaColuna(int position);
    // Selects a 1-based position in a list, or nothing when it lies outside.
    static void selecionaPosicao(QComboBox* list, int position);
    // The column names of the open query, in result order.
    QStringList nomesDasColunas() const;

    // Adds `B_Localiza` ("&Localizar") to the tool bar, enabled while the word box holds a
    // word; its click runs `localiza`.
    QToolButton* adicionaLocaliza(std::function<void()> localiza);
    // The column, operator and word side by side, the three case modes stacked at the right.
    void dispoePainelEmLinha();
    // Binds the search commands: `pesquisa` to the menu's "Localizar" (F3, while the search
    // is offered), `localizar1` to the word box's menu (Enter where `enterPesquisa` says the
    // focus is in the search; elsewhere Enter confirms); Esc cancels everywhere. The keys are
    // read by the dialog's key preview, before the focused control.
    void ligaPesquisa(std::function<bool(QWidget* focus)> enterPesquisa,
                      std::function<void()> localizar1, std::function<void()> pesquisa);

    forms::ToolBarPanel m_bar;
    db::Query* m_query = nullptr;
    grid::DataGrid* m_grid = nullptr;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_combo2 = nullptr;
    QLineEdit* m_word = nullptr;
    QRadioButton* m_maiuscula = nullptr;
    QRadioButton* m_minuscula = nullptr;
    QRadioButton* m_identico = nullptr;
    QFrame* m_panel = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancela = nullptr;
    QMenu* m_menu1 = nullptr;
    QMenu* m_menu2 = nullptr;
    QAction* m_pesquisar1 = nullptr;
    QAction* m_ok1 = nullptr;
    QAction* m_cancela1 = nullptr;
    QAction* m_localizar1 = nullptr;
    forms::KeyPreview* m_keys = nullptr;
};

} // namespace orbex
