/*
 * Gives each column of the comparison its names and turns its cells into text. The lookups rest on
 * one table indexed by the enum: a typed column there points at the Candidate member that holds
 * its text, and a computed one leaves that pointer null. cellText follows the same split: typed
 * text goes out unchanged, while a computed column is fetched from the ModelResult by
 * computedValue and formatted by printedValue.
 */
#include "columns.h"

#include "number.h"

#include <array>
#include <cmath>

namespace {

// Rows must stand in the order of ModelColumn, because columnInfo uses the enumerator's number as
// the index: ModelColumn::tarnex is 13 and finds the fourteenth row. A missing row would still
// compile, and the last entry would hold null names.
const std::array<ModelColumnInfo, modelColumnCount> columns{{
    {"Label", "label", "What sets the model apart (equal or free variances, ...)",
     &Candidate::label},
    {"N", "N", "The number of subjects the model was fitted to", &Candidate::n},
    {"K", "K", "The number of classes or profiles", &Candidate::k},
    {"BIC", "BIC", "The Bayesian information criterion", &Candidate::bic},
    {"Entropy", "entropy", "The relative entropy of the classification, 0 to 1",
     &Candidate::entropy},
    {"LL", "LL", "The log-likelihood", &Candidate::ll},
    {"p", "parameters", "The number of free parameters", &Candidate::parameters},
    {"SABIC", "SABIC", "The sample-size adjusted BIC", &Candidate::sabic},
    {"AIC", "AIC", "Akaike's information criterion", &Candidate::aic},
    {"Smallest class", "smallest_class", "The smallest class, as a share or a count",
     &Candidate::smallestClass},
    {"LMR p", "LMR_p", "The p-value of the Lo-Mendell-Rubin test", &Candidate::lmrP},
    {"BLRT p", "BLRT_p", "The p-value of the bootstrapped likelihood ratio test",
     &Candidate::blrtP},
    {"Notes", "notes", "Free text", &Candidate::notes},
    {"Tarnex", "tarnex", "BIC + 2 (1 - entropy) N ln K"},
    {"\u0394Tarnex", "delta_tarnex",
     "Tarnex minus the smallest Tarnex among the models of the same N"},
    {"Rank", "rank", "1 for the smallest Tarnex among the models of the same N"},
    {"\u00b1 rounding", "rounding_band",
     "How far Tarnex can move with the rounding of the typed entropy and BIC"},
    {"\u0394BIC", "delta_bic", "BIC minus the smallest BIC among the models of the same N"},
    {"BIC weight", "bic_weight",
     "The approximate posterior probability of the model among those of its N (cmP in the "
     "class-enumeration literature); larger is better, and the weights of one N add up to 1"},
    {"BF K:K+1", "bayes_factor",
     "The Bayes factor of this K against K + 1 of the same label (BF in the class-enumeration "
     "literature): above 1 favours K, below 1 favours K + 1; beyond 3 (or below 1/3) the "
     "evidence is moderate, beyond 10 (below 1/10) strong"},
}};

} // namespace

const ModelColumnInfo& columnInfo(ModelColumn column)
{
    return columns[std::size_t(column)];
}

bool isComputed(ModelColumn column)
{
    // Holds only while the typed columns all come before firstComputedColumn in the enum.
    return int(column) >= int(firstComputedColumn);
}

bool isCriterion(ModelColumn column)
{
    // LL and the BIC weight stay out: for them larger is better.
    return column == ModelColumn::bic || column == ModelColumn::sabic ||
           column == ModelColumn::aic || column == ModelColumn::tarnex;
}

std::optional<double> computedValue(const ModelResult& result, ModelColumn column)
{
    switch (column) {
    case ModelColumn::tarnex:
        return result.tarnex;
    case ModelColumn::deltaTarnex:
        return result.deltaTarnex;
    case ModelColumn::rank:
        return result.rank ? std::optional<double>(*result.rank) : std::nullopt;
    case ModelColumn::roundingBand:
        return result.roundingBand;
    case ModelColumn::deltaBic:
        return result.deltaBic;
    case ModelColumn::bicWeight:
        return result.bicWeight;
    case ModelColumn::bayesFactor:
        return result.bayesFactor;
    default:
        return std::nullopt;
    }
}

std::string printedValue(ModelColumn column, double value)
{
    switch (column) {
    case ModelColumn::rank:
        return std::to_string(std::llround(value));
    case ModelColumn::roundingBand:
        return "\u00b1" + formatOneDecimal(value);
    case ModelColumn::bicWeight:
        return formatFixed(value, 3);
    case ModelColumn::bayesFactor:
        // A Bayes factor is an exponential and spans many magnitudes: a BIC gap of 40 gives
        // exp(20), about 4.9e8, which goes the scientific way, while 20.1 does not.
        if (value == 0 || !std::isfinite(value) || value >= 1e6 || value < 1e-3)
            return formatScientific(value, 1);
        return formatSignificant(value, 3);
    default:
        return formatOneDecimal(value);
    }
}

std::string cellText(const Candidate& candidate, const ModelResult& result, ModelColumn column)
{
    // This test comes first because a computed column has a null field, which must not be
    // dereferenced.
    if (!isComputed(column))
        return candidate.*columnInfo(column).field;
    const std::optional<double> value = computedValue(result, column);
    // A value of 0 is still printed; only an absent one leaves the cell empty.
    return value ? printedValue(column, *value) : std::string();
}
