#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "db/DateTime.h"
#include "db/Query.h"

namespace orbex::db {

// A prepared statement of one driver connection. Parameters are the statement's distinct
// bind names in order of first appearance; each is bound once however often it stands in
// the text. Values are read from the current row; a reader is only called for a column
// whose type fits it (the Field does the conversions between types). On NULL the number
// readers give 0 and text() an empty text, so a number is read with one call.
class Cursor
{
public:
    virtual ~Cursor() = default;

    virtual int paramCount() const = 0;
    virtual QString paramName(int index) const = 0;
    virtual void bindNull(int index) = 0;
    virtual void bindNumber(int index, double value) = 0;
    virtual void bindText(int index, const QString& value) = 0;
    virtual void bindDate(int index, DateTime value) = 0;

    // Runs the statement from the start with the current binds; positioned before row one.
    virtual void execute() = 0;
    // Next row; false after the last one.
    virtual bool fetch() = 0;
    virtual bool returnsRows() const = 0;
    virtual qint64 rowsAffected() const = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int index) const = 0;
    virtual FieldType columnType(int index) const = 0;

    virtual bool isNull(int index) const = 0;
    virtual double number(int index) const = 0;   // Float
    virtual qint64 integer(int index) const = 0;  // Integer, LargeInt, Boolean
    virtual QString text(int index) const = 0;    // Text, Memo, Unknown
    virtual QByteArray blob(int index) const = 0; // Blob
    virtual DateTime date(int index) const = 0;   // Date, Time, DateTime
};

// The driver side of one session: adopted (someone else's handle, never closed here) or own
// (opened from the parameter list and closed when this object goes).
class Connection
{
public:
    virtual ~Connection() = default;
    virtual std::unique_ptr<Cursor> prepare(const QString& sql) = 0;
    virtual void* nativeHandle() const = 0;
    virtual bool isOwn() const = 0;
};

// Driver factory: "embedded" and "odbc", matched without regard to case. Throws DatabaseError
// for an unknown driver, a handle that cannot be adopted or a session that cannot be opened.
std::unique_ptr<Connection> adoptConnection(const QString& driver, void* handle);
std::unique_ptr<Connection> openConnection(const QString& driver, const Database& database);

} // namespace orbex::db
