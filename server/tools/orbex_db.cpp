// orbex-db: the embedded Orbex server's command-line tool. Creates empty or demo databases
// and runs Oracle-dialect scripts against them, one script as one transaction.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "server/Database.h"
#include "server/Demo.h"
#include "server/OracleDate.h"
#include "server/PrivateFile.h"
#include "server/ScriptSplitter.h"
#include "server/Session.h"
#include "server/sql/Ascii.h"
#include "server/sql/OracleError.h"

using namespace orbex::server;

namespace {

// Printed by main on standard output when help is asked for, and on standard error, after the
// message, for a command line it cannot follow.
const char* kUsage =
    "usage:\n"
    "  orbex-db create FILE [--role-password-file PATH]\n"
    "  orbex-db demo FILE [--samples N] [--seed S] [--last-day DD/MM/YYYY]\n"
    "                     [--role-password-file PATH]\n"
    "  orbex-db sql FILE [--user NAME] [--company N] [--clock-shift HOURS]\n"
    "                    [--text NAME=VALUE] [--number NAME=VALUE] [--date NAME=DD/MM/YYYY]\n"
    "                    (-f SCRIPT | -e STATEMENT) [--csv]\n"
    "  orbex-db role-password FILE [--role-password-file PATH]\n"
    "The role password comes from the file given, else from ORBEX_ROLE_PASSWORD.\n";

// A command line that cannot be followed: reported with the usage text, exit status 2.
struct UsageError
{
    // Shown after the "orbex-db: " prefix that main adds. The type does not derive from
    // std::exception, so a handler for that class does not take it and main needs a separate one.
    std::string message;
};

// The command line after the program name, taken apart piece by piece; whatever is left
// at the end is an error.
class Arguments
{
public:
    // The program name is left out. With nothing after it the list is empty, and command() reports
    // that.
    Arguments(int argc, char** argv) : m_args(argv + 1, argv + argc) { }

    // Takes whatever stands first, so it must run before file(), which does the same with the next
    // argument. For "sql a.db -e X" the two calls leave "-e X" for the options.
    std::string command()
    {
        if (m_args.empty())
            throw UsageError{"no command given"};
        std::string c = m_args.front();
        m_args.erase(m_args.begin());
        return c;
    }
    std::string file()
    {
        // The search is pinned to position 0, so it tests only for a leading "-". The file must
        // therefore stand directly after the command, ahead of the options.
        if (m_args.empty() || m_args.front().rfind("-", 0) == 0)
            throw UsageError{"no database file given"};
        std::string f = m_args.front();
        m_args.erase(m_args.begin());
        return f;
    }
    // Takes out the first occurrence of the option together with its value, so calling it again
    // finds the next one, which bindOptions relies on. The value may begin with "-", as in
    // "--clock-shift -3". An empty result means the option was not given.
    std::optional<std::string> option(const std::string& name)
    {
        for (std::size_t k = 0; k < m_args.size(); ++k) {
            if (m_args[k] != name)
                continue;
            if (k + 1 >= m_args.size())
                throw UsageError{name + " needs a value"};
            std::string value = m_args[k + 1];
            // The end of the range is exclusive: this removes positions k and k + 1, both known to
            // exist after the check above.
            m_args.erase(m_args.begin() + static_cast<long>(k),
                         m_args.begin() + static_cast<long>(k) + 2);
            return value;
        }
        return std::nullopt;
    }
    // Removes one occurrence only. A flag given twice leaves the second for finish() to report.
    bool flag(const std::string& name)
    {
        for (std::size_t k = 0; k < m_args.size(); ++k)
            if (m_args[k] == name) {
                m_args.erase(m_args.begin() + static_cast<long>(k));
                return true;
            }
        return false;
    }
    // Must come after the command has asked for all its options, since anything not yet taken
    // counts as an error, and before the command touches a database, so that a mistyped option
    // changes nothing.
    void finish() const
    {
        if (!m_args.empty())
            throw UsageError{"unexpected argument: " + m_args.front()};
    }

private:
    // What has not been taken yet, in command-line order.
    std::vector<std::string> m_args;
};

// A finite number (NaN and infinities are no numbers here).
double numberOption(const std::string& name, const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod leaves `end` at the first character it did not use, so "12x" fails on the "x". Empty
    // text would pass that test with the value 0, hence its own check. "1e999" overflows to
    // infinity and is refused by isfinite.
    if (text.empty() || *end || !std::isfinite(value))
        throw UsageError{name + " is not a number: " + text};
    return value;
}

// The largest script -f reads, and the longest role password file.
constexpr std::size_t kMaxScriptBytes = std::size_t(64) << 20;
// The password is read with `firstLineOnly`, so this bounds the first line rather than the whole
// file: a 20-byte line followed by 10000 more bytes is accepted.
constexpr std::size_t kMaxPasswordFileBytes = 4096;

// The file's text, refused when it holds more than `limit` bytes (a device such as
// /dev/zero never ends). With `firstLineOnly`, reading stops at the first line's end.
std::string readFile(const std::string& path, std::size_t limit, const char* what,
                     bool firstLineOnly = false)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::string text;
    char buffer[65536];
    // A short last read puts the stream in a failed state but still delivers bytes, so gcount
    // decides, not the stream. A file of 100000 bytes arrives as 65536 and then 34464 bytes, and
    // the loop ends after the second piece is stored.
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        std::string_view piece(buffer, static_cast<std::size_t>(got));
        if (firstLineOnly) {
            // Stopping at "\r" as well keeps a Windows line end out of the result.
            const std::size_t end = piece.find_first_of("\r\n");
            if (end != std::string_view::npos) {
                piece = piece.substr(0, end);
                // A first line that is too long is not returned here; it falls through to the
                // limit check below, which throws.
                if (text.size() + piece.size() <= limit)
                    return text.append(piece);
            }
        }
        // Checked before the piece is appended, so `text` never grows past the limit.
        if (text.size() + piece.size() > limit)
            throw std::runtime_error(std::string(what) + " " + path + " is longer than "
                                     + std::to_string(limit) + " bytes: it was not read");
        text.append(piece);
    }
    // Reaching the end of the file sets other flags; only bad() tells a real read error from a
    // normal end.
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return text;
}

