// tarnex_criteria() and tarnex_selection(): the registry of criteria, and the
// selection table of a simulation study from a long data.frame.
#include "columns.h"
#include "number.h"
#include "references.h"
#include "rchecks.h"
#include "rframe.h"
#include "rsettings.h"
#include "rvalues.h"
#include "selection.h"
#include "selectionreport.h"

#include <cpp11/declarations.hpp>
#include <cpp11/list.hpp>
#include <cpp11/logicals.hpp>

#include <map>

namespace {

// Goes through `references` for the entry with this citation. A null citation and one that is not
// listed both give an empty text, so the criterion keeps its place in the `reference` column.
std::string referenceOf(const char* citation)
{
    if (!citation)
        return {};
    for (const Reference& reference : references) {
        if (reference.citation == citation)
            return reference.entry;
    }
    return {};
}

} // namespace

// Fills parallel vectors, one place for each criterion or test. Whatever passes the filter at the
// top of the loop must push to all of them, or the columns R receives would shift against each
// other.
extern "C" SEXP tarnex_criteria_()
{
    BEGIN_CPP11
    std::vector<std::string> names, keys, kinds, formulas, citations, entries, needs;
    std::vector<int> onRequest;
    for (const ModelColumnInfo& info : modelColumns()) {
        // The two p-value columns are let in by name, whether or not the registry marks them as
        // criteria; other columns that are no criterion are skipped.
        const bool test = info.column == ModelColumn::lmrP || info.column == ModelColumn::blrtP;
        if (!info.criterion && !test)
            continue;
        names.push_back(test ? criterionName(info.column) : info.name);
        keys.push_back(test ? preferenceKey(info.column) : info.key);
        kinds.push_back(test ? "test" : "criterion");
        // These members are pointers that may be null, and a std::string must not be made from
        // null. The formula falls back on the description, the citation and the needs on an empty
        // text.
        formulas.push_back(info.helpFormula ? info.helpFormula : info.description);
        citations.push_back(info.citation ? info.citation : "");
        entries.push_back(referenceOf(info.citation));
        needs.push_back(info.needs ? info.needs : "");
        onRequest.push_back(info.onRequest);
    }
    cpp11::writable::logicals requested(R_xlen_t(onRequest.size()));
    for (std::size_t i = 0; i < onRequest.size(); ++i)
        requested[R_xlen_t(i)] = cpp11::r_bool(onRequest[i] != 0);
    using namespace cpp11::literals;
    return cpp11::writable::list({
        "name"_nm = textsOf(names),
        "key"_nm = textsOf(keys),
        "kind"_nm = textsOf(kinds),
        "formula"_nm = textsOf(formulas),
        "needs"_nm = textsOf(needs),
        "citation"_nm = textsOf(citations),
        "reference"_nm = textsOf(entries),
        "on_request"_nm = requested,
    });
    END_CPP11
}

