/*
 * Fills a new database file with an invented meat plant: companies, products, lines, sales orders,
 * lots, pre-labels and weighed boxes. createDemoDatabase creates the file under a temporary name,
 * lets DemoBuilder write everything in one transaction and gives the file its final name once it
 * is complete. The builder first decides which lines work on which days, then writes the fixed
 * data, then each line-day, taking ids from counters it holds so that rows can refer to one
 * another without reading back. Random streams are keyed by seed, line, company and date, so the
 * same options and last day repeat the same plant; a generated password is the exception.
 */
#include "server/Demo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QRandomGenerator>
#include <sqlite3.h>

#include "server/Database.h"
#include "server/OracleDate.h"
#include "server/SqliteHandles.h"

namespace orbex::server {

namespace {

// A small deterministic generator (splitmix64): the same seed gives the same plant.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }
    // Adds an odd constant to the state and scrambles the result. An odd step visits all 2^64
    // states before repeating, and unsigned overflow simply wraps.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n-1, so below(3) is 0, 1 or 2. n must be positive: zero would divide by zero, and
    // a negative n would turn into a huge unsigned number.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but never reaches 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // Takes one draw whatever p is, so changing a probability does not by itself shift the draws
    // that follow.
    bool chance(double p) { return unit() < p; }

private:
    std::uint64_t m_state;
};

std::uint64_t mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b)
{
    Random r(seed ^ (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full));
    r.next();
    return r.next();
}

