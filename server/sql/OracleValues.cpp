/*
 * Converts values to and from the text forms Oracle uses: numbers, dates held as a count of days,
 * number formats, letter case and LIKE patterns. For dates, a format string is first cut into a
 * list of elements, which one function walks to write text and another walks to read it. Both work
 * on calendar parts, and one range check guards the step from days to parts. Truncating and
 * rounding share a table of unit names, and the text functions share one UTF-8 decoder. Nothing is
 * kept between calls, and input that can't be used is reported as an OracleError.
 */
#include "server/sql/OracleValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "server/sql/Ascii.h"
#include "server/sql/Decimal.h"
#include "server/sql/OracleError.h"

namespace orbex::server::sql {

// ---------------------------------------------------------------- numbers

std::string integerText(std::int64_t value)
{
    return std::to_string(value);
}

std::string numberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return value > 0 ? "~" : "-~"; // Oracle's text for BINARY_DOUBLE infinity
    if (value == 0)
        return "0";
    // Whole values below 1e15 are printed through an integer, which is exact and can't bring in an
    // exponent.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 prints as 0.3 and
    // not 0.30000000000000004.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string text = buf;
    if (text.find('e') != std::string::npos) {
        // Oracle writes decimals out in full.
        const int exponent = int(std::floor(std::log10(std::fabs(value))));
        // Keeps the same fifteen significant digits once the exponent is gone. For 1.5e-7 the
        // exponent is -7, so 21 decimals are printed, and the trimming below leaves .00000015.
        const int decimals = std::max(0, 14 - exponent);
        // The 400 spare bytes hold the sign, the point and the 309 integer digits of the largest
        // double.
        std::vector<char> big(std::size_t(400 + decimals));
        std::snprintf(big.data(), big.size(), "%.*f", std::min(decimals, 330), value);
        text = big.data();
    }
    // Zeros are trimmed only behind a point. Without this test 100000000000000000000 would shrink
    // to 1.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // Oracle writes no zero before the point: 0.5 becomes .5 and -0.5 becomes -.5.
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0)
        text.erase(1, 1);
    return text;
}

// Checks the whole text by hand against sign, digits, point and exponent, and only then lets the C
// library convert it. The library alone would also take hexadecimal, inf, or a number with other
// text after it. Blanks around the number are dropped first.
ParsedNumber parseNumber(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\n' || text[b] == '\r'))
        ++b;
    while (e > b
           && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\n'
               || text[e - 1] == '\r'))
        --e;
    std::string s(text.substr(b, e - b));
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool integral = true;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        integral = false;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point will do, so 5. and .5 pass, while a lone point, a lone
    // sign or blank text fails.
    if (digits == 0)
        throw OracleError(1722, "invalid number");
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integral = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (!expDigits)
            throw OracleError(1722, "invalid number");
    }
    if (i != s.size())
        throw OracleError(1722, "invalid number");
    ParsedNumber n;
    // Eighteen digits fit a 64-bit integer whatever they are. Leading zeros count towards the
    // limit, and longer numbers, or those with a point or an exponent, take the double path.
    if (integral && digits <= 18) {
        n.isInteger = true;
        n.integer = std::strtoll(s.c_str(), nullptr, 10);
        n.real = double(n.integer);
    } else {
        n.real = std::strtod(s.c_str(), nullptr);
        // Catches values such as 1e400, which strtod turns into infinity.
        if (std::isinf(n.real))
            throw OracleError(1426, "numeric overflow");
    }
    return n;
}

// ---------------------------------------------------------------- dates

namespace {

// Kept in upper case because startsWithNoCase folds only the text it is given, and styled can only
// lower letters. The index is the month less one.
const char* const kMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                               "MAY",       "JUNE",     "JULY",     "AUGUST",
                               "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
// Sunday comes first to agree with weekday, whose result less one is the index.
const char* const kDays[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                             "THURSDAY", "FRIDAY", "SATURDAY"};

} // namespace

// The gate from a day count to calendar parts. NaN, infinities and far-off values are turned away
// before the split, so callers can index tables with the month and add to the year.
DateParts dateParts(double days)
{
    // Years 1 to 9999: 01/01/0001 is day -693593, 01/01/10000 day 2958466.
    if (!std::isfinite(days) || days <= -693594.0 || days >= 2958466.0)
        throw OracleError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    const DateParts p = civilParts(days);
    // Tested again on the result, so that a value just under the upper bound can't come out as
    // year 10000.
    if (p.year > 9999)
        throw OracleError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    return p;
}

