/*
 * Builds the comparison's JSON text by joining strings, with no document object in between.
 * jsonReport goes through the candidates and the comparison's rows side by side, so both must hold
 * the same models in the same order. A cell becomes a JSON value by its column's kind, and each
 * model ends with its classification and its warnings. The preferences are then grouped by data
 * set and N and written as decisions, followed by the warnings, the report check and the columns
 * left out.
 */
#include "reportjson.h"

#include "columns.h"
#include "jsontext.h"
#include "number.h"
#include "reportcheck.h"
#include "textlines.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The call inside has two arguments and reaches the overload outside this namespace through its
// ClassQuality argument: this function's own name hides that overload from ordinary lookup.
std::string jsonClassification(const Candidate& candidate)
{
    return candidate.classification
               ? jsonClassification(*candidate.classification, candidate.classificationSource)
               : std::string("null");
}

// A typed value: a JSON number when it is a plain number, null when absent or
// unreadable (the model's warnings say why), a string for a bounded p-value.
std::string jsonTyped(const std::string& typed, ModelColumn column)
{
    const std::string_view text = trim(typed);
    // Blank cells end here, so text.front() below has a character to look at.
    if (text.empty())
        return "null";
    // N and K are written as integers; a text that readWholeCount gives no value for becomes null,
    // even if parseNumber could read it.
    if (column == ModelColumn::n || column == ModelColumn::k) {
        const auto count = readWholeCount(text).value;
        return count ? std::to_string(*count) : "null";
    }
    if (const auto value = parseNumber(text))
        return jsonNumber(*value);
    // A p-value of "<0.001" is no plain number, but what follows the sign is one, so the text is
    // kept as a string. The same text in a column of another kind gives null, as does "<abc".
    const bool bound = columnInfo(column).kind == ColumnKind::pValue &&
                       (text.front() == '<' || text.front() == '>') && parseNumber(text.substr(1));
    return bound ? jsonString(text) : "null";
}

} // namespace

std::string jsonClassification(const ClassQuality& q, const std::string& source)
{
    const auto optional = [](const std::optional<double>& value) {
        return value ? jsonNumber(*value) : std::string("null");
    };
    // JSON has no infinity: an infinite odds is null there, and said so.
    std::string occInfinite;
    // The extra key is written only when a class has infinite odds. With odds of 3.5, infinite and
    // absent, occ reads [3.5, null, null] and occ_infinite [false, true, false], which tells the
    // two nulls apart.
    if (std::any_of(q.occ.begin(), q.occ.end(),
                    [](const std::optional<double>& occ) { return occ && std::isinf(*occ); })) {
        occInfinite = ", \"occ_infinite\": [";
        for (std::size_t c = 0; c < q.occ.size(); ++c)
            occInfinite += std::string(c ? ", " : "") +
                           (q.occ[c] && std::isinf(*q.occ[c]) ? "true" : "false");
        occInfinite += "]";
    }
    return "{\"source\": " + jsonString(source) +
           ", \"basis\": " +
           jsonString(q.fromOutputTables ? "output class tables" : "posterior probabilities") +
           ", \"cases\": " + jsonNumber(q.cases) +
           ", \"classes\": " + std::to_string(q.classes) +
           ", \"entropy\": " + optional(q.relativeEntropy) +
           ", \"entropy_interval\": [" + jsonNumber(q.entropyLow) + ", " +
           jsonNumber(q.entropyHigh) + "], \"entropy_r2\": " + optional(q.entropyR2) +
           ", \"classification_error\": " + jsonNumber(q.classificationError) +
           ", \"proportions\": " + jsonNumbers(q.proportions) +
           ", \"modal_counts\": " + jsonNumbers(q.modalCounts) +
           ", \"avepp\": " + jsonNumbers(q.avePP) + ", \"occ\": " + jsonNumbers(q.occ) +
           occInfinite + "}";
}