// Prepared INSERT with positional values.
class Insert
{
public:
    // Compiles the statement once for many rows; the persistent flag tells SQLite that it will be
    // kept and reused. The connection is borrowed and must outlive this object.
    Insert(sqlite3* db, const char* sql) : m_db(db)
    {
        if (prepareSqlite(db, sql, m_statement, SQLITE_PREPARE_PERSISTENT) != SQLITE_OK)
            throw std::runtime_error(std::string("demo: ") + sqlite3_errmsg(db));
        m_stmt = m_statement.get();
    }
    // Positions start at 1, as in ?1. The binding methods return the object so that a row can be
    // written as one chain ending in run().
    Insert& i(int n, std::int64_t v)
    {
        sqlite3_bind_int64(m_stmt, n, v);
        return *this;
    }
    Insert& d(int n, double v)
    {
        sqlite3_bind_double(m_stmt, n, v);
        return *this;
    }
    Insert& t(int n, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so temporaries and reused buffers
        // may be passed.
        sqlite3_bind_text(m_stmt, n, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& null(int n)
    {
        sqlite3_bind_null(m_stmt, n);
        return *this;
    }
    Insert& b(int n, const std::vector<unsigned char>& v)
    {
        sqlite3_bind_blob(m_stmt, n, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Writes the row and makes the statement ready for the next one; SQLite refuses new bindings
    // on a stepped statement until it is reset. The reset keeps the bound values, so an optional
    // column must be set to null explicitly or it repeats the previous row's value.
    void run()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            throw std::runtime_error(std::string("demo: ") + sqlite3_errmsg(m_db));
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3* m_db;
    SqliteStatement m_statement;
    sqlite3_stmt* m_stmt = nullptr; // m_statement's, for the many calls below
};

// A 24-bit Windows bitmap: the company's logo, a red shield with a white band.
std::vector<unsigned char> makeLogo()
{
    const int width = 160, height = 64;
    // Bitmap rows are padded to a multiple of four bytes. 160 pixels need 480 bytes and no
    // padding; 161 would need 483, rounded up to 484.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int imageBytes = rowBytes * height;
    // 54 bytes are the 14-byte file header plus the 40-byte info header. The vector starts zeroed,
    // so header fields not set below are 0.
    std::vector<unsigned char> bmp(54 + static_cast<std::size_t>(imageBytes), 0);
    // Writes the low byte first, as the format asks, whatever the byte order of the machine.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[static_cast<std::size_t>(at + k)] = static_cast<unsigned char>(v >> (8 * k));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height means that rows are stored from the bottom up: y = 0 is the lowest row of
    // the picture.
    put32(22, height);
    // Colour planes and bits per pixel are 16-bit fields; only their low bytes are set, the high
    // ones stay 0.
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, static_cast<std::uint32_t>(imageBytes));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char r = 255, g = 255, b = 255;
            const int cx = x - 32, cy = y - 32;
            // A filled circle of radius 28 around (32, 32), tested with squared distances to avoid
            // a root.
            const bool shield = cx * cx + cy * cy < 28 * 28;
            const bool band = y >= 28 && y < 36;
            const bool bar = x > 70 && x < 150 && ((y > 38 && y < 46) || (y > 18 && y < 26));
            if (shield && !band) {
                r = 170;
                g = 20;
                b = 30;
            } else if (bar) {
                r = 40;
                g = 40;
                b = 90;
            }
            const std::size_t at = 54 + static_cast<std::size_t>(y * rowBytes + x * 3);
            // The format stores blue first, then green, then red.
            bmp[at] = b;
            bmp[at + 1] = g;
            bmp[at + 2] = r;
        }
    }
    return bmp;
}

// An entry's position in kProducts plus one becomes its sequencial_produto, so reordering the
// table renumbers the products.
struct Product
{
    const char* code;
    const char* description;
    // The middle of the net weights drawn in fillCell; 0 for products that are not pre-weighed,
    // which never get a pre-label there.
    double nominalKg;
    bool preWeighed;
};

// The pre-weighed products must stay together at the front, because fillCell picks only from the
// first kPreWeighed entries.
const std::array<Product, 28> kProducts = {{
    {"10101", "Picanha Bovina Resfriada", 18.5, true},
    {"10102", "Alcatra Bovina Resfriada", 22.0, true},
    {"10103", "Contrafilé Bovino Resfriado", 24.0, true},
    {"10104", "Filé Mignon Bovino Resfriado", 16.0, true},
    {"10105", "Maminha Bovina Resfriada", 17.5, true},
    {"10106", "Fraldinha Bovina Resfriada", 19.0, true},
    {"10107", "Cupim Bovino Resfriado", 20.0, true},
    {"10108", "Patinho Bovino Resfriado", 25.0, true},
    {"10109", "Coxão Mole Bovino Resfriado", 26.0, true},
    {"10110", "Coxão Duro Bovino Resfriado", 26.0, true},
    {"10111", "Lagarto Bovino Resfriado", 21.0, true},
    {"10112", "Músculo Bovino Resfriado", 23.0, true},
    {"10113", "Acém Bovino Resfriado", 27.0, true},
    {"10114", "Paleta Bovina Resfriada", 27.5, true},
    {"10115", "Costela Bovina Resfriada", 28.0, true},
    {"10116", "Peito Bovino Resfriado", 25.5, true},
    {"20101", "Picanha Bovina Congelada", 18.0, true},
    {"20102", "Contrafilé Bovino Congelado", 24.0, true},
    {"20103", "Alcatra Bovina Congelada", 22.0, true},
    {"20104", "Carne Industrial 80 CL Congelada", 27.0, true},
    {"20105", "Recorte Bovino Congelado", 25.0, true},
    {"20106", "Fígado Bovino Congelado", 20.0, true},
    {"20107", "Língua Bovina Congelada", 19.0, true},
    {"30101", "Carcaça Bovina Inteira", 0, false},
    {"30102", "Sebo Bovino Industrial", 0, false},
    {"30103", "Osso Bovino", 0, false},
    {"30104", "Couro Bovino Salgado", 0, false},
    {"30105", "Farinha de Carne e Ossos", 0, false},
}};
// Must equal the number of leading entries marked as pre-weighed; change it together with the
// table.
constexpr int kPreWeighed = 23; // the first 23 products

struct Destination
{
    const char* description;
    const char* format; // nullptr: none
};
// The position plus one is the id_destino_abate, and kCustomers refers to these positions. A new
// destination therefore belongs at the end, or the customers' indexes must be adapted.
const std::array<Destination, 5> kDestinations = {{
    {"Mercado Interno", "DDMMAA-PPPPP-SSS"},
    {"União Europeia", "JJJAA-PPPPPP-SSSS"},
    {"China", "AAAAMMDD/PPPPP/SSS"},
    {"Chile", "LAAJJJ-SSS"},
    {"Sem Destino Definido", nullptr},
}};

struct Customer
{
    const char* name;
    int destination; // index into kDestinations
};
const std::array<Customer, 10> kCustomers = {{
    {"Supermercados Paulista Ltda", 0},
    {"Distribuidora Sul Carnes", 0},
    {"Atacadão Central de Alimentos", 0},
    {"Rede Boi Bom Açougues", 0},
    {"Hamburg Fleischimport GmbH", 1},
    {"Rotterdam Meat Trading B.V.", 1},
    {"Shanghai Golden Foods Co.", 2},
    {"Guangzhou Prime Beef Ltd.", 2},
    {"Carnes Andinas S.A.", 3},
    {"Cliente Avulso", 4},
}};

// fillCell draws an index with the literal 6, and with the literal 3 for the collectors below;
// adding a name takes effect only when that number changes too.
const std::array<const char*, 6> kOperators = {"JSILVA", "MSOUZA", "APEREIRA",
                                               "RLIMA",  "FCOSTA", "LOLIVEIRA"};
const std::array<const char*, 3> kCollectors = {"CQUALIDADE", "TSANTOS", "BALMEIDA"};

constexpr int kMaxDays = 626; // about two years of Mondays to Saturdays
// The number of producing lines until kMaxDays no longer suffices; build adds lines only after
// that.
constexpr int kBaseLines = 4;
// The mean of the 4 to 12 samples that build draws for a line-day. It is a double so that the
// divisions in build keep their fraction until they are rounded up.
constexpr double kSamplesPerLineDay = 8;

// sql::dayOfWeek counts from Sunday as 1.
bool isSunday(long long day)
{
    return sql::dayOfWeek(day) == 1;
}

std::string dateText(double day)
{
    const CivilDateTime v = fromDays(day);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", v.day, v.month, v.year);
    return text;
}

// Draws from the system's generator and not from the seeded one, so the password differs between
// runs with equal options. The alphabet leaves out l, I, O, 0 and 1, which are easily confused in
// print.
std::string randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // A letter first, so that the password also works unquoted after IDENTIFIED BY.
    const int letters = 49; // the alphabet's letters come before its digits
    std::string password;
    // The upper bound is exclusive: 49 for the first character, then 57, which is the array's size
    // without its terminating zero.
    for (int i = 0; i < 16; ++i)
        password += alphabet[QRandomGenerator::system()->bounded(
            i == 0 ? letters : static_cast<int>(sizeof alphabet - 1))];
    return password;
}

