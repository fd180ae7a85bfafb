/*
 * Computes 2 * (1 - entropy) * n * ln(k) + BIC from four pieces of text. calcCriterion checks them
 * in the order n, k, BIC, entropy and returns a rejection for the first bad one; only when all
 * four pass does criterionValue run and its result get formatted. InputField's numeric values
 * index the messages, the names and the texts alike, so those orders must agree.
 */
#include "criterion.h"

#include "number.h"

#include <array>
#include <cmath>

// Each step of the formula is rounded to double on its own: no compiler may
// fuse a multiply and an add, whatever flags a build brings (the R package is
// compiled with R's own). The calc target's -ffp-contract=off says the same.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

namespace {

struct FieldMessages
{
    const char* missing;
    const char* invalid;
};

constexpr std::array<FieldMessages, 4> messages{{
    {"Please enter the number of subjects.", "Please enter a valid number of subjects."},
    {"Please enter the number of classes/profiles.",
     "Please enter a valid number of classes/profiles."},
    {"Please enter the BIC value.", "Please enter a valid BIC value."},
    {"Please enter the entropy value.", "Please enter a valid entropy value."},
}};

RejectedInput reject(InputField field, bool missing)
{
    const auto& text = messages[static_cast<std::size_t>(field)];
    return {field, missing, missing ? text.missing : text.invalid};
}

} // namespace

std::string_view fieldName(InputField field)
{
    constexpr std::array<std::string_view, 4> names{"nFld", "clasFld", "bicFld", "entropyFld"};
    return names[static_cast<std::size_t>(field)];
}

double criterionValue(std::int64_t n, std::int64_t k, double bic, double entropy)
{
    // For n = 1377, k = 3, BIC = 31892 and entropy = .774, t is 0.452, then 622.404; times ln 3
    // (about 1.0986) that gives about 683.78, and the sum is about 32575.78. With k = 1 the
    // logarithm is 0 and the BIC comes back unchanged.
    double t = 2.0 * (1.0 - entropy);
    t = t * static_cast<double>(n);
    const double l = std::log(static_cast<double>(k));
    const double product = t * l;
    return product + bic;
}

CriterionOutcome calcCriterion(std::string_view nText, std::string_view clasText,
                               std::string_view bicText, std::string_view entropyText)
{
    const std::array<std::string_view, 4> texts{nText, clasText, bicText, entropyText};
    std::array<double, 4> values{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto field = static_cast<InputField>(i);
        // Tested before parsing, so that an empty field gets the "missing" message and not the
        // "invalid" one.
        if (texts[i].empty())
            return {reject(field, true), {}};
        const auto value = parseNumber(texts[i]);
        const bool wholeNumber = field == InputField::nFld || field == InputField::clasFld;
        // The two counts must pass parseCount as well, which is what lets the code after the loop
        // dereference its results unchecked.
        if (!value || (wholeNumber && !parseCount(texts[i])))
            return {reject(field, false), {}};
        values[i] = *value;
    }
    const double result =
        criterionValue(*parseCount(nText), *parseCount(clasText), values[2], values[3]);
    return {std::nullopt, formatOneDecimal(result)};
}
