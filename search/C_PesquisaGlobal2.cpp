/*
 * Adds a two-row search panel with its own button to the common search dialog, and a call that
 * wraps a caller's statement, runs it and returns one column of the confirmed row. Open runs the
 * statement before the window appears, then fills the column list and sets m_palavra, which
 * showEvent reads to place the focus. Searches and title clicks are passed on to the base class.
 */
#include "search/C_PesquisaGlobal2.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/grid/DataGrid.h"
#include "db/Query.h"
#include "forms/FormKeys.h"
#include "ui/ErrorHandling.h"
#include "ui/ScopeGuard.h"

namespace orbex {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);

    m_pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), m_panel);
    m_pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    m_pesquisa->setAutoDefault(false);
    // The operators are the same for every call, so they are filled in once; Open only selects one
    // of them.
    m_combo2->addItems(search::operadores2());
    m_pesquisar1->setText(QStringLiteral("&Pesquisar"));
    m_localizar1->setText(QStringLiteral("&Localizar"));

    auto* grade = new QGridLayout(m_panel);
    grade->setContentsMargins(4, 2, 4, 2);
    grade->addWidget(m_combo1, 0, 0);
    grade->addWidget(m_combo2, 0, 1);
    // The word box spans columns 2 and 3, which leaves the search button under its right end.
    grade->addWidget(m_word, 0, 2, 1, 2);
    auto* modos = new QHBoxLayout;
    modos->addWidget(m_maiuscula);
    modos->addWidget(m_minuscula);
    modos->addWidget(m_identico);
    modos->addStretch(1);
    grade->addLayout(modos, 1, 0, 1, 3);
    grade->addWidget(m_pesquisa, 1, 3, Qt::AlignRight);
    grade->setColumnStretch(0, 3);
    grade->setColumnStretch(1, 2);
    grade->setColumnStretch(2, 4);

    empilhaPartes(this, {m_bar.panel, m_panel, m_grid}, m_grid);

    abreMenuEm(m_panel, m_menu2);
    connect(m_pesquisa, &QPushButton::clicked, this,
            ui::guarded(m_pesquisa, [this] { B_PesquisaClick(); }));
    ligaGrade(m_grid, [this](int, const QString& field) { DBGrid1TitleClick(field); });

    // Enter in any control of the search panel searches; elsewhere it confirms.
    ligaPesquisa([this](QWidget* focus) { return focus && m_panel->isAncestorOf(focus); },
                 [this] { Localizar1Click(); }, [this] { B_PesquisaClick(); });
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style)
{
    // The query is closed however the call ends, also when the server rejects the statement; the
    // result is read before that.
    const ui::ScopeGuard fecha([this] { m_query->close(); });

    m_query->close();
    m_query->setSql(search::montaSql(SQL));
    m_query->open();

    m_palavra = Style == pgWordSearch;
    m_pesquisa->setVisible(m_palavra);
    m_panel->setVisible(m_palavra);
    m_pesquisar1->setEnabled(m_palavra);
    if (m_palavra) {
        // The dialog can be called again with another statement, so the old column names go first.
        // The default position is selected after the names are in, since an empty list has nothing
        // to select.
        m_combo1->clear();
        m_combo1->addItems(nomesDasColunas());
        selecionaPosicao(m_combo1, DefaultField);
        selecionaPosicao(m_combo2, DefaultOperator);
    }
    centraNaTela(this);

    if (!executa())
        return QVariant();
    return valorDaColuna(ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    aplicaPesquisa();
}

void TF_PesquisaGlobal2::Localizar1Click()
{
    B_PesquisaClick();
    // An error in the search skips this line and leaves the focus in the panel.
    m_grid->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString& fieldName)
{
    ordenaPorTitulo(fieldName);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event)
{
    TF_PesquisaBase::showEvent(event);
    if (m_palavra) {
        m_word->setFocus();
        // A word already in the box is left unmarked, so typing adds to it instead of replacing
        // it.
        m_word->deselect();
    } else {
        m_grid->setFocus();
    }
}

} // namespace orbex