namespace {

// What one piece of a date format asks for. Some spellings share a value because they are handled
// alike: SYYYY and YYYY, HH and HH12, AM and PM.
enum class El {
    Literal,
    Space,
    YYYY,
    YYY,
    YY,
    Y,
    RRRR,
    RR,
    MM,
    MON,
    MONTH,
    DD,
    DDD,
    D,
    DY,
    DAY,
    HH12,
    HH24,
    MI,
    SS,
    SSSSS,
    AM,
    AMDOT,
    Q,
    J,
    FM,
    FX
};

// One piece of a date format, in the order written. For a format word the text holds the word as
// typed, and the kind decides what is done with it.
struct Element
{
    El kind = El::Literal;
    std::string text; // literal text
    int style = 0;    // 0 UPPER, 1 Capitalized, 2 lower (names)
};

// The word must already be in upper case, since only the text is folded. Text that ends before the
// word does is no match, so callers need no length check of their own.
bool startsWithNoCase(std::string_view s, std::size_t at, const char* word)
{
    std::size_t i = 0;
    for (; word[i]; ++i) {
        if (at + i >= s.size())
            return false;
        if (asciiUpper(s[at + i]) != word[i])
            return false;
    }
    return true;
}

// Cuts a format into elements from left to right: DD/MM/YYYY becomes DD, a slash, MM, a slash,
// YYYY. Quoted text and punctuation become literals, and letters or digits that begin no known
// word raise an error.
std::vector<Element> dateFormatElements(std::string_view f)
{
    // The first match wins, so a longer word must stand before any word it starts with: SSSSS
    // before SS, MONTH before MON, DDD before DD before D. Keep this order when adding words.
    static const std::pair<const char*, El> table[] = {
        {"SSSSS", El::SSSSS}, {"SYYYY", El::YYYY}, {"YYYY", El::YYYY}, {"RRRR", El::RRRR},
        {"MONTH", El::MONTH}, {"HH24", El::HH24},  {"HH12", El::HH12}, {"A.M.", El::AMDOT},
        {"P.M.", El::AMDOT},  {"YYY", El::YYY},    {"MON", El::MON},   {"DDD", El::DDD},
        {"DAY", El::DAY},     {"YY", El::YY},      {"RR", El::RR},     {"MM", El::MM},
        {"DD", El::DD},       {"DY", El::DY},      {"HH", El::HH12},   {"MI", El::MI},
        {"SS", El::SS},       {"AM", El::AM},      {"PM", El::AM},     {"FM", El::FM},
        {"FX", El::FX},       {"Y", El::Y},        {"D", El::D},       {"Q", El::Q},
        {"J", El::J}};
    std::vector<Element> out;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        // Text in double quotes is taken literally, which is how letters get into a format without
        // being read as format words.
        if (c == '"') {
            const std::size_t end = f.find('"', i + 1);
            if (end == std::string_view::npos)
                throw OracleError(1821, "date format not recognized");
            out.push_back({El::Literal, std::string(f.substr(i + 1, end - i - 1)), 0});
            i = end + 1;
            continue;
        }
        if (c == ' ') {
            out.push_back({El::Space, " ", 0});
            ++i;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            std::size_t len = 1;
            // Keep a UTF-8 sequence whole.
            if (static_cast<unsigned char>(c) >= 0xC0)
                while (i + len < f.size()
                       && (static_cast<unsigned char>(f[i + len]) & 0xC0) == 0x80)
                    ++len;
            out.push_back({El::Literal, std::string(f.substr(i, len)), 0});
            i += len;
            continue;
        }
        bool matched = false;
        for (const auto& [word, kind] : table) {
            if (startsWithNoCase(f, i, word)) {
                Element e;
                e.kind = kind;
                e.text = std::string(f.substr(i, std::char_traits<char>::length(word)));
                // The first two characters of the word set the case of the name written: MONTH
                // gives MARCH, Month gives March, month gives march. Anything but a lower-case
                // letter counts as upper, so the point in A.M. selects upper case.
                const bool firstUpper = !(c >= 'a' && c <= 'z');
                const bool secondUpper = i + 1 < f.size() && !(f[i + 1] >= 'a' && f[i + 1] <= 'z');
                e.style = !firstUpper ? 2 : secondUpper ? 0 : 1;
                out.push_back(e);
                i += std::char_traits<char>::length(word);
                matched = true;
                break;
            }
        }
        if (!matched)
            throw OracleError(1821, "date format not recognized");
    }
    return out;
}

// Only ever lowers letters, so the name has to arrive in upper case.
std::string styled(const std::string& upperName, int style)
{
    std::string s = upperName;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (style == 2 || (style == 1 && i > 0))
            s[i] = asciiLower(s[i]);
    }
    return s;
}

// The width is a minimum and leaves the sign out: -5 at width 3 gives -005. Longer numbers are not
// cut, and without fill no zeros are added.
std::string padNumber(long long v, int width, bool fill)
{
    std::string s = std::to_string(v < 0 ? -v : v);
    if (fill)
        while (int(s.size()) < width)
            s.insert(s.begin(), '0');
    return v < 0 ? "-" + s : s;
}

int weekday(double days) // 1 = Sunday
{
    return dayOfWeek(splitDays(days, 1000).day);
}

} // namespace

