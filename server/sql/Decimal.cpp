#include "server/sql/Decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "server/sql/OracleError.h"

namespace orbex::server::sql {

namespace {

constexpr double kLimit = 1e126;     // Oracle's NUMBER stays below 1E126
constexpr double kSmallest = 1e-130; // and rounds smaller magnitudes to zero
constexpr int kDigits = 15;

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[noreturn]] void overflow()
{
    throw OracleError(1426, "numeric overflow");
}

// The decimal of a positive finite value: digits d1 d2 ... (no trailing zeros) and the
// position of the point, so that the value is 0.d1d2... x 10^point.
struct Digits
{
    std::string digits;
    int point = 0;
};

Digits digitsOf(double positive)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, positive);
    Digits d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    d.point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

double valueOf(const Digits& d)
{
    if (d.digits.empty())
        return 0;
    const std::string text = d.digits + "e" + std::to_string(d.point - int(d.digits.size()));
    return std::strtod(text.c_str(), nullptr);
}

// Cuts the decimal to `places` digits after the point, rounding half away from zero unless
// truncating.
void cut(Digits& d, std::int64_t places, bool truncate)
{
    const std::int64_t keep = std::int64_t(d.point) + places;
    if (keep >= std::int64_t(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = !truncate && d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Rare magnitudes: through the text of the decimal.
double slowDecimal(double a)
{
    return valueOf(digitsOf(a));
}

} // namespace

double decimalNumber(double value)
{
    if (value == 0)
        return 0;
    const double a = std::fabs(value);
    if (!(a < kLimit))
        overflow();
    if (a < kSmallest)
        return 0;
    // The 15 digits as a whole number m and a power of ten that is exact in a double, so that
    // the division (or product) below gives the double nearest to the decimal.
    int exponent = int(std::floor(std::log10(a)));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int shift = kDigits - 1 - exponent;
        if (shift < -22 || shift > 22)
            break;
        const double m = shift >= 0 ? std::round(a * kPow10[shift])
                                    : std::round(a / kPow10[-shift]);
        if (m > kPow10[kDigits]) {
            ++exponent; // log10 fell short of the first digit
            continue;
        }
        if (m < kPow10[kDigits - 1]) {
            --exponent;
            continue;
        }
        const double r = shift >= 0 ? m / kPow10[shift] : m * kPow10[-shift];
        return value < 0 ? -r : r;
    }
    const double r = slowDecimal(a);
    return value < 0 ? -r : r;
}

double roundDecimal(double value, std::int64_t places, bool truncate)
{
    const double v = decimalNumber(value);
    if (v == 0)
        return 0;
    Digits d = digitsOf(std::fabs(v));
    cut(d, places, truncate);
    const double r = valueOf(d);
    if (!(r < kLimit))
        overflow(); // ROUND(9.99E125) would need a digit more
    return r == 0 ? 0 : (v < 0 ? -r : r);
}

double floorDecimal(double value)
{
    const double v = decimalNumber(value);
    const double t = roundDecimal(v, 0, true);
    return v < 0 && t != v ? t - 1 : t;
}

double ceilDecimal(double value)
{
    const double v = decimalNumber(value);
    const double t = roundDecimal(v, 0, true);
    return v > 0 && t != v ? t + 1 : t;
}

double modDecimal(double x, double y)
{
    x = decimalNumber(x);
    y = decimalNumber(y);
    if (y == 0)
        return x;
    const double q = x / y;
    if (std::fabs(q) >= 1e15)
        return decimalNumber(std::fmod(x, y));
    const double whole = roundDecimal(q, 0, true);
    return decimalNumber(x - decimalNumber(y * whole));
}

std::string fixedDecimalText(double value, int places)
{
    const double v = decimalNumber(std::fabs(value));
    Digits d;
    if (v != 0) {
        d = digitsOf(v);
        cut(d, places, false);
    }
    std::string whole, fraction;
    const int n = int(d.digits.size());
    if (d.digits.empty() || d.point <= 0) {
        whole = "0";
    } else {
        whole = d.digits.substr(0, std::size_t(std::min(n, d.point)));
        if (d.point > n)
            whole.append(std::size_t(d.point - n), '0');
    }
    for (int k = 0; k < places; ++k) {
        const int at = d.point + k; // index of the k-th digit after the point
        fraction += !d.digits.empty() && at >= 0 && at < n ? d.digits[std::size_t(at)] : '0';
    }
    return places > 0 ? whole + "." + fraction : whole;
}

} // namespace orbex::server::sql
