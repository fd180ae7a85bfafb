#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Conversions between texts and numbers that never depend on the user's locale:
// the decimal point is always ".".

// The value of a plain decimal number: optional surrounding spaces, an optional
// sign, digits with at most one decimal point (at least one digit in all) and an
// optional exponent. Anything else, and a value outside the range of a double,
// is no number.
std::optional<double> parseNumber(std::string_view text);

// A count (N, K): a plain number with its fractional part dropped (truncation
// toward zero, 12.7 counts 12). A value a 64-bit integer cannot hold is no count.
std::optional<std::int64_t> parseCount(std::string_view text);

// A count as a comparison of models takes it: a whole number from 1 to 2^53,
// which a double holds exactly. Unlike parseCount nothing is cut off: a count
// that is not whole is no count.
struct CountReading
{
    std::optional<std::int64_t> value;
    std::string problem; // why the text is no such count: "is not a whole number", ...
};
CountReading readWholeCount(std::string_view text);

// The shortest text that reads back as the same double ("32544.95861582131"),
// as scripts want it; empty for a value that is not finite.
std::string formatShortest(double value);

// The power of ten of a printed number's last digit, negated: "31832" 0,
// ".794" 3, "7.94e-1" 3, "1.2e3" -2; an exponent beyond any double's is held
// at a bound. And the size of that last digit, 10^-decimals: how far the
// printed value may lie from the one it was rounded from, twice over.
int printedDecimals(std::string_view text);
double unitOfLastDigit(std::string_view text);
// 10^-decimals, the size of a last digit printed with that many decimals.
double unitOfDecimals(int decimals);

// The "#.0" mask: exactly one digit after the point, rounded, no thousands
// separators. Zero keeps its leading digit ("0.5"), a negative zero shows as
// "0.0", and the non-finite values show as "Infinity", "-Infinity" and "NaN".
std::string formatOneDecimal(double value);

// Exactly rounded, in the C locale's notation whatever the user's: a fixed
// number of decimals ("0.125", 2 -> "0.12" or "0.13" as the double lies),
// scientific ("1.5e+06") and significant digits in the shorter of the two
// ("1.23e+03", "0.0123"). Non-finite values show as "inf", "-inf", "nan".
std::string formatFixed(double value, int decimals);
std::string formatScientific(double value, int decimals);
std::string formatSignificant(double value, int digits);