// Splits the date once, then appends the text of each element in turn. The fill flag starts on and
// governs both zeros and blanks, so 5 March under DD/FMMM gives 05/3.
std::string formatDate(double days, std::string_view format)
{
    const DateParts p = dateParts(days);
    const auto elements = dateFormatElements(format);
    std::string out;
    bool fill = true;
    // Midnight and noon both show as 12, and 13 shows as 1.
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    for (const Element& e : elements) {
        switch (e.kind) {
        case El::Literal:
        case El::Space: out += e.text; break;
        // A switch, not a one-time setting: a second FM turns the padding back on for what
        // follows.
        case El::FM: fill = !fill; break;
        case El::FX: break;
        case El::YYYY:
        case El::RRRR: out += padNumber(p.year, 4, fill); break;
        case El::YYY: out += padNumber(p.year % 1000, 3, fill); break;
        case El::YY:
        case El::RR: out += padNumber(p.year % 100, 2, fill); break;
        case El::Y: out += padNumber(p.year % 10, 1, fill); break;
        case El::MM: out += padNumber(p.month, 2, fill); break;
        case El::MON: out += styled(std::string(kMonths[p.month - 1]).substr(0, 3), e.style); break;
        // Padded with blanks to nine, the length of SEPTEMBER and also of WEDNESDAY, so the text
        // after a month or day name lines up from row to row.
        case El::MONTH: {
            std::string m = styled(kMonths[p.month - 1], e.style);
            if (fill)
                m.resize(9, ' ');
            out += m;
            break;
        }
        case El::DD: out += padNumber(p.day, 2, fill); break;
        case El::DDD: out += padNumber(dayOfYear(p.year, p.month, p.day), 3, fill); break;
        case El::D: out += std::to_string(weekday(days)); break;
        case El::DY:
            out += styled(std::string(kDays[weekday(days) - 1]).substr(0, 3), e.style);
            break;
        case El::DAY: {
            std::string d = styled(kDays[weekday(days) - 1], e.style);
            if (fill)
                d.resize(9, ' ');
            out += d;
            break;
        }
        case El::HH12: out += padNumber(hour12, 2, fill); break;
        case El::HH24: out += padNumber(p.hour, 2, fill); break;
        case El::MI: out += padNumber(p.minute, 2, fill); break;
        case El::SS: out += padNumber(p.second, 2, fill); break;
        // Counts seconds since midnight. The largest value is 86399, hence five digits.
        case El::SSSSS: out += padNumber(p.hour * 3600 + p.minute * 60 + p.second, 5, fill); break;
        case El::AM: out += styled(p.hour < 12 ? "AM" : "PM", e.style); break;
        case El::AMDOT: out += styled(p.hour < 12 ? "A.M." : "P.M.", e.style); break;
        // Integer division groups the months by three: May gives 4 / 3 + 1 = 2.
        case El::Q: out += std::to_string((p.month - 1) / 3 + 1); break;
        case El::J: out += padNumber(splitDays(days, 1000).day + kJulianDayOfEpoch, 7, fill); break;
        }
    }
    return out;
}

