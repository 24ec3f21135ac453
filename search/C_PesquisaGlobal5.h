#pragma once

#include "search/PesquisaBase.h"

namespace orbex {

// The module's general look-up dialog: lists the rows of a caller's SELECT, lets the user
// narrow them by a word compared with one column (operator and case mode) and re-sort them
// by a column title, and returns one column of the confirmed row. A search that finds one
// row confirms it at once. One shared instance is reused: the word and the case mode stay
// from one call to the next.
class TF_PesquisaGlobal5 : public TF_PesquisaBase
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Runs `SQL` (wrapped as an inline view between the filter and ordering markers) and
    // shows it modally. Returns column `ResultField` (1-based, a ROWID column counted) of
    // the confirmed row, typed as the column; a null variant when cancelled or no row is
    // current. A statement the server rejects leaves Open with the error, unshown.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField = QString());

    QToolButton* B_Localiza() const { return m_localiza; }
    int Tag() const { return m_tag; }

    // The search: the filter replaces the previous one, the order stays; one row found
    // confirms, several end the command silently on the first row.
    void B_LocalizaClick();
    // Enter in the word box: the search, then the focus to the grid.
    void Localizar1Click();
    void DBGrid1TitleClick(const QString& fieldName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* m_localiza = nullptr;
    int m_tag = 0;
};

} // namespace orbex
