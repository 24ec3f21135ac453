#pragma once

#include <QStringList>

#include "forms/C_Form5.h"

class QPrinter;

namespace orbex::forms {

// The statement lines re-sorted by one field, using the module's marker lines: everything
// from the last line containing "/* Clausula ORDER BY */" on is dropped (when there is no
// such line, "/* Clausula WHERE */" is appended first), then the ORDER BY marker and
// `ORDER BY "<field>"` (a double quote in the name doubled) are appended.
QStringList ordenarPorCampo(const QStringList& lines, const QString& fieldName);

// Shows the busy cursor for its lifetime (also when leaving by an exception).
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Base of consultation windows: B_Sair plus `B_Localiza` ("&Localizar"), `b_detalhe`
// ("&Detalhes"), `b_imprime` ("&Imprime") and the hidden `b_grafico` ("&Gráfico"); only
// B_Localiza has a behaviour of its own, the others are for derived windows to connect.
// CliqueTitulo re-sorts a grid's query by a clicked column.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QToolButton* B_Localiza() const { return m_localiza; }
    QToolButton* b_detalhe() const { return m_detalhe; }
    QToolButton* b_imprime() const { return m_imprime; }
    QToolButton* b_grafico() const { return m_grafico; }

    // Re-sorts `query` (anything with sql(), setSql(QStringList) and open(), as
    // db::Query) by the field shown in the clicked column and opens it again. Meant for a
    // grid header's sectionClicked, connected through ui::guarded: a failing open reaches
    // the error handling with the new ordering lines kept and the cursor restored.
    template <typename Query> void CliqueTitulo(Query& query, const QString& fieldName)
    {
        BusyCursor busy;
        query.setSql(ordenarPorCampo(query.sql(), fieldName));
        query.open();
    }

    // The printer-selection dialog offered to derived windows (through the UI services).
    bool PrintDialog1(QPrinter& printer);

protected:
    // Takes the focus off the focused control, so its exit handling runs; the window
    // itself keeps the focus.
    virtual void B_LocalizaClick(QObject* sender);

private:
    QToolButton* m_localiza = nullptr;
    QToolButton* m_detalhe = nullptr;
    QToolButton* m_imprime = nullptr;
    QToolButton* m_grafico = nullptr;
};

} // namespace orbex::forms