void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before it is freed and the exception
        // carries the copy.
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("demo: " + text);
    }
}

// The work of one line on one day, planned by build and written by fillCell.
struct Cell
{
    long long day;
    // Counted from 0; the id_linha_producao is this plus one.
    int line;
    // At least 1, as build plans a line-day only while samples are still wanted.
    int samples;
};

// Writes the plant into an open, empty database inside one transaction: the fixed data
// first, then line-day by line-day, oldest first.
class DemoBuilder
{
public:
    // Keeps references to the options and the summary, so both must outlive the builder. The
    // summary's lastDay must be set before build is called; the counts are added to it along the
    // way.
    DemoBuilder(sqlite3* db, const DemoOptions& options, DemoSummary& summary)
        : m_db(db), m_options(options), m_summary(summary)
    { }

    void build(const std::function<void(const std::string&)>& progress);

private:
    void fixedData(int sampleLines);
    std::int64_t salesOrder(int company, long long week, Random& random);
    void fillCell(const Cell& cell);

    sqlite3* m_db;
    const DemoOptions& m_options;
    DemoSummary& m_summary;

    // Ids are handed out here and not by the database, starting at 1, which relies on the tables
    // being empty.
    std::int64_t m_nextTable = 1, m_nextItem = 1, m_nextLot = 1, m_nextLabel = 1;
    // m_boxNumber is raised before use, so the first box is number 100001.
    std::int64_t m_nextBox = 1, m_nextProduction = 1, m_nextOrder = 1, m_boxNumber = 100000;
    // The sales orders of each company and week, made by salesOrder when first asked for.
    std::map<std::pair<int, long long>, std::vector<std::int64_t>> m_ordersOfWeek;
    std::map<std::pair<long long, int>, int> m_lotSequence; // (day, product) -> last
    // The company of each producing line, by index from 0. fixedData fills it, so it has to run
    // before fillCell.
    std::vector<int> m_lineCompany;