// Walks the format elements with one cursor into the text, collects the parts, and checks them
// together at the end, because a day can't be judged until year and month are known and these may
// come in any order. Parts not given default to the current year and month, day 1 and midnight, so
// 15 under DD is the 15th of this month.
double parseDate(std::string_view text, std::string_view format, double now)
{
    const auto elements = dateFormatElements(format);
    const DateParts today = dateParts(now);
    int year = today.year, month = today.month, day = 1, hour = 0, minute = 0, second = 0;
    // Minus one means not given, which keeps an absent value apart from a zero that was typed.
    int hour12 = -1, dayOfYearValue = -1;
    long long julian = -1;
    bool pm = false, hasMeridian = false;
    std::size_t i = 0;
    auto skipBlanks = [&]() {
        while (i < text.size()
               && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
    };
    // Takes at most the given number of digits but accepts fewer. So 1/3/2024 reads under
    // DD/MM/YYYY, and 01032024 splits correctly under DDMMYYYY. No digit at all is an error.
    auto readNumber = [&](int width) -> long long {
        skipBlanks();
        long long v = 0;
        int n = 0;
        while (i < text.size() && n < width && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + (text[i] - '0');
            ++i;
            ++n;
        }
        if (n == 0)
            throw OracleError(1858,
                              "a non-numeric character was found where a numeric was expected");
        return v;
    };
    // Returns the index of the name at the cursor, or -1 with nothing consumed beyond blanks. Full
    // names are tried first, or MARCH would match as MAR and leave CH behind.
    auto matchName = [&](const char* const* names, int count, bool allowAbbrev,
                         bool allowFull) -> int {
        skipBlanks();
        for (int k = 0; k < count; ++k) {
            if (allowFull && startsWithNoCase(text, i, names[k])) {
                i += std::char_traits<char>::length(names[k]);
                return k;
            }
        }
        for (int k = 0; k < count; ++k) {
            const std::string abbrev = std::string(names[k]).substr(0, 3);
            if (allowAbbrev && startsWithNoCase(text, i, abbrev.c_str())) {
                i += 3;
                return k;
            }
        }
        return -1;
    };
    for (const Element& e : elements) {
        if (i >= text.size())
            break; // a shorter text leaves the rest at its defaults
        switch (e.kind) {
        case El::FM:
        case El::FX: break;
        // Matches any run of blanks, including none, so a missing space in the text is accepted.
        case El::Space: skipBlanks(); break;
        case El::Literal: {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')
                               || (c >= 'A' && c <= 'Z');
            // A single punctuation mark is matched loosely, while quoted words, digits and
            // multibyte characters have to match as written, apart from case.
            if (e.text.size() == 1
                && !((e.text[0] >= '0' && e.text[0] <= '9')
                     || (e.text[0] >= 'a' && e.text[0] <= 'z')
                     || (e.text[0] >= 'A' && e.text[0] <= 'Z'))) {
                // Punctuation matches any one punctuation character.
                if (alnum)
                    throw OracleError(1861, "literal does not match format string");
                ++i;
            } else {
                // startsWithNoCase compares byte by byte, so an accented lower-case letter would
                // not equal its upper-cased form. The exact comparison after it accepts such a
                // literal when the text spells it the same way.
                if (!startsWithNoCase(text, i, upperText(e.text).c_str())
                    && text.substr(i, e.text.size()) != e.text)
                    throw OracleError(1861, "literal does not match format string");
                i += e.text.size();
            }
            break;
        }
        case El::YYYY:
        case El::RRRR: year = int(readNumber(4)); break;
        // The short year forms borrow their missing leading digits from the current year. In 2024,
        // 99 under YY is 2099 and 5 under Y is 2025.
        case El::YYY: year = today.year / 1000 * 1000 + int(readNumber(3)); break;
        case El::YY: year = today.year / 100 * 100 + int(readNumber(2)); break;
        case El::Y: year = today.year / 10 * 10 + int(readNumber(1)); break;
        case El::RR: {
            // Blanks go first so that the length measured below counts digits only. Three or four
            // digits are taken as the year itself.
            skipBlanks();
            const std::size_t digitsStart = i;
            const long long v = readNumber(4);
            if (i - digitsStart > 2) {
                year = int(v);
            } else {
                // Two digits land in the century that suits the current half-century. In 2024, 49
                // gives 2049 and 50 gives 1950; in 1996 the same inputs also give 2049 and 1950.
                const int cy = today.year % 100;
                const int century = today.year - cy;
                if (v < 50)
                    year = int(cy < 50 ? century + v : century + 100 + v);
                else
                    year = int(cy < 50 ? century - 100 + v : century + v);
            }
            break;
        }
        case El::MM: month = int(readNumber(2)); break;
        case El::MON:
        case El::MONTH: {
            const int m = matchName(kMonths, 12, true, true);
            if (m < 0)
                throw OracleError(1843, "not a valid month");
            month = m + 1;
            break;
        }
        case El::DD: day = int(readNumber(2)); break;
        case El::DDD: dayOfYearValue = int(readNumber(3)); break;
        // The digit is read and checked for range, but it has no part in the resulting date.
        case El::D: {
            const long long d = readNumber(1);
            if (d < 1 || d > 7)
                throw OracleError(1839, "date not valid for month specified");
            break;
        }
        // The name must be one of the known days. It is consumed and does not influence the date.
        case El::DY:
        case El::DAY:
            if (matchName(kDays, 7, true, true) < 0)
                throw OracleError(1846, "not a valid day of the week");
            break;
        // Only stored here, because the AM or PM mark may stand before or after the hour. The two
        // are combined after the loop.
        case El::HH12: hour12 = int(readNumber(2)); break;
        case El::HH24:
            hour = int(readNumber(2));
            if (hour > 23)
                throw OracleError(1850, "hour must be between 0 and 23");
            break;
        case El::MI:
            minute = int(readNumber(2));
            if (minute > 59)
                throw OracleError(1851, "minutes must be between 0 and 59");
            break;
        case El::SS:
            second = int(readNumber(2));
            if (second > 59)
                throw OracleError(1852, "seconds must be between 0 and 59");
            break;
        // Sets all three time parts at once: 3661 gives 01:01:01.
        case El::SSSSS: {
            const long long s = readNumber(5);
            if (s > 86399)
                throw OracleError(1853, "seconds in day must be between 0 and 86399");
            hour = int(s / 3600);
            minute = int(s / 60 % 60);
            second = int(s % 60);
            break;
        }
        case El::AM:
        case El::AMDOT: {
            skipBlanks();
            hasMeridian = true;
            // Either spelling is accepted whichever one the format used. The dotted form takes
            // four characters and the plain one two, so the cursor must move by the form found.
            if (startsWithNoCase(text, i, "A.M.") || startsWithNoCase(text, i, "P.M.")) {
                pm = startsWithNoCase(text, i, "P");
                i += 4;
            } else if (startsWithNoCase(text, i, "AM") || startsWithNoCase(text, i, "PM")) {
                pm = startsWithNoCase(text, i, "P");
                i += 2;
            } else {
                throw OracleError(1855, "AM/A.M. or PM/P.M. required");
            }
            break;
        }
        case El::Q: throw OracleError(1820, "format code cannot appear in date input format");
        case El::J: julian = readNumber(7); break;
        }
    }
    // Trailing blanks are harmless, but any other text the format did not cover is an error.
    skipBlanks();
    if (i < text.size())
        throw OracleError(1830, "date format picture ends before converting entire input string");
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12
    // and 3 PM gives 15. An hour without a mark counts as morning.
    if (hour12 >= 0 || hasMeridian) {
        const int h = hour12 >= 0 ? hour12 : 12;
        if (h < 1 || h > 12)
            throw OracleError(1849, "hour must be between 1 and 12");
        hour = h % 12 + (pm ? 12 : 0);
    }
    // A Julian day replaces any year, month and day read so far. Going through dateParts also
    // applies the range check.
    if (julian >= 0) {
        const double d = double(julian - kJulianDayOfEpoch);
        DateParts p = dateParts(d);
        year = p.year;
        month = p.month;
        day = p.day;
    }
    // Has to come before the leap year and day number calculations below, which take the year as
    // given.
    if (year == 0)
        throw OracleError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    // Day of year replaces month and day by counting on from 1 January: 60 is 29 February in 2024
    // but 1 March in 2023.
    if (dayOfYearValue >= 0) {
        const int maxDay = isLeapYear(year) ? 366 : 365;
        if (dayOfYearValue < 1 || dayOfYearValue > maxDay)
            throw OracleError(1848, "day of year must be between 1 and 365 (366 for leap year)");
        civilDate(dayNumber(year, 1, 1) + dayOfYearValue - 1, year, month, day);
    }
    // Checked before daysInMonth is asked, so that it receives a real month.
    if (month < 1 || month > 12)
        throw OracleError(1843, "not a valid month");
    if (day < 1 || day > 31)
        throw OracleError(1847, "day of month must be between 1 and last day of month");
    // Catches days that exist in some months but not in this one: 31 April passes the test above
    // and fails here.
    if (day > daysInMonth(year, month))
        throw OracleError(1839, "date not valid for month specified");
    DateParts p;
    p.year = year;
    p.month = month;
    p.day = day;
    p.hour = hour;
    p.minute = minute;
    p.second = second;
    return dateDays(p);
}

namespace {

// Reduces the many spellings to seven codes. Callers compare against these codes and treat the
// last one, D, as their final else, so a new code needs its own branch in both truncDate and
// roundDate.
std::string unitOf(std::string_view unit)
{
    const std::string u = asciiUpper(unit);
    if (u == "DD" || u == "DDD" || u == "J")
        return "DD";
    if (u == "MM" || u == "MON" || u == "MONTH" || u == "RM")
        return "MM";
    if (u == "YYYY" || u == "YYY" || u == "YY" || u == "Y" || u == "YEAR" || u == "SYYYY"
        || u == "SYEAR" || u == "RRRR" || u == "RR")
        return "YYYY";
    if (u == "HH" || u == "HH12" || u == "HH24")
        return "HH";
    if (u == "MI")
        return "MI";
    if (u == "Q")
        return "Q";
    if (u == "D" || u == "DY" || u == "DAY")
        return "D";
    throw OracleError(1821, "date format not recognized");
}

} // namespace

// Splits the date, resets the parts smaller than the unit to their lowest value and joins it
// again. 14/08/2024 15:30 by Q gives 01/07/2024 00:00.
double truncDate(double days, std::string_view unit)
{
    const std::string u = unitOf(unit);
    DateParts p = dateParts(days);
    if (u == "DD")
        p.hour = p.minute = p.second = 0;
    else if (u == "HH")
        p.minute = p.second = 0;
    else if (u == "MI")
        p.second = 0;
    else if (u == "MM") {
        p.day = 1;
        p.hour = p.minute = p.second = 0;
    } else if (u == "YYYY") {
        p.month = p.day = 1;
        p.hour = p.minute = p.second = 0;
    } else if (u == "Q") {
        // First month of the quarter: for August, 7 / 3 * 3 + 1 = 7.
        p.month = (p.month - 1) / 3 * 3 + 1;
        p.day = 1;
        p.hour = p.minute = p.second = 0;
    } else { // D: the week's first day, Sunday
        p.hour = p.minute = p.second = 0;
        // Goes back on the day count and not on the day of the month, so the week may start in the
        // month or year before. A Wednesday, weekday 4, goes back three days.
        return dateDays(p) - (weekday(days) - 1);
    }
    return dateDays(p);
}

// Takes the start of the unit from truncDate, or the start of the next one once the halfway point
// is reached. Only the next smaller part is looked at for days, hours and minutes, so 10:29:59 by
// HH stays at 10:00.
double roundDate(double days, std::string_view unit)
{
    const std::string u = unitOf(unit);
    const DateParts p = dateParts(days);
    // Noon itself already goes up to the next day.
    if (u == "DD")
        return truncDate(days, "DD") + (p.hour >= 12 ? 1 : 0);
    if (u == "HH")
        return truncDate(days, "HH") + (p.minute >= 30 ? 1.0 / 24 : 0);
    if (u == "MI")
        return truncDate(days, "MI") + (p.second >= 30 ? 1.0 / 1440 : 0);
    // The 16th is the turning point whatever the length of the month. December moves on to January
    // of the next year.
    if (u == "MM") {
        if (p.day < 16)
            return truncDate(days, "MM");
        DateParts n{
            p.month == 12 ? p.year + 1 : p.year, p.month == 12 ? 1 : p.month + 1, 1, 0, 0, 0};
        return dateDays(n);
    }
    // July and later go up to 1 January of the next year.
    if (u == "YYYY") {
        if (p.month < 7)
            return truncDate(days, "YYYY");
        return dateDays(DateParts{p.year + 1, 1, 1, 0, 0, 0});
    }
    if (u == "Q") {
        // A quarter turns on the 16th of its second month: 15 August gives 1 July, 16 August gives
        // 1 October.
        const int first = (p.month - 1) / 3 * 3 + 1;
        if (p.month - first < 1 || (p.month - first == 1 && p.day < 16))
            return truncDate(days, "Q");
        const int next = first + 3;
        return dateDays(
            DateParts{next > 12 ? p.year + 1 : p.year, next > 12 ? 1 : next, 1, 0, 0, 0});
    }
    // D: the nearest Sunday, halfway rounding up.
    const double start = truncDate(days, "D");
    // Counted from Sunday midnight, 3.5 days is Wednesday noon, so from that moment on the next
    // Sunday is chosen.
    return days - start >= 3.5 ? start + 7 : start;
}

// ---------------------------------------------------------------- number formats

bool isNumberFormat(std::string_view format)
{
    // Looks only at which characters occur and asks for at least one digit slot. Their order is
    // left to formatNumber, so 9.9.9 passes here and is rejected there.
    bool digit = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = asciiUpper(format[i]);
        if (c == '9' || c == '0') {
            digit = true;
            continue;
        }
        if (c == ',' || c == '.' || c == '$' || c == 'D' || c == 'G' || c == 'S')
            continue;
        if ((c == 'F' && i + 1 < format.size() && (format[i + 1] == 'M' || format[i + 1] == 'm'))
            || (c == 'M' && i + 1 < format.size()
                && (format[i + 1] == 'I' || format[i + 1] == 'i'))) {
            ++i;
            continue;
        }
        return false;
    }
    return digit;
}

