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

    static std::unique_ptr<Backend> create(const QString& driver);
};

} // namespace orbex::test