    // Exist only while build writes the line-days; salesOrder and fillCell use them without a
    // check.
    std::unique_ptr<Insert> m_order, m_table, m_item, m_lot, m_label, m_box, m_production;
};

// Writes what does not depend on daily work: companies, permissions, destinations, products, lines
// and pending inconsistencies. sampleLines is the number of lines that will produce samples.
void DemoBuilder::fixedData(int sampleLines)
{
    Insert company(m_db, "INSERT INTO orbex_fis__empresa (codigo_empresa, razao_social, "
                         "nome_fantasia, logotipo) VALUES (?1, ?2, ?3, ?4)");
    company.i(1, 1).t(2, "Frigorífico Orbex Ltda").t(3, "Orbex Matriz").b(4, makeLogo()).run();
    company.i(1, 2).t(2, "Orbex Alimentos Filial Sul Ltda").t(3, "Orbex Sul").null(4).run();
    company.i(1, 3).t(2, "Frigorífico Vale Verde S.A.").t(3, "Vale Verde").null(4).run();
    m_summary.companies = 3;

    // The demo users see companies 1 and 2, not 3; CONSULTA sees company 1 only.
    Insert permission(m_db, "INSERT INTO orbex__usuario_empresa (usuario, codigo_empresa) "
                            "VALUES (?1, ?2)");
    for (const char* user : {"ORBEX", "DEMO"})
        for (int c : {1, 2})
            permission.t(1, user).i(2, c).run();
    permission.t(1, "CONSULTA").i(2, 1).run();

    Insert destination(m_db, "INSERT INTO orbex_pec__destino_abate (id_destino_abate, "
                             "descricao, formatacao_lote) VALUES (?1, ?2, ?3)");
    for (std::size_t k = 0; k < kDestinations.size(); ++k) {
        destination.i(1, static_cast<std::int64_t>(k + 1)).t(2, kDestinations[k].description);
        // Without the null, "Sem Destino Definido" would keep the format bound for Chile in the
        // round before.
        if (kDestinations[k].format)
            destination.t(3, kDestinations[k].format);
        else
            destination.null(3);
        destination.run();
    }

    Insert product(m_db, "INSERT INTO orbex_ven__produto (sequencial_produto, codigo_produto, "
                         "descricao, utiliza_pre_pesagem) VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t k = 0; k < kProducts.size(); ++k)
        product.i(1, static_cast<std::int64_t>(k + 1))
            .t(2, kProducts[k].code)
            .t(3, kProducts[k].description)
            .i(4, kProducts[k].preWeighed ? 1 : 0)
            .run();
    m_summary.products = static_cast<std::int64_t>(kProducts.size());

    // Sample lines first (ids 1..n): companies 1, 2, 1, 2, ... and every fifth one of
    // company 3; then lines without samples of other kinds, and inactive ones.
    Insert line(m_db, "INSERT INTO orbex_pcp__linha_producao (id_linha_producao, "
                      "codigo_empresa, descricao, ativa, tipo_processo) "
                      "VALUES (?1, ?2, ?3, ?4, ?5)");
    // For k = 0 to 9 the companies are 1, 2, 1, 2, 3, 2, 1, 2, 1, 3. With the usual four lines
    // company 3 therefore has no producing line.
    for (int k = 0; k < sampleLines; ++k) {
        const int companyCode = k % 5 == 4 ? 3 : (k % 2 == 0 ? 1 : 2);
        m_lineCompany.push_back(companyCode);
        char name[64];
        std::snprintf(name, sizeof name, "Desossa %02d", k + 1);
        line.i(1, k + 1).i(2, companyCode).t(3, name).i(4, 1).t(5, "D").run();
    }
    struct Other
    {
        int company;
        const char* name;
        int active;
        const char* type;
    };
    const Other others[] = {
        {1, "Abate Bovinos", 1, "A"},        {1, "Miúdos", 1, "M"},
        {1, "Desossa Antiga", 0, "D"},       {2, "Abate Bovinos Sul", 1, "A"},
        {2, "Embalagem Secundária", 1, "E"}, {2, "Desossa Reserva", 0, "D"},
        {3, "Abate Vale Verde", 1, "A"},
    };
    // The other lines continue the numbering: after four sample lines they get ids 5 to 11, and
    // the last id is also the total count.
    int id = sampleLines;
    for (const Other& o : others)
        line.i(1, ++id).i(2, o.company).t(3, o.name).i(4, o.active).t(5, o.type).run();
    m_summary.lines = id;

    Insert pending(m_db, "INSERT INTO orbex_fis__inconsistencia_pendente (codigo_empresa, "
                         "data, chave, especie, documento, descricao_erro) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    const double day = std::floor(m_summary.lastDay);
    pending.i(1, 1)
        .d(2, day)
        .i(3, 51020)
        .t(4, "NF-e Saída")
        .t(5, "000123456")
        .t(6, "Conta contábil não informada para o CFOP 5101 do produto 10101.")
        .run();
    pending.i(1, 1)
        .d(2, day - 1)
        .i(3, 51021)
        .t(4, "NF-e Entrada")
        .t(5, "000009876")
        .t(6, "Centro de custo inativo na data do lançamento.")
        .run();
    // Whole sentences are appended until the text has at least 300 bytes, which makes one
    // description far longer than the other two.
    std::string longText = "Lançamento sem contrapartida: ";
    while (longText.size() < 300)
        longText += "a soma dos débitos difere da soma dos créditos do lote contábil; ";
    pending.i(1, 2)
        .d(2, day)
        .i(3, 61001)
        .t(4, "Conhecimento")
        .t(5, "CT-e 4455")
        .t(6, longText)
        .run();
}

// Returns one of the five sales orders of a company's week, creating them on the first request.
// Their customers come from a stream keyed by company and week, so they do not depend on which
// line asks first; only the choice among the five uses the caller's stream.
std::int64_t DemoBuilder::salesOrder(int company, long long week, Random& random)
{
    // The map inserts an empty list for an unknown pair, and empty means not created yet.
    std::vector<std::int64_t>& orders = m_ordersOfWeek[{company, week}];
    if (orders.empty()) {
        // The offset of 1000 keeps these keys apart from the small line indexes with which
        // fillCell seeds its own streams.
        Random weekly(mix(m_options.seed, 1000 + static_cast<std::uint64_t>(company),
                          static_cast<std::uint64_t>(week)));
        for (int k = 0; k < 5; ++k) {
            const Customer& customer = kCustomers[static_cast<std::size_t>(
                weekly.below(static_cast<int>(kCustomers.size())))];
            const std::int64_t id = m_nextOrder++;
            char description[120];
            std::snprintf(description, sizeof description, "PV %06lld - %s",
                          static_cast<long long>(id), customer.name);
            // A week is a block of seven day numbers, and the orders are issued three days before
            // it starts. Day 20000 gives week 2857, which starts on day 19999, so the issue date
            // is day 19996.
            m_order->i(1, id)
                .t(2, description)
                .i(3, customer.destination + 1)
                .i(4, company)
                .d(5, static_cast<double>(week * 7 - 3))
                .run();
            orders.push_back(id);
        }
        m_summary.salesOrders += 5;
    }
    return orders[static_cast<std::size_t>(random.below(static_cast<int>(orders.size())))];
}

// Writes one line-day: its PCP table, then for each product the order items, a lot, the lot's
// pre-labels and their boxes. Draws are taken in sequence, so an added or moved draw changes the
// rest of this line-day, but not the random values of others.
void DemoBuilder::fillCell(const Cell& cell)
{
    Random random(mix(m_options.seed, static_cast<std::uint64_t>(cell.line),
                      static_cast<std::uint64_t>(cell.day)));
    const int company = m_lineCompany[static_cast<std::size_t>(cell.line)];
    const double day = static_cast<double>(cell.day);

    const std::int64_t table = m_nextTable++;
    char description[96];
    std::snprintf(description, sizeof description, "PCP Desossa %02d - %s", cell.line + 1,
                  dateText(day).c_str());
    m_table->i(1, table).t(2, description).d(3, day).i(4, cell.line + 1).run();
    ++m_summary.pcpTables;

    // Each line works a fixed range of the pre-weighed products; 3 to 5 of them a day.
    const int productCount = 3 + random.below(3);
    std::vector<int> products;
    // Repeats a draw until the products differ. A line has eight candidates and needs at most
    // five, so the loop can end; line index 4 starts at 20 and wraps around to 20, 21, 22, 0, 1,
    // 2, 3, 4.
    while (static_cast<int>(products.size()) < productCount) {
        const int p = (cell.line * 5 + random.below(8)) % kPreWeighed;
        if (std::find(products.begin(), products.end(), p) == products.end())
            products.push_back(p);
    }
    // Deals the samples out at random, so a product may receive none.
    std::vector<int> samplesOf(products.size(), 0);
    for (int s = 0; s < cell.samples; ++s)
        ++samplesOf[static_cast<std::size_t>(random.below(productCount))];

    const long long week = cell.day / 7;
    for (std::size_t k = 0; k < products.size(); ++k) {
        const int product = products[k];
        const std::int64_t sequencial = product + 1;
        // One item per sales order; about a third of the products go to two orders.
        const std::int64_t firstOrder = salesOrder(company, week, random);
        m_item->i(1, m_nextItem++)
            .i(2, table)
            .i(3, firstOrder)
            .i(4, sequencial)
            .d(5, 50 + random.below(400))
            .run();
        // With five orders a week, one second draw in five hits the first order again and is
        // dropped. A product thus never has two items for the same order in one table, and about
        // 26 in 100 end up with two.
        if (random.chance(0.33)) {
            const std::int64_t second = salesOrder(company, week, random);
            if (second != firstOrder)
                m_item->i(1, m_nextItem++)
                    .i(2, table)
                    .i(3, second)
                    .i(4, sequencial)
                    .d(5, 50 + random.below(400))
                    .run();
        }

        const std::int64_t lot = m_nextLot++;
        // Counts lots per day and product over all lines, starting at 1. Line indexes 0 and 1
        // share products 5 to 7; when both work one of these on the same day, the lower line gets
        // sequence 1 and the other 2.
        const int sequence = ++m_lotSequence[{cell.day, product}];
        m_lot->i(1, lot).i(2, sequence).d(3, day).i(4, sequencial).run();
        ++m_summary.lots;

        // Samples and the other pre-labels of the lot, in the order they were printed.
        const int samples = samplesOf[k];
        // Three samples give seven pre-labels. Even a product without samples gets one, and there
        // is always a place left that is not a sample.
        const int labels = samples * 2 + 1;
        std::vector<bool> isSample(static_cast<std::size_t>(labels), false);
        // Advances only when a free place was hit, so exactly the wanted number is marked; this
        // ends because there are more labels than samples.
        for (int s = 0; s < samples;) {
            const int at = random.below(labels);
            if (!isSample[static_cast<std::size_t>(at)]) {
                isSample[static_cast<std::size_t>(at)] = true;
                ++s;
            }
        }
        std::vector<double> times(static_cast<std::size_t>(labels));
        // Times of day between 06:00 and 22:00 as fractions of a day, rounded to whole seconds. A
        // draw of 0.5 gives 14:00.
        for (double& t : times)
            t = std::round((6.0 / 24 + random.unit() * 16.0 / 24) * 86400) / 86400;
        // Sorted so that label ids and sequence numbers rise with the creation time.
        std::sort(times.begin(), times.end());

        const double nominal = kProducts[static_cast<std::size_t>(product)].nominalKg;
        for (int n = 0; n < labels; ++n) {
            const std::int64_t label = m_nextLabel++;
            const bool sample = isSample[static_cast<std::size_t>(n)];
            const double created = day + times[static_cast<std::size_t>(n)];
            // Up to 1.5 kg either side of the nominal weight, rounded to grams: 18.5 kg gives
            // about 17 to 20 kg.
            const double net = std::round((nominal + (random.unit() - 0.5) * 3) * 1000) / 1000;
            m_label->i(1, label)
                .i(2, lot)
                .i(3, table)
                .i(4, sequencial)
                .i(5, n + 1)
                .d(6, created)
                .t(7, kOperators[static_cast<std::size_t>(random.below(6))])
                .d(8, net)
                .t(9, sample ? "S" : "N");
            // Seven samples in ten are collected, 10 to 119 minutes after printing. As the last
            // label is printed by 22:00, a collection falls at 23:59 at the latest and stays on
            // the same day.
            if (sample && random.chance(0.7)) {
                const double collected = std::round((created + (10 + random.below(110)) / 1440.0)
                                                    * 86400)
                                         / 86400;
                m_label->d(10, collected)
                    .t(11, kCollectors[static_cast<std::size_t>(random.below(3))]);
            } else {
                // Clears what an earlier collected sample left bound in these two columns.
                m_label->null(10).null(11);
            }
            m_label->run();
            ++m_summary.preLabels;
            if (sample)
                ++m_summary.samples;

            // Most pre-labels get their box registered; a few boxes weigh 0 (scale fault).
            if (random.chance(sample ? 0.92 : 0.95)) {
                // Otherwise the box weighs within 0.3 kg of the label's net weight, in whole
                // grams.
                const double weight = random.chance(0.03)
                                          ? 0.0
                                          : std::round((net + (random.unit() - 0.5) * 0.6) * 1000)
                                                / 1000;
                const std::int64_t box = m_nextBox++;
                // The box enters stock five minutes after its label was printed; the production
                // row below ties the two together.
                m_box->i(1, box).i(2, ++m_boxNumber).d(3, weight).d(4, created + 5 / 1440.0).run();
                m_production->i(1, m_nextProduction++).i(2, label).i(3, box).run();
                ++m_summary.boxes;
            }
        }
    }
}

// Plans all line-days before writing, because the number of lines must be known for the fixed data
// and the days are found backwards but written forwards.
void DemoBuilder::build(const std::function<void(const std::string&)>& progress)
{
    // A negative request counts as zero, which leaves a plant with fixed data only.
    const std::int64_t target = std::max<std::int64_t>(0, m_options.samples);
    const long long lastDay = static_cast<long long>(m_summary.lastDay);

    // Days first, then lines.
    int lines = kBaseLines;
    // An estimate that decides whether more lines are needed: 1000 samples over 4 lines of 8 a day
    // make 31.25, so 32 days.
    long long days = static_cast<long long>(
        std::ceil(static_cast<double>(target) / (kBaseLines * kSamplesPerLineDay)));
    if (days > kMaxDays) {
        days = kMaxDays;
        // Reached above 20032 samples. 100000 samples divided by 626 days of 8 give 19.97, so 20
        // lines.
        lines = static_cast<int>(
            std::ceil(static_cast<double>(target) / (kMaxDays * kSamplesPerLineDay)));
    }

    // Which line-days make the samples: from the last day back until there are enough.
    std::vector<Cell> cells;
    std::int64_t total = 0;
    // Walks back until the total is reached, however many days that takes, as the line-days' real
    // counts vary around the mean.
    for (long long day = lastDay; total < target; --day) {
        if (isSunday(day))
            continue;
        for (int line = 0; line < lines && total < target; ++line) {
            // The changed seed separates this stream from the one fillCell uses with the same line
            // and day, so that sample counts and contents are not linked.
            Random count(mix(m_options.seed ^ 0x5A5A5A5Aull, static_cast<std::uint64_t>(line),
                             static_cast<std::uint64_t>(day)));
            int samples = 4 + count.below(9);
            // Trims the last planned line-day, which makes the total exactly the number requested.
            samples = static_cast<int>(std::min<std::int64_t>(samples, target - total));
            cells.push_back({day, line, samples});
            total += samples;
        }
    }
    // Oldest day first; within a day, line 1 first, so that its lot sequences do not depend
    // on the other lines.
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.day != b.day ? a.day < b.day : a.line < b.line;
    });

    // Must come before the first fillCell, which looks up the line's company.
    fixedData(lines);
    m_summary.firstDay = cells.empty() ? m_summary.lastDay : static_cast<double>(cells.front().day);

    m_order = std::make_unique<Insert>(
        m_db, "INSERT INTO orbex_ven__ordem_venda (id_ordem_venda, descricao, id_destino_abate, "
              "codigo_empresa, data_emissao) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_table = std::make_unique<Insert>(
        m_db, "INSERT INTO orbex_pcp__tabela_pcp (id_tabela_pcp, descricao, data_programacao, "
              "id_linha_producao) VALUES (?1, ?2, ?3, ?4)");
    m_item = std::make_unique<Insert>(
        m_db, "INSERT INTO orbex_pcp__item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, "
              "id_ordem_venda, sequencial_produto, quantidade) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_lot = std::make_unique<Insert>(
        m_db,
        "INSERT INTO orbex_pcp__lote_separacao (id_lote_separacao, sequencia_lote, data_lote, "
        "sequencial_produto) VALUES (?1, ?2, ?3, ?4)");
    m_label = std::make_unique<Insert>(
        m_db, "INSERT INTO orbex_pcp__pre_etiqueta (id_pre_etiqueta, id_lote_separacao, "
              "id_tabela_pcp, sequencial_produto, sequencia_etiqueta, data_criacao, "
              "usuario_criacao, peso_liquido, amostra, data_coleta_amostra, "
              "usuario_coleta_amostra) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    m_box = std::make_unique<Insert>(
        m_db, "INSERT INTO orbex_pcp__lote_entrada (id_lote_entrada, numero_caixa, peso, "
              "data_entrada) VALUES (?1, ?2, ?3, ?4)");
    m_production = std::make_unique<Insert>(
        m_db,
        "INSERT INTO orbex_pcp__producao_automatica (id_producao_automatica, id_pre_etiqueta, "
        "id_lote_entrada) VALUES (?1, ?2, ?3)");

    std::size_t done = 0;
    for (const Cell& cell : cells) {
        fillCell(cell);
        // Reports after every 20000 line-days; without a callback the counter is not even raised.
        if (progress && ++done % 20000 == 0)
            progress(std::to_string(m_summary.samples) + " samples so far");
    }
    // Statements belong to the connection, so they are finalized before the caller commits and
    // closes it. If a row fails, the builder's destructor does the same.
    m_order.reset();
    m_table.reset();
    m_item.reset();
    m_lot.reset();
    m_label.reset();
    m_box.reset();
    m_production.reset();
}

} // namespace