// The role password: from a file (its first line) or from ORBEX_ROLE_PASSWORD. Never from
// the command line, where other users of the machine could read it.
std::optional<std::string> rolePassword(Arguments& args)
{
    // The file wins over the environment. Once the option is given, a file that cannot be used is
    // an error and the variable is not tried instead.
    if (std::optional<std::string> path = args.option("--role-password-file")) {
        const std::string text = readFile(*path, kMaxPasswordFileBytes, "the role password file",
                                          true);
        // Also true of a file that begins with a line end, since reading stops there.
        if (text.empty())
            throw std::runtime_error("the role password file is empty: " + *path);
        return text;
    }
    // A variable that is set but empty counts as not given. Each command decides what a missing
    // password means: create goes on without one, demo has one generated, and role-password
    // refuses.
    if (const char* env = std::getenv("ORBEX_ROLE_PASSWORD"); env && *env)
        return std::string(env);
    return std::nullopt;
}

// ------------------------------------------------------------------------ output

std::size_t displayWidth(const std::string& text)
{
    std::size_t width = 0;
    // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a
    // character. "ã" is the two bytes C3 A3 and counts as 1, so columns with accents stay aligned.
    for (unsigned char c : text)
        width += (c & 0xC0) != 0x80;
    return width;
}

// The cell as printed, or nothing for NULL. Both forms of output print NULL as an empty cell, so
// it cannot be told from empty text there.
std::optional<std::string> cellText(const Statement& st, int column, bool csv)
{
    if (st.isNull(column))
        return std::nullopt;
    switch (st.columnType(column)) {
    case ColumnType::Date: return formatDateTime(st.date(column));
    case ColumnType::Blob: {
        const auto bytes = st.blob(column);
        // The table shows only the size, as the content could be of any length; CSV carries the
        // whole content in hexadecimal.
        if (!csv)
            return "<BLOB " + std::to_string(bytes.size()) + " bytes>";
        static const char hex[] = "0123456789ABCDEF";
        std::string out;
        // High half of the byte first: 3F gives "3F", so the text has twice as many characters as
        // the blob has bytes.
        for (std::byte b : bytes) {
            out += hex[static_cast<unsigned>(b) >> 4];
            out += hex[static_cast<unsigned>(b) & 15];
        }
        return out;
    }
    default: return std::string(st.text(column));
    }
}

