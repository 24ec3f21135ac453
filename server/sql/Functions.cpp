/*
 * Puts Oracle's SQL functions on top of SQLite, registered on a connection under names that start
 * with ora_. A call enters through guarded, which turns exceptions into SQLite errors. The
 * function behind it reads its arguments with textOf, numberOf or dateOf, where an empty optional
 * means NULL, and usually answers through resultText or resultNumber. Date format, clock and user
 * name come from the SessionContext that travels as SQLite's user data. A date is a double that
 * counts days from 30/12/1899. SUM and AVG keep their running state in SQLite's aggregate context
 * instead.
 */
#include "server/sql/Functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

#include "server/sql/Decimal.h"
#include "server/sql/OracleValues.h"

namespace orbex::server::sql {

// nowOf falls back on this clock when the session supplies none.
double systemClockDays()
{
    return localClockDays(1000);
}

namespace {

// The longest text a function builds, as Oracle's VARCHAR2 in SQL.
constexpr std::int64_t kMaxText = 4000;
// The day before 01/01/0001 and 01/01/10000 as days since 30/12/1899: a DATE holds the
// values between them (01/01/0001 12:00 is -693593.5, its day counted back from the epoch).
constexpr double kBeforeFirstDay = -693594.0;
constexpr double kAfterLastDay = 2958466.0;

// The pointer given to registerOracleFunctions. It is null for ora_sum and ora_avg, which are
// registered without user data, so users of the result test it first.
const SessionContext* sessionOf(sqlite3_context* ctx)
{
    return static_cast<const SessionContext*>(sqlite3_user_data(ctx));
}

// Asks the session again at every call, so a changed format applies from the next function call
// on. A session without a format, or with an empty one, gets DD-MON-RR.
std::string nlsDateFormat(sqlite3_context* ctx)
{
    const SessionContext* s = sessionOf(ctx);
    if (s && s->dateFormat) {
        std::string f = s->dateFormat();
        if (!f.empty())
            return f;
    }
    return "DD-MON-RR";
}

// Rounded to the second because an Oracle DATE holds no fractions of one.
double nowOf(sqlite3_context* ctx)
{
    const SessionContext* s = sessionOf(ctx);
    return roundToSecond(s && s->sysdate ? s->sysdate() : systemClockDays());
}

// Tests the storage class before the length, since asking a number for its bytes would make SQLite
// convert it to text. An empty blob does not count as NULL here.
bool isNull(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL)
        return true;
    // Oracle has no empty text: '' is NULL.
    return t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0;
}

std::string_view rawText(sqlite3_value* v)
{
    // The text has to be fetched before the length: the first call may convert the value, and the
    // second then reports the size of the converted form. The view points into SQLite's memory and
    // ends with the value, so it must not outlive the function call.
    const unsigned char* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), std::size_t(n))
             : std::string_view();
}

// The value as Oracle converts it to text (numbers without exponent, ".5").
std::optional<std::string> textOf(sqlite3_value* v)
{
    if (isNull(v))
        return std::nullopt;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return integerText(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    // A blob's bytes are taken over as they are, with no conversion or check of their encoding.
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(v);
        return std::string(static_cast<const char*>(p), std::size_t(sqlite3_value_bytes(v)));
    }
    default: return std::string(rawText(v));
    }
}

// Text goes through parseNumber, which throws an OracleError when it is not a number. For an
// INTEGER both fields are filled, so callers may read real without looking at isInteger. Above
// 2^53 real is just the nearest double (9007199254740993 becomes 9007199254740992), which is why
// exact paths read integer instead.
std::optional<ParsedNumber> numberOf(sqlite3_value* v)
{
    if (isNull(v))
        return std::nullopt;
    ParsedNumber n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n.isInteger = true;
        n.integer = sqlite3_value_int64(v);
        n.real = double(n.integer);
        return n;
    case SQLITE_FLOAT: n.real = sqlite3_value_double(v); return n;
    case SQLITE_BLOB: throw OracleError(932, "inconsistent datatypes: expected NUMBER got BLOB");
    default: return parseNumber(rawText(v));
    }
}

// A number is taken as a day count already, with no range check. Text is parsed with the session's
// format and the current time, so the same text can give another date in another session.
std::optional<double> dateOf(sqlite3_context* ctx, sqlite3_value* v)
{
    if (isNull(v))
        return std::nullopt;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_BLOB: throw OracleError(932, "inconsistent datatypes: expected DATE got BLOB");
    default: return parseDate(rawText(v), nlsDateFormat(ctx), nowOf(ctx));
    }
}