// Strips the marks from both ends of the format, lays the rounded digits into the slots that
// remain, then adds separators, sign and currency. 1234.5 under 9,999.99 gives a blank for the
// sign and then 1,234.50.
std::string formatNumber(double value, std::string_view format)
{
    if (!isNumberFormat(format))
        throw OracleError(1481, "invalid number format model");
    std::string f = asciiUpper(format);
    bool fm = false, leadingS = false, trailingS = false, trailingMI = false, dollar = false;
    // The marks are removed in a fixed order, which is also the order the format must use: S$999
    // is accepted, while $S999 leaves an S among the digits and is rejected below.
    if (f.rfind("FM", 0) == 0) {
        fm = true;
        f.erase(0, 2);
    }
    if (!f.empty() && f[0] == 'S') {
        leadingS = true;
        f.erase(0, 1);
    }
    if (f.size() >= 2 && f.substr(f.size() - 2) == "MI") {
        trailingMI = true;
        f.erase(f.size() - 2);
    } else if (!f.empty() && f.back() == 'S') {
        trailingS = true;
        f.pop_back();
    }
    if (!f.empty() && f[0] == '$') {
        dollar = true;
        f.erase(0, 1);
    }
    // D and the point both mark the decimals. Without either, the whole format is the integer
    // part.
    const std::size_t point = f.find_first_of(".D");
    const std::string intPart = f.substr(0, point);
    const std::string fracPart = point == std::string::npos ? std::string() : f.substr(point + 1);
    for (char c : intPart)
        if (c != '9' && c != '0' && c != ',' && c != 'G')
            throw OracleError(1481, "invalid number format model");
    // Also turns away a second decimal point and any separator placed after the point.
    for (char c : fracPart)
        if (c != '9' && c != '0')
            throw OracleError(1481, "invalid number format model");
    // Oracle's number format models are short; these bounds keep the digits in a double's reach.
    if (intPart.size() > 63 || fracPart.size() > 63)
        throw OracleError(1481, "invalid number format model");
    // Infinities and NaN have no digits to lay out, so they stop here before the text is made.
    if (!std::isfinite(value))
        throw OracleError(1426, "numeric overflow");
    const int decimals = int(fracPart.size());
    const bool negative = value < 0;
    double a = std::fabs(value);
    // The decimal's digits, rounded half away from zero as Oracle rounds (0.285 -> 0.29).
    std::string digits = fixedDecimalText(a, decimals);
    std::string intDigits = digits.substr(0, digits.find('.'));
    std::string fracDigits = decimals ? digits.substr(digits.find('.') + 1) : std::string();
    // firstZero is the leftmost slot written as 0, counted from the left. Every slot from there on
    // shows a digit: 7 under 9099 shows 007.
    int intSlots = 0, firstZero = -1;
    for (char c : intPart) {
        if (c == '9' || c == '0') {
            if (c == '0' && firstZero < 0)
                firstZero = intSlots;
            ++intSlots;
        }
    }
    // A zero integer part counts as no digits, so 0.5 under 9.9 shows .5, while under 0.9 the 0
    // slot puts the zero back.
    if (intDigits == "0")
        intDigits.clear();
    // One column per format character, plus one for the sign and one for the currency mark.
    const int width = int(intPart.size() + (point == std::string::npos ? 0 : 1) + fracPart.size())
                      + 1 + (dollar ? 1 : 0);
    // Tested after rounding: 999.9 under 999 becomes 1000, which needs four slots and so returns
    // four # signs.
    if (int(intDigits.size()) > intSlots)
        return std::string(std::size_t(width), '#');
    // Lay the integer digits into the slots from the right.
    std::string body;
    int slot = intSlots;
    std::size_t di = intDigits.size();
    bool shownAny = false;
    for (int k = int(intPart.size()) - 1; k >= 0; --k) {
        const char c = intPart[std::size_t(k)];
        if (c == ',' || c == 'G') {
            // The mark can't be mistaken for content, since the body holds nothing but digits and
            // blanks at this stage. Whether a digit stands to its left is unknown while filling
            // from the right.
            body.insert(body.begin(), '#'); // placeholder, settled below
            continue;
        }
        --slot;
        if (di > 0) {
            body.insert(body.begin(), intDigits[--di]);
            shownAny = true;
        } else if (firstZero >= 0 && slot >= firstZero) {
            body.insert(body.begin(), '0');
            shownAny = true;
        } else {
            body.insert(body.begin(), ' ');
        }
    }
    // Group separators between shown digits only.
    for (std::size_t k = 0; k < body.size(); ++k) {
        if (body[k] != '#')
            continue;
        // A separator with no digit to its left becomes a blank, which keeps the columns in place:
        // 12 under 9,999 shows no comma.
        bool digitBefore = false;
        for (std::size_t j = 0; j < k; ++j)
            if (body[j] >= '0' && body[j] <= '9')
                digitBefore = true;
        body[k] = digitBefore ? ',' : ' ';
    }
    // Zero under 999 would otherwise be all blanks, so the last place gets a 0. With decimals the
    // fraction already shows something.
    if (!shownAny && fracPart.empty()) {
        if (!body.empty())
            body.back() = '0';
        else
            body = "0";
    }
    if (point != std::string::npos) {
        body += '.';
        body += fracDigits;
    }
    // Sign and currency just before the first shown character.
    std::size_t firstShown = body.find_first_not_of(' ');
    if (firstShown == std::string::npos)
        firstShown = body.size();
    std::string prefix;
    if (dollar)
        prefix += '$';
    // The sign goes outside the currency mark, giving -$5. With no sign mark in the format, a
    // positive number gets a blank there, so that it lines up with negative ones.
    if (leadingS)
        prefix = (negative ? "-" : "+") + prefix;
    else if (!trailingS && !trailingMI)
        prefix = (negative ? "-" : " ") + prefix;
    body.insert(firstShown, prefix);
    if (trailingS)
        body += negative ? "-" : "+";
    // MI leaves a blank for positive numbers, where a trailing S writes a plus sign.
    if (trailingMI)
        body += negative ? "-" : " ";
    // Takes off the padding at both ends, including the blank held for a positive sign.
    if (fm) {
        const std::size_t b = body.find_first_not_of(' ');
        body = b == std::string::npos ? std::string() : body.substr(b);
        while (!body.empty() && body.back() == ' ')
            body.pop_back();
    }
    return body;
}