// Quotes only the fields that need it, doubling each quote inside: a"b becomes "a""b".
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Expects a statement already executed and reads it to its end.
void printQuery(Statement& st, bool csv)
{
    const int columns = st.columnCount();
    if (csv) {
        for (int c = 0; c < columns; ++c)
            std::cout << (c ? "," : "") << csvField(st.columnName(c));
        std::cout << "\r\n";
        // CSV needs no column widths, so each row is written as it is read and the result is never
        // held in memory.
        while (st.next()) {
            for (int c = 0; c < columns; ++c)
                std::cout << (c ? "," : "") << csvField(cellText(st, c, true).value_or(""));
            std::cout << "\r\n";
        }
        return;
    }
    // A column is as wide as its widest cell, which is known only after the last row, so the table
    // form keeps all rows before printing any.
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::vector<std::size_t> widths(static_cast<std::size_t>(columns));
    std::vector<bool> right(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        // Starting from the title's width keeps the headings whole, even when there are no rows.
        widths[static_cast<std::size_t>(c)] = displayWidth(st.columnName(c));
        const ColumnType type = st.columnType(c);
        right[static_cast<std::size_t>(c)] = type == ColumnType::Integer
                                             || type == ColumnType::Number;
    }
    while (st.next()) {
        std::vector<std::optional<std::string>> row;
        for (int c = 0; c < columns; ++c) {
            row.push_back(cellText(st, c, false));
            if (row.back())
                widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)],
                                                               displayWidth(*row.back()));
        }
        rows.push_back(std::move(row));
    }
    // The subtraction is unsigned and cannot wrap, because each width is the maximum over the
    // title and all cells of that column. In a number column of width 5, "42" gets three spaces
    // before it; other types get them after.
    auto cell = [&](const std::string& text, int c) {
        const std::size_t pad = widths[static_cast<std::size_t>(c)] - displayWidth(text);
        return right[static_cast<std::size_t>(c)] ? std::string(pad, ' ') + text
                                                  : text + std::string(pad, ' ');
    };
    for (int c = 0; c < columns; ++c)
        std::cout << (c ? " " : "") << cell(st.columnName(c), c);
    std::cout << "\n";
    for (int c = 0; c < columns; ++c)
        std::cout << (c ? " " : "") << std::string(widths[static_cast<std::size_t>(c)], '-');
    std::cout << "\n";
    for (const auto& row : rows) {
        for (int c = 0; c < columns; ++c)
            std::cout << (c ? " " : "") << cell(row[static_cast<std::size_t>(c)].value_or(""), c);
        std::cout << "\n";
    }
    std::cout << "(" << rows.size() << (rows.size() == 1 ? " row)\n" : " rows)\n");
}

// The first run of letters, in upper case; anything before it is skipped. " commit work" gives
// "COMMIT", and text without letters gives an empty word.
std::string firstWord(const std::string& text)
{
    std::string word;
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += sql::asciiUpper(c);
        else if (!word.empty())
            break;
    }
    return word;
}

// ------------------------------------------------------------------------ commands

int runCreate(Arguments& args)
{
    const std::string file = args.file();
    const std::optional<std::string> password = rolePassword(args);
    args.finish();
    createDatabase(file, password);
    std::cout << "created " << file
              << (password ? " (role ORBEX_USER password set)\n"
                           : " (role ORBEX_USER has no password: set one with role-password)\n");
    return 0;
}

