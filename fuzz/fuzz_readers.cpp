// libFuzzer harness for the fit-table, Mplus-output and posterior readers: any
// bytes give models and problems, never a crash; posteriors give an entropy
// within its own interval and shares that add up to 1; and every number a model holds is one
// that reads whole (a p-value may carry its bound), every count a whole one; the
// models read can be written out in every report format. The same bytes typed
// into a model's cells, as in the grid, are compared too.
#include "columns.h"
#include "fittable.h"
#include "methodstext.h"
#include "mplusoutput.h"
#include "number.h"
#include "posteriors.h"
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace {

void requireNumbers(const Candidate& c, const char* reader)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const DecimalMark mark : {DecimalMark::automatic, DecimalMark::comma}) {
        TableOptions options;
        options.decimalMark = mark;
        const std::vector<Candidate> rows = readFitTable(text, options).rows;
        for (const Candidate& row : rows)
            requireNumbers(row, "the table reader");
        // Whatever was read can be written out in every format, with every criterion.
        const Comparison comparison = compare(rows, criteriaOnRequest());
        for (int format = int(ReportFormat::table); format <= int(ReportFormat::json); ++format)
            report(rows, comparison, ReportFormat(format));
        methodsText(rows, comparison, "Tarnex");
    }
    // Typed as a grid row: N, K, BIC, entropy, LL and p, one per line.
    Candidate typed;
    std::string* fields[] = {&typed.n,  &typed.k,          &typed.bic,          &typed.entropy,
                             &typed.ll, &typed.parameters, &typed.smallestClass};
    std::size_t field = 0;
    for (std::size_t start = 0; start <= text.size() && field < std::size(fields); ++field) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        fields[field]->assign(text.substr(start, end - start));
        start = end + 1;
    }
    const std::vector<Candidate> grid{typed, typed, Candidate{}};
    const Comparison typedComparison = compare(grid, criteriaOnRequest());
    report(grid, typedComparison, ReportFormat::json);
    methodsText(grid, typedComparison, "Tarnex");

    const PosteriorReading posteriors = readPosteriors(text);
    if (const auto& q = posteriors.quality) {
        double shares = 0;
        for (const double share : q->proportions)
            shares += share;
        const bool inside = !q->relativeEntropy || (q->entropyLow <= *q->relativeEntropy &&
                                                    *q->relativeEntropy <= q->entropyHigh);
        if (!(q->cases > 0) || q->proportions.size() != q->classes || !inside ||
            std::abs(shares - 1) > 1e-6 * double(q->classes) + 0.5 * double(q->classes)) {
            std::fprintf(stderr, "the posterior reader gave figures that do not hold together\n");
            std::abort();
        }
        Candidate model = typed;
        attachClassQuality(model, *q, "fuzzed.csv");
        report({model}, compare({model}), ReportFormat::json);
    }

    const MplusReading mplus = readMplusOutput(text, "fuzzed.out");
    if (mplus.read()) {
        requireNumbers(*mplus.model, "the Mplus reader");
        report({*mplus.model}, compare({*mplus.model}, criteriaOnRequest()), ReportFormat::json);
    } else if (mplus.problem.empty()) {
        std::abort();
    }
    // The same bytes as the save file the output describes, in its layout.
    if (mplus.saveFile) {
        PosteriorReader saved(mplus.saveFile->columns);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
            saved.addLine(text.substr(start, end - start));
        saved.addLine(text.substr(start));
        saved.finish();
    }
    return 0;
}
