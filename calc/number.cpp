#include "number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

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
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<double> parseNumber(std::string_view text)
{
    text = trimSpaces(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!isPlainUnsignedNumber(text))
        return std::nullopt;

    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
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
    if (!(whole > -limit && whole < limit))
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

CountReading readWholeCount(std::string_view text)
{
    const auto value = parseNumber(text);
    if (!value)
        return {std::nullopt, "is not a plain number"};
    if (std::trunc(*value) != *value)
        return {std::nullopt, "is not a whole number"};
    if (*value < 1)
        return {std::nullopt, "is not a count: it is below 1"};
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (*value > exactLimit)
        return {std::nullopt, "is too large to be counted exactly"};
    return {static_cast<std::int64_t>(*value), {}};
}

std::string formatShortest(double value)
{
    if (!std::isfinite(value))
        return {};
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

int printedDecimals(std::string_view text)
{
    text = trimSpaces(text);
    const std::size_t exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    const std::size_t point = mantissa.find('.');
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
        power = std::min(power * 10 + (digit - '0'), 10'000);
    }
    return decimals + (negative ? power : -power);
}

double unitOfLastDigit(std::string_view text)
{
    return std::pow(10.0, -double(std::clamp(printedDecimals(text), -400, 400)));
}

std::string formatOneDecimal(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";

    // Largest finite double in fixed notation with one decimal fits in 312 characters.
    std::array<char, 320> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, 1);
    std::string text = error == std::errc() ? std::string(buffer.data(), end) : std::string("NaN");
    if (text == "-0.0")
        text = "0.0";
    return text;
}
