#pragma once

// What every reader's harness holds its models to: every number a model holds
// reads whole (a p-value may carry its bound), every count is a whole one, and
// the models read can be written out in every format with every criterion.
#include "columns.h"
#include "comparison.h"
#include "methodstext.h"
#include "number.h"
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

inline void requireNumbers(const Candidate& c, const char* reader)
{
    const auto whole = [](const std::string& text, bool bound) {
        std::string_view value(text);
        if (bound && !value.empty() && (value.front() == '<' || value.front() == '>'))
            value.remove_prefix(1);
        return text.empty() || parseNumber(value).has_value();
    };
    const bool counts =
        (c.n.empty() || readWholeCount(c.n).value) && (c.k.empty() || readWholeCount(c.k).value);
    if (!counts || !whole(c.bic, false) || !whole(c.entropy, false) || !whole(c.ll, false) ||
        !whole(c.parameters, false) || !whole(c.sabic, false) || !whole(c.aic, false) ||
        !whole(c.smallestClass, false) || !whole(c.lmrP, true) || !whole(c.blrtP, true)) {
        std::fprintf(stderr, "%s offered a number it did not read whole\n", reader);
        std::abort();
    }
}

// One format, or the methods text, chosen by a byte of the input: every format
// is reached across the inputs, and each input costs one writing, not eight,
// which keeps the harness fast enough to find what is rare.
inline void requireWritable(const std::vector<Candidate>& models, unsigned char choice)
{
    const Comparison comparison = compare(models, criteriaOnRequest());
    const int formats = int(ReportFormat::json) + 1;
    if (choice % (formats + 1) == formats)
        methodsText(models, comparison, "Tarnex");
    else
        report(models, comparison, ReportFormat(choice % (formats + 1)));
}

// The byte that chooses: the last of the input, which the readers see as one
// more character of their text.
inline unsigned char choiceOf(std::string_view text)
{
    return text.empty() ? 0 : static_cast<unsigned char>(text.back());
}
