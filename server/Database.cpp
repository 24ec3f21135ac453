#include "server/Database.h"

#include <QFile>
#include <filesystem>
#include <stdexcept>

#include <sqlite3.h>

#include "server/PasswordHash.h"
#include "server/PrivateFile.h"
#include "server/SqliteHandles.h"

// The schema files are compiled into this library as Qt resources (outside any namespace,
// as the resource's initialiser is a global function).
static void initSchemaResources()
{
    Q_INIT_RESOURCE(orbex_schema);
}

namespace orbex::server {

namespace {

const char* kPasswordSetting = "role_password_hash";

void ensureResources()
{
    static const bool done = [] {
        initSchemaResources();
        return true;
    }();
    (void)done;
}

} // namespace

std::string schemaScript(const std::string& fileName)
{
    ensureResources();
    QFile file(QStringLiteral(":/orbex/schema/") + QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema file missing from the server library: " + fileName);
    return file.readAll().toStdString();
}

void execScript(sqlite3* db, const std::string& script)
{
    char* message = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

int schemaVersion(sqlite3* db)
{
    SqliteStatement stmt;
    int version = 0;
    if (prepareSqlite(db,
                      "SELECT value FROM main.orbex_server_settings "
                      "WHERE name = 'schema_version'",
                      stmt)
            == SQLITE_OK
        && sqlite3_step(stmt.get()) == SQLITE_ROW)
        version = sqlite3_column_int(stmt.get(), 0);
    return version;
}

void setRolePassword(sqlite3* db, const std::optional<std::string>& password)
{
    SqliteStatement stmt;
    if (password) {
        const std::string hash = hashPassword(*password);
        prepareSqlite(db,
                      "INSERT OR REPLACE INTO main.orbex_server_settings (name, value) "
                      "VALUES (?1, ?2)",
                      stmt);
        sqlite3_bind_text(stmt.get(), 1, kPasswordSetting, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt.get(), 2, hash.c_str(), -1, SQLITE_TRANSIENT);
    } else {
        prepareSqlite(db, "DELETE FROM main.orbex_server_settings WHERE name = ?1", stmt);
        sqlite3_bind_text(stmt.get(), 1, kPasswordSetting, -1, SQLITE_STATIC);
    }
    const int rc = sqlite3_step(stmt.get());
    stmt.reset(); // finalized before the message is read, as it always was
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("cannot store the role password: ")
                                 + sqlite3_errmsg(db));
}

std::optional<std::string> rolePasswordHash(sqlite3* db)
{
    SqliteStatement stmt;
    std::optional<std::string> hash;
    if (prepareSqlite(db, "SELECT value FROM main.orbex_server_settings WHERE name = ?1", stmt)
        == SQLITE_OK) {
        sqlite3_bind_text(stmt.get(), 1, kPasswordSetting, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt.get()) == SQLITE_ROW
            && sqlite3_column_type(stmt.get(), 0) != SQLITE_NULL)
            hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    }
    return hash;
}

namespace {

// Writes the schema into the new, empty file; the connection is closed when this returns or
// throws, before the caller removes a file left half made.
void fillNewDatabase(const std::string& file, const std::optional<std::string>& rolePassword)
{
    SqliteConnection db;
    if (openSqlite(file.c_str(), SQLITE_OPEN_READWRITE, db) != SQLITE_OK)
        throw std::runtime_error("cannot create " + file + ": "
                                 + (db ? sqlite3_errmsg(db.get()) : "out of memory"));
    execScript(db.get(), "PRAGMA journal_mode = WAL;");
    execScript(db.get(), "BEGIN;");
    execScript(db.get(), schemaScript("orbex.sql"));
    execScript(db.get(), schemaScript("wordings.sql"));
    execScript(db.get(), "INSERT INTO orbex_server_settings (name, value) VALUES "
                         "('schema_version', '"
                             + std::to_string(kSchemaVersion) + "');");
    setRolePassword(db.get(), rolePassword);
    execScript(db.get(), "COMMIT;");
}

} // namespace

void createDatabase(const std::string& file, const std::optional<std::string>& rolePassword)
{
    std::error_code ec;
    if (std::filesystem::exists(file, ec) || std::filesystem::is_symlink(file, ec))
        throw std::runtime_error("file already exists: " + file);
    // The embedded server has no accounts: the file's permissions are all that keeps other
    // users of the machine out. SQLite gives the -wal and -shm files the permissions of the
    // database file, so an owner-only file keeps them owner-only too.
    createPrivateFile(file);

    try {
        fillNewDatabase(file, rolePassword);
    } catch (...) {
        std::filesystem::remove(file, ec);
        std::filesystem::remove(file + "-wal", ec);
        std::filesystem::remove(file + "-shm", ec);
        throw;
    }
}

} // namespace orbex::server
