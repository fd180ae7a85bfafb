#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The four inputs of the calculation, in their order of testing (top to bottom
// on screen).
enum class InputField { nFld, clasFld, bicFld, entropyFld };

// The control name of an input field, as the main window knows it.
std::string_view fieldName(InputField field);

struct RejectedInput
{
    InputField field;
    bool missing; // empty; otherwise present but not a number
    std::string message;
};

// Either the first input that cannot be used, or the result text.
struct CriterionOutcome
{
    std::optional<RejectedInput> rejected;
    std::string resultText;
};

// BIC + 2 (1 - entropy) N ln(K), each step rounded to double in a fixed order.
double criterionValue(std::int64_t n, std::int64_t k, double bic, double entropy);

// From the texts of nFld, clasFld, bicFld and entropyFld to an outcome.
CriterionOutcome calcCriterion(std::string_view nText, std::string_view clasText,
                               std::string_view bicText, std::string_view entropyText);
