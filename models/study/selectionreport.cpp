/*
 * Writes a finished selection table as plain text, CSV, JSON, Markdown, LaTeX or an SVG picture,
 * and the decisions of single data sets as CSV. selectionReport picks the writer by format, and
 * the writers read the table without changing it. Markdown and LaTeX pair headerCells with
 * rowCells; the plain table builds a header of its own and cuts the condition fields off rowCells,
 * so the order of cells must stay the same in these places. CSV and JSON write shares as
 * fractions, the others as percents. What stands for a correct share depends on hasTrueK, asked
 * for each criterion.
 */
#include "selectionreport.h"

#include "jsontext.h"
#include "number.h"
#include "textlines.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

using json = nlohmann::json;

// Compares each known name exactly, so case counts and "CSV" finds nothing. Two names may lead to
// one format, as "md" and "markdown" do. An unknown or empty name gives nullopt, and the caller
// decides what to say about it.
std::optional<SelectionFormat> selectionFormatFromName(std::string_view name)
{
    const std::pair<std::string_view, SelectionFormat> names[] = {
        {"table", SelectionFormat::table},       {"csv", SelectionFormat::csv},
        {"json", SelectionFormat::json},         {"markdown", SelectionFormat::markdown},
        {"md", SelectionFormat::markdown},       {"latex", SelectionFormat::latex},
        {"tex", SelectionFormat::latex},         {"jsonl", SelectionFormat::jsonl}};
    for (const auto& [known, format] : names) {
        if (name == known)
            return format;
    }
    return std::nullopt;
}