// The source is a data.frame with the options of tarnex_compare(); conditions
// the names of its condition columns; trueK NULL or a number; exclude the
// reasons a data set is left out for.
extern "C" SEXP tarnex_selection_(SEXP source, SEXP conditions, SEXP trueK, SEXP exclude,
                                  SEXP alpha, SEXP criteria)
{
    // Checks the arguments, reads the frame as a fit table, gathers the models by condition and
    // data set, decides each data set and tallies the decisions. An argument that cannot be read
    // stops the call, while problems of single rows are collected and returned beside the table.
    BEGIN_CPP11
    const std::string name = firstText(element(source, "name"), "x");
    const std::vector<Criterion> asked = criteriaOf(criteria);
    SelectionOptions options;
    options.alpha = Rf_asReal(alpha);
    options.trueK = classCountOf(trueK, "true_k");
    if (TYPEOF(exclude) != STRSXP)
        cpp11::stop("exclude must be reasons, as texts, not %s", typeWords(exclude).c_str());
    if (TYPEOF(conditions) != STRSXP)
        cpp11::stop("conditions must be names of columns, not %s", typeWords(conditions).c_str());
    // Clears whatever the options start with, so that the reasons given replace it instead of
    // adding to it.
    options.excluded.clear();
    for (R_xlen_t i = 0; i < Rf_xlength(exclude); ++i) {
        // One text can stand for several reasons, hence the insertion of a range. An unknown text
        // is told by the empty optional, not by an empty list of reasons.
        const auto reasons = exclusionsFromText(utf8(STRING_ELT(exclude, i)));
        if (!reasons)
            cpp11::stop("exclude: \u201c%s\u201d is no reason to leave a data set out; give "
                        "\"incomplete\", \"not-replicated\", \"not-terminated\", "
                        "\"conflicting\", \"cut-short\" or \"none\"",
                        utf8(STRING_ELT(exclude, i)).c_str());
        options.excluded.insert(options.excluded.end(), reasons->begin(), reasons->end());
    }

    const FrameText table = frameText(element(source, "frame"));
    if (!table.problem.empty())
        cpp11::stop("%s %s", name.c_str(), table.problem.c_str());
    TableOptions tableOptions = tableOptionsOf(source);
    tableOptions.source = name;
    std::vector<std::string> conditionColumns;
    for (R_xlen_t i = 0; i < Rf_xlength(conditions); ++i)
        conditionColumns.push_back(utf8(STRING_ELT(conditions, i)));
    tableOptions.keptColumns = conditionColumns;
    // Asked for whether or not the frame has it: the loop below stops on a missing condition
    // column but lets a missing true_k pass.
    tableOptions.keptColumns.push_back("true_k");
    TableReading reading = readFitTable(table.text, tableOptions);
    for (const std::string& missing : reading.keptMissing) {
        if (missing != "true_k")
            cpp11::stop("%s has no column \u201c%s\u201d (conditions)", name.c_str(), missing.c_str());
    }
    // After the loop `keptMissing` can hold nothing but true_k, so looking at its last entry
    // settles whether the frame has the column.
    const bool trueKColumn = reading.keptMissing.empty() ||
                             reading.keptMissing.back() != "true_k";
    if (trueKColumn && options.trueK)
        cpp11::stop("%s has a true_k column: give the true K there or with true_k, not both",
                    name.c_str());
    // Copied before the reading is moved away. The loop below takes kept[row] for model `row`,
    // which needs `inputs` to start empty and takeTable to add the models in the order of the
    // rows.
    const std::vector<std::vector<std::string>> kept = reading.kept;
    InputsRead inputs;
    takeTable(name, std::move(reading), false, argumentNames(), inputs);

    // The models by data set, in the order they first appear.
    struct Gathered
    {
        StudyPlace place;
        std::vector<Candidate> models;
    };
    std::vector<Gathered> dataSets;
    // Finds a data set's index in `dataSets`. The condition is part of the key, so data sets of
    // the same name under two conditions stay apart. The map sorts by key, so the results are
    // taken from the vector.
    std::map<std::pair<Condition, std::string>, std::size_t> placeOf;
    for (std::size_t row = 0; row < inputs.models.size(); ++row) {
        StudyPlace place = studyPlaceOf(inputs.models[row], kept[row], conditionColumns, {},
                                        name, std::nullopt, trueKColumn);
        // A place may carry a problem without being refused: the problem is reported either way,
        // but the row is dropped only when refused.
        if (!place.problem.empty())
            inputs.problems.push_back(name + ": " + place.problem);
        if (place.refused)
            continue;
        // With two data sets gathered, a new key gets index 2 and the push_back fills that place;
        // a known key keeps the index it has. The key is built from copies, so `place` can still
        // be moved afterwards.
        const auto [at, added] =
            placeOf.try_emplace({place.condition, place.dataSet}, dataSets.size());
        if (added)
            dataSets.push_back({std::move(place), {}});
        // An index stays good when push_back moves the vector's elements, as a pointer or
        // reference would not.
        dataSets[at->second].models.push_back(std::move(inputs.models[row]));
    }
    std::vector<DataSetDecision> decisions;
    for (const Gathered& dataSet : dataSets)
        decisions.push_back(decideDataSet(dataSet.place.condition, dataSet.place.dataSet,
                                          dataSet.place.trueK, dataSet.models, asked));
    // Alpha, the true K given as an argument and the exclusions come in only here and in
    // dataSetTable; the decisions themselves were made without them.
    const SelectionTable selection = selectionTable(decisions, options);
    using namespace cpp11::literals;
    const auto text = [](const std::string& value) { return textsOf({value}); };
    // All formats are written in one call, so R can show or save any of them without sending the
    // frame again. Unlike in tarnex_compare_, ambiguities do not cut the answer short but stand
    // beside the tables, so R has to look at them first.
    return cpp11::writable::list({
        "csv"_nm = text(selectionReport(selection, SelectionFormat::csv)),
        "table"_nm = text(selectionReport(selection, SelectionFormat::table)),
        "markdown"_nm = text(selectionReport(selection, SelectionFormat::markdown)),
        "latex"_nm = text(selectionReport(selection, SelectionFormat::latex)),
        "json"_nm = text(selectionReport(selection, SelectionFormat::json)),
        "data_sets"_nm = text(dataSetTable(decisions, options)),
        "picture"_nm = text(selectionPicture(selection)),
        "problems"_nm = textsOf(inputs.problems),
        "ambiguities"_nm = textsOf(inputs.ambiguities),
        "warnings"_nm = textsOf(inputs.warnings),
    });
    END_CPP11
}
