#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "db/DateTime.h"

namespace orbex::db {

class Database;

enum class FieldType {
    Unknown,
    Integer,  // 32-bit
    LargeInt, // 64-bit
    Float,
    Text,
    Memo, // long text
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
};

enum class ParamType { Unknown, Date, Float, Text };

// A named statement parameter; each name is bound once however often it stands in the
// statement. Names match without regard to case.
class Param
{
public:
    QString name() const { return m_name; }
    ParamType type() const { return m_type; }
    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; }

    void setAsDate(DateTime value);
    void setAsFloat(double value);
    void setAsString(const QString& value);
    void clear(); // NULL, type kept

    explicit Param(const QString& name = {}) : m_name(name) { }

private:
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};

struct QueryState;

// One column of the current row. Reads are cheap: values come straight from the driver's
// current row unless the field holds a local edit. How a value is shown is for the layer
// that shows it (db/DisplayText.h).
class Field
{
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    QString fieldName() const { return m_name; }
    int index() const { return m_index; }
    FieldType dataType() const { return m_type; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& label) { m_label = label; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    bool isNull() const;
    QVariant value() const; // invalid QVariant for NULL; DateTime as double days
    double asFloat() const; // NULL gives 0
    qint32 asInteger() const;
    qint64 asLargeInt() const;
    QString asString() const; // NULL gives ""
    DateTime asDateTime() const;
    QByteArray asBlob() const;

    // A local edit of the current row's value; it never reaches the database.
    void setValue(const QVariant& value);

private:
    friend class Query;
    Field(QueryState* state, int index, const QString& name, FieldType type)
        : m_state(state), m_index(index), m_name(name), m_type(type)
    { }

    QueryState* m_state;
    int m_index;
    QString m_name;
    FieldType m_type;
    QString m_label;
    bool m_visible = true;
};

// A statement on a named connection, with named parameters and record navigation.
// Rows are fetched from the server as they are read, never all at once; rows already
// read are kept (so first() and prior() work) unless the query is unidirectional.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void setDatabaseName(const QString& alias); // resolved on open, case-insensitively
    QString databaseName() const;

    // The statement as lines (joined with newlines when sent). Changing it closes the query
    // and rebuilds the parameter list, keeping values of names that remain.
    QStringList sql() const;
    void setSql(const QStringList& lines);
    void addSql(const QString& line);
    void clearSql();

    int paramCount() const;
    Param& param(int index);
    Param& paramByName(const QString& name); // DatabaseError when absent
    Param* findParam(const QString& name);

    void open();    // runs a statement that returns rows; positioned on the first
    void execSql(); // runs a statement that returns none
    void close();
    bool isActive() const;
    int rowsAffected() const;

    // Navigation.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recNo() const; // 1-based; 0 when empty
    void moveTo(int recNo);
    // Rows fetched so far, or all of them after last().
    int recordCount() const;

    // Rows already read, addressed by their 1-based number without moving the current row
    // (what a grid reads while it paints). Not for unidirectional queries.
    // Reads rows from the server until `count` are held or the result ends; how many are held.
    int fetchUpTo(int count);
    bool isFetchedAll() const;                     // the result has been read to its end
    QVariant rowValue(int recNo, int index) const; // as Field::value
    void setRowValue(int recNo, int index, const QVariant& value); // a local edit

    void setUniDirectional(bool on); // no row cache: first() after next() is refused
    bool isUniDirectional() const;

    int fieldCount() const;
    Field& field(int index);
    const Field& field(int index) const;
    Field& fieldByName(const QString& name); // DatabaseError when absent
    Field* findField(const QString& name);

    // Runs after every successful open.
    void setAfterOpen(std::function<void(Query&)> hook);

    Database* database() const;

signals:
    void opened();
    void closed();
    void rowChanged(); // current row moved

protected:
    // Track whether anyone listens to rowChanged: reading a million rows should not pay
    // for a million signal emissions nobody receives.
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void notifyRowChanged();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orbex::db
