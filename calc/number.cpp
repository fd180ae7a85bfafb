/*
 * Converts between texts and doubles or counts, with fast_float reading and fmt writing. On the
 * way in, parseNumber checks the grammar first, then converts, then refuses what left a double's
 * range; parseCount and readWholeCount start from its result and differ in what they do with a
 * fraction. On the way out, formatShortest takes its digits from fmt but chooses the notation
 * itself, while the other formatters hand fmt a bounded precision. printedDecimals looks only at
 * the characters of a text and does not check that it is a number.
 */
#include "number.h"

#include <algorithm>
#include <array>
#include <cmath>

// Both header-only and locale-free; unlike <charconv> they build on every
// standard library we target, libc++ before LLVM 20 included.
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// True when the whole text follows the plain-number grammar (sign already removed).
bool isPlainUnsignedNumber(std::string_view text)
{
    // After this loop i stands on the first character that cannot belong to the mantissa: "1.2.3"
    // stops at the second point, which is no exponent sign and is refused. ".5" and "5." pass, "."
    // has no digit and fails.
    std::size_t i = 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            ++digits;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != 'e' && text[i] != 'E')
        return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // "1e" and "1e+" end here; the loop below would let an exponent without digits through.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
    }
    return true;
}

// A digit other than 0 before the exponent: the number is not zero.
bool hasNonZeroDigit(std::string_view number)
{
    // Without an exponent find_first_of gives npos and substr takes the whole text. The exponent
    // has to stay out: the 5 of "0e5" does not make the number nonzero.
    for (const char c : number.substr(0, number.find_first_of("eE"))) {
        if (c >= '1' && c <= '9')
            return true;
    }
    return false;
}

// The shortest digits that read back as |value|, and the power of ten of the
// first: 0.0125 gives "125" and -2.
struct ShortestDigits
{
    std::string digits;
    int exponent = 0;
};

ShortestDigits shortestDigits(double value)
{
    // fmt's default is the shortest round trip, in one notation or the other.
    const std::string text = fmt::format("{}", std::fabs(value));
    const std::size_t e = text.find('e');
    const std::string_view mantissa = std::string_view(text).substr(0, e);
    int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    const std::size_t point = mantissa.find('.');
    // How many digits stand before the point places the first digit: "12.5" has two, so its power
    // of ten is 1.
    const int integerDigits = int(point == std::string_view::npos ? mantissa.size() : point);
    ShortestDigits shortest;
    for (const char c : mantissa) {
        if (c != '.')
            shortest.digits += c;
    }
    // For 0.0125 the digits are "00125" with two leading zeros, so the exponent becomes 0 + 1 - 1
    // - 2 = -2. The minimum keeps one digit when all are zeros, where the search gives npos.
    const std::size_t leadingZeros = std::min(shortest.digits.find_first_not_of('0'),
                                              shortest.digits.size() - 1);
    shortest.digits.erase(0, leadingZeros);
    // Zeros at the end carry no digits of their own: 1500 becomes "15" with exponent 3, and
    // laidOut restores its size from the exponent.
    const std::size_t end = shortest.digits.find_last_not_of('0');
    shortest.digits.erase(end == std::string::npos ? 1 : end + 1);
    shortest.exponent = exponent + integerDigits - 1 - int(leadingZeros);
    return shortest;
}

// The layout <charconv> gives the shortest digits: fixed or scientific,
// whichever is shorter, fixed on a tie. A whole number in fixed notation shows
// the double's exact value, every digit of it, as printf's would.
std::string laidOut(double value, const ShortestDigits& s)
{
    const int n = int(s.digits.size());
    const int x = s.exponent;
    std::string fixed;
    // The last significant digit lies at the units or above, so the value is whole. 1500 has n = 2
    // and x = 3 and stays "1500"; 100000 is six characters against the five of "1e+05" and goes
    // scientific.
    if (x >= n - 1) {
        fixed = fmt::format("{:.0f}", std::fabs(value));
    } else if (x >= 0) {
        fixed = s.digits.substr(0, std::size_t(x + 1)) + '.' + s.digits.substr(std::size_t(x + 1));
    } else {
        // For 0.0125, x is -2: one zero follows the point, then "125". Its six characters beat the
        // eight of "1.25e-02".
        fixed = "0." + std::string(std::size_t(-x - 1), '0') + s.digits;
    }
    std::string scientific = s.digits.substr(0, 1);
    if (n > 1)
        scientific += '.' + s.digits.substr(1);
    // The exponent has at least two digits, and this padding counts when the lengths are compared.
    scientific += fmt::format("e{}{:02d}", x < 0 ? '-' : '+', std::abs(x));
    std::string text = fixed.size() <= scientific.size() ? fixed : scientific;
    return std::signbit(value) ? '-' + text : text;
}

} // namespace

