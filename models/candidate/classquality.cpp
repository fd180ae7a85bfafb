/*
 * Turns the totals of a set of posterior probabilities into measures of how well a model's classes
 * separate, and attaches them to a Candidate. Stored totals are checked first and the derived
 * measures are then computed afresh, not read, so the two cannot disagree. Attaching compares the
 * entropy's interval with the entropy text the model already has, and notes in the model's
 * conversions what was decided. A measure that is undefined, such as the relative entropy of a
 * single class, is an empty optional.
 */
#include "classquality.h"

#include "candidate.h"
#include "number.h"

#include <algorithm>
#include <cmath>

// The term's limit at zero is 0, whereas computing it there would multiply zero by infinity and
// give NaN.
double plogp(double z)
{
    return z > 0 ? -z * std::log(z) : 0.0;
}

// Needs classes, cases above zero, entropyNats, and one entry per class in proportions and avePP,
// which are indexed without a check. With 2 classes, 100 cases and 13.86 nats, the relative
// entropy is 1 - 13.86 / 69.31, or 0.8. One class has none, since ln 1 would be the divisor.
void completeClassQuality(ClassQuality& q)
{
    const std::size_t k = q.classes;
    // Within 0 to 1 even where rounded posteriors push EN a hair past N ln K.
    q.relativeEntropy =
        k > 1 ? std::optional<double>(
                    std::clamp(1 - q.entropyNats / (q.cases * std::log(double(k))), 0.0, 1.0))
              : std::nullopt;
    double h = 0;
    for (const double pi : q.proportions)
        h += plogp(pi);
    // h is zero when a single class holds all the cases, which leaves nothing to divide by. With
    // equal proportions h is ln k, and this equals the relative entropy before its clamping.
    q.entropyR2 = h > 0 ? std::optional<double>(1 - q.entropyNats / (q.cases * h)) : std::nullopt;
    q.occ.clear();
    for (std::size_t c = 0; c < k; ++c) {
        const double pi = q.proportions[c];
        const std::optional<double> avePP = q.avePP[c];
        // The odds of correct assignment over the odds by class size: an avePP of 0.9 with a share
        // of 0.25 gives 9 / (1/3), or 27. An undefined ratio still gets an entry, so occ stays
        // aligned with the classes.
        q.occ.push_back(avePP && pi > 0 && pi < 1
                            ? std::optional<double>((*avePP / (1 - *avePP)) / (pi / (1 - pi)))
                            : std::nullopt);
    }
}

std::optional<ClassQuality> storedClassQuality(const StoredValues& stored)
{
    ClassQuality q;
    const auto number = [&](const char* key, double& into) {
        const std::optional<double> value = stored.number(key);
        into = value.value_or(0);
        return value.has_value() && std::isfinite(*value);
    };
    // The class count must be whole and in range before it is cast to an unsigned size and used to
    // check the list lengths.
    double classes = 0, decimals = 0;
    if (!number("cases", q.cases) || !(q.cases > 0) || !number("classes", classes) ||
        classes < 1 || classes > 100000 || classes != std::floor(classes) ||
        !number("entropy_nats", q.entropyNats) || !number("entropy_low", q.entropyLow) ||
        !number("entropy_high", q.entropyHigh) ||
        !number("classification_error", q.classificationError) || !number("decimals", decimals))
        return std::nullopt;
    q.classes = std::size_t(classes);
    // Clamped first because converting a double outside int's range is undefined.
    q.decimals = int(std::clamp(decimals, -1000.0, 1000.0));
    q.fullPrecision = stored.flag("full_precision");
    q.fromOutputTables = stored.flag("from_output_tables");
    // Requires one entry per class, which completeClassQuality relies on when indexing. Only avepp
    // may have gaps, and they stay as empty entries in their places.
    const auto list = [&](const char* key, bool gaps, auto& into) {
        const auto values = stored.list(key);
        if (!values || values->size() != q.classes)
            return false;
        for (const std::optional<double>& value : *values) {
            if (!value && gaps) {
                into.emplace_back();
                continue;
            }
            if (!value || !std::isfinite(*value))
                return false;
            into.emplace_back(*value);
        }
        return true;
    };
    if (!list("proportions", false, q.proportions) || !list("modal_counts", false, q.modalCounts) ||
        !list("avepp", true, q.avePP))
        return std::nullopt;
    completeClassQuality(q);
    return q;
}

