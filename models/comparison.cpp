/*
 * Ranks and checks candidate models within each sample size N. The first pass of compare reads a
 * row's text into numbers, computes what depends on that row alone and files the row under its N;
 * the second pass goes through the groups and fills in ranks, BIC differences, weights, Bayes
 * factors, preferences and warnings. A row's index ties together the candidates, the results, the
 * readings and the criterion vectors, so these must stay aligned. A row with an unreadable cell,
 * or without N or K, keeps its place but joins no group, which is why the second pass can
 * dereference n and k unchecked.
 */
#include "comparison.h"

#include "criterion.h"
#include "number.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The numbers of one candidate, read whole or not at all.
struct Reading
{
    // An empty cell leaves its optional empty and is no problem in itself.
    std::optional<std::int64_t> n, k;
    std::optional<double> bic, entropy, ll, parameters, sabic, aic;
    int bicDecimals = 0, entropyDecimals = 0, llDecimals = 0;
    bool readable = true; // no cell holds text that is not a number
};

// The power of ten of a printed number's last digit, negated: "31832" 0,
// ".794" 3, "7.94e-1" 3, "1.2e3" -2.
int decimalsOf(const std::string& text)
{
    // Without an exponent this is npos, and substr then takes the whole text as the mantissa.
    const std::size_t exponentAt = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, exponentAt);
    const std::size_t point = mantissa.find('.');
    int decimals = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
    // atoi reads the exponent with its sign: "7.94e-1" has two decimals in the mantissa, and 2 -
    // (-1) gives 3.
    if (exponentAt != std::string::npos)
        decimals -= std::atoi(text.c_str() + exponentAt + 1);
    return decimals;
}

// Strips spaces only; a tab counts as text. A cell of nothing but spaces comes back empty and so
// reads as not given.
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads on after a bad cell, so that problems lists each unreadable cell of the row and not just
// the first.
Reading read(const Candidate& candidate, std::vector<CellProblem>& problems)
{
    Reading reading;
    const auto problem = [&](Quantity quantity, const std::string& text) {
        problems.push_back({quantity, "\u201c" + text + "\u201d is not a plain number"});
        reading.readable = false;
    };
    const auto count = [&](Quantity quantity, const std::string& text) {
        std::optional<std::int64_t> value;
        // The text is parsed only when it is not blank, so an empty result means either no entry
        // or a problem already noted.
        if (!trimmed(text).empty() && !(value = parseCount(text)))
            problem(quantity, text);
        return value;
    };
    const auto number = [&](Quantity quantity, const std::string& text) {
        std::optional<double> value;
        if (!trimmed(text).empty() && !(value = parseNumber(text)))
            problem(quantity, text);
        return value;
    };
    reading.n = count(Quantity::n, candidate.n);
    reading.k = count(Quantity::k, candidate.k);
    reading.bic = number(Quantity::bic, candidate.bic);
    reading.entropy = number(Quantity::entropy, candidate.entropy);
    reading.ll = number(Quantity::ll, candidate.ll);
    reading.parameters = number(Quantity::parameters, candidate.parameters);
    reading.sabic = number(Quantity::sabic, candidate.sabic);
    reading.aic = number(Quantity::aic, candidate.aic);
    // Checked for readability only; the number itself is not kept.
    number(Quantity::smallestClass, candidate.smallestClass);
    // A p-value may be printed as a bound: "<.001".
    const auto pValue = [&](Quantity quantity, const std::string& text) {
        const std::string value = trimmed(text);
        const bool bound = !value.empty() && (value.front() == '<' || value.front() == '>');
        // For "<.001" the part after the sign, ".001", is parsed and the cell passes. Other text
        // goes to number, which notes a problem if it cannot be read.
        if (!(bound && parseNumber(std::string_view(value).substr(1))))
            number(quantity, text);
    };
    pValue(Quantity::lmrP, candidate.lmrP);
    pValue(Quantity::blrtP, candidate.blrtP);
    // Trimmed first, because decimalsOf counts characters: the trailing space in "31832.5 " would
    // count as a second decimal.
    reading.bicDecimals = decimalsOf(trimmed(candidate.bic));
    reading.entropyDecimals = decimalsOf(trimmed(candidate.entropy));
    reading.llDecimals = decimalsOf(trimmed(candidate.ll));
    return reading;
}

std::string kText(std::int64_t k)
{
    return "K = " + std::to_string(k);
}

// The rows of one comparison that give a finite value of a criterion.
std::vector<std::size_t> rowsWith(const std::vector<std::size_t>& group,
                                  const std::vector<std::optional<double>>& values)
{
    std::vector<std::size_t> rows;
    for (const std::size_t row : group) {
        // A NaN would break the ordering that std::sort and std::min_element rely on.
        if (values[row] && std::isfinite(*values[row]))
            rows.push_back(row);
    }
    return rows;
}

std::size_t smallestOf(const std::vector<std::size_t>& rows,
                       const std::vector<std::optional<double>>& values)
{
    // The rows must not be empty, since the iterator is dereferenced at once. Among equal values
    // the first row in the given order wins.
    return *std::min_element(rows.begin(), rows.end(),
                             [&](std::size_t a, std::size_t b) { return *values[a] < *values[b]; });
}

} // namespace

