/*
 * Keeps one constant registry with a row for each model column and answers questions about columns
 * from it. A row ties a column's names and accepted headings to either the Candidate field that
 * holds its text or a function that takes its number out of a ModelResult. Lookups go by position,
 * lists of criteria are filtered by the row's flags, and cellText follows the row to the typed
 * text or to a number that printedValue formats by the row's kind. The order of the rows therefore
 * matters to almost everything here: it must follow the ModelColumn enumeration, typed columns
 * first.
 */
#include "columns.h"

#include "modelresult.h"
#include "number.h"
#include "textlines.h"

#include <array>
#include <cmath>

namespace {

using C = ModelColumn;
using K = ColumnKind;

// Makes one plain function per ModelResult member, named at compile time, so that members of
// different number types (a rank, a Tarnex value) all fit the same function pointer in the
// registry. An empty member stays empty rather than turning into 0.
template <auto member>
std::optional<double> resultValue(const ModelResult& result)
{
    const auto& value = result.*member;
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

// Built on first use rather than as the program starts, which never needs it
// before a model is shown.
const std::array<ModelColumnInfo, modelColumnCount>& registry()
{
    // Row i must describe the ModelColumn whose value is i, because columnInfo indexes with the
    // enumerator and does not compare it with the row's own column. A new column therefore goes in
    // at the same place in both, with its initialisers in the order of the struct's members. Too
    // many rows fail to compile, but too few leave blank ones at the end.
    static const std::array<ModelColumnInfo, modelColumnCount> columns{{
    {C::label, "Label", "label", "label", "What sets the model apart (equal or free variances, ...)",
     K::text,
     {"model", "label", "title", "spec", "parameterization", "covariance", "structure"},
     &Candidate::label},
    {C::dataSet, "Data set", "data_set", "data set",
     "The data the model was fitted to: only models of the same data are compared", K::text,
     {"data set", "dataset", "data_set", "data", "data file", "sample", "replication", "rep"},
     &Candidate::dataSet},
    {C::n, "N", "N", "N", "The number of subjects the model was fitted to", K::count,
     {"n", "obs", "nobs", "observations", "number of observations", "sample size"}, &Candidate::n},
    {C::k, "K", "K", "K", "The number of classes or profiles", K::count,
     {"k", "classes", "class", "nclass", "nclasses", "g", "profiles", "number of classes",
      "n_components", "latent classes", "n_states", "nstates", "n_profiles"},
     &Candidate::k},
    {C::bic, "BIC", "BIC", "BIC", "The Bayesian information criterion", K::number,
     {"bic", "bayesian (bic)", "bic(2)"}, &Candidate::bic, nullptr, true},
    {C::entropy, "Entropy", "entropy", "entropy",
     "The relative entropy of the classification, 0 to 1", K::number,
     {"entropy", "rel.entropy", "relative entropy"}, &Candidate::entropy},
    {C::ll, "LL", "LL", "LL", "The log-likelihood", K::number,
     {"ll", "loglik", "log_likelihood", "log_lik", "llike", "h0 value", "log-likelihood", "loglikelihood", "log likelihood",
      "log-likelihood value", "log likelihood value"},
     &Candidate::ll},
    {C::parameters, "p", "parameters", "parameters", "The number of free parameters", K::number,
     {"p", "npar", "npm", "n_parameters", "#par", "par.", "parameters", "free parameters",
      "parameters in model", "number of parameters", "number of free parameters"},
     &Candidate::parameters},
    {C::sabic, "SABIC", "SABIC", "SABIC", "The sample-size adjusted BIC", K::number,
     {"sabic", "abic", "ssbic", "ssabic", "adj. bic", "adjusted bic", "sample-size adjusted bic",
      "sample size adjusted bic"},
     &Candidate::sabic, nullptr, true},
    {C::aic, "AIC", "AIC", "AIC", "Akaike's information criterion", K::number, {"aic"},
     &Candidate::aic, nullptr, true},
    {C::smallestClass, "Smallest class", "smallest_class", "smallest class",
     "The smallest class, as a share or a count", K::number,
     {"n_min", "min_n", "smallest class", "prob_min", "smallest"}, &Candidate::smallestClass},
    {C::lmrP, "LMR p", "LMR_p", "LMR p", "The p-value of the Lo-Mendell-Rubin test", K::pValue,
     {"lmr p", "vlmr p", "lmr", "vlmr", "lmr_p", "vlmr_p", "t11_lmr_pvalue", "lmrt", "lmr-lrt",
      "lmr-lrt, p value", "lmr-lrt p"},
     &Candidate::lmrP, nullptr, false, false, false, "Lo et al., 2001"},
    {C::blrtP, "BLRT p", "BLRT_p", "BLRT p", "The p-value of the bootstrapped likelihood ratio test",
     K::pValue, {"blrt p", "blrt_p", "blrt", "t14_blrt_pvalue", "blrt, p value", "blrt_pvalue"},
     &Candidate::blrtP, nullptr, false, false, false, "Nylund et al., 2007"},
    {C::notes, "Notes", "notes", "notes", "Free text", K::text, {"notes", "warnings"},
     &Candidate::notes},
    {C::tarnex, "Tarnex", "tarnex", "Tarnex", "BIC + 2 (1 - entropy) N ln K", K::oneDecimal, {},
     nullptr, resultValue<&ModelResult::tarnex>, true, false, false, nullptr, "BIC and the entropy"},
    {C::deltaTarnex, "\u0394Tarnex", "delta_tarnex", "delta Tarnex",
     "Tarnex minus the smallest Tarnex among the models of the same data set and N", K::oneDecimal, {},
     nullptr, resultValue<&ModelResult::deltaTarnex>},
    {C::rank, "Rank", "rank", "rank", "1 for the smallest Tarnex among the models of the same data set and N",
     K::rank, {}, nullptr, resultValue<&ModelResult::rank>},
    {C::roundingBand, "\u00b1 rounding", "rounding_band", "rounding band",
     "How far Tarnex can move with the rounding of the typed entropy and BIC", K::band, {},
     nullptr, resultValue<&ModelResult::roundingBand>},
    {C::deltaBic, "\u0394BIC", "delta_bic", "delta BIC",
     "BIC minus the smallest BIC among the models of the same data set and N", K::oneDecimal, {}, nullptr,
     resultValue<&ModelResult::deltaBic>},
    {C::bicWeight, "BIC weight", "bic_weight", "BIC weight",
     "The approximate posterior probability of the model among those of its N (cmP in the "
     "class-enumeration literature); larger is better, and the weights of one N add up to 1",
     K::weight, {}, nullptr, resultValue<&ModelResult::bicWeight>},
    {C::bayesFactor, "BF K:K+1", "bayes_factor", "BF K:K+1",
     "The Bayes factor of this K against K + 1 of the same label (BF in the class-enumeration "
     "literature): above 1 favours K, below 1 favours K + 1; beyond 3 (or below 1/3) the "
     "evidence is moderate, beyond 10 (below 1/10) strong",
     K::scientific, {}, nullptr, resultValue<&ModelResult::bayesFactor>, false, true},
    {C::posteriorEntropy, "E (posteriors)", "posterior_entropy", "E from posteriors",
     "The relative entropy from the model's posterior probabilities: 1 - EN / (N ln K), "
     "EN = -sum z ln z",
     K::weight, {}, nullptr, resultValue<&ModelResult::posteriorEntropy>, false, true},
    {C::minAvePP, "Min AvePP", "min_avepp", "min AvePP",
     "The smallest average posterior probability of a class among the cases most likely in "
     "it; below 0.70 the class is poorly separated (Nagin, 2005)",
     K::weight, {}, nullptr, resultValue<&ModelResult::minAvePP>, false, true},
    {C::minOcc, "Min OCC", "min_occ", "min OCC",
     "The smallest odds of correct classification: [AvePP / (1 - AvePP)] / [pi / (1 - pi)]; "
     "below 5 the class is poorly separated (Nagin, 2005)",
     K::factor, {}, nullptr, resultValue<&ModelResult::minOcc>, false, true},
    {C::smallestModal, "Smallest modal n", "smallest_modal_class",
     "smallest modal class", "The cases in the smallest class by most likely membership",
     K::rank, {}, nullptr, resultValue<&ModelResult::smallestModal>, false, true},
    {C::caic, "CAIC", "CAIC", "CAIC",
     "Consistent AIC: \u22122LL + p (ln N + 1) (Bozdogan, 1987)", K::oneDecimal, {}, nullptr,
     resultValue<&ModelResult::caic>, true, true, true,
     "Bozdogan, 1987", "LL and p (or a BIC that gives p)", "-2 LL + p (log N + 1)"},
    {C::aic3, "AIC3", "AIC3", "AIC3", "\u22122LL + 3p (Bozdogan, 1994)", K::oneDecimal, {},
     nullptr, resultValue<&ModelResult::aic3>, true, true, true,
     "Bozdogan, 1994", "LL and p (or a BIC that gives p)", "-2 LL + 3 p"},
    {C::aicc, "AICc", "AICc", "AICc",
     "Corrected AIC: AIC + 2p (p + 1) / (N \u2212 p \u2212 1), AIC = \u22122LL + 2p "
     "(Hurvich & Tsai, 1989); none where N \u2264 p + 1",
     K::oneDecimal, {}, nullptr, resultValue<&ModelResult::aicc>, true, true, true,
     "Hurvich & Tsai, 1989", "LL and p (or a BIC that gives p)",
     "AIC + 2 p (p + 1) / (N - p - 1), none where N <= p + 1"},
    {C::hq, "HQ", "HQ", "HQ", "\u22122LL + 2p ln ln N (Hannan & Quinn, 1979)", K::oneDecimal, {},
     nullptr, resultValue<&ModelResult::hq>, true, true, true,
     "Hannan & Quinn, 1979", "LL and p (or a BIC that gives p)", "-2 LL + 2 p log log N"},
    {C::kic, "KIC", "KIC", "KIC", "\u22122LL + 3 (p + 1) (Cavanaugh, 1999)", K::oneDecimal, {},
     nullptr, resultValue<&ModelResult::kic>, true, true, true,
     "Cavanaugh, 1999", "LL and p (or a BIC that gives p)", "-2 LL + 3 (p + 1)"},
    {C::clc, "CLC", "CLC", "CLC",
     "Classification likelihood criterion: \u22122LL + 2EN, EN = (1 \u2212 entropy) N ln K "
     "(Biernacki & Govaert, 1997)",
     K::oneDecimal, {}, nullptr, resultValue<&ModelResult::clc>, true, true, true,
     "Biernacki & Govaert, 1997", "LL and the entropy", "-2 LL + 2 EN"},
    {C::awe, "AWE", "AWE", "AWE",
     "Approximate weight of evidence: \u22122LL + 2EN + 2p (3/2 + ln N) (Banfield & Raftery, "
     "1993)",
     K::oneDecimal, {}, nullptr, resultValue<&ModelResult::awe>, true, true, true,
     "Banfield & Raftery, 1993", "LL, p and the entropy", "-2 LL + 2 EN + 2 p (3/2 + log N)"},
    {C::aweWithoutEn, "AWE (no EN)", "AWE_no_EN", "AWE without EN",
     "\u22122LL + 2p (3/2 + ln N): AWE without its classification term 2EN, as Masyn (2013) "
     "tabulates it; not to be compared with AWE",
     K::oneDecimal, {}, nullptr, resultValue<&ModelResult::aweWithoutEn>, true, true, true,
     "Masyn, 2013", "LL and p (or a BIC that gives p)",
     "-2 LL + 2 p (3/2 + log N), the form Masyn (2013) tabulates; it lacks the classification "
     "term, so never compare it with AWE"},
    {C::nec, "NEC", "NEC", "NEC",
     "Normalised entropy criterion: EN(K) / (LL(K) \u2212 LL(1)) within a label, and 1 for "
     "K = 1, so that one class is kept unless some K has NEC below 1 (Biernacki, Celeux & "
     "Govaert, 1999)",
     K::factor, {}, nullptr, resultValue<&ModelResult::nec>, true, true, true,
     "Biernacki et al., 1999",
     "LL, the entropy and a one-class model of the same label with its LL",
     "EN(K) / (LL(K) - LL(1)) within a label, and 1 for K = 1: one class is kept unless some "
     "K has NEC below 1"},
    }};
    return columns;
}


} // namespace

// Builds one indented line per criterion on request, in registry order. A row marked onRequest
// must carry both a helpFormula and a citation, as both are read here without a check for null.
std::vector<std::string> criteriaHelpLines()
{
    std::vector<std::string> lines;
    for (const ModelColumn criterion : criteriaOnRequest()) {
        const ModelColumnInfo& info = columnInfo(criterion);
        std::string line = "     " + std::string(info.name) + " = " + info.helpFormula;
        // The first word of the citation stands for its author: "Bozdogan, 1987" gives "Bozdogan"
        // and "Hurvich & Tsai, 1989" gives "Hurvich". A citation without a space or comma would be
        // taken whole.
        const std::string_view author = std::string_view(info.citation).substr(
            0, std::string_view(info.citation).find_first_of(" ,"));
        // The citation is added only where the line does not name the author yet. CAIC's line ends
        // in "(Bozdogan, 1987)", while the line for AWE without EN already says "the form Masyn
        // (2013) tabulates" and gets nothing more.
        if (line.find(author) == std::string::npos)
            line += " (" + std::string(info.citation) + ")";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string criteriaOnRequestNames()
{
    const std::vector<ModelColumn> criteria = criteriaOnRequest();
    std::string names;
    // The first name gets no separator, the last gets " and ", the others a comma: three names
    // read "A, B and C". The test for the first comes before the one for the last, so a single
    // criterion would stand alone without an "and".
    for (std::size_t i = 0; i < criteria.size(); ++i)
        names += std::string(i == 0 ? "" : i + 1 == criteria.size() ? " and " : ", ") +
                 columnInfo(criteria[i]).name;
    return names;
}

// The span looks straight into the static registry, so it stays valid after the call and nothing
// is copied.
std::span<const ModelColumnInfo> modelColumns()
{
    return registry();
}

// The typed columns are the front part of the registry, cut off by count and not by looking at
// each row. A typed column placed after tarnex, where the computed ones begin, would be missed
// here, and a computed one placed before it would be handed out as typed.
std::span<const ModelColumnInfo> typedColumns()
{
    return std::span(registry()).first(std::size_t(typedColumnCount));
}

const ModelColumnInfo& columnInfo(ModelColumn column)
{
    // The index is not checked, so only a real enumerator may be passed; a number cast to
    // ModelColumn from elsewhere has to be checked against modelColumnCount first.
    return registry()[std::size_t(column)];
}

// A column counts as computed exactly when its row has a value function. cellText relies on this
// split: a row without a function must name a Candidate field, or reading its cell would go
// through a null member pointer.
bool isComputed(ModelColumn column)
{
    return columnInfo(column).value != nullptr;
}

bool isCriterion(ModelColumn column)
{
    return columnInfo(column).criterion;
}

// The result keeps the registry's order, which is thus also the order of the help lines and of the
// names in criteriaOnRequestNames.
std::vector<ModelColumn> criteriaOnRequest()
{
    std::vector<ModelColumn> asked;
    for (const ModelColumnInfo& column : registry()) {
        if (column.onRequest)
            asked.push_back(column.column);
    }
    return asked;
}

// Accepts either the key or the displayed name, so "AWE_no_EN" and "AWE (no EN)" find the same
// criterion. Both sides go through folded, so that they are compared in the same form. A column
// that exists but is not on request gives nothing, just as an unknown name does.
std::optional<ModelColumn> criterionOnRequest(std::string_view name)
{
    const std::string wanted = folded(name);
    for (const ModelColumnInfo& column : registry()) {
        if (column.onRequest && (wanted == folded(column.key) || wanted == folded(column.name)))
            return column.column;
    }
    return std::nullopt;
}

// Gives nothing in two cases: the result lacks the figure, or the column is a typed one. A typed
// BIC is therefore not found here even when the model has one; its text is in the Candidate.
std::optional<double> computedValue(const ModelResult& result, ModelColumn column)
{
    const auto value = columnInfo(column).value;
    return value ? value(result) : std::nullopt;
}

// The column's kind alone decides the format, and the value must be present already, since
// cellText handles a missing one.
std::string printedValue(ModelColumn column, double value)
{
    switch (columnInfo(column).kind) {
    case ColumnKind::rank:
        // The smallest modal class shares this kind with the rank, so a weighted count such as
        // 41.6 cases is shown as 42.
        return std::to_string(std::llround(value));
    case ColumnKind::band:
        return "\u00b1" + formatOneDecimal(value);
    case ColumnKind::weight:
        return formatFixed(value, 3);
    case ColumnKind::scientific:
        // One format for the whole column: 9.38e+05 beside 2.46e+00, not beside 2.46.
        return formatScientific(value, 2);
    case ColumnKind::factor:
        // An odds of correct classification is infinite where every case is certain.
        if (std::isinf(value))
            return value > 0 ? "\u221e" : "\u2212\u221e";
        // Very large and very small figures would be unreadable or lose their digits in plain
        // form. An OCC of 2500000 is written in scientific form with one decimal, while 12.345
        // goes on to three significant figures; 1e6 itself is already scientific and 1e-3 is not
        // yet. Infinities have returned above, so the finiteness test is there for NaN, which
        // would slip through the comparisons.
        if (value == 0 || !std::isfinite(value) || value >= 1e6 || value < 1e-3)
            return formatScientific(value, 1);
        return formatSignificant(value, 3);
    default:
        // Among the computed columns only the oneDecimal kind arrives here, such as Tarnex and
        // CAIC. A kind added later without a case of its own would also be printed with one
        // decimal, and the default keeps the compiler from pointing that out.
        return formatOneDecimal(value);
    }
}

std::string cellText(const Candidate& candidate, const ModelResult& result, ModelColumn column)
{
    // A typed cell is returned exactly as the user gave it, without parsing or rounding, so
    // "1234.50" keeps its last zero.
    if (!isComputed(column))
        return candidate.*columnInfo(column).field;
    const std::optional<double> value = computedValue(result, column);
    // A figure that could not be worked out leaves the cell empty, which keeps it apart from a
    // real 0 such as the delta of the best model.
    return value ? printedValue(column, *value) : std::string();
}