namespace {

// A zero whole gives 0 in place of a division by zero, so a criterion that counted no data set
// puts no NaN into a report or a bar's width. The casts come before the division: 17 of 20 gives
// 0.85, where whole-number division would give 0.
double share(std::size_t part, std::size_t whole)
{
    return whole ? double(part) / double(whole) : 0;
}

// A share as a paper prints it: "85.0%".
std::string percent(double value)
{
    return formatFixed(100 * value, 1) + "%";
}

// The name a criterion is printed with: "Tarnex", "BIC", "AWE (no EN)", "LMR".
std::string criterionTitle(const std::string& key)
{
    for (const Criterion criterion : criteria()) {
        if (key == preferenceKey(criterion))
            return criterionName(criterion);
    }
    // A key that criteria() does not hold is printed as it stands.
    return key;
}

// Keeps the condition's own order of fields: n = 500 and sep = low give "n = 500, sep = low". A
// condition without fields needs words of its own, or the headings in the text and the picture
// would have a gap.
std::string conditionText(const Condition& condition)
{
    if (condition.empty())
        return "all data sets";
    std::string text;
    for (const auto& [field, value] : condition)
        text += (text.empty() ? "" : ", ") + field + " = " + value;
    return text;
}

// An empty list has to read "none", since notesOf puts this straight after "Left out: ".
std::string excludedRule(const SelectionOptions& options)
{
    if (options.excluded.empty())
        return "none";
    std::string text;
    for (const Exclusion reason : options.excluded)
        text += (text.empty() ? "" : ", ") + std::string(exclusionName(reason));
    return text;
}

// Prints what the condition's counts hold, zero counts included, as the count and then the reason.
// No entries give an empty text.
std::string excludedCounts(const ConditionCounts& condition)
{
    std::string text;
    for (const auto& [reason, count] : condition.excluded)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + exclusionName(reason);
    return text;
}

// The K columns run from 1 to this, so conditions with different ranges of K share one set of
// columns. Without conditions it is 0, and the loops over K then write no column.
std::int64_t largestK(const SelectionTable& table)
{
    std::int64_t largest = 0;
    for (const ConditionCounts& condition : table.conditions)
        largest = std::max(largest, condition.largestK);
    return largest;
}

// The fields every condition has, in the order first met: the columns of CSV and the papers' tables.
std::vector<std::string> conditionFields(const SelectionTable& table)
{
    // This is a union: a field that a single condition has still gets a column. Conditions {n =
    // 500} and {n = 500, sep = low} give the columns n and sep, and valueOf leaves sep blank for
    // the first. The search through the vector keeps the order, which a set would lose.
    std::vector<std::string> fields;
    for (const ConditionCounts& condition : table.conditions) {
        for (const auto& [field, value] : condition.condition) {
            if (std::find(fields.begin(), fields.end(), field) == fields.end())
                fields.push_back(field);
        }
    }
    return fields;
}

// A field the condition lacks and a field with an empty value both give an empty string, so both
// print as a blank cell. The first match wins.
std::string valueOf(const Condition& condition, const std::string& field)
{
    for (const auto& [name, value] : condition) {
        if (name == field)
            return value;
    }
    return {};
}

// One row of a table: a condition's criterion, its cells as printed.
struct Row
{
    // Both point into the table the row was made from. A Row owns nothing, so it must not outlive
    // that table or a change to its vectors.
    const ConditionCounts* condition;
    const CriterionCounts* criterion;
};

// Flattens the table in its own order, so the criteria of a condition stay on neighbouring rows. A
// condition without criteria gives no row.
std::vector<Row> rowsOf(const SelectionTable& table)
{
    std::vector<Row> rows;
    for (const ConditionCounts& condition : table.conditions) {
        for (const CriterionCounts& criterion : condition.criteria)
            rows.push_back({&condition, &criterion});
    }
    return rows;
}

// Chooses between numbers and blanks for correct, under and over. It asks the criterion's own
// count and not the table's true K, so the answer may differ from row to row, and it keeps
// wilsonInterval from being called with a total of zero.
bool hasTrueK(const CriterionCounts& criterion)
{
    return criterion.withTrueK > 0;
}

// Callers ask hasTrueK first. Bounds of 0.64 and 0.948 print as "[64.0%, 94.8%]".
std::string intervalText(const CriterionCounts& c)
{
    const auto [low, high] = wilsonInterval(c.correct, c.withTrueK);
    return "[" + percent(low) + ", " + percent(high) + "]";
}

// Quotes a cell if it holds a comma, a quote or a line break, and doubles the quotes inside: a,"b"
// becomes "a,""b""". Other text goes out unchanged.
std::string csvCell(std::string_view text)
{
    if (text.find_first_of(",\"\n\r") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Builds the JSON by hand, which fixes the order of keys and the line breaks. Separators go before
// each item but the first, so a new item needs the same test on its index, or the output stops
// being JSON.
std::string jsonReport(const SelectionTable& table)
{
    const auto optionalNumber = [](std::optional<std::int64_t> value) {
        return value ? std::to_string(*value) : std::string("null");
    };
    std::string out = "{\n  \"true_k\": " + optionalNumber(table.trueK) +
                      ",\n  \"alpha\": " + jsonNumber(table.options.alpha) +
                      ",\n  \"excluded_rule\": [";
    for (std::size_t i = 0; i < table.options.excluded.size(); ++i)
        out += (i ? ", " : "") + jsonString(exclusionName(table.options.excluded[i]));
    out += "],\n  \"conditions\": [";
    for (std::size_t c = 0; c < table.conditions.size(); ++c) {
        const ConditionCounts& condition = table.conditions[c];
        // The std::string around the separator is needed: it makes the + join strings, where two
        // character pointers could not be added.
        out += std::string(c ? ",\n" : "\n") + "    {\"condition\": {";
        for (std::size_t f = 0; f < condition.condition.size(); ++f)
            out += (f ? ", " : "") + jsonString(condition.condition[f].first) + ": " +
                   jsonString(condition.condition[f].second);
        out += "}, \"true_k\": " + optionalNumber(condition.trueK) +
               ", \"data_sets\": " + std::to_string(condition.dataSets) + ", \"excluded\": {";
        bool first = true;
        for (const auto& [reason, count] : condition.excluded) {
            out += (first ? "" : ", ") + jsonString(exclusionName(reason)) + ": " +
                   std::to_string(count);
            first = false;
        }
        out += "},\n     \"criteria\": {";
        for (std::size_t k = 0; k < condition.criteria.size(); ++k) {
            const CriterionCounts& criterion = condition.criteria[k];
            out += std::string(k ? ",\n      " : "\n      ") + jsonString(criterion.key) +
                   ": {\"chosen\": {";
            // Writes each K from 1 to this condition's own largest, also those no data set chose.
            // With 100 counted, 30 at K = 2, 70 at K = 3 and a largest K of 4, the shares are 0,
            // 0.3, 0.7 and 0.
            for (std::int64_t K = 1; K <= condition.largestK; ++K) {
                const auto chosen = criterion.chosen.find(K);
                const std::size_t count = chosen == criterion.chosen.end() ? 0 : chosen->second;
                out += (K > 1 ? ", " : "") + jsonString(std::to_string(K)) + ": " +
                       jsonNumber(share(count, criterion.counted));
            }
            out += "}";
            if (hasTrueK(criterion)) {
                const auto [low, high] = wilsonInterval(criterion.correct, criterion.withTrueK);
                out += ", \"correct\": " + jsonNumber(share(criterion.correct, criterion.withTrueK)) +
                       ", \"correct_ci\": [" + jsonNumber(low) + ", " + jsonNumber(high) +
                       "], \"under\": " + jsonNumber(share(criterion.under, criterion.withTrueK)) +
                       ", \"over\": " + jsonNumber(share(criterion.over, criterion.withTrueK));
            } else {
                // The same four keys as in the other branch, so a reader finds them in either case
                // and tells "no true K" from a share of 0.
                out += ", \"correct\": null, \"correct_ci\": null, \"under\": null, \"over\": null";
            }
            out += ", \"counted\": " + std::to_string(criterion.counted) + "}";
        }
        out += condition.criteria.empty() ? "}}" : "\n     }}";
    }
    out += table.conditions.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// One line for each pair of condition and criterion. The header and the rows both loop over the
// same fields and the same largest K, which keeps their columns aligned; a column added to one
// must be added to the other.
std::string csvReport(const SelectionTable& table)
{
    const std::vector<std::string> fields = conditionFields(table);
    const std::int64_t largest = largestK(table);
    std::string out;
    for (const std::string& field : fields)
        out += csvCell(field) + ",";
    out += "criterion,data_sets,counted";
    for (std::int64_t k = 1; k <= largest; ++k)
        out += ",K" + std::to_string(k);
    out += ",correct,correct_low,correct_high,under,over\n";
    for (const Row& row : rowsOf(table)) {
        for (const std::string& field : fields)
            out += csvCell(valueOf(row.condition->condition, field)) + ",";
        const CriterionCounts& c = *row.criterion;
        out += csvCell(c.key) + "," + std::to_string(row.condition->dataSets) + "," +
               std::to_string(c.counted);
        // The range is the table's, not the condition's: a K past the condition's own largest is
        // written as 0 here, where rowCells leaves it blank.
        for (std::int64_t k = 1; k <= largest; ++k) {
            const auto chosen = c.chosen.find(k);
            out += "," + formatShortest(share(chosen == c.chosen.end() ? 0 : chosen->second, c.counted));
        }
        if (hasTrueK(c)) {
            const auto [low, high] = wilsonInterval(c.correct, c.withTrueK);
            out += "," + formatShortest(share(c.correct, c.withTrueK)) + "," + formatShortest(low) +
                   "," + formatShortest(high) + "," + formatShortest(share(c.under, c.withTrueK)) +
                   "," + formatShortest(share(c.over, c.withTrueK));
        } else {
            // Five commas make five empty cells, one for each of correct, correct_low,
            // correct_high, under and over.
            out += ",,,,,";
        }
        out += "\n";
    }
    return out;
}

// The printed cells of each row: condition fields, criterion, the shares by
// K, correct with its interval, under, over, and the count.
std::vector<std::string> headerCells(const SelectionTable& table)
{
    // rowCells must give its cells in this order and number, since Markdown and LaTeX match the
    // two by position alone.
    std::vector<std::string> header = conditionFields(table);
    header.push_back("Criterion");
    for (std::int64_t k = 1; k <= largestK(table); ++k)
        header.push_back("K = " + std::to_string(k));
    header.insert(header.end(), {"Correct", "95% CI", "Under", "Over", "Counted"});
    return header;
}

// Gives as many cells as headerCells has headings, with blanks where there is nothing to say, so
// no later cell slips to the left.
std::vector<std::string> rowCells(const SelectionTable& table, const Row& row)
{
    std::vector<std::string> cells;
    for (const std::string& field : conditionFields(table))
        cells.push_back(valueOf(row.condition->condition, field));
    const CriterionCounts& c = *row.criterion;
    cells.push_back(criterionTitle(c.key));
    for (std::int64_t k = 1; k <= largestK(table); ++k) {
        const auto chosen = c.chosen.find(k);
        // Blank means the condition did not reach this K, "0.0%" that it did and nothing chose it.
        // In a table up to K = 5, a condition up to 3 has blanks under 4 and 5.
        cells.push_back(k > row.condition->largestK
                            ? std::string()
                            : percent(share(chosen == c.chosen.end() ? 0 : chosen->second, c.counted)));
    }
    if (hasTrueK(c))
        cells.insert(cells.end(), {percent(share(c.correct, c.withTrueK)), intervalText(c),
                                   percent(share(c.under, c.withTrueK)),
                                   percent(share(c.over, c.withTrueK))});
    else
        cells.insert(cells.end(), {"", "", "", ""});
    cells.push_back(std::to_string(c.counted));
    return cells;
}

std::string notesOf(const SelectionTable& table)
{
    // Must stay a single line, as latexReport puts it behind one comment sign.
    std::string notes = "Shares of the data sets counted for each criterion. Left out: " +
                        excludedRule(table.options) + " (--exclude). LMR and BLRT decide at alpha = " +
                        formatShortest(table.options.alpha) + ".";
    if (table.trueK)
        notes += " True K = " + std::to_string(*table.trueK) + ".";
    return notes;
}

std::string textReport(const SelectionTable& table)
{
    std::string out;
    // Taken from the whole table, because rowCells fills its K cells up to that same number; a
    // condition's own largest would leave header and cells of different lengths.
    const std::int64_t largest = largestK(table);
    for (const ConditionCounts& condition : table.conditions) {
        out += "Condition " + conditionText(condition.condition) + ": " +
               std::to_string(condition.dataSets) + " data sets (" + excludedCounts(condition) +
               ")" + (condition.trueK ? "; true K = " + std::to_string(*condition.trueK) : "") +
               "\n";
        std::vector<std::vector<std::string>> lines;
        std::vector<std::string> header{"Criterion"};
        for (std::int64_t k = 1; k <= largest; ++k)
            header.push_back("K = " + std::to_string(k));
        header.insert(header.end(), {"Correct", "95% CI", "Under", "Over", "Counted"});
        lines.push_back(header);
        for (const CriterionCounts& criterion : condition.criteria) {
            std::vector<std::string> cells = rowCells(table, {&condition, &criterion});
            // The heading above already names the condition, so the leading field cells go. What
            // is left starts with the criterion and matches the header built above.
            cells.erase(cells.begin(), cells.begin() + std::ptrdiff_t(conditionFields(table).size()));
            lines.push_back(cells);
        }
        // Sized by the header, so no line may have more cells than it. Widths count bytes, the
        // header line among them, and start anew for each condition.
        std::vector<std::size_t> widths(header.size(), 0);
        for (const auto& line : lines) {
            for (std::size_t i = 0; i < line.size(); ++i)
                widths[i] = std::max(widths[i], line[i].size());
        }
        for (const auto& line : lines) {
            std::string text;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const std::string pad(widths[i] - line[i].size(), ' ');
                // The first column is set to the left and the others to the right, two spaces
                // apart. No width is smaller than a cell in its column, so the subtraction for the
                // padding cannot wrap.
                text += (i ? "  " : "") + (i ? pad + line[i] : line[i] + pad);
            }
            out += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
        }
        out += "\n";
    }
    if (table.conditions.empty())
        out += "No data set was found.\n\n";
    return out + notesOf(table) + "\n";
}

std::string markdownReport(const SelectionTable& table)
{
    const std::vector<std::string> header = headerCells(table);
    std::string out = "|";
    for (const std::string& cell : header)
        out += " " + cell + " |";
    out += "\n|";
    // The condition fields and the criterion, one more than the fields, are set to the left; the
    // numbers after them to the right. With two fields the first three columns are left-aligned.
    for (std::size_t i = 0; i < header.size(); ++i)
        out += i < conditionFields(table).size() + 1 ? " --- |" : " ---: |";
    out += "\n";
    for (const Row& row : rowsOf(table)) {
        out += "|";
        for (const std::string& cell : rowCells(table, row)) {
            std::string escaped;
            // A bare pipe inside a value would end the cell and push the rest of the row one
            // column on.
            for (const char c : cell)
                escaped += c == '|' ? std::string("\\|") : std::string(1, c);
            out += " " + escaped + " |";
        }
        out += "\n";
    }
    return out + "\n" + notesOf(table) + "\n";
}

// Works character by character, so the backslashes it adds are not escaped again. A backslash,
// tilde and caret need named commands, since a backslash before them means something else in
// LaTeX; the {} ends the command's name before the next letter.
std::string latexEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '%': case '&': case '#': case '_': case '{': case '}': case '$':
            out += '\\';
            out += c;
            break;
        case '\\': out += "\\textbackslash{}"; break;
        case '~': out += "\\textasciitilde{}"; break;
        case '^': out += "\\textasciicircum{}"; break;
        default: out += c;
        }
    }
    return out;
}