// Reads and checks all options first, then builds the database, and writes the password file last.
// Options that are not given keep the defaults of DemoOptions.
int runDemo(Arguments& args)
{
    const std::string file = args.file();
    DemoOptions options;
    if (auto samples = args.option("--samples")) {
        const double n = numberOption("--samples", *samples);
        // The range is tested first because converting a double that does not fit into long long
        // is undefined. The conversion then drops any fraction, so 2.5 becomes 2, differs and is
        // refused.
        if (n < 0 || n > 1e9 || n != static_cast<double>(static_cast<long long>(n)))
            throw UsageError{"--samples must be a whole number from 0 to 1000000000"};
        options.samples = static_cast<std::int64_t>(n);
    }
    if (auto seed = args.option("--seed")) {
        // Digits only: a whole number from 0 to 18446744073709551615.
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
        // refuse a good seed.
        errno = 0;
        const unsigned long long value = std::strtoull(seed->c_str(), &end, 10);
        // strtoull itself accepts leading spaces and a sign, and would turn "-1" into
        // 18446744073709551615. Requiring a digit in front rules both out.
        if (seed->empty() || !std::isdigit(static_cast<unsigned char>(seed->front())) || *end
            || errno == ERANGE)
            throw UsageError{"--seed must be a whole number from 0 to 18446744073709551615: "
                             + *seed};
        options.seed = static_cast<std::uint64_t>(value);
    }
    if (auto last = args.option("--last-day")) {
        options.lastDay = parseDateTime(*last);
        if (!options.lastDay)
            throw UsageError{"--last-day is not a date DD/MM/YYYY: " + *last};
    }
    options.rolePassword = rolePassword(args);
    args.finish();

    // Where a generated role password will go is checked first, so that a demo of an hour is
    // not made for nothing; it is written only when the demo is complete.
    const std::string secretFile = file + ".role-password";
    if (!options.rolePassword)
        checkReplaceable(secretFile);

    const auto started = std::chrono::steady_clock::now();
    // Progress notes go to standard error, leaving only the summary on standard output.
    const DemoSummary s = createDemoDatabase(
        file, options, [](const std::string& note) { std::cerr << "orbex-db: " << note << "\n"; });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (s.rolePasswordGenerated) {
        // Kept out of the terminal (and of any log that captures it): a file only its owner
        // reads, beside the database.
        try {
            // The line end is not part of the password: readFile stops before it, so this file can
            // be given back with --role-password-file.
            writePrivateFile(secretFile, s.rolePassword + "\n");
        } catch (...) {
            // A demo whose role password is lost is of no use: nothing is kept.
            std::error_code ec;
            // The forms taking an error code do not throw, so a failed or needless removal cannot
            // replace the error being reported. "-wal" and "-shm" are the files SQLite keeps
            // beside a database in write-ahead logging mode.
            std::filesystem::remove(file, ec);
            std::filesystem::remove(file + "-wal", ec);
            std::filesystem::remove(file + "-shm", ec);
            throw;
        }
    }
    std::cout << "created " << file << " in " << seconds << " s\n"
              << "  companies " << s.companies << ", lines " << s.lines << ", products "
              << s.products << ", sales orders " << s.salesOrders << "\n"
              << "  PCP tables " << s.pcpTables << ", lots " << s.lots << ", pre-labels "
              << s.preLabels << ", samples " << s.samples << ", boxes " << s.boxes << "\n"
              << "  production days " << formatDateTime(s.firstDay).substr(0, 10) << " to "
              << formatDateTime(s.lastDay).substr(0, 10) << "\n"
              << "  users ORBEX and DEMO see companies 1 and 2, CONSULTA company 1\n";
    if (s.rolePasswordGenerated)
        std::cout << "  role ORBEX_USER password: generated, written to " << secretFile
                  << " (readable by its owner only)\n";
    else
        std::cout << "  role ORBEX_USER password: the one given\n";
    return 0;
}

int runRolePassword(Arguments& args)
{
    const std::string file = args.file();
    const std::optional<std::string> password = rolePassword(args);
    args.finish();
    if (!password)
        throw UsageError{"give the new password in ORBEX_ROLE_PASSWORD or --role-password-file"};
    // The owner returned by openDatabaseFile is a temporary that lives until the end of this
    // statement, so the pointer from get() stays valid during the call.
    setRolePassword(openDatabaseFile(file).get(), password);
    std::cout << "role ORBEX_USER password changed\n";
    return 0;
}

// A value given on the command line for a bind parameter of the statements.
struct Bind
{
    // Decides which member bindValues uses: `text` for Text, `value` for the other two.
    enum class Kind { Text, Number, Date } kind;
    std::string name; // upper case
    std::string text;
    // The number itself, or for a date the day count from parseDateTime. It stays 0 for Text.
    double value = 0;
};

// --text, --number and --date, each as often as wanted.
std::vector<Bind> bindOptions(Arguments& args)
{
    std::vector<Bind> binds;
    // The options are collected kind by kind, not in command-line order: "--number A=1 --text B=x"
    // yields B and then A.
    for (const auto& [option, kind] :
         {std::pair{"--text", Bind::Kind::Text}, std::pair{"--number", Bind::Kind::Number},
          std::pair{"--date", Bind::Kind::Date}}) {
        while (std::optional<std::string> given = args.option(option)) {
            // Only the first "=" separates, so "F=a=b" gives the name F and the value "a=b".
            const std::size_t eq = given->find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError{std::string(option) + " needs NAME=VALUE"};
            Bind bind{kind, given->substr(0, eq), given->substr(eq + 1)};
            if (!bind.name.empty() && bind.name[0] == ':')
                bind.name.erase(0, 1);
            // bindValues compares names exactly, so they are brought to one form here: ":empresa",
            // "empresa" and "EMPRESA" all become "EMPRESA".
            bind.name = sql::asciiUpper(bind.name);
            if (kind == Bind::Kind::Number) {
                bind.value = numberOption(option, bind.text);
            } else if (kind == Bind::Kind::Date) {
                const std::optional<double> days = parseDateTime(bind.text);
                if (!days)
                    throw UsageError{std::string(option)
                                     + " is not a date DD/MM/YYYY: " + bind.text};
                bind.value = *days;
            }
            binds.push_back(std::move(bind));
        }
    }
    return binds;
}