const char* criterionName(Criterion criterion)
{
    switch (criterion) {
    case Criterion::tarnex:
        return "Tarnex";
    case Criterion::bic:
        return "BIC";
    case Criterion::sabic:
        return "SABIC";
    case Criterion::aic:
        return "AIC";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

Comparison compare(const std::vector<Candidate>& candidates)
{
    Comparison result;
    result.rows.resize(candidates.size());
    std::vector<Reading> readings;
    std::map<std::int64_t, std::vector<std::size_t>> groups; // by N, rows in input order
    std::vector<std::optional<double>> tarnex(candidates.size()), bic(candidates.size()),
        sabic(candidates.size()), aic(candidates.size());

    for (std::size_t row = 0; row < candidates.size(); ++row) {
        ModelResult& model = result.rows[row];
        const Reading r = read(candidates[row], model.problems);
        // Stored before the row can be skipped, so that readings[row] matches candidates[row] for
        // later rows too.
        readings.push_back(r);
        if (!r.readable || !r.n || !r.k)
            continue;
        groups[*r.n].push_back(row);
        bic[row] = r.bic;
        sabic[row] = r.sabic;
        aic[row] = r.aic;
        // One class needs no entropy: its penalty is 0 whatever it is.
        const std::optional<double> entropy = r.entropy ? r.entropy : *r.k == 1 ? 1.0 : r.entropy;
        if (r.bic && entropy) {
            model.tarnex = criterionValue(*r.n, *r.k, *r.bic, *entropy);
            // Rounding moves the BIC by up to half a unit of its last digit, and the entropy
            // likewise. The entropy's share is multiplied by 2 N ln K, so the 2 and the half
            // cancel below. With N = 500, K = 3, BIC "10000" and entropy ".80" the band is 0.5 +
            // 500 * 1.0986 * 0.01, about 6.0.
            double band = 0.5 * std::pow(10.0, -r.bicDecimals);
            if (r.entropy && *r.k > 0)
                band += double(*r.n) * std::log(double(*r.k)) * std::pow(10.0, -r.entropyDecimals);
            model.roundingBand = band;
        }
        tarnex[row] = model.tarnex;

        if (r.entropy && (*r.entropy < 0 || *r.entropy > 1))
            result.warnings.push_back({WarningKind::entropyOutOfRange,
                                       {row},
                                       kText(*r.k) + ": the entropy lies outside 0 to 1."});
        if (!r.entropy && *r.k > 1)
            result.warnings.push_back(
                {WarningKind::entropyMissing, {row}, kText(*r.k) + ": no entropy, so no Tarnex."});
        // N must exceed 1, because ln 1 is 0 and is divided by below.
        if (r.bic && r.ll && *r.n > 1) {
            const double lnN = std::log(double(*r.n));
            // BIC = p ln N - 2 LL, solved for p. N = 500, BIC 9900 and LL -4900 give 100 / 6.2146,
            // about 16.09.
            const double p = (*r.bic + 2 * *r.ll) / lnN;
            // Half a unit of LL's last digit counts twice in 2 LL, hence no 0.5 on that term; 1e-9
            // absorbs floating-point error. For the whole numbers above the slack is 1.5 / 6.2146,
            // about 0.24, so 16.09 passes; printed with two decimals each, they would leave a
            // slack near 0.002 and bring the warning.
            const double slack =
                (0.5 * std::pow(10.0, -r.bicDecimals) + std::pow(10.0, -r.llDecimals)) / lnN + 1e-9;
            if (std::abs(p - std::round(p)) > slack)
                result.warnings.push_back(
                    {WarningKind::parametersNotWhole,
                     {row},
                     kText(*r.k) + ": BIC, LL and N do not belong together ((BIC + 2 LL) / ln N "
                                   "is not a whole number of parameters)."});
        }
    }

    if (groups.size() > 1)
        result.warnings.push_back(
            {WarningKind::severalSampleSizes,
             {},
             "The models were fitted to different sample sizes; each N is compared on its own."});

    // The map is sorted, so preferences and group warnings come out by ascending N.
    for (const auto& [n, group] : groups) {
        const std::vector<std::size_t> ranked = rowsWith(group, tarnex);
        if (!ranked.empty()) {
            std::vector<std::size_t> order = ranked;
            std::sort(order.begin(), order.end(),
                      [&](std::size_t a, std::size_t b) { return *tarnex[a] < *tarnex[b]; });
            // Equal values share a rank: one more than the number of smaller ones.
            const double best = *tarnex[order.front()];
            // smaller is the position where the current run of equal values began. Tarnex values
            // 100, 100 and 105 leave it at 0, 0 and then 2, which gives ranks 1, 1 and 3.
            for (std::size_t i = 0, smaller = 0; i < order.size(); ++i) {
                if (*tarnex[order[i]] > *tarnex[order[smaller]])
                    smaller = i;
                ModelResult& model = result.rows[order[i]];
                model.deltaTarnex = *tarnex[order[i]] - best;
                model.rank = 1 + int(smaller);
                // Models tied for the smallest value are all preferred.
                model.preferred = model.rank == 1;
            }
            // The two best, and whether their rounding bands overlap.
            if (order.size() > 1) {
                const ModelResult& first = result.rows[order[0]];
                const ModelResult& second = result.rows[order[1]];
                // The bands can be dereferenced because each row with a Tarnex was given one in
                // the same step. Bands that just touch count as a tie.
                if (*second.tarnex - *first.tarnex <= *first.roundingBand + *second.roundingBand)
                    result.warnings.push_back(
                        {WarningKind::tieWithinRounding,
                         {order[0], order[1]},
                         "N = " + std::to_string(n) + ": tie within rounding between " +
                             kText(*readings[order[0]].k) + " and " + kText(*readings[order[1]].k) +
                             "; the decision depends on the rounding of the printed values."});
            }
        }

        const std::vector<std::size_t> withBic = rowsWith(group, bic);
        if (!withBic.empty()) {
            // The weights use differences from the best BIC because exp(-BIC / 2) itself
            // underflows to 0 for a BIC such as 32000. The best row adds exactly 1, so the total
            // is never 0. Differences 0, 2 and 10 give terms 1, 0.368 and 0.007, and weights of
            // about 0.727, 0.268 and 0.005.
            const double best = *bic[smallestOf(withBic, bic)];
            double total = 0;
            for (const std::size_t row : withBic) {
                result.rows[row].deltaBic = *bic[row] - best;
                total += std::exp(-*result.rows[row].deltaBic / 2); // no term exceeds 1
            }
            for (const std::size_t row : withBic)
                result.rows[row].bicWeight = std::exp(-*result.rows[row].deltaBic / 2) / total;
            std::map<std::pair<std::string, std::int64_t>, std::size_t> byLabelAndK;
            // emplace keeps the first row when a label and K occur twice. Labels are compared
            // exactly, spaces included.
            for (const std::size_t row : withBic)
                byLabelAndK.emplace(std::pair(candidates[row].label, *readings[row].k), row);
            for (const std::size_t row : withBic) {
                // Without a model of K + 1 under the same label the factor stays empty, as it does
                // for the largest K. BICs of 10000 for K and 10006 for K + 1 give exp(3), about
                // 20.1, in favour of K.
                const auto next = byLabelAndK.find({candidates[row].label, *readings[row].k + 1});
                if (next != byLabelAndK.end())
                    result.rows[row].bayesFactor = std::exp((*bic[next->second] - *bic[row]) / 2);
            }
        }

        // The order here is the order of the preferences within each N.
        const std::pair<Criterion, const std::vector<std::optional<double>>*> criteria[] = {
            {Criterion::tarnex, &tarnex},
            {Criterion::bic, &bic},
            {Criterion::sabic, &sabic},
            {Criterion::aic, &aic}};
        for (const auto& [criterion, values] : criteria) {
            const std::vector<std::size_t> rows = rowsWith(group, *values);
            if (rows.empty())
                continue;
            const std::size_t best = smallestOf(rows, *values);
            const std::int64_t k = *readings[best].k;
            result.preferences.push_back({n, criterion, k, best});
            // Only K with a value for this criterion are in the set, so the edges can differ
            // between criteria. With K = 2 to 5 and the best at 5, the warning names the largest;
            // a single K has no edge to warn of.
            std::set<std::int64_t> fitted;
            for (const std::size_t row : rows)
                fitted.insert(*readings[row].k);
            if (fitted.size() > 1 && (k == *fitted.begin() || k == *fitted.rbegin()))
                result.warnings.push_back({WarningKind::preferredAtEdge,
                                           {best},
                                           std::string(criterionName(criterion)) + " prefers " +
                                               kText(k) + ", the " +
                                               (k == *fitted.begin() ? "smallest" : "largest") +
                                               " K fitted: the range of K may be too narrow."});
        }

        std::map<std::string, std::vector<std::size_t>> byLabel;
        for (const std::size_t row : group) {
            if (readings[row].ll)
                byLabel[candidates[row].label].push_back(row);
        }
        for (auto& [label, rows] : byLabel) {
            std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
                // Sorting by K makes neighbours the next smaller and larger model, even where a K
                // between them was not fitted.
                return *readings[a].k < *readings[b].k;
            });
            for (std::size_t i = 1; i < rows.size(); ++i) {
                // A model with more classes can reproduce one with fewer, so at its true maximum
                // the log-likelihood cannot be lower; an equal one is reported as well. Rows with
                // the same K are not compared. Values of -5000, -4950 and -4960 for K = 2, 3 and 4
                // warn about K = 4 only.
                if (*readings[rows[i]].k > *readings[rows[i - 1]].k &&
                    *readings[rows[i]].ll <= *readings[rows[i - 1]].ll)
                    result.warnings.push_back({WarningKind::logLikelihoodFalls,
                                               {rows[i - 1], rows[i]},
                                               kText(*readings[rows[i]].k) +
                                                   ": the log-likelihood does not rise from " +
                                                   kText(*readings[rows[i - 1]].k) +
                                                   "; a local maximum was probably reported."});
            }
        }
    }
    return result;
}
