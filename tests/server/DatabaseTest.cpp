/*
 * Creates fresh databases in temporary directories and checks what createDatabase leaves in them:
 * the tables and columns, their types, the stored role password and the file permissions. Each
 * test makes its own file, so no state passes from one test to the next. The checks reach that
 * file through a second connection held by Db, and through a SchemaCatalog built on that
 * connection, which translates dotted Oracle names to SQLite table names. kContract drives two of
 * the tests: one looks every listed name up, the other inserts a row using just those columns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <sqlite3.h>

#include "server/Database.h"
#include "server/SchemaCatalog.h"
#include "tests/support/TempDir.h"

using namespace orbex::server;

namespace {

// The tables and columns the module relies on, by their Oracle names.
const std::map<std::string, std::vector<std::string>> kContract = {
    {"orbex.orbex_session", {"name", "c_value", "n_value"}},
    {"orbex_fis.empresa", {"codigo_empresa", "razao_social", "logotipo"}},
    {"orbex_fis.inconsistencia_contabilizacao",
     {"codigo_empresa", "data", "chave", "especie", "documento", "descricao_erro"}},
    {"orbex_pcp.linha_producao",
     {"id_linha_producao", "codigo_empresa", "descricao", "ativa", "tipo_processo"}},
    {"orbex_pcp.tabela_pcp",
     {"id_tabela_pcp", "descricao", "data_programacao", "id_linha_producao"}},
    {"orbex_pcp.item_tabela_pcp", {"id_tabela_pcp", "id_ordem_venda", "sequencial_produto"}},
    {"orbex_pcp.pre_etiqueta",
     {"id_pre_etiqueta", "id_lote_separacao", "id_tabela_pcp", "sequencial_produto",
      "sequencia_etiqueta", "data_criacao", "usuario_criacao", "peso_liquido", "amostra",
      "data_coleta_amostra", "usuario_coleta_amostra"}},
    {"orbex_pcp.lote_separacao",
     {"id_lote_separacao", "sequencia_lote", "data_lote", "sequencial_produto"}},
    {"orbex_pcp.producao_automatica", {"id_pre_etiqueta", "id_lote_entrada"}},
    {"orbex_pcp.lote_entrada", {"id_lote_entrada", "numero_caixa", "peso"}},
    {"orbex_ven.produto",
     {"sequencial_produto", "codigo_produto", "descricao", "utiliza_pre_pesagem"}},
    {"orbex_ven.ordem_venda", {"id_ordem_venda", "descricao", "id_destino_abate"}},
    {"orbex_pec.destino_abate", {"id_destino_abate", "formatacao_lote"}},
};

// Owns one connection for its own lifetime. A temporary such as Db(file).scalar(...) therefore
// closes the file at the end of the full expression.
struct Db
{
    sqlite3* db = nullptr;
    explicit Db(const std::string& file)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database that
        // would hide the real cause.
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~Db() { sqlite3_close(db); }
    std::string scalar(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        std::string value = "<none>";
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                        ? "<null>"
                        : reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The text pointer belongs to the statement, so it has to be copied into value first.
        // Finalizing also matters for the destructor, because sqlite3_close refuses a connection
        // that still has open statements.
        sqlite3_finalize(stmt);
        return value;
    }
};

} // namespace

TEST(Database, NewDatabaseHoldsTheWholeContract)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("plant.db").toStdString();
    createDatabase(file, std::nullopt);
    Db db(file);
    // The session script runs on this same connection before the catalog is constructed, so that
    // the catalog can see what the script adds.
    execScript(db.db, schemaScript("session.sql"));
    const SchemaCatalog catalog(db.db);

    for (const auto& [table, columns] : kContract) {
        // An ASSERT, because looking for the columns of a missing table would only add noise.
        ASSERT_TRUE(catalog.hasTable(table)) << table;
        // Collecting names in a set makes the check one-way: additional columns and a different
        // column order pass, a missing column fails.
        std::set<std::string> have;
        for (const auto& column : catalog.columns(table))
            have.insert(column.first);
        for (const std::string& column : columns)
            EXPECT_TRUE(have.count(column)) << table << "." << column;
        // Upper-case names resolve the same.
        std::string upperName = table;
        // The cast to unsigned char is required, as std::toupper is undefined for negative char
        // values.
        for (char& c : upperName)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(catalog.storageName(upperName), catalog.storageName(table));
    }
    EXPECT_TRUE(catalog.hasTable("dual"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM dual"), "1");
    EXPECT_FALSE(catalog.hasTable("orbex_server_settings"));
    EXPECT_FALSE(catalog.hasTable("orbex.nao_existe"));
    EXPECT_EQ(schemaVersion(db.db), kSchemaVersion);
    // The comparison is done in SQL and yields 1 or 0, so 21 messages pass and 20 do not.
    EXPECT_EQ(db.scalar("SELECT count(*) > 20 FROM orbex__mensagem_erro"), "1");
}

TEST(Database, ColumnTypesComeFromTheDeclarations)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("plant.db").toStdString();
    createDatabase(file, std::nullopt);
    Db db(file);
    const SchemaCatalog catalog(db.db);
    std::map<std::string, ColumnType> types;
    for (const auto& [name, type] : catalog.columns("orbex_pcp.pre_etiqueta"))
        types[name] = type;
    EXPECT_EQ(types["id_pre_etiqueta"], ColumnType::Integer);
    EXPECT_EQ(types["data_criacao"], ColumnType::Date);
    EXPECT_EQ(types["peso_liquido"], ColumnType::Number);
    EXPECT_EQ(types["amostra"], ColumnType::Text);
    // Takes the last column, so this relies on the blob staying at the end of the company table.
    EXPECT_EQ(catalog.columns("orbex_fis.empresa").back().second, ColumnType::Blob);
}

TEST(Database, RowsNamingOnlyTheContractColumnsLoad)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("plant.db").toStdString();
    createDatabase(file, std::nullopt);
    Db db(file);
    execScript(db.db, schemaScript("session.sql"));
    const SchemaCatalog catalog(db.db);
    for (const auto& [table, columns] : kContract) {
        std::string names, values;
        // Builds matching lists of names and numbers. For orbex_fis.empresa they are
        // "codigo_empresa, razao_social, logotipo" and "1, 2, 3". A column outside the contract
        // that is NOT NULL and has no default would make the insert fail, which is what this test
        // is there to catch.
        for (std::size_t k = 0; k < columns.size(); ++k) {
            names += (k ? ", " : "") + columns[k];
            values += (k ? ", " : "") + std::to_string(k + 1);
        }
        const std::string sql = "INSERT INTO " + catalog.storageName(table) + " (" + names
                                + ") VALUES (" + values + ")";
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        // SQLite allocates the message and the caller frees it; freeing a null pointer does
        // nothing.
        sqlite3_free(message);
    }
}

TEST(Database, RefusesToOverwriteAFile)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("plant.db").toStdString();
    createDatabase(file, std::nullopt);
    // The row marks the file, and the connection is closed again before the second createDatabase
    // call.
    Db(file).scalar("INSERT INTO orbex_fis__empresa (codigo_empresa) VALUES (9)");
    EXPECT_THROW(createDatabase(file, std::nullopt), std::runtime_error);
    // A count of 1 shows that the refusal left the old content in place; a recreated file would
    // hold 0 companies.
    EXPECT_EQ(Db(file).scalar("SELECT count(*) FROM orbex_fis__empresa"), "1");
}

TEST(Database, RolePasswordIsKeptHashed)
{
    orbex::test::TempDir dir;
    const std::string file = dir.path("plant.db").toStdString();
    createDatabase(file, std::string("Sup3rSecreta"));
    Db db(file);
    const std::optional<std::string> hash = rolePasswordHash(db.db);
    ASSERT_TRUE(hash);
    // The clear text must not appear anywhere in the stored value, not even as a part of it.
    EXPECT_EQ(hash->find("Sup3rSecreta"), std::string::npos);
    // Passing nullopt removes the password, after which rolePasswordHash returns an empty
    // optional.
    setRolePassword(db.db, std::nullopt);
    EXPECT_FALSE(rolePasswordHash(db.db));
}

#ifndef _WIN32
#include <sys/stat.h>

#include "server/Demo.h"
#include "server/Session.h"

namespace {

// The permission bits of a file; -1 when it is missing.
int modeOf(const std::string& path)
{
    struct stat st
    { };
    // The mask drops the file type bits, leaving a value that compares directly with 0600. The -1
    // can't equal a real mode, so a missing file fails the check.
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The usual umask, which lets every user of the machine read new files.
class Umask
{
public:
    // umask sets the new mask and returns the previous one, which the destructor puts back. The
    // mask belongs to the whole process, so the object must live as long as files are being
    // created.
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) { }
    ~Umask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

} // namespace

TEST(Database, TheFileAndItsWalAndShmAreTheOwnersOnly)
{
    // Under 022 a file requested with 0666 comes out as 0644, so finding 0600 below shows that the
    // code narrows the mode itself and doesn't lean on a strict umask.
    const Umask umask(022);
    orbex::test::TempDir dir;
    const std::string file = dir.path("plant.db").toStdString();
    createDatabase(file, std::nullopt);
    EXPECT_EQ(modeOf(file), 0600);
    {
        // A session writing: SQLite makes the -wal and -shm files now.
        auto session = Session::open(file, {"ORBEX"});
        session->execute("insert into orbex_fis.empresa (codigo_empresa, razao_social) "
                         "values (9, 'Nove')");
        // Checked while the session is still open, because SQLite normally deletes both files when
        // the last connection closes.
        EXPECT_EQ(modeOf(file + "-wal"), 0600);
        EXPECT_EQ(modeOf(file + "-shm"), 0600);
    }

    DemoOptions options;
    options.samples = 10;
    options.rolePassword = "demo-password";
    const std::string demo = dir.path("demo.db").toStdString();
    createDemoDatabase(demo, options, {});
    EXPECT_EQ(modeOf(demo), 0600);
}
#endif