// ---------------------------------------------------------------- text

namespace {

// Decodes one code point; invalid bytes come back as themselves (len 1, valid false).
std::uint32_t decode(std::string_view s, std::size_t i, std::size_t& len)
{
    // The top bit marks a byte that is not valid UTF-8. No real code point reaches that bit, so
    // encode can tell such a byte apart and write it back unchanged.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    len = 1;
    if (c < 0x80)
        return c;
    // The lead byte tells how many bytes follow. A stray continuation byte, or a sequence cut off
    // by the end of the text, is returned as a single raw byte.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + std::size_t(extra) >= s.size())
        return 0x80000000u | c;
    std::uint32_t cp = c & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
        // The length is still 1 here, so the caller resumes at the very next byte and a broken
        // sequence can't swallow a valid character after it.
        if ((d & 0xC0) != 0x80)
            return 0x80000000u | c;
        cp = (cp << 6) | (d & 0x3F);
    }
    len = std::size_t(extra) + 1;
    return cp;
}

// The reverse of decode. Raw bytes marked with the top bit are written as they were, so text that
// isn't valid UTF-8 survives the round trip.
void encode(std::string& out, std::uint32_t cp)
{
    if (cp & 0x80000000u) {
        out += char(cp & 0xFF);
    } else if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Covers ASCII and the accented Latin letters up to 0x17E; other characters are returned
// unchanged.
std::uint32_t toUpper(std::uint32_t c)
{
    if (c < 0x80)
        return std::uint32_t(asciiUpper(char(c)));
    // In this block the two cases lie 0x20 apart: 0xE9 becomes 0xC9. 0xF7 is the division sign and
    // has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    // Here the upper-case letter is the even one of each pair and the lower-case letter follows
    // it.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    // In these two ranges the pairs are shifted by one, so the upper-case letter is the odd one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    return c;
}

// Mirrors toUpper range by range, so a change to one usually needs the same change in the other.
// 0xD7 is the multiplication sign and stays as it is.
std::uint32_t toLower(std::uint32_t c)
{
    if (c < 0x80)
        return std::uint32_t(asciiLower(char(c)));
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;
    if ((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? c : c + 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    return c;
}

// Applies f to each decoded character and writes the result back. Raw bytes bypass f, which would
// otherwise be handed a value that is no code point.
std::string mapText(std::string_view s, std::uint32_t (*f)(std::uint32_t))
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len;
        const std::uint32_t cp = decode(s, i, len);
        encode(out, (cp & 0x80000000u) ? cp : f(cp));
        i += len;
    }
    return out;
}

} // namespace