std::optional<double> parseNumber(std::string_view text)
{
    text = trimSpaces(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        // The sign is taken off here because the grammar check expects none and from_chars does
        // not take a leading "+". Negating at the end also keeps the sign of "-0".
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!isPlainUnsignedNumber(text))
        return std::nullopt;

    double value = 0.0;
    const char* const first = &text.front(); // the grammar holds a digit at least
    const char* const last = first + text.size();
    const auto [end, error] = fast_float::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    // Beyond a double's range either way: infinity, or zero from digits that are not.
    if (std::isinf(value) || (value == 0 && hasNonZeroDigit(text)))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int64_t> parseCount(std::string_view text)
{
    const auto value = parseNumber(text);
    if (!value)
        return std::nullopt;
    constexpr double limit = 9223372036854775808.0; // 2^63
    const double whole = std::trunc(*value);
    // Converting a double outside the 64-bit range is undefined behaviour, so the range is tested
    // before the cast. The bounds are exclusive at both ends: -2^63 itself is refused too.
    if (!(whole > -limit && whole < limit))
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

CountReading readWholeCount(std::string_view text)
{
    const auto value = parseNumber(text);
    if (!value)
        return {std::nullopt, "is not a plain number"};
    // The order of the tests picks the message: 0.5 is reported as not whole, while 0 and -3 are
    // reported as below 1.
    if (std::trunc(*value) != *value)
        return {std::nullopt, "is not a whole number"};
    if (*value < 1)
        return {std::nullopt, "is not a count: it is below 1"};
    // Above 2^53 neighbouring doubles lie at least 2 apart, so not every whole number has its own.
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (*value > exactLimit)
        return {std::nullopt, "is too large to be counted exactly"};
    return {static_cast<std::int64_t>(*value), {}};
}

std::string formatShortest(double value)
{
    if (!std::isfinite(value))
        return {};
    // Zero is answered before the digit search, which has no first nonzero digit to find in it.
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    return laidOut(value, shortestDigits(value));
}

int printedDecimals(std::string_view text)
{
    text = trimSpaces(text);
    const std::size_t exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    const std::size_t point = mantissa.find('.');
    // The exponent then shifts this count: "7.94e-1" has 2 + 1 = 3, "1.2e3" has 1 - 3 = -2.
    int decimals = point == std::string_view::npos ? 0 : int(mantissa.size() - point - 1);
    if (exponentAt == std::string_view::npos)
        return decimals;
    std::string_view exponent = text.substr(exponentAt + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
    int power = 0;
    for (const char digit : exponent) {
        if (!isDigit(digit))
            break;
        // Capping at each step keeps the int from overflowing however many digits the exponent
        // has.
        power = std::min(power * 10 + (digit - '0'), 10'000);
    }
    return decimals + (negative ? power : -power);
}

double unitOfDecimals(int decimals)
{
    // The powers printed numbers have, exactly as pow gives them, without its cost.
    static const std::array<double, 41> common = [] {
        std::array<double, 41> powers{};
        for (int d = -20; d <= 20; ++d)
            powers[std::size_t(d + 20)] = std::pow(10.0, -double(d));
        return powers;
    }();
    // Far beyond a double's range pow already gives zero or infinity, so the clamp changes no
    // result.
    decimals = std::clamp(decimals, -400, 400);
    if (decimals >= -20 && decimals <= 20)
        return common[std::size_t(decimals + 20)];
    return std::pow(10.0, -double(decimals));
}

double unitOfLastDigit(std::string_view text)
{
    return unitOfDecimals(printedDecimals(text));
}

std::string formatOneDecimal(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";

    // The sign is judged on the rounded text: -0.04 is not zero, yet it prints as "-0.0".
    std::string text = formatFixed(value, 1);
    if (text == "-0.0")
        text = "0.0";
    return text;
}

std::string formatFixed(double value, int decimals)
{
    // fmt throws on a negative precision, so the clamp lets any int be passed.
    return fmt::format("{:.{}f}", value, std::clamp(decimals, 0, 17));
}

std::string formatScientific(double value, int decimals)
{
    return fmt::format("{:.{}e}", value, std::clamp(decimals, 0, 17));
}

std::string formatSignificant(double value, int digits)
{
    return fmt::format("{:.{}g}", value, std::clamp(digits, 1, 17));
}
