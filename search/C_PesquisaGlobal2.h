#pragma once

#include "search/PesquisaBase.h"

class QPushButton;

namespace orbex {

// The field and operator search dialog: like the search dialog it wraps a caller's
// statement, filters it by a word compared with a chosen column and sorts it by column
// title, but it has its own operator order, offers every column (ROWID too), runs the
// search from a button that is always enabled and never confirms by itself.
class TF_PesquisaGlobal2 : public TF_PesquisaBase
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // Column `ResultField` (1-based) of the confirmed row, or null when cancelled or when
    // no row is current. A statement the server rejects leaves Open with the error.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    QPushButton* B_Pesquisa() const { return m_pesquisa; }

    void B_PesquisaClick();
    // Enter in the search panel: the search, then the focus to the grid.
    void Localizar1Click();
    void DBGrid1TitleClick(const QString& fieldName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_pesquisa = nullptr;
    bool m_palavra = false; // the current call offers the search
};

} // namespace orbex