std::string upperText(std::string_view s)
{
    return mapText(s, toUpper);
}
std::string lowerText(std::string_view s)
{
    return mapText(s, toLower);
}

// Counts characters, not bytes: an accented letter of two bytes counts once, and a byte that isn't
// valid UTF-8 counts as one character.
std::size_t charCount(std::string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        std::size_t len;
        decode(s, i, len);
        i += len;
    }
    return n;
}

// Compiles the pattern into literals, single wildcards and runs, then matches it against the
// decoded text. Working on code points lets an underscore match one character whatever its length
// in bytes. The whole text must match, and case matters.
bool likeMatch(std::string_view text, std::string_view pattern, std::string_view escape)
{
    enum { Lit, One, Many };
    struct P
    {
        int kind;
        std::uint32_t cp;
    };
    std::uint32_t esc = 0;
    bool hasEscape = false;
    // An empty escape means the pattern has none, and then a backslash or any other such character
    // is an ordinary literal.
    if (!escape.empty()) {
        std::size_t len;
        esc = decode(escape, 0, len);
        if (len != escape.size())
            throw OracleError(1425, "escape character must be character string of length 1");
        hasEscape = true;
    }
    std::vector<P> pat;
    for (std::size_t i = 0; i < pattern.size();) {
        std::size_t len;
        std::uint32_t cp = decode(pattern, i, len);
        i += len;
        if (hasEscape && cp == esc) {
            if (i >= pattern.size())
                throw OracleError(1424,
                                  "missing or illegal character following the escape character");
            std::uint32_t next = decode(pattern, i, len);
            // The escape may stand only before %, _ or itself. With a backslash as escape, 50\%
            // matches the text 50% and nothing else.
            if (next != '%' && next != '_' && next != esc)
                throw OracleError(1424,
                                  "missing or illegal character following the escape character");
            i += len;
            pat.push_back({Lit, next});
        } else if (cp == '%') {
            // Neighbouring % signs mean the same as one, so they are merged and leave fewer steps
            // to try.
            if (pat.empty() || pat.back().kind != Many)
                pat.push_back({Many, 0});
        } else if (cp == '_') {
            pat.push_back({One, 0});
        } else {
            pat.push_back({Lit, cp});
        }
    }
    std::vector<std::uint32_t> t;
    t.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len;
        t.push_back(decode(text, i, len));
        i += len;
    }
    // Greedy matching with one backtrack point per '%': linear in practice, never exponential.
    std::size_t ti = 0, pi = 0, starP = std::string::npos, starT = 0;
    while (ti < t.size()) {
        // A literal or an underscore uses up one character. Runs are kept out of this test and
        // handled in the next branch.
        if (pi < pat.size() && pat[pi].kind != Many
            && (pat[pi].kind == One || pat[pi].cp == t[ti])) {
            ++ti;
            ++pi;
        } else if (pi < pat.size() && pat[pi].kind == Many) {
            // A run first takes no characters at all. Its place in pattern and text is remembered,
            // and a later run replaces an earlier one, because the earlier part is already matched
            // as far left as possible.
            starP = pi++;
            starT = ti;
        } else if (starP != std::string::npos) {
            // On a mismatch the last run takes one character more and matching resumes behind it.
            // For aab under %ab, the b fails against the second a, the run takes the first a, and
            // ab then matches.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // With the text used up, only runs can match nothing: ab fits ab% but not ab_. Empty text
    // therefore matches an empty pattern or a lone %.
    while (pi < pat.size() && pat[pi].kind == Many)
        ++pi;
    return pi == pat.size();
}

} // namespace orbex::server::sql
