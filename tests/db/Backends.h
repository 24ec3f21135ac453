#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QStringList>

namespace orbex::test {

// One driver under test: a session the test opens itself ("the other side", whose handle a
// connection adopts), plain statements run on that session without the layer, and the
// parameters with which a connection opens a session of its own on the same database.
// Table items(id INTEGER, amount DOUBLE, name VARCHAR(40), born <date-time>, photo BLOB) is
// created empty on construction; the embedded server keeps it in schema orbex.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual QString driver() const = 0;
    virtual void* otherSideHandle() = 0;
    // Runs a statement on the other side's session; throws std::runtime_error on failure.
    virtual void otherSideExec(const std::string& sql) = 0;
    // The single value of a one-row query, run on the other side's session.
    virtual std::string otherSideValue(const std::string& sql) = 0;
    virtual QStringList selfOpenParams() const = 0;
    // The items table as the connection's statements name it ("orbex.items" on the embedded
    // server), and as the other side's plain statements name it ("orbex__items" there).
    virtual QString items() const = 0;
    virtual std::string storedItems() const = 0;
    // A table (name, n_value) only the other side's session sees: on the embedded server the
    // session's own orbex.orbex_session, elsewhere a TEMP table made by makePrivateTable. The
    // statement's %1 becomes its name as the connection's statements name it, or as the
    // other side's plain statements name it.
    virtual void makePrivateTable() = 0;
    virtual QString privateTable(const char* sql) const = 0;
    virtual std::string storedPrivateTable(const char* sql) const = 0;
    // What the server's message says of a table that does not exist ("missing_table").
    virtual QString missingTableText() const = 0;

    static std::unique_ptr<Backend> create(const QString& driver);
};

} // namespace orbex::test
