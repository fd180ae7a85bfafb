// Feeds arbitrary bytes to the calculation core and checks every outcome against
// an independent reading of the same texts (a regular expression and strtod in
// the C locale, printf for the one-decimal format).
//
// Input: the four texts separated by '\n' (missing ones are empty); the first
// eight bytes also make a key code and the ninth picks the field for the key filter.

#include "criterion.h"
#include "keyfilter.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

namespace {

// The abort is what makes libFuzzer report the input and keep it. Texts are printed as C strings,
// so one holding a NUL byte shows only up to it.
[[noreturn]] void fail(const char* what, const std::array<std::string, 4>& texts,
                       const std::string& got, const std::string& expected)
{
    std::fprintf(stderr, "MISMATCH (%s): texts [%s] [%s] [%s] [%s]: got \"%s\", expected \"%s\"\n",
                 what, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                 got.c_str(), expected.c_str());
    std::abort();
}

// Takes spaces at either end, a sign and an exponent, and needs a digit in the mantissa: "5.",
// ".5" and " 1e3 " are numbers, while "." and "e5" are not.
std::optional<double> referenceNumber(const std::string& text)
{
    static const std::regex plain(R"(^ *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *$)");
    if (text.find('\0') != std::string::npos || !std::regex_match(text, plain))
        return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::isinf(value))
        return std::nullopt; // too large for a double
    // A zero is genuine only if the mantissa has no other digit: "0e5" is zero, but "1e-999" has
    // underflowed. The exponent is cut off first because its digits say nothing about this.
    const std::string mantissa = text.substr(0, text.find_first_of("eE"));
    if (value == 0.0 && mantissa.find_first_of("123456789") != std::string::npos)
        return std::nullopt; // too small for a double
    return value;
}

std::string referenceFormat(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // The largest double has 309 digits before the point, so 400 characters hold it with its sign,
    // point, decimal and terminator.
    std::array<char, 400> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.1f", value);
    std::string text(buffer.data());
    // A small negative such as -0.04 prints as "-0.0"; the expected text carries no sign on a
    // zero.
    return text == "-0.0" ? "0.0" : text;
}

bool hasResultShape(const std::string& text)
{
    static const std::regex shape(R"(^-?[0-9]+\.[0-9]$|^NaN$|^-?Infinity$)");
    return std::regex_match(text, shape);
}

void checkKeyFilter(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return;
    // Copied bytewise because the input need not be aligned for a 64-bit read.
    std::int64_t code = 0;
    std::memcpy(&code, data, sizeof code);
    const auto field = static_cast<InputField>(data[8] % 4);
    const bool decimal = field == InputField::bicFld || field == InputField::entropyFld;
    // The point is the only key whose verdict depends on the field: bicFld and entropyFld take it,
    // the other two do not.
    const bool expected = (code >= '0' && code <= '9') || code == 8 || code == 9 || code == 127 ||
                          code == 28 || code == 29 || (decimal && code == '.');
    if ((keyFilterVerdict(field, code) == KeyVerdict::accept) != expected) {
        std::fprintf(stderr, "MISMATCH (key filter): code %lld in field %d\n",
                     static_cast<long long>(code), static_cast<int>(field));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkKeyFilter(data, size);

    // Empty lines count, so "a\n\nb" gives "a", "", "b" and "". Reading stops at the fourth
    // newline, and whatever follows is left out of the texts.
    std::array<std::string, 4> texts;
    std::size_t index = 0;
    for (std::size_t i = 0; i < size && index < texts.size(); ++i) {
        if (data[i] == '\n')
            ++index;
        else
            texts[index].push_back(static_cast<char>(data[i]));
    }
    const CriterionOutcome outcome = calcCriterion(texts[0], texts[1], texts[2], texts[3]);

    std::array<double, 4> values{};
    // The fields are judged in order and the first bad one ends the run, so with several bad texts
    // the outcome must name the earliest.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto field = static_cast<InputField>(i);
        std::optional<double> value = texts[i].empty() ? std::nullopt : referenceNumber(texts[i]);
        // The first two texts are counts. Their truncated size must stay below 2^63, or the casts
        // to int64_t further down would be undefined.
        if (value && i < 2 && !(std::fabs(std::trunc(*value)) < 9223372036854775808.0))
            value.reset(); // no 64-bit count
        if (!value) {
            // Only an empty text counts as missing; one made of spaces must be rejected as present
            // but unreadable.
            if (!outcome.rejected || outcome.rejected->field != field ||
                outcome.rejected->missing != texts[i].empty())
                fail("rejection", texts, outcome.resultText, "rejected at " + std::to_string(i));
            return 0;
        }
        values[i] = *value;
    }
    if (outcome.rejected)
        fail("accepted input", texts, outcome.rejected->message, "a result");

    const auto n = static_cast<std::int64_t>(std::trunc(values[0]));
    const auto k = static_cast<std::int64_t>(std::trunc(values[1]));
    // Floating-point results depend on the grouping, and the texts are compared exactly, so keep
    // these steps in this order. Texts 100, 2, 1000 and 0.9 give 0.2, then 20, then 13.86 after ln
    // 2, and "1013.9" at the end. A second count of zero or less makes the logarithm infinite or
    // NaN, which referenceFormat spells out.
    double t = 2.0 * (1.0 - values[3]);
    t = t * static_cast<double>(n);
    const double product = t * std::log(static_cast<double>(k));
    const std::string expected = referenceFormat(product + values[2]);
    if (!hasResultShape(outcome.resultText))
        fail("shape", texts, outcome.resultText, expected);
    if (outcome.resultText != expected)
        fail("value", texts, outcome.resultText, expected);
    return 0;
}
