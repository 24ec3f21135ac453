/*
 * Puts a table view over a QueryModel, with a footer strip below it, and keeps the view's current
 * row and the query's current record in step. Moves travel both ways: a new row in the table calls
 * moveTo on the query, and the query's rowChanged signal sets the table's current index. m_syncing
 * is raised meanwhile, so that one direction does not set off the other. A model reset restores
 * the current row, then the automatic widths, then the footer count.
 */
#include "controls/grid/DataGrid.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/ErrorHandling.h"

namespace orbex::grid {

// Splits the format by walking back from its end over pattern characters. For "Total:,0" the walk
// stops at ':', leaving the literal "Total:" and the pattern ",0"; 1234 then gives "Total:1,234"
// in a US English locale. A pattern character that ends the literal text is taken into the
// pattern.
QString formatCount(const QString& format, double value)
{
    static const QString patternChars = QStringLiteral("0#,.");
    int start = int(format.size());
    while (start > 0 && patternChars.contains(format.at(start - 1)))
        --start;
    const QString literal = format.left(start);
    const QString pattern = format.mid(start);
    QLocale locale;
    if (!pattern.contains(QLatin1Char(',')))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    // Counts what follows the first '.': "#,##0.00" has 8 characters and its '.' at index 5, so 8
    // - 5 - 1 = 2 decimals.
    const int decimals = dot < 0 ? 0 : int(pattern.size()) - dot - 1;
    return literal + locale.toString(value, 'f', decimals);
}

namespace {

// The strip under the rows that shows the footer text under its column.
class FooterBar : public QWidget
{
public:
    FooterBar(QTableView* table, QWidget* parent) : QWidget(parent), m_table(table)
    {
        setObjectName(QStringLiteral("footer"));
        setFixedHeight(fontMetrics().height() + 6);
    }

    void display(int column, const QString& text)
    {
        m_column = column;
        m_text = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        if (m_column < 0)
            return;
        const QHeaderView* h = m_table->horizontalHeader();
        // The section position is relative to the table's viewport and already includes scrolling;
        // adding the frame and the row header's width turns it into a position in this strip.
        const int x = m_table->frameWidth() + m_table->verticalHeader()->width()
                      + h->sectionViewportPosition(m_column);
        QRect r(x + 2, 1, std::max(h->sectionSize(m_column) - 4, 0), height() - 2);
        p.setPen(palette().buttonText().color());
        // A narrow column still shows the whole count.
        if (fontMetrics().horizontalAdvance(m_text) > r.width())
            r.setWidth(width() - r.left());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QTableView* m_table;
    int m_column = -1;
    QString m_text;
};

// Draws the check-box column's indicator in the middle of its cell.
class CheckDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // initStyleOption turns the indicator on because the cell has a check state. It is taken
        // off here so the style draws background and selection without a box of its own, and set
        // again below because the style needs it to work out the indicator's size.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem box = option;
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box,
                                                      widget);
        box.rect = QRect(QPoint(0, 0), indicator.size());
        box.rect.moveCenter(option.rect.center());
        box.state = box.state & ~QStyle::State_HasFocus;
        box.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    m_model = new QueryModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("table"));
    // Must come before the connections below: setModel creates the selection model they use, and
    // it connects the view to modelReset first, so the view is already reset when afterReset sets
    // the current row.
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setTabKeyNavigation(true);
    m_table->setShowGrid(true);
    m_table->setWordWrap(false);
    m_table->setSortingEnabled(false);
    QHeaderView* titles = m_table->horizontalHeader();
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView* indicator = m_table->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    indicator->setFixedWidth(14);
    indicator->setSectionsClickable(false);
    indicator->setDefaultAlignment(Qt::AlignCenter);

