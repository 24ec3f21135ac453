/*
 * Runs one session on its SQLite connection: it translates and caches statement texts, registers
 * server routines as SQL functions and carries out procedure calls. The SQL functions get back to
 * the session through the pointer given at registration. Company, NLS flag and role are plain
 * members, which callProcedure and setRole change and later calls read. The routines' own SQL goes
 * through cached, whose statements are shared by calls with the same text. gravaInconsistencia
 * copies pending rows into session tables, and zeraInconsistencia later deletes the pending rows
 * that were shown.
 */
#include "server/SessionImpl.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

#include "server/Database.h"
#include "server/NumberText.h"
#include "server/OracleDate.h"
#include "server/OracleStatement.h"
#include "server/PasswordHash.h"
#include "server/Routines.h"
#include "server/StatementPool.h"
#include "server/sql/Ascii.h"
#include "server/sql/SqliteError.h"

namespace orbex::server {

namespace {

constexpr std::size_t kMaxCachedTranslations = 2000;

// Whole numbers go back as INTEGER, so 12.0 turns into the text 12 and not 12.0, while 12.5 stays
// REAL. Below 9e15, just under 2^53, a double holds each whole number exactly, and the cast cannot
// overflow.
void resultNumber(sqlite3_context* ctx, std::optional<double> number)
{
    if (!number)
        sqlite3_result_null(ctx);
    else if (std::floor(*number) == *number && std::fabs(*number) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(*number));
    else
        sqlite3_result_double(ctx, *number);
}

// An empty string becomes NULL, matching RoutineValue::of on the way in. SQLITE_TRANSIENT makes
// SQLite copy the bytes, because the caller's string may be gone once the function returns.
void resultText(sqlite3_context* ctx, const std::optional<std::string>& text)
{
    if (!text || text->empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
}

// Runs a routine body, turning its failure into the SQL error of the statement.
template <typename Body> void guarded(sqlite3_context* ctx, Body body)
{
    // An exception must not unwind through SQLite's C code, which called the routine; a body that
    // can throw therefore has to run in here.
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

SessionImpl* sessionOf(sqlite3_context* ctx)
{
    return static_cast<SessionImpl*>(sqlite3_user_data(ctx));
}

} // namespace

RoutineValue RoutineValue::of(sqlite3_value* value)
{
    RoutineValue v;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        v.kind = RoutineValue::Kind::Integer;
        v.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        v.kind = RoutineValue::Kind::Real;
        v.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        // Text first, then the byte count: sqlite3_value_text may convert the encoding, and the
        // count must belong to the converted bytes. Going by the count also keeps what follows a
        // zero byte.
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        v.text.assign(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        // '' is NULL, as on Oracle.
        v.kind = v.text.empty() ? RoutineValue::Kind::Null : RoutineValue::Kind::Text;
        break;
    }
    case SQLITE_BLOB:
        v.kind = RoutineValue::Kind::Blob;
        v.text.assign(static_cast<const char*>(sqlite3_value_blob(value)),
                      static_cast<std::size_t>(sqlite3_value_bytes(value)));
        break;
    default: break;
    }
    return v;
}

std::optional<double> RoutineValue::asNumber() const
{
    switch (kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Integer: return static_cast<double>(integer);
    case Kind::Real: return real;
    default: break;
    }
    return numberFromText(text.c_str());
}

std::optional<std::string> RoutineValue::asText() const
{
    switch (kind) {
    case Kind::Null: return std::nullopt;
    case Kind::Integer: return std::to_string(integer);
    case Kind::Real: {
        char buffer[64];
        // 15 significant digits hide binary rounding: 0.1 + 0.2 is held as 0.30000000000000004 and
        // gives "0.3". Large values take an exponent, so 1e20 gives "1e+20".
        std::snprintf(buffer, sizeof buffer, "%.15g", real);
        return std::string(buffer);
    }
    default: return text;
    }
}

SessionImpl::SessionImpl(sqlite3* db, const SessionOptions& options)
    : m_db(db),
      m_user(sql::asciiUpper(options.user)),
      m_clockShiftHours(options.clockShiftHours),
      m_pool(std::make_shared<StatementPool>(db))
{
    // Session::open resolved the shift (ORBEX_SYSDATE_SHIFT_HOURS included) and checked it.
    try {
        execScript(m_db, schemaScript("session.sql"));
    } catch (const std::exception& e) {
        throw OracleError(1115, std::string("cannot set up the session: ") + e.what());
    }
    // The callbacks read the session at each call, so a change of the NLS flag reaches functions
    // already registered. They hold this, and the registration gets the address of m_context, so
    // the session must stay at its address while the connection is in use.
    m_context.sysdate = [this] { return sysdate(); };
    m_context.user = [this] { return m_user; };
    m_context.dateFormat = [this] { return std::string(m_nlsSet ? "DD/MM/YYYY" : "DD-MON-RR"); };
    sql::registerOracleFunctions(m_db, &m_context);
    registerRoutines();
    m_catalog = std::make_unique<SchemaCatalog>(m_db);
}

SessionImpl::~SessionImpl()
{
    m_cachedStatements.clear(); // finalized before the connection closes
    m_pool->close();
    sqlite3_close_v2(m_db);
}

double SessionImpl::sysdate() const
{
    return localNowDays(m_clockShiftHours);
}

std::shared_ptr<const sql::Translation> SessionImpl::translation(const std::string& oracleSql)
{
    const auto found = m_translations.find(oracleSql);
    if (found != m_translations.end())
        return found->second;
    auto made = std::make_shared<const sql::Translation>(sql::translate(oracleSql, *m_catalog));
    // A search dialog makes a new text per search; keep the cache from growing forever.
    if (m_translations.size() >= kMaxCachedTranslations)
        m_translations.clear();
    m_translations.emplace(oracleSql, made);
    return made;
}

std::unique_ptr<Statement> SessionImpl::prepare(const std::string& oracleSql)
{
    return std::make_unique<OracleStatement>(*this, translation(oracleSql));
}

void SessionImpl::execute(const std::string& oracleSql)
{
    std::unique_ptr<Statement> statement = prepare(oracleSql);
    statement->execute();
}

// Lends out a statement that is reset and has its parameters set to NULL. The map owns it, so
// callers must not finalize it. A second call with the same text restarts a run in progress.
sqlite3_stmt* SessionImpl::cached(const char* sql)
{
    SqliteStatement& stmt = m_cachedStatements[sql];
    if (!stmt) {
        const int rc = prepareSqlite(m_db, sql, stmt, SQLITE_PREPARE_PERSISTENT);
        if (rc != SQLITE_OK) {
            m_cachedStatements.erase(sql);
            throw sql::oracleErrorFrom(m_db, rc);
        }
    }
    sqlite3_reset(stmt.get());
    sqlite3_clear_bindings(stmt.get());
    return stmt.get();
}

void SessionImpl::setRole(const std::string& roleName, const std::string& password, bool identified)
{
    const std::string role = sql::asciiUpper(roleName);
    if (role != "ORBEX_USER")
        throw OracleError(1919, "role '" + role + "' does not exist");
    const std::optional<std::string> hash = rolePasswordHash(m_db);
    // With a stored hash the caller must identify with a matching password; without one the caller
    // must not identify at all. So a role that has no password refuses an identified request,
    // whatever password comes with it.
    const bool accepted = hash ? identified && verifyPassword(password, *hash) : !identified;
    if (!accepted)
        throw OracleError(1979, "missing or invalid password for role 'ORBEX_USER'");
    m_roleEnabled = true;
}

void SessionImpl::callProcedure(const std::string& routine, const std::vector<RoutineValue>& args)
{
    const std::string name = sql::asciiUpper(routine);
    auto expectArgs = [&](std::size_t count) {
        if (args.size() != count)
            throw OracleError(6550, "wrong number or types of arguments in call to '"
                                        + name.substr(name.rfind('.') + 1) + "'");
    };
    if (name == "ORBEX.PKG_ORBEX.SET_EMPRESA") {
        expectArgs(1);
        // NULL clears the company. Text that is no number throws in asNumber first, so the old
        // company stays.
        m_company = args[0].asNumber();
    } else if (name == "ORBEX.SET_NLS_PARAMETERS") {
        expectArgs(0);
        m_nlsSet = true;
    } else if (name == "ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA") {
        expectArgs(0);
        gravaInconsistencia();
    } else if (name == "ORBEX_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA") {
        expectArgs(0);
        zeraInconsistencia();
    } else {
        throw OracleError(6550, "identifier '" + name + "' must be declared");
    }
}

void SessionImpl::gravaInconsistencia()
{
    if (!m_company)
        return;
    // Pending rows of the company not yet shown in this session (a row the user deleted from
    // the session's table counts as not shown).
    sqlite3_stmt* pending = cached(
        "SELECT id_inconsistencia_pendente, codigo_empresa, data, chave, especie, documento, "
        "       descricao_erro "
        "  FROM main.orbex_fis__inconsistencia_pendente p "
        " WHERE codigo_empresa = ?1 "
        "   AND NOT EXISTS (SELECT 1 FROM temp.orbex_session_inconsistencia_origem o "
        "                     JOIN temp.orbex_fis__inconsistencia_contabilizacao c "
        "                       ON c.rowid = o.linha "
        "                    WHERE o.id_inconsistencia_pendente = p.id_inconsistencia_pendente) "
        " ORDER BY id_inconsistencia_pendente");
    sqlite3_bind_double(pending, 1, *m_company);
    // The rows are collected before the first insert because the query reads the same temp tables
    // the inserts change; inserting while stepping could alter what it still returns.
    std::vector<std::vector<sqlite3_value*>> rows;
    int rc;
    while ((rc = sqlite3_step(pending)) == SQLITE_ROW) {
        std::vector<sqlite3_value*> row;
        // A column value is valid only until the next step, so each is duplicated and must be
        // freed by release on every way out.
        for (int c = 0; c < 7; ++c)
            row.push_back(sqlite3_value_dup(sqlite3_column_value(pending, c)));
        rows.push_back(std::move(row));
    }
    sqlite3_reset(pending);
    auto release = [&] {
        for (auto& row : rows)
            for (sqlite3_value* v : row)
                sqlite3_value_free(v);
    };
    if (rc != SQLITE_DONE) {
        release();
        throw sql::oracleErrorFrom(m_db, rc);
    }
    try {
        for (const auto& row : rows) {
            sqlite3_stmt* insert = cached(
                "INSERT INTO temp.orbex_fis__inconsistencia_contabilizacao (codigo_empresa, "
                "data, chave, especie, documento, descricao_erro) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            for (int c = 1; c < 7; ++c)
                sqlite3_bind_value(insert, c, row[static_cast<std::size_t>(c)]);
            if ((rc = sqlite3_step(insert)) != SQLITE_DONE)
                throw sql::oracleErrorFrom(m_db, rc);
            const sqlite3_int64 line = sqlite3_last_insert_rowid(m_db);
            // SQLite can give the rowid of a deleted row to a new one, so a mapping left from a
            // row the user removed may already hold this linha; REPLACE lets the new one take its
            // place.
            sqlite3_stmt* origin = cached(
                "INSERT OR REPLACE INTO temp.orbex_session_inconsistencia_origem "
                "(linha, id_inconsistencia_pendente) VALUES (?1, ?2)");
            sqlite3_bind_int64(origin, 1, line);
            sqlite3_bind_value(origin, 2, row[0]);
            if ((rc = sqlite3_step(origin)) != SQLITE_DONE)
                throw sql::oracleErrorFrom(m_db, rc);
        }
    } catch (...) {
        release();
        throw;
    }
    release();
}

// The order matters: the first DELETE needs both session tables to find what was shown, so they
// are emptied after it. Say ids 1, 2 and 3 are pending, 1 and 2 were shown and the user removed
// the line of 2: only 1 is deleted, while 2 and 3 stay for a later gravaInconsistencia. The
// company is not tested, so rows shown under an earlier choice go too.
void SessionImpl::zeraInconsistencia()
{
    // The ones the user has been shown are done with; pending ones recorded meanwhile stay.
    for (const char* sql :
         {"DELETE FROM main.orbex_fis__inconsistencia_pendente "
          " WHERE id_inconsistencia_pendente IN "
          "   (SELECT o.id_inconsistencia_pendente "
          "      FROM temp.orbex_session_inconsistencia_origem o "
          "      JOIN temp.orbex_fis__inconsistencia_contabilizacao c ON c.rowid = o.linha)",
          "DELETE FROM temp.orbex_fis__inconsistencia_contabilizacao",
          "DELETE FROM temp.orbex_session_inconsistencia_origem"}) {
        sqlite3_stmt* stmt = cached(sql);
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw sql::oracleErrorFrom(m_db, rc);
    }
}

std::optional<std::string> SessionImpl::mensagemErro(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // The server:: prefix is needed because this member hides the free function of the same name.
    // The callback returns nothing when a code has no row or its wording is NULL.
    return server::mensagemErro(*text, [this](int code) -> std::optional<std::string> {
        sqlite3_stmt* stmt = cached("SELECT mensagem FROM main.orbex__mensagem_erro "
                                    "WHERE codigo_erro = ?1");
        sqlite3_bind_int(stmt, 1, code);
        std::optional<std::string> wording;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            wording = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_reset(stmt);
        return wording;
    });
}

int SessionImpl::permissaoEmpresa(std::optional<double> company)
{
    if (!company)
        return 0;
    sqlite3_stmt* stmt = cached("SELECT 1 FROM main.orbex__usuario_empresa "
                                "WHERE upper(usuario) = ?1 AND codigo_empresa = ?2");
    // m_user is in upper case since the constructor, which is why the query raises usuario to
    // upper case too; otherwise a name stored in lower case would not match.
    sqlite3_bind_text(stmt, 1, m_user.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 2, *company);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    // No row is an answer, 0; other codes are failures and must not pass for a missing permission.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw sql::oracleErrorFrom(m_db, rc);
    return rc == SQLITE_ROW ? 1 : 0;
}

void SessionImpl::registerRoutines()
{
    auto add = [this](const char* routine, int args, int flags,
                      void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
        // The argument count is part of the registration: a call with another number of arguments
        // fails when the statement is prepared. The this pointer becomes the user data that
        // sessionOf reads.
        const std::string name = sql::routineSqlName(routine);
        const int rc = sqlite3_create_function_v2(m_db, name.c_str(), args, SQLITE_UTF8 | flags,
                                                  this, fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw sql::oracleErrorFrom(m_db, rc);
    };

    add("ORBEX.PKG_ORBEX.GET_EMPRESA", 0, 0, [](sqlite3_context* ctx, int, sqlite3_value**) {
        resultNumber(ctx, sessionOf(ctx)->currentCompany());
    });
    add("ORBEX.PERMISSAO_EMPRESA", 1, 0, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        guarded(ctx, [&] {
            sqlite3_result_int(
                ctx, sessionOf(ctx)->permissaoEmpresa(RoutineValue::of(argv[0]).asNumber()));
        });
    });
    add("ORBEX.PKG_ERRO.MENSAGEM_ERRO", 1, 0, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        guarded(ctx, [&] {
            resultText(ctx, sessionOf(ctx)->mensagemErro(RoutineValue::of(argv[0]).asText()));
        });
    });
    // SQLITE_DETERMINISTIC promises the same result for the same arguments and lets SQLite reuse
    // it within a statement. The routines above read session state or tables and must not carry
    // the flag.
    add("ORBEX_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE", 4, SQLITE_DETERMINISTIC,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        guarded(ctx, [&] {
            const RoutineValue date = RoutineValue::of(argv[0]);
            std::optional<double> days;
            // The date comes as date text or as a number of days. NULL and '' both pass as no
            // date, since RoutineValue::of has turned '' into Null; text that does not parse
            // raises an error instead of counting as no date.
            if (date.kind == RoutineValue::Kind::Text) {
                days = parseDateTime(date.text);
                if (!days)
                    throw OracleError(1858, "a non-numeric character was found where a "
                                            "numeric was expected");
            } else {
                days = date.asNumber();
            }
            resultText(ctx, etiquetaLote(days, RoutineValue::of(argv[1]).asText(),
                                         RoutineValue::of(argv[2]).asNumber(),
                                         RoutineValue::of(argv[3]).asText()));
        });
    });
}

} // namespace orbex::server