std::string latexReport(const SelectionTable& table)
{
    const std::vector<std::string> header = headerCells(table);
    // headerCells always adds the criterion and five closing columns to the fields, so the
    // subtraction below stays above zero and the column letters match the number of cells.
    const std::size_t left = conditionFields(table).size() + 1;
    std::string out = "\\begin{tabular}{" + std::string(left, 'l') +
                      std::string(header.size() - left, 'r') + "}\n\\toprule\n";
    for (std::size_t i = 0; i < header.size(); ++i)
        out += (i ? " & " : "") + latexEscaped(header[i]);
    out += " \\\\\n\\midrule\n";
    for (const Row& row : rowsOf(table)) {
        const std::vector<std::string> cells = rowCells(table, row);
        for (std::size_t i = 0; i < cells.size(); ++i)
            out += (i ? " & " : "") + latexEscaped(cells[i]);
        out += " \\\\\n";
    }
    // The notes follow as a LaTeX comment, so they travel with the table without being typeset.
    // The rules above need the booktabs package.
    return out + "\\bottomrule\n\\end{tabular}\n% " + latexEscaped(notesOf(table)) + "\n";
}

} // namespace

// jsonl has no writer of its own here and gets the plain table. The switch has no default, so a
// compiler that checks enums can point out a format added later; the empty string is for values
// outside the enum.
std::string selectionReport(const SelectionTable& table, SelectionFormat format)
{
    switch (format) {
    case SelectionFormat::table:
    case SelectionFormat::jsonl:
        return textReport(table);
    case SelectionFormat::csv:
        return csvReport(table);
    case SelectionFormat::json:
        return jsonReport(table);
    case SelectionFormat::markdown:
        return markdownReport(table);
    case SelectionFormat::latex:
        return latexReport(table);
    }
    return {};
}

