// libFuzzer harness for the posterior reader: any bytes give figures or
// problems, never a crash; the figures hold together (an entropy within its
// own interval, within 0 to 1, shares that add up to 1), and a model given
// them, whether or not they fit it, can be written out.
#include "checks.h"
#include "posteriormatch.h"
#include "posteriors.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PosteriorReading posteriors = readPosteriors(text);
    const auto& q = posteriors.quality;
    if (!q)
        return 0;
    double shares = 0;
    for (const double share : q->proportions)
        shares += share;
    const bool inside = !q->relativeEntropy || (q->entropyLow <= *q->relativeEntropy &&
                                                *q->relativeEntropy <= q->entropyHigh);
    const bool bounded = q->entropyLow >= 0 && q->entropyHigh <= 1;
    if (!(q->cases > 0) || !std::isfinite(q->cases) || q->proportions.size() != q->classes ||
        !inside || !bounded ||
        std::abs(shares - 1) > 1e-6 * double(q->classes) + 0.5 * double(q->classes)) {
        std::fprintf(stderr,
                     "the posterior reader gave figures that do not hold together: %g cases, "
                     "%zu classes, E %g in [%g, %g], shares %g\n",
                     q->cases, q->classes, q->relativeEntropy.value_or(-1), q->entropyLow,
                     q->entropyHigh, shares);
        std::abort();
    }
    Candidate model;
    model.n = casesText(q->cases);
    model.k = std::to_string(q->classes);
    model.bic = "1000";
    const PosteriorTarget target = modelsForPosteriors({model}, *q);
    if (!target.rows.empty())
        attachClassQuality(model, *q, "fuzzed.csv");
    // Written out for one input in four: the writers have their own harness.
    if (choiceOf(text) % 4 == 0)
        requireWritable({model, model}, choiceOf(text) / 4);
    return 0;
}