std::string jsonReport(const std::vector<Candidate>& candidates, const Comparison& comparison,
                       const std::vector<LeftOutColumn>& leftOut)
{
    // A criterion on request has its key where it was asked for: some model has it.
    std::vector<bool> asked(modelColumnCount);
    // The flags are settled over all rows before the first model is written, so that a criterion
    // on request is a key of every model or of none; a model without a value then has null.
    for (const ModelResult& result : comparison.rows) {
        for (const ModelColumn column : criteriaOnRequest())
            asked[std::size_t(column)] = asked[std::size_t(column)] || computedValue(result, column);
    }
    // Each row's warnings, gathered in one pass: a warning may concern thousands of rows.
    std::vector<std::vector<std::size_t>> warningsOfRow(candidates.size());
    for (std::size_t w = 0; w < comparison.warnings.size(); ++w) {
        for (const std::size_t row : comparison.warnings[w].rows) {
            // Warnings are taken in rising order, so a row named twice by warning w already has w
            // at the end of its list, and comparing with back() is enough to list it once. A row
            // number beyond the candidates is ignored.
            if (row < warningsOfRow.size() &&
                (warningsOfRow[row].empty() || warningsOfRow[row].back() != w))
                warningsOfRow[row].push_back(w);
        }
    }
    std::string out = "{\n  \"models\": [";
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        const Candidate& candidate = candidates[row];
        const ModelResult& result = comparison.rows[row];
        out += row ? ",\n    {" : "\n    {";
        for (int c = 0; c < modelColumnCount; ++c) {
            const ModelColumn column = ModelColumn(c);
            if (columnInfo(column).onRequest && !asked[std::size_t(c)])
                continue;
            std::string value;
            // The data set is handled before the other texts because a blank one is null, while a
            // blank cell of another text column is written as the text it is.
            if (column == ModelColumn::dataSet) {
                const std::string_view dataSet = trim(candidate.dataSet);
                value = dataSet.empty() ? "null" : jsonString(dataSet);
            } else if (columnInfo(column).kind == ColumnKind::text) {
                value = jsonString(candidate.*columnInfo(column).field);
            } else if (isComputed(column)) {
                const auto number = computedValue(result, column);
                value = number ? jsonNumber(*number) : "null";
                // The rank is written from the integer itself, not from the number computedValue
                // gives. The dereference relies on that number being there only when result.rank
                // is.
                if (column == ModelColumn::rank && number)
                    value = std::to_string(*result.rank);
            } else {
                value = jsonTyped(candidate.*columnInfo(column).field, column);
            }
            out += std::string(c ? ", " : "") + jsonString(columnInfo(column).key) + ": " + value;
            if (column == ModelColumn::rank)
                out += std::string(", \"preferred\": ") + (result.preferred ? "true" : "false");
        }
        out += ", \"source\": " + jsonString(candidate.source) +
               ", \"conversions\": " + jsonTexts(candidate.conversions) +
               ", \"classification\": " + jsonClassification(candidate) + ", \"warnings\": ";
        std::vector<std::string> warnings;
        for (const CellProblem& problem : result.problems)
            warnings.push_back(std::string(columnInfo(problem.column).name) + ": " + problem.reason);
        for (const std::size_t w : warningsOfRow[row])
            warnings.push_back(comparison.warnings[w].text);
        out += jsonTexts(warnings) + "}";
    }
    out += candidates.empty() ? "],\n" : "\n  ],\n";

    // By group, then by criterion: the K preferred and its model.
    std::map<ModelGroup, std::vector<const Preference*>> byGroup;
    // The map holds pointers into comparison.preferences, which is not changed here. Its order by
    // group is the order of the decisions.
    for (const Preference& preference : comparison.preferences)
        byGroup[{preference.dataSet, preference.n}].push_back(&preference);
    // A test decides within each series: where a group has several, its
    // decisions are listed by series and left out of the object keyed by criterion.
    const auto preferred = [&](const std::vector<const Preference*>& preferences) {
        // Counted first, so that a criterion met twice is left out altogether and not just from
        // its second entry on. If one test prefers K 3 in one series and K 4 in another, both go
        // to tests_by_series and neither appears here, where the same key would stand twice.
        std::map<Criterion, int> times;
        for (const Preference* p : preferences)
            ++times[p->criterion];
        std::string object = "{";
        bool first = true;
        for (const Preference* found : preferences) {
            const Preference& p = *found;
            if (times[p.criterion] > 1)
                continue;
            object += (first ? "" : ", ") + jsonString(preferenceKey(p.criterion)) +
                      ": {\"K\": " + std::to_string(p.k) +
                      ", \"model\": " + std::to_string(p.row + 1) +
                      ", \"label\": " + jsonString(candidates[p.row].label) + "}";
            first = false;
        }
        return object + "}";
    };
    const auto bySeries = [&](const std::vector<const Preference*>& preferences) {
        std::string list;
        for (const Preference* p : preferences) {
            // The opposite choice to preferred: criteria with two or more preferences in the group
            // are listed, so a preference stands in exactly one of the two places of its decision.
            if (std::count_if(preferences.begin(), preferences.end(), [&](const Preference* other) {
                    return other->criterion == p->criterion;
                }) < 2)
                continue;
            list += (list.empty() ? "" : ", ") + std::string("{\"test\": ") +
                    jsonString(preferenceKey(p->criterion)) + ", \"K\": " + std::to_string(p->k) +
                    ", \"model\": " + std::to_string(p->row + 1) +
                    ", \"label\": " + jsonString(candidates[p->row].label) + "}";
        }
        // With nothing to list the key itself is left out, so the caller can append the result as
        // it stands.
        return list.empty() ? std::string() : ", \"tests_by_series\": [" + list + "]";
    };
    // Keyed by N where the models belong to one data set, as scripts have read it.
    if (comparison.dataSets.size() <= 1) {
        // With several data sets two groups may share an N and would give the same key twice. This
        // object is then absent, and decisions, which names the data set, is the one to read.
        out += "  \"preferred\": {";
        bool first = true;
        for (const auto& [group, preferences] : byGroup) {
            out += std::string(first ? "\n" : ",\n") + "    " +
                   jsonString(std::to_string(group.n)) + ": " + preferred(preferences);
            first = false;
        }
        out += byGroup.empty() ? "},\n" : "\n  },\n";
    }
    out += "  \"decisions\": [";
    bool first = true;
    for (const auto& [group, preferences] : byGroup) {
        out += std::string(first ? "\n" : ",\n") + "    {\"data_set\": " +
               (group.dataSet.empty() ? std::string("null") : jsonString(group.dataSet)) +
               ", \"N\": " + std::to_string(group.n) +
               ", \"preferred\": " + preferred(preferences) + bySeries(preferences) + "}";
        first = false;
    }
    out += byGroup.empty() ? "],\n" : "\n  ],\n";
    out += "  \"warnings\": [";
    for (std::size_t i = 0; i < comparison.warnings.size(); ++i)
        out += (i ? ", " : "") + jsonString(comparison.warnings[i].text);
    out += "],\n  \"report_check\": " + jsonTexts(reportCheck(candidates, comparison)) +
           ",\n  \"columns_left_out\": [";
    for (std::size_t i = 0; i < leftOut.size(); ++i)
        out += std::string(i ? ",\n    " : "\n    ") +
               "{\"source\": " + jsonString(leftOut[i].source) +
               ", \"column\": " + jsonString(leftOut[i].header) +
               ", \"why\": " + jsonString(leftOut[i].why) + "}";
    out += leftOut.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