std::string dataSetTable(const std::vector<DataSetDecision>& dataSets,
                         const SelectionOptions& options)
{
    std::vector<std::string> fields, keys;
    for (const DataSetDecision& dataSet : dataSets) {
        for (const auto& [field, value] : dataSet.condition) {
            if (std::find(fields.begin(), fields.end(), field) == fields.end())
                fields.push_back(field);
        }
    }
    // Columns for the criteria come first, then those for the likelihood-ratio tests, each in the
    // order of its own list.
    for (const Criterion criterion : criteria())
        keys.emplace_back(preferenceKey(criterion));
    for (const Criterion test : likelihoodRatioTests)
        keys.emplace_back(preferenceKey(test));
    // Drops the key of a criterion or test that no data set has an entry for, so it gets no
    // column. An entry without a K is enough to keep the column.
    std::erase_if(keys, [&](const std::string& key) {
        return std::none_of(dataSets.begin(), dataSets.end(), [&](const DataSetDecision& d) {
            return d.chosen.count(key) || d.tests.count(key);
        });
    });
    std::string out;
    for (const std::string& field : fields)
        out += csvCell(field) + ",";
    out += "data_set,true_k,ks,incomplete,not_replicated,not_terminated,conflicting,cut_short";
    for (const std::string& key : keys)
        out += "," + csvCell(key);
    out += ",flagged_files\n";
    // Worked out over the data sets together and read by index below, so entry i has to belong to
    // dataSets[i].
    const std::vector<std::vector<Exclusion>> reasons = reasonsOf(dataSets);
    for (std::size_t i = 0; i < dataSets.size(); ++i) {
        const DataSetDecision& dataSet = dataSets[i];
        for (const std::string& field : fields)
            out += csvCell(valueOf(dataSet.condition, field)) + ",";
        std::string ks;
        for (const std::int64_t k : dataSet.ks)
            ks += (ks.empty() ? "" : " ") + std::to_string(k);
        // A true K given in the options wins over the one the data set carries; with neither, the
        // cell is blank.
        const std::optional<std::int64_t> trueK = options.trueK ? options.trueK : dataSet.trueK;
        const auto has = [&](Exclusion reason) {
            return std::find(reasons[i].begin(), reasons[i].end(), reason) != reasons[i].end()
                       ? "TRUE"
                       : "FALSE";
        };
        out += csvCell(dataSet.dataSet) + "," + (trueK ? std::to_string(*trueK) : "") + "," + ks +
               "," + has(Exclusion::incomplete) + "," + has(Exclusion::notReplicated) + "," +
               has(Exclusion::notTerminated) + "," + has(Exclusion::conflicting) + "," +
               has(Exclusion::cutShort);
        // A recorded choice is used as it is; a test's K is worked out here from its steps and
        // options.alpha, so another alpha can change the column without new data. No entry, or an
        // entry without a K, gives an empty cell.
        for (const std::string& key : keys) {
            std::optional<std::int64_t> k;
            if (const auto chosen = dataSet.chosen.find(key); chosen != dataSet.chosen.end())
                k = chosen->second;
            else if (const auto steps = dataSet.tests.find(key); steps != dataSet.tests.end())
                k = testDecision(steps->second, options.alpha);
            out += "," + (k ? std::to_string(*k) : std::string());
        }
        out += "," + csvCell(joined(dataSet.flaggedFiles, "; ")) + "\n";
    }
    return out;
}