// Returns the plant's figures and the role password in clear, which the caller can get only here,
// since the database keeps just its hash.
DemoSummary createDemoDatabase(const std::string& file, const DemoOptions& options,
                               const std::function<void(const std::string&)>& progress)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(file, ec))
        throw std::runtime_error("file already exists: " + file);

    DemoSummary summary;
    // An empty password counts as none given.
    if (options.rolePassword && !options.rolePassword->empty()) {
        summary.rolePassword = *options.rolePassword;
    } else {
        summary.rolePassword = randomPassword();
        summary.rolePasswordGenerated = true;
    }
    // Cut to midnight, because the builder counts in whole days and adds times of day itself.
    summary.lastDay = std::floor(options.lastDay ? *options.lastDay : localNowDays());

    // Beside the final file, so that the rename stays on one file system and the real name appears
    // only when the content is complete.
    const std::string partial = file + ".partial";
    auto removePartial = [&] {
        fs::remove(partial, ec);
        fs::remove(partial + "-wal", ec);
        fs::remove(partial + "-shm", ec);
        fs::remove(partial + "-journal", ec);
    };
    // Leftovers of an interrupted run would make createDatabase refuse the name.
    removePartial();
    createDatabase(partial, summary.rolePassword);

    try {
        // Declared inside the try block so that an exception closes it before the handler deletes
        // the files.
        SqliteConnection connection;
        if (openSqlite(partial.c_str(), SQLITE_OPEN_READWRITE, connection) != SQLITE_OK)
            throw std::runtime_error("cannot open " + partial);
        sqlite3* db = connection.get();
        // A file nobody else sees yet: no journal, no syncing until it is complete.
        exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                 "PRAGMA cache_size = -262144; PRAGMA temp_store = MEMORY;");
        // One transaction spares a commit for each row. With the journal off a failure cannot be
        // rolled back, so the handler throws the whole file away.
        exec(db, "BEGIN");
        DemoBuilder(db, options, summary).build(progress);
        exec(db, "COMMIT");
        if (progress)
            progress("gathering statistics for the query planner");
        // Run after the rows are in, since the statistics describe the data present at that
        // moment.
        exec(db, "ANALYZE");
        // SQLite stores this mode in the file, so later connections open it with write-ahead
        // logging.
        exec(db, "PRAGMA journal_mode = WAL");
        connection.reset(); // closed before the file takes its name
        fs::rename(partial, file);
        fs::remove(partial + "-wal", ec);
        fs::remove(partial + "-shm", ec);
    } catch (...) { // the connection is closed by now
        removePartial();
        throw;
    }
    return summary;
}

} // namespace orbex::server