// Empty text goes back as NULL, the counterpart of isNull on the way in. SQLITE_TRANSIENT makes
// SQLite copy the bytes, which is needed because s is often a local variable of the caller.
void resultText(sqlite3_context* ctx, const std::string& s)
{
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Every number a function gives is the decimal its double stands for (and within Oracle's
// range): the next comparison or sum sees 0.3, not 0.30000000000000004.
void resultNumber(sqlite3_context* ctx, double d)
{
    d = decimalNumber(d);
    // A whole result goes back as INTEGER, so 1.5 + 1.5 gives 3 and later steps can use the exact
    // 64-bit paths. The limit lies below 2^53, up to which a double holds every whole number
    // exactly.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

// A 64-bit whole number bypasses the double, which could lose its last digits.
void resultNumber(sqlite3_context* ctx, const ParsedNumber& n)
{
    if (n.isInteger)
        sqlite3_result_int64(ctx, n.integer);
    else
        resultNumber(ctx, n.real);
}

// Cuts toward zero: 2.7 gives 2 and -2.7 gives -2.
std::int64_t wholeOf(const ParsedNumber& n)
{
    if (n.isInteger)
        return n.integer;
    // Written as a negation so that NaN throws as well. The limit stays under 2^63 (about
    // 9.22e18), beyond which the cast would be undefined.
    if (!(std::fabs(n.real) < 9.0e18))
        throw OracleError(1426, "numeric overflow");
    return static_cast<std::int64_t>(std::trunc(n.real));
}

// Characters of UTF-8 text as byte ranges.
std::vector<std::pair<std::size_t, std::size_t>> chars(std::string_view s)
{
    // The ranges follow one another without gaps and cover the whole text. A lead byte whose
    // following bytes are missing or wrong counts as a character of one byte, so broken UTF-8
    // still moves the loop on and loses nothing.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte announces the length: for é, stored as C3 A9, want is 2, A9 passes the
        // test for a continuation byte, and the range becomes (i, 2).
        const std::size_t want = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (want > 1 && i + want <= s.size()) {
            bool ok = true;
            for (std::size_t k = 1; k < want; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                    ok = false;
            if (ok)
                len = want;
        }
        out.emplace_back(i, len);
        i += len;
    }
    return out;
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// SQLite is C code and calls through plain pointers, so no exception may leave this function.
// Taking F as a template argument gives each function its own wrapper with the signature SQLite
// expects. bad_alloc must be caught before std::exception, its base class, or it would be reported
// as an ordinary error.
template <Fn F> void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        F(ctx, argc, argv);
    } catch (const OracleError& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// ---------------------------------------------------------------- conversions

void asDate(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // Even an INTEGER argument leaves as REAL; text is read in the session's format.
    auto d = dateOf(ctx, a[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, *d);
}

void dateText(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    // Text is passed on unparsed, so text that is no date in the session's format comes back
    // unchanged instead of raising an error.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT)
        return resultText(ctx, std::string(rawText(a[0])));
    resultText(ctx, formatDate(*dateOf(ctx, a[0]), nlsDateFormat(ctx)));
}

void asNumber(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto n = numberOf(a[0]);
    if (!n)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, *n);
}

void toText(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto t = textOf(a[0]);
    if (!t)
        return sqlite3_result_null(ctx);
    resultText(ctx, *t);
}

// NULL arguments add nothing: 'a' joined with NULL is 'a', and NULL results when nothing was added
// at all.
void concat(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    std::string out;
    for (int i = 0; i < argc; ++i) {
        if (auto t = textOf(a[i]))
            out += *t;
        // Tested after each argument, so a long argument list stops as soon as the limit is
        // passed.
        if (std::int64_t(out.size()) > 32767)
            throw OracleError(1489, "result of string concatenation is too long");
    }
    resultText(ctx, out);
}

void like(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    // A NULL escape makes the result NULL too. After this loop textOf has a value for every
    // argument and can be dereferenced directly.
    for (int i = 0; i < argc; ++i)
        if (isNull(a[i]))
            return sqlite3_result_null(ctx);
    const std::string text = *textOf(a[0]);
    const std::string pattern = *textOf(a[1]);
    const std::string escape = argc > 2 ? *textOf(a[2]) : std::string();
    sqlite3_result_int(ctx, likeMatch(text, pattern, escape) ? 1 : 0);
}

// Looks at the storage class alone: the text '12' is not numeric here.
bool numericValue(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// The value DECODE compares: a number (mode 'N'), a text (mode 'T'), or, with no mode, as
// the first search value is; NULL becomes a blob that only another NULL's key equals.
void decodeKey(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    if (isNull(a[1])) {
        // SQLITE_STATIC tells SQLite not to copy, so the byte must outlive the call and therefore
        // is static. SQLite never finds a blob equal to a number or a text, while two of these
        // blobs are equal, which lets DECODE match NULL with NULL.
        static const char zero = 0;
        return sqlite3_result_blob(ctx, &zero, 1, SQLITE_STATIC);
    }
    // a[0] is the mode, a[1] the value and a[2], if given, the first search value. With mode NULL,
    // value '1' and search value 1 the mode becomes 'N', so the text turns into the number 1 and
    // can equal the key of the search value.
    char mode = 'T';
    if (!isNull(a[0]))
        mode = rawText(a[0]) == "N" ? 'N' : 'T';
    else if (numericValue(argc > 2 ? a[2] : a[1]))
        mode = 'N';
    if (mode == 'N')
        return resultNumber(ctx, *numberOf(a[1]));
    resultText(ctx, *textOf(a[1]));
}

// Gives SQL a way to fail on purpose: it has no result and leaves by exception, which guarded
// reports. Code 1427 has its own message, other codes share a general one.
void raise(sqlite3_context*, int, sqlite3_value** a)
{
    const int code = sqlite3_value_int(a[0]);
    if (code == 1427)
        throw OracleError(1427, "single-row subquery returns more than one row");
    throw OracleError(code, "error");
}

// ---------------------------------------------------------------- numbers

void divide(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto x = numberOf(a[0]);
    auto y = numberOf(a[1]);
    if (!x || !y)
        return sqlite3_result_null(ctx);
    // real is set for whole numbers too, so this one test covers both kinds of divisor.
    if (y->real == 0)
        throw OracleError(1476, "divisor is equal to zero");
    // A division without remainder stays exact: 6 / 3 gives the whole number 2, while 7 / 2 goes
    // on to 3.5. The smallest 64-bit value divided by -1 does not fit in 64 bits, and % would
    // overflow as well, so that pair must be ruled out before the % is evaluated.
    if (x->isInteger && y->isInteger
        && !(y->integer == -1 && x->integer == std::numeric_limits<std::int64_t>::min())
        && x->integer % y->integer == 0)
        return sqlite3_result_int64(ctx, x->integer / y->integer);
    resultNumber(ctx, x->real / y->real);
}

// + - * of numbers: whole numbers stay whole while they fit in 64 bits; the rest is the
// decimal of the double's result.
template <char Op> void arithmetic(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto x = numberOf(a[0]);
    auto y = numberOf(a[1]);
    if (!x || !y)
        return sqlite3_result_null(ctx);
    if (x->isInteger && y->isInteger) {
        std::int64_t r;
        // The builtins report an overflow instead of causing undefined behaviour. In that case r
        // is dropped and the sum is done again in doubles below: 9223372036854775807 + 1 becomes
        // about 9.22e18 as REAL.
        const bool over = Op == '+'   ? __builtin_add_overflow(x->integer, y->integer, &r)
                          : Op == '-' ? __builtin_sub_overflow(x->integer, y->integer, &r)
                                      : __builtin_mul_overflow(x->integer, y->integer, &r);
        if (!over)
            return sqlite3_result_int64(ctx, r);
    }
    const double r = Op == '+'   ? x->real + y->real
                     : Op == '-' ? x->real - y->real
                                 : x->real * y->real;
    resultNumber(ctx, r);
}

// date + days and date - days; the result stays within the years 1 to 9999.
template <int Sign> void dateArithmetic(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // Before the epoch the whole part counts back while the fraction still runs forward:
    // 29/12/1899 06:00 is -1.25. Half a day later is -1.75, but plain addition would give -0.75,
    // which is 18:00 on the 30th.
    auto d = dateOf(ctx, a[0]);
    auto n = numberOf(a[1]);
    if (!d || !n)
        return sqlite3_result_null(ctx);
    // On the straight time line, so that a time of day before 30/12/1899 moves the right way.
    const double r = fromLinearDays(linearDays(*d) + Sign * n->real);
    // Both bounds are exclusive, so times late on 31/12/9999 still pass. The negated form turns
    // NaN away too.
    if (!(r > kBeforeFirstDay && r < kAfterLastDay))
        throw OracleError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    sqlite3_result_double(ctx, r);
}

// SUM and AVG, also as window functions: whole numbers add exactly while they fit in 64 bits,
// other values add with a compensated sum so that ten times 0.1 is 1, and the result is
// the decimal of the total.
struct NumberSum
{
    // SQLite hands out this state filled with zeros and runs no constructor, so zeros must mean an
    // empty sum in whole-number mode. count holds the values that are not NULL and are now in the
    // group or frame.
    std::int64_t count;
    std::int64_t whole;
    double real;
    // The low digits that rounding took from real. They are kept apart and added when the result
    // is read.
    double compensation;
    // Once set it stays set for the group, and whole is no longer read from then on.
    bool isReal;
};

// sign is 1 for a row that enters and -1 for a row that leaves a moving frame. The values 1, 2 and
// 0.5 first give whole 3; the third switches to real 3 and is then added to make 3.5.
void addTo(NumberSum& s, const ParsedNumber& n, int sign)
{
    s.count += sign;
    if (!s.isReal) {
        if (n.isInteger) {
            std::int64_t r;
            // The result goes to r first, so whole is still intact when an overflow sends the sum
            // on to the double path.
            if (!(sign > 0 ? __builtin_add_overflow(s.whole, n.integer, &r)
                           : __builtin_sub_overflow(s.whole, n.integer, &r))) {
                s.whole = r;
                return;
            }
        }
        // Carries the exact total over once; the current value has not been added yet and follows
        // below.
        s.isReal = true;
        s.real = double(s.whole);
        s.compensation = 0;
    }
    const double x = sign * n.real;
    const double t = s.real + x;
    // The rounding loss can be recovered only by starting from the larger operand. With real 1e16
    // and x 1, t stays 1e16 and (1e16 - 1e16) + 1 puts the lost 1 into compensation; if -1e16
    // follows, the total is 1 and not 0.
    if (std::fabs(s.real) >= std::fabs(x))
        s.compensation += (s.real - t) + x;
    else
        s.compensation += (x - t) + s.real;
    s.real = t;
}

template <int Sign> void sumStep(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // A NULL row returns before any state is created, so a group of NULLs alone has none and gives
    // NULL. The inverse skips NULL in the same way, which keeps count in balance.
    auto n = numberOf(a[0]);
    if (!n)
        return;
    // The first call for a group allocates the state, later calls get the same memory back. SQLite
    // frees it after the final step.
    auto* s = static_cast<NumberSum*>(sqlite3_aggregate_context(ctx, sizeof(NumberSum)));
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    addTo(*s, *n, Sign);
}

template <bool Average> void sumValue(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Size 0 asks for existing state without creating it, so null means that no value was added. A
    // count of 0 arises when the frame has moved past its values. Nothing is changed here, because
    // SQLite may ask for the value of a frame many times.
    auto* s = static_cast<NumberSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count <= 0)
        return sqlite3_result_null(ctx);
    if (!Average) {
        if (!s->isReal)
            return sqlite3_result_int64(ctx, s->whole);
        return resultNumber(ctx, s->real + s->compensation);
    }
    // 1, 2 and 3 give 6 / 3 = 2 as a whole number; 1 and 2 leave a remainder and go on to 1.5.
    if (!s->isReal && s->whole % s->count == 0)
        return sqlite3_result_int64(ctx, s->whole / s->count);
    // The total is brought to its decimal before the division, so that leftover binary digits do
    // not pass into the average.
    const double total = s->isReal ? s->real + s->compensation : double(s->whole);
    resultNumber(ctx, decimalNumber(total) / double(s->count));
}

// SQLite's final and value callbacks get no arguments. This adapter gives them the shape guarded
// wants, with a null argv that sumValue does not touch.
template <bool Average> void sumFinal(sqlite3_context* ctx)
{
    guarded<sumValue<Average>>(ctx, 0, nullptr);
}

void mod(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto x = numberOf(a[0]);
    auto y = numberOf(a[1]);
    if (!x || !y)
        return sqlite3_result_null(ctx);
    // In Oracle MOD by zero returns the first argument and is no error, unlike division.
    if (y->real == 0)
        return resultNumber(ctx, *x);
    // The remainder takes the sign of the first argument: -7 and 3 give -1. For -1 the answer is 0
    // whatever x is, and the shortcut avoids the overflow of the smallest 64-bit value % -1.
    if (x->isInteger && y->isInteger)
        return sqlite3_result_int64(ctx, y->integer == -1 ? 0 : x->integer % y->integer);
    resultNumber(ctx, modDecimal(x->real, y->real));
}

void power(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto x = numberOf(a[0]);
    auto y = numberOf(a[1]);
    if (!x || !y)
        return sqlite3_result_null(ctx);
    // A negative base with a fractional exponent, such as -8 to the power 0.5, has no real result
    // and comes back as NaN.
    const double r = std::pow(x->real, y->real);
    if (std::isnan(r))
        throw OracleError(1428, "argument '" + numberText(x->real) + "' is out of range");
    resultNumber(ctx, r);
}

// Which selects the function: 0 ABS, 1 FLOOR, 2 CEIL, 3 SIGN, 4 SQRT, 5 EXP, 6 LN. The table of
// functions must use the same numbers.
template <int Which> void math1(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto x = numberOf(a[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    // The first four give a whole number for a whole number, so they answer without the double and
    // keep all 64 bits. The others need the double anyway.
    if constexpr (Which <= 3) {
        if (x->isInteger) {
            const std::int64_t v = x->integer;
            if (Which == 0) {
                // The smallest 64-bit value has no positive counterpart in 64 bits, so its
                // absolute value is given as a double.
                if (v == std::numeric_limits<std::int64_t>::min())
                    return resultNumber(ctx, -double(v));
                return sqlite3_result_int64(ctx, v < 0 ? -v : v);
            }
            if (Which == 3)
                return sqlite3_result_int64(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
            return sqlite3_result_int64(ctx, v); // FLOOR and CEIL of a whole number
        }
    }
    const double v = x->real;
    switch (Which) {
    case 0: return resultNumber(ctx, std::fabs(v));
    case 1: return resultNumber(ctx, floorDecimal(v));
    case 2: return resultNumber(ctx, ceilDecimal(v));
    case 3: return sqlite3_result_int(ctx, v > 0 ? 1 : v < 0 ? -1 : 0);
    case 4:
        if (v < 0)
            throw OracleError(1428, "argument '" + numberText(v) + "' is out of range");
        return resultNumber(ctx, std::sqrt(v));
    case 5: return resultNumber(ctx, std::exp(v));
    case 6:
        if (v <= 0)
            throw OracleError(1428, "argument '" + numberText(v) + "' is out of range");
        return resultNumber(ctx, std::log(v));
    }
}

// A double reaches from about 1e-324 to 1e308, so digit counts beyond 400 on either side would not
// change the result.
double roundedNumber(double v, std::int64_t digits, bool truncate)
{
    // Far beyond the 15 digits nothing is cut; far before them everything is.
    digits = std::clamp<std::int64_t>(digits, -400, 400);
    return roundDecimal(v, digits, truncate);
}

template <bool Truncate> void roundNumber(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    auto x = numberOf(a[0]);
    if (!x)
        return sqlite3_result_null(ctx);
    std::int64_t digits = 0;
    if (argc > 1) {
        auto d = numberOf(a[1]);
        // An explicit NULL count gives NULL; the default of 0 applies just when the argument is
        // absent.
        if (!d)
            return sqlite3_result_null(ctx);
        digits = wholeOf(*d);
    }
    // A whole number has nothing to cut behind the point and keeps its exact value. A negative
    // count works left of the point: 1234 with -2 becomes 1200.
    if (x->isInteger && digits >= 0)
        return sqlite3_result_int64(ctx, x->integer);
    resultNumber(ctx, roundedNumber(x->real, digits, Truncate));
}

template <bool Truncate> void roundDateFn(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    auto d = dateOf(ctx, a[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    // Without a unit the date goes to its day. A unit that is given but NULL makes the result NULL
    // instead.
    std::string unit = "DD";
    if (argc > 1) {
        auto u = textOf(a[1]);
        if (!u)
            return sqlite3_result_null(ctx);
        unit = *u;
    }
    sqlite3_result_double(ctx, Truncate ? truncDate(*d, unit) : roundDate(*d, unit));
}

// TRUNC / ROUND where the translator could not tell a date from a number: a text second
// argument is a date unit; otherwise the value is a number.
template <bool Truncate> void roundAny(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    // NULLs are settled first, so that an empty unit never reaches parseNumber below.
    if (isNull(a[0]) || (argc > 1 && isNull(a[1])))
        return sqlite3_result_null(ctx);
    if (argc > 1 && sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        // A text that reads as a number is a count of digits and not a unit: '2' leads to
        // roundNumber, 'MM' to roundDateFn. The parsed value is thrown away, as only success or
        // failure matters here; exceptions other than OracleError pass on to guarded.
        bool numeric = true;
        try {
            parseNumber(rawText(a[1]));
        } catch (const OracleError&) {
            numeric = false;
        }
        if (!numeric)
            return roundDateFn<Truncate>(ctx, argc, a);
    }
    // Without a unit the value is read as a number: for a date (days, positive) TRUNC gives
    // the same day; ROUND of a date would round at noon like ROUND of the number.
    roundNumber<Truncate>(ctx, argc, a);
}

template <bool Greatest> void extreme(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    // a[0] is the mode and the values start at a[1]. One NULL among them makes the result NULL,
    // which also means the conversions below have a value.
    for (int i = 1; i < argc; ++i)
        if (isNull(a[i]))
            return sqlite3_result_null(ctx);
    if (argc < 2)
        return sqlite3_result_null(ctx);
    // Without a mode the first value decides how all are compared. It matters for '9' and '10': as
    // texts the greatest is '9', as numbers it is 10.
    char mode = 'T';
    if (!isNull(a[0]))
        mode = rawText(a[0]) == "N" ? 'N' : 'T';
    else if (numericValue(a[1]))
        mode = 'N';
    int best = 1;
    for (int i = 2; i < argc; ++i) {
        bool better;
        if (mode == 'N') {
            // best is an index, so the doubles serve the comparison alone and the winner is
            // converted afresh for the result, with a whole number keeping its digits. Equal
            // values leave the earlier one in place.
            const double x = numberOf(a[i])->real, b = numberOf(a[best])->real;
            better = Greatest ? x > b : x < b;
        } else {
            // std::string compares byte by byte, without regard to language rules.
            const std::string x = *textOf(a[i]), b = *textOf(a[best]);
            better = Greatest ? x > b : x < b;
        }
        if (better)
            best = i;
    }
    if (mode == 'N')
        return resultNumber(ctx, *numberOf(a[best]));
    resultText(ctx, *textOf(a[best]));
}

// ---------------------------------------------------------------- text

template <bool Left> void pad(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    auto n = numberOf(a[1]);
    if (!s || !n)
        return sqlite3_result_null(ctx);
    std::string padText = " ";
    if (argc > 2) {
        auto p = textOf(a[2]);
        if (!p)
            return sqlite3_result_null(ctx);
        padText = *p;
    }
    // A fractional width is cut toward zero. A double too large for the cast becomes the longest
    // width or, if negative, 0, which then gives NULL.
    std::int64_t width = n->isInteger
                             ? n->integer
                             : (std::fabs(n->real) < 1e12 ? std::int64_t(std::trunc(n->real))
                                                          : (n->real > 0 ? kMaxText : 0));
    if (width < 1)
        return sqlite3_result_null(ctx);
    width = std::min(width, kMaxText);
    // Width is measured in characters and not in bytes, so é takes one place.
    const auto sc = chars(*s);
    if (std::int64_t(sc.size()) >= width) {
        // A longer value is cut to the width.
        const auto& last = sc[std::size_t(width - 1)];
        return resultText(ctx, s->substr(0, last.first + last.second));
    }
    const auto pc = chars(padText);
    std::string fill;
    std::int64_t need = width - std::int64_t(sc.size());
    // The pad text repeats from its start and may stop in the middle: '7' padded on the left to 4
    // with 'ab' needs 3 characters, gets 'aba' and becomes 'aba7'.
    for (std::int64_t k = 0; k < need; ++k) {
        const auto& c = pc[std::size_t(k) % pc.size()];
        fill += padText.substr(c.first, c.second);
    }
    resultText(ctx, Left ? fill + *s : *s + fill);
}

void substr(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    auto p = numberOf(a[1]);
    if (!s || !p)
        return sqlite3_result_null(ctx);
    const auto sc = chars(*s);
    const std::int64_t len = std::int64_t(sc.size());
    // A position too large for the cast is replaced by one just outside the text, on the same
    // side, so it ends as NULL in the range test below.
    std::int64_t pos = std::fabs(p->real) < 1e15 ? wholeOf(*p) : (p->real > 0 ? len + 1 : -len - 1);
    std::int64_t count = len;
    if (argc > 2) {
        auto c = numberOf(a[2]);
        if (!c)
            return sqlite3_result_null(ctx);
        // Zero, negative and fractional lengths below 1 give NULL and no empty text.
        if (c->real < 1)
            return sqlite3_result_null(ctx);
        count = c->real > 1e15 ? len : wholeOf(*c);
        if (count < 1)
            return sqlite3_result_null(ctx);
    }
    // Position 0 means the first character, as in Oracle.
    if (pos == 0)
        pos = 1;
    // A negative position counts from the end: for 'abcde', -2 becomes 5 - 2 + 1 = 4, and the
    // result starts at 'd'.
    if (pos < 0)
        pos = len + pos + 1;
    if (pos < 1 || pos > len)
        return sqlite3_result_null(ctx);
    // end is the last character taken, counted from 1 and held within the text: 'abcde' from 4
    // with length 10 gives min(5, 13) = 5, so 'de'. The two lines below turn these characters into
    // byte offsets.
    const std::int64_t end = std::min(len, pos - 1 + count);
    const std::size_t from = sc[std::size_t(pos - 1)].first;
    const std::size_t to = sc[std::size_t(end - 1)].first + sc[std::size_t(end - 1)].second;
    resultText(ctx, s->substr(from, to - from));
}

// set is a collection of characters in no particular order, not a prefix: 'xyabx' with set 'xy'
// trimmed on both sides is 'ab'. Whole characters are compared, so a multi-byte one is not cut
// apart.
std::string trimSide(const std::string& s, const std::string& set, bool left, bool right)
{
    const auto sc = chars(s);
    const auto setChars = chars(set);
    auto inSet = [&](std::size_t k) {
        const std::string_view c = std::string_view(s).substr(sc[k].first, sc[k].second);
        for (const auto& x : setChars)
            if (std::string_view(set).substr(x.first, x.second) == c)
                return true;
        return false;
    };
    // b and e enclose the characters that remain, with e just behind the last one. When all are
    // trimmed the empty text returned becomes NULL in resultText.
    std::size_t b = 0, e = sc.size();
    if (left)
        while (b < e && inSet(b))
            ++b;
    if (right)
        while (e > b && inSet(e - 1))
            --e;
    if (b >= e)
        return {};
    return s.substr(sc[b].first, sc[e - 1].first + sc[e - 1].second - sc[b].first);
}

// Single marks the functions whose names end in 1: they insist on a set of exactly one character,
// counted by chars, so é is accepted.
template <bool Left, bool Right, bool Single>
void trim(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    auto set = textOf(a[1]);
    if (!s || !set)
        return sqlite3_result_null(ctx);
    if (Single && chars(*set).size() != 1)
        throw OracleError(30001, "trim set should have only one character");
    resultText(ctx, trimSide(*s, *set, Left, Right));
}

// Which is 0 for UPPER, 1 for LOWER and 2 for INITCAP.
template <int Which> void caseMap(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    if (Which == 0)
        return resultText(ctx, upperText(*s));
    if (Which == 1)
        return resultText(ctx, lowerText(*s));
    // INITCAP: words are runs of letters and digits.
    const std::string lower = lowerText(*s);
    std::string out;
    bool startOfWord = true;
    const auto lc = chars(lower);
    for (const auto& [at, len] : lc) {
        const std::string c = lower.substr(at, len);
        const unsigned char b = static_cast<unsigned char>(c[0]);
        // Decided by the first byte alone. A character outside ASCII counts as a letter, so it
        // continues a word and does not start a new one after it.
        const bool alnum = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z')
                           || (b >= 'A' && b <= 'Z') || b >= 0x80;
        // The text is in lower case already, so just the first character of a word needs changing:
        // "o'neil mc2x" becomes "O'Neil Mc2x", since the apostrophe ends a word and the digit does
        // not.
        out += startOfWord && alnum ? upperText(c) : c;
        startOfWord = !alnum;
    }
    resultText(ctx, out);
}

// Counts characters, not bytes. Empty text has length NULL and not 0.
void length(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, std::int64_t(chars(*s).size()));
}

void instr(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    auto sub = textOf(a[1]);
    if (!s || !sub)
        return sqlite3_result_null(ctx);
    std::int64_t pos = 1, occ = 1;
    if (argc > 2) {
        auto p = numberOf(a[2]);
        if (!p)
            return sqlite3_result_null(ctx);
        // A position too large for the cast becomes 2^50 on the same side, far outside the text,
        // so nothing is found.
        pos = std::fabs(p->real) < 1e15 ? wholeOf(*p) : (p->real > 0 ? 1LL << 50 : -(1LL << 50));
    }
    if (argc > 3) {
        auto o = numberOf(a[3]);
        if (!o)
            return sqlite3_result_null(ctx);
        occ = std::fabs(o->real) < 1e15 ? wholeOf(*o) : 0;
    }
    if (occ < 1)
        throw OracleError(1428, "argument '" + integerText(occ) + "' is out of range");
    if (pos == 0)
        return sqlite3_result_int(ctx, 0);
    const auto sc = chars(*s);
    const std::int64_t len = std::int64_t(sc.size());
    const std::string_view hay(*s);
    // Near the end of the text the piece comes out shorter than sub and therefore does not match.
    auto matchesAt = [&](std::int64_t k) {
        return hay.substr(sc[std::size_t(k)].first).substr(0, sub->size()) == *sub;
    };
    // The search moves on by one character after a match, so matches may overlap: the second 'aa'
    // in 'aaa' is at position 2.
    std::int64_t found = 0;
    if (pos > 0) {
        for (std::int64_t k = pos - 1; k < len; ++k)
            if (matchesAt(k) && ++found == occ)
                return sqlite3_result_int64(ctx, k + 1);
    } else {
        // A negative position starts that far from the end and searches backwards, yet the answer
        // still counts from the front: 'ab' in 'abcab' from -1 looks at characters 5 and 4 and
        // returns 4.
        for (std::int64_t k = len + pos; k >= 0; --k)
            if (k < len && matchesAt(k) && ++found == occ)
                return sqlite3_result_int64(ctx, k + 1);
    }
    sqlite3_result_int(ctx, 0);
}

void replace(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    // Nothing to search for leaves the text as it is. A missing or NULL replacement instead
    // deletes the matches.
    auto from = textOf(a[1]);
    if (!from)
        return resultText(ctx, *s);
    std::string to;
    if (argc > 2)
        to = textOf(a[2]).value_or(std::string());
    std::string out;
    std::size_t i = 0;
    for (;;) {
        // The search goes on behind the match in the source text, so inserted text is not searched
        // again: 'aa' with 'a' replaced by 'ab' gives 'abab' and ends.
        const std::size_t at = s->find(*from, i);
        if (at == std::string::npos)
            break;
        out += s->substr(i, at - i);
        out += to;
        if (out.size() > 32767)
            throw OracleError(1489, "result of string concatenation is too long");
        i = at + from->size();
    }
    out += s->substr(i);
    resultText(ctx, out);
}

void chr(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto n = numberOf(a[0]);
    if (!n)
        return sqlite3_result_null(ctx);
    std::int64_t v = wholeOf(*n);
    if (v < 0 || v > 0xFFFFFFFFLL)
        throw OracleError(1428, "argument '" + integerText(v) + "' is out of range");
    std::string bytes;
    // Splits the number into bytes, the highest first: 50089 is C3A9 in hexadecimal and gives the
    // two bytes of é in UTF-8. The loop runs at least once, so 0 gives one zero byte.
    do {
        bytes.insert(bytes.begin(), char(v & 0xFF));
        v >>= 8;
    } while (v);
    sqlite3_result_text(ctx, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The reverse of chr for the first character: é gives C3 * 256 + A9, which is 50089.
void ascii(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto s = textOf(a[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    const auto sc = chars(*s);
    std::int64_t v = 0;
    for (std::size_t k = 0; k < sc[0].second; ++k)
        v = (v << 8) | static_cast<unsigned char>((*s)[k]);
    sqlite3_result_int64(ctx, v);
}

// ---------------------------------------------------------------- dates

void toChar(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto f = textOf(a[1]);
    if (isNull(a[0]) || !f)
        return sqlite3_result_null(ctx);
    // A date is stored as a plain number, so the value cannot tell which kind it is and the format
    // has to decide. toCharDate and toCharNumber skip this test and take the kind as known.
    if (isNumberFormat(*f))
        return resultText(ctx, formatNumber(numberOf(a[0])->real, *f));
    resultText(ctx, formatDate(*dateOf(ctx, a[0]), *f));
}

void toCharDate(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto f = textOf(a[1]);
    if (isNull(a[0]) || !f)
        return sqlite3_result_null(ctx);
    resultText(ctx, formatDate(*dateOf(ctx, a[0]), *f));
}

void toCharNumber(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto f = textOf(a[1]);
    auto n = numberOf(a[0]);
    if (!n || !f)
        return sqlite3_result_null(ctx);
    resultText(ctx, formatNumber(n->real, *f));
}

void toDate(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    // A number becomes text before it is parsed, so 20240131 works with the format YYYYMMDD.
    auto t = textOf(a[0]);
    if (!t)
        return sqlite3_result_null(ctx);
    std::string format;
    if (argc > 1) {
        auto f = textOf(a[1]);
        if (!f)
            return sqlite3_result_null(ctx);
        format = *f;
    } else {
        format = nlsDateFormat(ctx);
    }
    // The current time is handed to the parser along with the format, as in dateOf.
    sqlite3_result_double(ctx, parseDate(*t, format, nowOf(ctx)));
}

void addMonths(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto d = dateOf(ctx, a[0]);
    auto n = numberOf(a[1]);
    if (!d || !n)
        return sqlite3_result_null(ctx);
    DateParts p = dateParts(*d);
    // A shift too large to use is replaced by 200000 months, more than the 120000 that end the
    // year 9999. It thus fails the range test below, whatever its sign was.
    const std::int64_t months = std::fabs(n->real) < 1e6 ? wholeOf(*n) : 200000;
    const bool wasLast = p.day == daysInMonth(p.year, p.month);
    // Counts months from zero so that a year change needs no special case: February 2023 plus 1 is
    // 24276 + 1 + 1 = 24278, which splits into year 2023 and remainder 2, so March.
    const std::int64_t total = std::int64_t(p.year) * 12 + (p.month - 1) + months;
    if (total < 12 || total >= 12 * 10000)
        throw OracleError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    p.year = int(total / 12);
    p.month = int(total % 12) + 1;
    const int last = daysInMonth(p.year, p.month);
    // The last day of a month stays the last day: 28/02/2023 plus one month is 31/03/2023. A day
    // the new month lacks moves back to its end, as from 31/01 to the end of February. The time of
    // day is kept.
    if (wasLast || p.day > last)
        p.day = last;
    sqlite3_result_double(ctx, dateDays(p));
}

void lastDay(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto d = dateOf(ctx, a[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    // Only the day is replaced, so the time of day stays.
    DateParts p = dateParts(*d);
    p.day = daysInMonth(p.year, p.month);
    sqlite3_result_double(ctx, dateDays(p));
}

void monthsBetween(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto x = dateOf(ctx, a[0]);
    auto y = dateOf(ctx, a[1]);
    if (!x || !y)
        return sqlite3_result_null(ctx);
    const DateParts p = dateParts(*x), q = dateParts(*y);
    const double whole = double((p.year - q.year) * 12 + (p.month - q.month));
    const bool pLast = p.day == daysInMonth(p.year, p.month),
               qLast = q.day == daysInMonth(q.year, q.month);
    // Equal days, or two month ends, give whole months and ignore the time of day: 31/03/2023 and
    // 28/02/2023 are exactly 1 apart.
    if (p.day == q.day || (pLast && qLast))
        return resultNumber(ctx, whole);
    // Otherwise the days, with the time as a fraction, count as parts of a 31-day month whatever
    // the real length: 15/03/2024 and 10/01/2024 give 2 + 5/31, about 2.16. The result is negative
    // when the first date is the earlier one.
    const double px = p.day + (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    const double qx = q.day + (q.hour * 3600 + q.minute * 60 + q.second) / 86400.0;
    resultNumber(ctx, whole + (px - qx) / 31.0);
}

void sysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, nowOf(ctx));
}

void user(sqlite3_context* ctx, int, sqlite3_value**)
{
    const SessionContext* s = sessionOf(ctx);
    // Without a session, or a session that names no user, the result is NULL.
    if (!s || !s->user)
        return sqlite3_result_null(ctx);
    resultText(ctx, s->user());
}

// SQLite tells functions apart by name and argument count, so a function with an optional argument
// has a row for each count and looks at argc itself.
struct Registration
{
    const char* name;
    // -1 accepts any number of arguments, as ora_concat, ora_greatest and ora_least need.
    int args;
    Fn fn;
    bool pure; // same result for the same arguments, never fails
};

// Functions that read the session or the clock must keep pure false as well, since their result
// can change while the arguments stay the same.
const Registration kFunctions[] = {
    {"ora_as_date", 1, guarded<asDate>, false},
    {"ora_date_text", 1, guarded<dateText>, false},
    {"ora_as_number", 1, guarded<asNumber>, false},
    {"ora_text", 1, guarded<toText>, true},
    {"ora_concat", -1, guarded<concat>, false},
    {"ora_like", 2, guarded<like>, false},
    {"ora_like", 3, guarded<like>, false},
    {"ora_decode_key", 2, guarded<decodeKey>, false},
    {"ora_decode_key", 3, guarded<decodeKey>, false},
    {"ora_raise", 1, guarded<raise>, false},
    {"ora_add", 2, guarded<arithmetic<'+'>>, false},
    {"ora_sub", 2, guarded<arithmetic<'-'>>, false},
    {"ora_mul", 2, guarded<arithmetic<'*'>>, false},
    {"ora_date_plus", 2, guarded<dateArithmetic<1>>, false},
    {"ora_date_minus", 2, guarded<dateArithmetic<-1>>, false},
    {"ora_div", 2, guarded<divide>, false},
    {"ora_mod", 2, guarded<mod>, false},
    {"ora_power", 2, guarded<power>, false},
    {"ora_abs", 1, guarded<math1<0>>, false},
    {"ora_floor", 1, guarded<math1<1>>, false},
    {"ora_ceil", 1, guarded<math1<2>>, false},
    {"ora_sign", 1, guarded<math1<3>>, false},
    {"ora_sqrt", 1, guarded<math1<4>>, false},
    {"ora_exp", 1, guarded<math1<5>>, false},
    {"ora_ln", 1, guarded<math1<6>>, false},
    {"ora_trunc_number", 1, guarded<roundNumber<true>>, false},
    {"ora_trunc_number", 2, guarded<roundNumber<true>>, false},
    {"ora_round_number", 1, guarded<roundNumber<false>>, false},
    {"ora_round_number", 2, guarded<roundNumber<false>>, false},
    {"ora_trunc_date", 1, guarded<roundDateFn<true>>, false},
    {"ora_trunc_date", 2, guarded<roundDateFn<true>>, false},
    {"ora_round_date", 1, guarded<roundDateFn<false>>, false},
    {"ora_round_date", 2, guarded<roundDateFn<false>>, false},
    {"ora_trunc", 1, guarded<roundAny<true>>, false},
    {"ora_trunc", 2, guarded<roundAny<true>>, false},
    {"ora_round", 1, guarded<roundAny<false>>, false},
    {"ora_round", 2, guarded<roundAny<false>>, false},
    {"ora_greatest", -1, guarded<extreme<true>>, false},
    {"ora_least", -1, guarded<extreme<false>>, false},
    {"ora_lpad", 2, guarded<pad<true>>, false},
    {"ora_lpad", 3, guarded<pad<true>>, false},
    {"ora_rpad", 2, guarded<pad<false>>, false},
    {"ora_rpad", 3, guarded<pad<false>>, false},
    {"ora_substr", 2, guarded<substr>, false},
    {"ora_substr", 3, guarded<substr>, false},
    {"ora_trim1", 2, guarded<trim<true, true, true>>, false},
    {"ora_ltrim1", 2, guarded<trim<true, false, true>>, false},
    {"ora_rtrim1", 2, guarded<trim<false, true, true>>, false},
    {"ora_ltrim", 2, guarded<trim<true, false, false>>, false},
    {"ora_rtrim", 2, guarded<trim<false, true, false>>, false},
    {"ora_upper", 1, guarded<caseMap<0>>, true},
    {"ora_lower", 1, guarded<caseMap<1>>, true},
    {"ora_initcap", 1, guarded<caseMap<2>>, true},
    {"ora_length", 1, guarded<length>, true},
    {"ora_instr", 2, guarded<instr>, false},
    {"ora_instr", 3, guarded<instr>, false},
    {"ora_instr", 4, guarded<instr>, false},
    {"ora_replace", 2, guarded<replace>, false},
    {"ora_replace", 3, guarded<replace>, false},
    {"ora_chr", 1, guarded<chr>, false},
    {"ora_ascii", 1, guarded<ascii>, true},
    {"ora_to_char", 2, guarded<toChar>, false},
    {"ora_to_char_date", 2, guarded<toCharDate>, false},
    {"ora_to_char_number", 2, guarded<toCharNumber>, false},
    {"ora_to_date", 1, guarded<toDate>, false},
    {"ora_to_date", 2, guarded<toDate>, false},
    {"ora_add_months", 2, guarded<addMonths>, false},
    {"ora_last_day", 1, guarded<lastDay>, false},
    {"ora_months_between", 2, guarded<monthsBetween>, false},
    {"ora_sysdate", 0, guarded<sysdate>, false},
    {"ora_user", 0, guarded<user>, false},
};

} // namespace

// SQLite keeps the context pointer itself and no destructor is given, so the caller owns the
// object and must keep it alive while these functions can run on db.
void registerOracleFunctions(sqlite3* db, const SessionContext* context)
{
    for (const Registration& r : kFunctions) {
        // Functions that can fail are not marked deterministic, so that SQLite never
        // evaluates them ahead of the row (or CASE branch) that needs them.
        const int flags = SQLITE_UTF8 | (r.pure ? SQLITE_DETERMINISTIC : 0);
        // The cast is needed because SQLite takes a plain void pointer; sessionOf makes it const
        // again.
        sqlite3_create_function_v2(db, r.name, r.args, flags, const_cast<SessionContext*>(context),
                                   r.fn, nullptr, nullptr, nullptr);
    }
    // SUM and AVG as aggregates and window functions (the inverse serves moving frames).
    sqlite3_create_window_function(db, "ora_sum", 1, SQLITE_UTF8, nullptr, guarded<sumStep<1>>,
                                   sumFinal<false>, sumFinal<false>, guarded<sumStep<-1>>, nullptr);
    // AVG collects the same state as SUM and differs in how it is read. One function serves as
    // both final and value callback, which works because reading leaves the state as it was.
    sqlite3_create_window_function(db, "ora_avg", 1, SQLITE_UTF8, nullptr, guarded<sumStep<1>>,
                                   sumFinal<true>, sumFinal<true>, guarded<sumStep<-1>>, nullptr);
}

} // namespace orbex::server::sql