std::string casesText(double cases)
{
    // Below 2^53 a double holds every whole number exactly, so 250 prints as "250". Fractional or
    // larger counts go to formatShortest.
    if (cases == std::floor(cases) && std::abs(cases) < 9007199254740992.0)
        return std::to_string(static_cast<long long>(cases));
    return formatShortest(cases);
}

std::string qualitySummary(const ClassQuality& quality)
{
    const std::string cases = casesText(quality.cases);
    if (!quality.relativeEntropy)
        return "posterior probabilities of " + cases + " cases, one class";
    const std::string printed = quality.fullPrecision
                                    ? std::string("at full precision")
                                    : std::to_string(quality.decimals) + " decimals";
    return "E = " + formatFixed(*quality.relativeEntropy, 4) +
           " from the posterior probabilities of " + cases + " cases (" + printed + ": " +
           formatFixed(quality.entropyLow, 6) + " to " + formatFixed(quality.entropyHigh, 6) + ")";
}

namespace {

// The entropy as a text whose last digit's half covers [low, high]: the fewest
// digits' grid point t with t - u/2 <= low and high <= t + u/2, most decimals
// first; nothing when not even one decimal will do.
std::optional<std::string> coveringText(double low, double high)
{
    for (int decimals = 9; decimals >= 1; --decimals) {
        const double unit = std::pow(10.0, -decimals);
        // The lowest grid point whose upper half reaches high; if its lower half misses low, no
        // other point at these decimals will do. For 0.8432 to 0.8436, three decimals give 0.844,
        // which reaches down only to 0.8435, so the result is "0.84". The 1e-9 keeps rounding
        // error from pushing an exact grid point up by one.
        const double t = std::ceil((high - unit / 2) / unit - 1e-9) * unit;
        if (t - unit / 2 <= low + 1e-12 && t <= 1 && t >= 0)
            return formatFixed(t, decimals);
    }
    return std::nullopt;
}

} // namespace

// Returns a warning when the figures contradict the model's entropy, otherwise an empty string.
// The quality and its source are stored in either case.
std::string attachClassQuality(Candidate& model, const ClassQuality& quality,
                               const std::string& source)
{
    model.classification = quality;
    model.classificationSource = source;
    if (!quality.relativeEntropy)
        return {};
    const std::string summary = qualitySummary(quality);
    const std::optional<std::string> covering = coveringText(quality.entropyLow, quality.entropyHigh);
    // An entropy text that is empty or does not parse counts as none, and the covering text takes
    // its place if there is one.
    const auto printed = parseNumber(model.entropy);
    if (!printed) {
        if (covering) {
            model.entropy = *covering;
            model.conversions.push_back("entropy " + *covering + ": " + summary + ", " + source);
        } else {
            model.conversions.push_back("no entropy: " + summary + ", " + source +
                                        ", too wide an interval for one decimal");
        }
        return {};
    }
    // A printed entropy stands for all that rounds to it: "0.84" covers 0.835 to 0.845. Only
    // intervals that do not overlap at all raise the warning.
    const double unit = unitOfLastDigit(model.entropy);
    const double printedLow = *printed - unit / 2, printedHigh = *printed + unit / 2;
    std::string warning;
    if (quality.entropyHigh < printedLow || quality.entropyLow > printedHigh)
        warning = "the posterior probabilities of " + source + " give " + summary +
                  ", but the model's entropy is " + model.entropy +
                  ": they are probably not of the same model";
    if (!warning.empty()) {
        model.conversions.push_back("entropy " + model.entropy + " as printed; " + summary + ", " +
                                    source + ", does not agree with it");
    } else if (covering && unitOfLastDigit(*covering) < unit) {
        // Replaced only by a text with a finer last digit, as 0.8437 for 0.84. The conversion is
        // noted before the assignment because it quotes the old text.
        model.conversions.push_back("entropy " + *covering + " in place of " + model.entropy +
                                    ": " + summary + ", " + source);
        model.entropy = *covering;
    } else {
        model.conversions.push_back("entropy " + model.entropy + " as printed, known more "
                                    "narrowly than from the posteriors: " + summary + ", " +
                                    source);
    }
    return warning;
}