// Goes by name, so the same binds serve every statement of a script. A bind that a statement does
// not mention is passed over, and a parameter without a bind is left as it is.
void bindValues(Statement& st, const std::vector<Bind>& binds)
{
    for (int p = 0; p < st.paramCount(); ++p) {
        for (const Bind& b : binds) {
            if (b.name != st.paramName(p))
                continue;
            switch (b.kind) {
            case Bind::Kind::Text: st.bindText(p, b.text); break;
            case Bind::Kind::Number: st.bindNumber(p, b.value); break;
            case Bind::Kind::Date: st.bindDate(p, b.value); break;
            }
        }
    }
}

// Checks the options, then reads and splits the script, and only then opens the session, so a bad
// option or an unreadable script is reported before the database is opened.
int runSql(Arguments& args)
{
    const std::string file = args.file();
    SessionOptions options;
    options.user = args.option("--user").value_or("ORBEX");
    std::optional<double> company;
    if (auto c = args.option("--company"))
        company = numberOption("--company", *c);
    if (auto shift = args.option("--clock-shift")) {
        options.clockShiftHours = numberOption("--clock-shift", *shift);
        if (std::fabs(options.clockShiftHours) > kMaxClockShiftHours)
            throw UsageError{"--clock-shift must be a number of hours from -"
                             + std::to_string(long(kMaxClockShiftHours)) + " to "
                             + std::to_string(long(kMaxClockShiftHours)) + ": " + *shift};
    }
    const std::optional<std::string> scriptFile = args.option("-f");
    const std::optional<std::string> statement = args.option("-e");
    const bool csv = args.flag("--csv");
    const std::vector<Bind> binds = bindOptions(args);
    args.finish();
    // Equal means both were given or neither was.
    if (scriptFile.has_value() == statement.has_value())
        throw UsageError{"give either -f SCRIPT or -e STATEMENT"};
    const std::string script = scriptFile ? readFile(*scriptFile, kMaxScriptBytes, "the script")
                                          : *statement;
    const std::vector<ScriptStatement> statements = splitScript(script);

    std::unique_ptr<Session> session = Session::open(file, options);
    if (company) {
        // Runs before the script's transaction and outside the try block, so a failure here
        // reaches main and is reported without a script line. Without --company the call is not
        // made at all.
        std::unique_ptr<Statement> set = session->prepare(
            "BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(:empresa); END;");
        set->bindNumber(0, *company);
        set->execute();
    }

    // Stays outside the try block, so the rollback below is reached only when a transaction has
    // begun.
    session->beginTransaction();
    // The line of the statement last started, for the error message. If the final commit fails, it
    // still names the last statement.
    int line = 0;
    try {
        for (const ScriptStatement& s : statements) {
            line = s.line;
            const std::string word = firstWord(s.text);
            if (word == "COMMIT")
                continue; // the script commits as a whole at its end
            // Thrown into the handler below, so this ends the script and undoes it like any other
            // error.
            if (word == "ROLLBACK")
                throw OracleError(2089, "ROLLBACK is not allowed inside a script: "
                                        "nothing of the script was kept");
            // Statements are prepared one at a time as they are reached. If the third one fails,
            // the output of the first two has already been printed, although their changes are
            // undone.
            std::unique_ptr<Statement> st = session->prepare(s.text);
            bindValues(*st, binds);
            st->execute();
            if (st->returnsRows()) {
                printQuery(*st, csv);
            } else if (!csv) {
                // Row counts are left out with --csv, which keeps standard output to the CSV
                // alone.
                const std::int64_t n = st->rowsAffected();
                std::cout << n << (n == 1 ? " row" : " rows") << " affected\n";
            }
        }
        session->commit();
    } catch (const std::exception& e) {
        session->rollback();
        // Puts the results printed so far ahead of the error when both streams go to the same
        // place.
        std::cout.flush();
        std::cerr << "orbex-db: line " << line << ": " << e.what() << "\n"
                  << "orbex-db: nothing of the script was kept\n";
        // Returned rather than rethrown, as main would print the error a second time.
        return 1;
    }
    return 0;
}

} // namespace

// Exit status 0 means success, 1 a command that failed while running, and 2 a command line that
// could not be followed.
int main(int argc, char** argv)
{
    try {
        Arguments args(argc, argv);
        const std::string command = args.command();
        if (command == "create")
            return runCreate(args);
        if (command == "demo")
            return runDemo(args);
        if (command == "sql")
            return runSql(args);
        if (command == "role-password")
            return runRolePassword(args);
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
        throw UsageError{"unknown command: " + command};
    } catch (const UsageError& e) {
        std::cerr << "orbex-db: " << e.message << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "orbex-db: " << e.what() << "\n";
        return 1;
    }
}
