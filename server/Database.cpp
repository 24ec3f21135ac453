#include "server/Database.h"

#include <QFile>
#include <filesystem>
#include <stdexcept>

#include <sqlite3.h>

#include "server/PasswordHash.h"
#include "server/PrivateFile.h"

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
    sqlite3_stmt* stmt = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db,
                           "SELECT value FROM main.orbex_server_settings "
                           "WHERE name = 'schema_version'",
                           -1, &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

void setRolePassword(sqlite3* db, const std::optional<std::string>& password)
{
    sqlite3_stmt* stmt = nullptr;
    if (password) {
        const std::string hash = hashPassword(*password);
        sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO main.orbex_server_settings (name, value) "
                           "VALUES (?1, ?2)",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, kPasswordSetting, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
    } else {
        sqlite3_prepare_v2(db, "DELETE FROM main.orbex_server_settings WHERE name = ?1", -1, &stmt,
                           nullptr);
        sqlite3_bind_text(stmt, 1, kPasswordSetting, -1, SQLITE_STATIC);
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("cannot store the role password: ")
                                 + sqlite3_errmsg(db));
}

std::optional<std::string> rolePasswordHash(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::string> hash;
    if (sqlite3_prepare_v2(db, "SELECT value FROM main.orbex_server_settings WHERE name = ?1", -1,
                           &stmt, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, kPasswordSetting, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            hash = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return hash;
}

void createDatabase(const std::string& file, const std::optional<std::string>& rolePassword)
{
    std::error_code ec;
    if (std::filesystem::exists(file, ec) || std::filesystem::is_symlink(file, ec))
        throw std::runtime_error("file already exists: " + file);
    // The embedded server has no accounts: the file's permissions are all that keeps other
    // users of the machine out. SQLite gives the -wal and -shm files the permissions of the
    // database file, so an owner-only file keeps them owner-only too.
    createPrivateFile(file);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string text = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        std::filesystem::remove(file, ec);
        throw std::runtime_error("cannot create " + file + ": " + text);
    }
    try {
        execScript(db, "PRAGMA journal_mode = WAL;");
        execScript(db, "BEGIN;");
        execScript(db, schemaScript("orbex.sql"));
        execScript(db, schemaScript("wordings.sql"));
        execScript(db, "INSERT INTO orbex_server_settings (name, value) VALUES "
                       "('schema_version', '"
                           + std::to_string(kSchemaVersion) + "');");
        setRolePassword(db, rolePassword);
        execScript(db, "COMMIT;");
    } catch (...) {
        sqlite3_close(db);
        std::filesystem::remove(file, ec);
        std::filesystem::remove(file + "-wal", ec);
        std::filesystem::remove(file + "-shm", ec);
        throw;
    }
    sqlite3_close(db);
}

} // namespace orbex::server