    auto* footer = new FooterBar(m_table, this);
    footer->hide();
    m_footer = footer;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    layout->addWidget(m_footer);
    setFocusProxy(m_table);
    m_table->setItemDelegate(new CheckDelegate(m_table));
    // Mouse events arrive at the viewport and keys at the table itself, so eventFilter has to
    // watch both.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);

    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        emit titleClicked(column,
                          m_model->query() && m_model->fieldIndex(column) >= 0
                              ? m_model->query()->field(m_model->fieldIndex(column)).fieldName()
                              : QString());
    });
    connect(m_table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(index.row()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::afterReset);
    // After a pause the view asks again for the rows it shows (on its next layout).
    connect(m_model, &QueryModel::fetchResumed, this, [this] {
        // Called by name because updateGeometries is protected, and queued so that it runs from
        // the event loop, not inside the call that lifted the pause.
        QMetaObject::invokeMethod(m_table, "updateGeometries", Qt::QueuedConnection);
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_footerField.isEmpty())
            updateFooter();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            ui::guarded(this, [this](const QModelIndex& current, const QModelIndex&) {
                // Done before the early return, so the row indicator also follows moves that came
                // from the query. An invalid index has row -1, which clears it.
                m_model->setIndicatorRow(current.row());
                db::Query* q = m_model->query();
                if (m_syncing || !q || !q->isActive() || !current.isValid())
                    return;
                // Query records count from 1 and grid rows from 0: row 4 is record 5.
                if (q->recNo() != current.row() + 1) {
                    m_syncing = true;
                    // Lowers the flag even when moveTo throws; left up, it would stop grid and
                    // query from following each other.
                    struct Reset
                    {
                        bool& flag;
                        ~Reset() { flag = false; }
                    } reset{m_syncing};
                    q->moveTo(current.row() + 1);
                }
            }));
    connect(titles, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid()
{
    // The base destructors drop connections only after this class's members are gone;
    // disconnecting here keeps followQuery from running in between.
    disconnect(m_rowConnection);
}

void DataGrid::setQuery(db::Query* query)
{
    // From here on the old query no longer moves the grid. The model rebuilds inside setQuery, so
    // afterReset has run before the new query's rowChanged is connected.
    disconnect(m_rowConnection);
    m_model->setQuery(query);
    if (query)
        m_rowConnection = connect(query, &db::Query::rowChanged, this, &DataGrid::followQuery);
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The query moved by itself (a window stepped through it): the grid's current row follows.
void DataGrid::followQuery()
{
    db::Query* q = m_model->query();
    if (m_syncing || !q || !q->isActive())
        return;
    const int row = q->recNo() - 1;
    // Record 101 with 100 rows held makes ensureRow fetch further. A record number of 0, or a row
    // that cannot be fetched, leaves the current row as it is.
    if (row < 0 || !m_model->ensureRow(row))
        return;
    m_syncing = true;
    // Keeps the user's column; without a current cell it is -1 and becomes 0.
    const int column = std::max(m_table->currentIndex().column(), 0);
    m_table->setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void DataGrid::afterReset()
{
    db::Query* q = m_model->query();
    if (q && q->isActive() && m_model->rowCount() > 0) {
        // An open query stands on its first row.
        m_syncing = true;
        m_table->setCurrentIndex(m_model->index(std::max(q->recNo() - 1, 0), 0));
        m_syncing = false;
    }
    // The rebuilt columns may have put the check box elsewhere, so its fixed width is set again.
    if (m_autoWidths)
        setAutoColumnWidths(true);
    updateFooter();
}

void DataGrid::setFooterCount(const QString& fieldName, const QString& format)
{
    m_footerField = fieldName;
    m_footerFormat = format;
    updateFooter();
}

QString DataGrid::footerText() const
{
    return m_footerText;
}

void DataGrid::updateFooter()
{
    auto* footer = static_cast<FooterBar*>(m_footer);
    const int column = m_model->columnOfField(m_footerField);
    if (m_footerField.isEmpty()) {
        m_footerText.clear();
        footer->hide();
        return;
    }
    footer->setVisible(true);
    db::Query* q = m_model->query();
    // Without an open result the strip stays visible but empty.
    if (!q || !q->isActive()) {
        m_footerText.clear();
        footer->display(column, m_footerText);
        return;
    }
    // The count is of every row, so the footer reads the whole result.
    if (!m_fetchingAll) {
        // Rows arriving during fetchAll re-enter this method through rowsInserted. The inner call
        // skips the fetch and shows the count so far; the outer one then writes the final count.
        m_fetchingAll = true;
        struct Reset
        {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_fetchingAll};
        m_model->fetchAll();
    }
    m_footerText = formatCount(m_footerFormat, m_model->rowCount());
    footer->display(column, m_footerText);
}

// Reports whether the query took the new value. The row test also rejects the -1 that currentRow
// gives when there is no current row.
bool DataGrid::toggleCheck(int row)
{
    const int column = m_model->columnOfField(m_model->checkField());
    if (column < 0 || row < 0 || row >= m_model->rowCount())
        return false;
    const QModelIndex index = m_model->index(row, column);
    const bool checked = m_model->data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    return m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A valid check state means the click hit the check-box column. The release is not consumed,
    // so the table still handles it.
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_table->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()
            && m_model->data(index, Qt::CheckStateRole).isValid())
            toggleCheck(index.row());
    } else if (watched == m_table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space is consumed only after a successful toggle; otherwise the table receives it as
        // usual.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier
            && toggleCheck(currentRow()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::fitColumnsToContents()
{
    // Cleared so that the next model reset does not bring the shared widths back.
    m_autoWidths = false;
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->resizeColumnsToContents();
}

void DataGrid::setAutoColumnWidths(bool on)
{
    m_autoWidths = on;
    QHeaderView* titles = m_table->horizontalHeader();
    // This sets the mode of all sections, so the check-box column's exception must follow it.
    // While the query is closed no such column is found, and afterReset applies the 41 pixels at
    // the next opening.
    titles->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    // A check box needs no share of the width.
    const int check = m_model->columnOfField(m_model->checkField());
    if (on && check >= 0) {
        titles->setSectionResizeMode(check, QHeaderView::Fixed);
        titles->resizeSection(check, 41);
    }
}

QSize DataGrid::sizeHint() const
{
    return QSize(320, 200);
}

} // namespace orbex::grid