namespace {

// Each character is looked at once, so the ampersands of the entities put out are not escaped
// again.
std::string escapedXml(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string number(double value)
{
    return formatFixed(value, 1);
}

// Colours for K = 1, 2, ...: Okabe and Ito's, which readers with any
// colour-vision deficiency tell apart.
const char* kColour(std::int64_t k)
{
    constexpr const char* colours[] = {"#e69f00", "#56b4e9", "#009e73", "#f0e442",
                                       "#0072b2", "#d55e00", "#cc79a7", "#999999"};
    // K counts from 1 and the array from 0. After eight colours they start over: K = 9 gives index
    // 8 % 8 = 0, the colour of K = 1.
    return colours[std::size_t(k - 1) % std::size(colours)];
}

} // namespace

// Draws downwards with y as the running position: a heading takes 22, each bar 16 and a gap of 6,
// and 12 more close a condition. Two criteria thus move y from 16 to 94. Each step must add to y
// what it drew, since the picture's height is taken from y at the end.
std::string selectionPicture(const SelectionTable& table)
{
    constexpr double panelWidth = 360, barHeight = 16, gap = 6, labelWidth = 96, left = 16;
    // 360 - 96 - 60 = 204, so bars run from x = 112 to 316, and the 60 leaves room for the percent
    // behind them.
    const double barWidth = panelWidth - labelWidth - 60;
    std::string body;
    double y = 16;
    const std::int64_t largest = largestK(table);
    bool anyTrueK = false;
    for (const ConditionCounts& condition : table.conditions) {
        body += "<text x=\"" + number(left) + "\" y=\"" + number(y + 12) +
                "\" font-weight=\"bold\">" + escapedXml(conditionText(condition.condition)) +
                " (" + std::to_string(condition.dataSets) + " data sets)</text>";
        y += 22;
        for (const CriterionCounts& criterion : condition.criteria) {
            const double x0 = left + labelWidth;
            body += "<text x=\"" + number(x0 - 6) + "\" y=\"" + number(y + 12) +
                    "\" text-anchor=\"end\">" + escapedXml(criterionTitle(criterion.key)) + "</text>";
            body += "<rect x=\"" + number(x0) + "\" y=\"" + number(y) + "\" width=\"" +
                    number(barWidth) + "\" height=\"" + number(barHeight) +
                    "\" fill=\"none\" stroke=\"#999\"/>";
            // With a true K the bar is the share correct with its interval; without one it is a
            // stack of the shares choosing each K. The test is made for each criterion, so one
            // picture can hold both kinds.
            if (hasTrueK(criterion)) {
                anyTrueK = true;
                const double correct = share(criterion.correct, criterion.withTrueK);
                const auto [low, high] = wilsonInterval(criterion.correct, criterion.withTrueK);
                body += "<rect x=\"" + number(x0) + "\" y=\"" + number(y) + "\" width=\"" +
                        number(barWidth * correct) + "\" height=\"" + number(barHeight) +
                        "\" fill=\"#0072b2\"><title>" + escapedXml(criterionTitle(criterion.key)) +
                        ": " + percent(correct) + " correct " + intervalText(criterion) +
                        "</title></rect>";
                // The interval's mark: a line from low to high at half the bar's height, then an
                // upright stroke of 10 at each end.
                body += "<path d=\"M" + number(x0 + barWidth * low) + "," + number(y + barHeight / 2) +
                        "H" + number(x0 + barWidth * high) + "M" + number(x0 + barWidth * low) + "," +
                        number(y + 3) + "v" + number(barHeight - 6) + "M" +
                        number(x0 + barWidth * high) + "," + number(y + 3) + "v" +
                        number(barHeight - 6) + "\" stroke=\"#000\" fill=\"none\"/>";
                body += "<text x=\"" + number(x0 + barWidth + 6) + "\" y=\"" + number(y + 12) +
                        "\">" + percent(correct) + "</text>";
            } else {
                double x = x0;
                for (std::int64_t k = 1; k <= largest; ++k) {
                    const auto chosen = criterion.chosen.find(k);
                    const double part = share(chosen == criterion.chosen.end() ? 0 : chosen->second,
                                              criterion.counted);
                    // A K nobody chose would add a rectangle of no width and a title that cannot
                    // be pointed at.
                    if (part <= 0)
                        continue;
                    body += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" +
                            number(barWidth * part) + "\" height=\"" + number(barHeight) +
                            "\" fill=\"" + kColour(k) + "\" stroke=\"#fff\"><title>" +
                            escapedXml(criterionTitle(criterion.key)) + ": K = " +
                            std::to_string(k) + " in " + percent(part) + "</title></rect>";
                    // The next part starts where this one ends. Shares of 0.25 and 0.75 give 51
                    // from x = 112 and 153 from x = 163, ending at 316, the frame's edge.
                    x += barWidth * part;
                }
            }
            y += barHeight + gap;
        }
        y += 12;
    }
    // The legend: what the bars show.
    if (anyTrueK) {
        body += "<text x=\"" + number(left) + "\" y=\"" + number(y + 12) +
                "\">The share choosing the true K, with its 95% Wilson interval.</text>";
        y += 20;
    } else {
        double x = left;
        for (std::int64_t k = 1; k <= largest; ++k) {
            body += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"12\" height=\"12\" fill=\"" +
                    kColour(k) + "\" stroke=\"#999\"/><text x=\"" + number(x + 16) + "\" y=\"" +
                    number(y + 11) + "\">K = " + std::to_string(k) + "</text>";
            x += 64;
        }
        y += 20;
    }
    // Comes last because the opening tag needs the final height, which is why the drawing is
    // gathered in body first.
    const std::string width = number(panelWidth + 40), height = number(y + 8);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height +
           "\"><title>Criteria choosing the number of classes, by condition</title>"
           "<style>text { font: 12px \"DejaVu Sans\", sans-serif; fill: #222; }</style>"
           "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>" +
           body + "</svg>\n";
}
