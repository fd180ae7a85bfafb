/*
 * Turns candidate models and the result of comparing them into text: a table, CSV, TSV, Markdown,
 * LaTeX, HTML, JSON, or a methods paragraph with its references. report() picks the writer for a
 * format. The tabular writers take their cells from gridOf, which settles the choice of columns,
 * rows and number style in one place; each then does its own layout and whatever escaping its
 * format needs. JSON is built straight from the candidates and takes no notice of the selection.
 * Candidates and comparison.rows are matched by index throughout, so both must have the same order
 * and length. Nothing is kept between calls.
 */
#include "report.h"

#include "columns.h"
#include "number.h"
#include "references.h"
#include "textlines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

// Worked example: BIC 1000, entropy 0.8, N 500 and K 2 give 1000 + 2 · 0.2 · 500 · 0.693, about
// 1138.6. With K = 1, ln K is 0 and the figure equals the BIC. latexText turns the minus sign and
// the dot in this text into math mode, so a new sign here may need a line there too.
const char* const formulaNote =
    "Tarnex = BIC + 2 \u00b7 (1 \u2212 entropy) \u00b7 N \u00b7 ln K; for every criterion, smaller "
    "is better. Models are compared only with models of the same N.";

namespace {

// This column is no ModelColumn: gridOf appends it after the chosen columns. Every row is
// therefore one cell longer than Grid::columns, and the writers test c < grid.columns.size()
// before they look a column up.
constexpr const char* preferredHeader = "Preferred";

// Decides the alignment in the table, Markdown and LaTeX: text goes left, while other kinds,
// p-values among them, go right.
bool isText(ModelColumn column)
{
    return columnInfo(column).kind == ColumnKind::text;
}

// One line of text per cell: a line break inside a cell would end the row.
std::string oneLine(std::string text)
{
    // Each character is swapped for one space, so "\r\n" leaves two. Tabs go as well because the
    // TSV writer puts cells out unquoted, where a tab would start a new cell.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// Code points, as a terminal shows them (every one one column wide).
std::size_t widthOf(std::string_view text)
{
    // Counts the bytes that do not continue a UTF-8 character (those not of the form 10xxxxxx):
    // "±5" has three bytes but a width of 2. Padding by size() would shift the columns after such
    // a cell.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The table as rows of printed cells, the header first.
struct Grid
{
    // Holds only real columns, without the "Preferred" cell that ends each row.
    std::vector<ModelColumn> columns;
    std::vector<std::vector<std::string>> rows; // the header, then one per model
    // Because of the header, rows[r] shows candidate models[r - 1]; the isBest calls in the
    // writers depend on that shift.
    std::vector<std::size_t> models;            // the model of each row after the header
};

// Builds the printed cells that all tabular writers share. An empty list in the selection means no
// choice was made: empty columns fall back to shownColumns, empty rows to every candidate in
// order. Selected rows keep the order given and must be valid indices into both candidates and
// comparison.rows.
Grid gridOf(const std::vector<Candidate>& candidates, const Comparison& comparison,
            const ReportSelection& selection)
{
    const Figures figures = selection.figures;
    Grid grid{selection.columns.empty() ? shownColumns(candidates, comparison) : selection.columns,
              {},
              selection.rows};
    if (selection.rows.empty()) {
        for (std::size_t row = 0; row < candidates.size(); ++row)
            grid.models.push_back(row);
    }
    std::vector<std::string> header;
    for (const ModelColumn column : grid.columns)
        header.emplace_back(columnInfo(column).name);
    header.emplace_back(preferredHeader);
    grid.rows.push_back(std::move(header));
    for (const std::size_t row : grid.models) {
        const ModelResult& result = comparison.rows[row];
        std::vector<std::string> cells;
        for (const ModelColumn column : grid.columns) {
            // Plain figures affect only the computed columns; typed cells go through cellText in
            // either style.
            if (figures == Figures::plain && isComputed(column)) {
                const std::optional<double> value = computedValue(result, column);
                // A missing figure becomes an empty cell, which the writers do not mark as best.
                // The rank is printed from result.rank as an integer instead of being formatted as
                // a double.
                cells.push_back(!value                        ? std::string()
                                : column == ModelColumn::rank ? std::to_string(*result.rank)
                                                              : formatShortest(*value));
            } else {
                cells.push_back(oneLine(cellText(candidates[row], result, column)));
            }
        }
        // Scripts get an explicit true or false, whereas the printed style leaves the cell blank
        // for models that are not preferred.
        if (figures == Figures::plain)
            cells.emplace_back(result.preferred ? "true" : "false");
        else
            cells.emplace_back(result.preferred ? "yes" : "");
        grid.rows.push_back(std::move(cells));
    }
    return grid;
}

// Replaces every occurrence, going from left to right. The search text must not be empty, since an
// empty one matches at every position.
std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    // The search goes on after the inserted text. Otherwise replacing "&" by "&amp;" would find
    // its own "&" again and never end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "&", "<" and ">" (and in HTML attributes, quotes) as entities.
std::string htmlText(const std::string& text, bool quotes = true)
{
    // "&" must go first: done last, it would turn the "&lt;" made from "<" into "&amp;lt;".
    const std::string escaped =
        replaced(replaced(replaced(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
    return quotes ? replaced(escaped, "\"", "&quot;") : escaped;
}

// Each warning gets the prefix and a line of its own; without warnings the result is empty, so the
// caller needs no test.
std::string warningLines(const Comparison& comparison, const char* prefix)
{
    std::string lines;
    for (const Warning& warning : comparison.warnings)
        lines += prefix + warning.text + "\n";
    return lines;
}

// Works in two passes: the first finds the widest cell of each column, the second pads to it. The
// preferences, the warnings and the formula note follow below the table.
std::string asTable(const std::vector<Candidate>& candidates, const Comparison& comparison,
                    const ReportSelection& selection)
{
    const Grid grid = gridOf(candidates, comparison, selection);
    std::vector<std::size_t> widths(grid.rows.front().size(), 0);
    for (const auto& row : grid.rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], widthOf(row[c]));
    }
    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // Cannot go below zero, because widths[c] is the largest width over these same cells.
            const std::string pad(widths[c] - widthOf(cells[c]), ' ');
            // The extra last column has no entry in grid.columns and so falls to the right-aligned
            // case.
            const bool left = c < grid.columns.size() && isText(grid.columns[c]);
            text += (c ? "  " : "") + (left ? cells[c] + pad : pad + cells[c]);
        }
        // A left-aligned or empty last cell would otherwise leave blanks at the end of the line.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out += text + "\n";
    };
    line(grid.rows.front());
    // The dashes go through the same lambda as the cells; each already fills its column, so no
    // padding is added and the rule lines up.
    std::vector<std::string> rule;
    for (const std::size_t width : widths)
        rule.emplace_back(width, '-');
    line(rule);
    for (std::size_t row = 1; row < grid.rows.size(); ++row)
        line(grid.rows[row]);
    out += "\n";
    for (const std::string& preference : preferenceLines(comparison))
        out += preference + "\n";
    out += warningLines(comparison, "Warning: ");
    out += std::string(formulaNote) + "\n";
    return out;
}

// A spreadsheet runs a cell that starts with "=", "+", "-" or "@" as a formula:
// such a text (never a number) gets the apostrophe that makes it text.
std::string unformula(const std::string& text)
{
    // A negative number such as "-12.5" parses and stays as it is, while "-abc" becomes "'-abc".
    // The test for empty text comes first because front() needs a character.
    if (text.empty() || std::string_view("=+-@").find(text.front()) == std::string_view::npos ||
        parseNumber(text))
        return text;
    return "'" + text;
}

// Quotes a field only when it has to: for a comma, a quote, a line break, blanks at either end or
// a leading "#". Quotes inside are doubled, so a"b is written as "a""b".
std::string csvField(const std::string& text)
{
    // Quoted too: a leading "#", which a reader takes for a comment line.
    if (text.find_first_of(",\"\n\r") == std::string::npos && trim(text) == text &&
        !startsWith(text, "#"))
        return text;
    return "\"" + replaced(text, "\"", "\"\"") + "\"";
}

// Writes both CSV and TSV. Only CSV fields are quoted; TSV depends on oneLine having turned tabs
// and line breaks inside cells into spaces.
std::string asSeparated(const std::vector<Candidate>& candidates, const Comparison& comparison,
                        char separator, const ReportSelection& selection)
{
    // CSV is for scripts: plain numbers. TSV is what a spreadsheet pastes: as
    // printed, unless asked otherwise.
    ReportSelection chosen = selection;
    if (separator == ',')
        chosen.figures = Figures::plain;
    std::string out;
    // Naming the member directly in the loop header keeps the temporary Grid alive for the whole
    // loop.
    for (const auto& row : gridOf(candidates, comparison, chosen).rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Has to come before csvField: the text =a,b becomes '=a,b and then "'=a,b". In the
            // other order the field would begin with a quote and the "=" behind it would go
            // unnoticed.
            const std::string cell = unformula(row[c]);
            out += (c ? std::string(1, separator) : std::string()) +
                   (separator == ',' ? csvField(cell) : cell);
        }
        out += "\n";
    }
    return out;
}

// Writes a pipe table with the best figures in bold. The asterisks are added after the escaping,
// so that they act as markup while the cell text does not.
std::string asMarkdown(const std::vector<Candidate>& candidates, const Comparison& comparison,
                       const ReportSelection& selection)
{
    const Grid grid = gridOf(candidates, comparison, selection);
    // Markdown passes HTML through: a label must never become markup.
    const auto cell = [](const std::string& text) {
        // A bare "|" would end the cell early. Quotes can stay, as the text never lands inside an
        // HTML attribute.
        return replaced(htmlText(text, false), "|", "\\|");
    };
    std::string out = "|";
    for (const std::string& name : grid.rows.front())
        out += " " + cell(name) + " |";
    out += "\n|";
    // The colon in the separator row sets the alignment: ":---" is left, "---:" is right.
    for (std::size_t c = 0; c < grid.rows.front().size(); ++c)
        out += c < grid.columns.size() && isText(grid.columns[c]) ? ":---|" : "---:|";
    out += "\n";
    for (std::size_t row = 1; row < grid.rows.size(); ++row) {
        out += "|";
        for (std::size_t c = 0; c < grid.rows[row].size(); ++c) {
            std::string text = cell(grid.rows[row][c]);
            // Empty cells are skipped, since bold markers around nothing would show up as
            // asterisks.
            if (c < grid.columns.size() && !text.empty() &&
                isBest(comparison, grid.models[row - 1], grid.columns[c]))
                text = "**" + text + "**";
            out += " " + text + " |";
        }
        out += "\n";
    }
    out += "\n*" + std::string(formulaNote) + "*\n";
    return out;
}

// Escapes in one pass over the characters, so the backslashes and braces it inserts are not
// escaped again: "50%" becomes "50\%". The bytes of characters outside ASCII pass through
// unchanged, which lets the replacements at the end find them. Those must come last, or their own
// "$" and "\" would be escaped as well.
std::string latexText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\textbackslash{}";
            break;
        case '&':
        case '%':
        case '$':
        case '#':
        case '_':
        case '{':
        case '}':
            out += std::string("\\") + c;
            break;
        case '~':
            out += "\\textasciitilde{}";
            break;
        case '^':
            out += "\\textasciicircum{}";
            break;
        case '|':
            out += "\\textbar{}";
            break;
        case '<':
        case '>':
            out += std::string("$") + c + "$";
            break;
        default:
            out += c;
        }
    }
    // The signs LaTeX sets best in math mode.
    out = replaced(out, "\u0394", "$\\Delta$");
    out = replaced(out, "\u00b1", "$\\pm$");
    out = replaced(out, "\u2212", "$-$");
    out = replaced(out, "\u2605", "$\\star$");
    out = replaced(out, "\u00b7", "$\\cdot$");
    return out;
}

// Writes a booktabs table whose comment line names the package to load. Header and models go
// through the same lambda, in which row 0 is the header and gets neither math minus signs nor
// bold.
std::string asLatex(const std::vector<Candidate>& candidates, const Comparison& comparison,
                    const ReportSelection& selection)
{
    const Grid grid = gridOf(candidates, comparison, selection);
    std::string alignment; // text left, numbers right
    for (std::size_t c = 0; c < grid.rows.front().size(); ++c)
        alignment += c < grid.columns.size() && isText(grid.columns[c]) ? 'l' : 'r';
    std::string out = "% Needs \\usepackage{booktabs}.\n"
                      "\\begin{table}[htbp]\n"
                      "  \\centering\n"
                      "  \\caption{Candidate models. " +
                      latexText(formulaNote) +
                      "}\n"
                      "  \\begin{tabular}{" +
                      alignment +
                      "}\n"
                      "    \\toprule\n";
    const auto line = [&](std::size_t row) {
        std::string text = "    ";
        for (std::size_t c = 0; c < grid.rows[row].size(); ++c) {
            std::string cell = latexText(grid.rows[row][c]);
            const bool numeric = c < grid.columns.size() && !isText(grid.columns[c]);
            // A hyphen before a figure would be set as a short dash, so "-12.5" becomes "$-$12.5".
            // Text columns keep their hyphens.
            if (numeric && row > 0 && startsWith(cell, "-"))
                cell = "$-$" + cell.substr(1);
            // Bold goes on last: the test for a leading "-" above would no longer match once the
            // cell began with "\textbf{".
            if (row > 0 && c < grid.columns.size() && !cell.empty() &&
                isBest(comparison, grid.models[row - 1], grid.columns[c]))
                cell = "\\textbf{" + cell + "}";
            text += (c ? " & " : "") + cell;
        }
        out += text + " \\\\\n";
    };
    line(0);
    out += "    \\midrule\n";
    for (std::size_t row = 1; row < grid.rows.size(); ++row)
        line(row);
    out += "    \\bottomrule\n"
           "  \\end{tabular}\n"
           "\\end{table}\n";
    return out;
}

// Writes a complete page. The charset line is needed because labels and the formula note go out as
// UTF-8, not as entities.
std::string asHtml(const std::vector<Candidate>& candidates, const Comparison& comparison,
                   const ReportSelection& selection)
{
    const Grid grid = gridOf(candidates, comparison, selection);
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>Candidate models</title>\n</head>\n<body>\n"
                      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr>";
    for (const std::string& name : grid.rows.front())
        out += "<th>" + htmlText(name) + "</th>";
    out += "</tr>\n";
    for (std::size_t row = 1; row < grid.rows.size(); ++row) {
        out += "<tr>";
        for (std::size_t c = 0; c < grid.rows[row].size(); ++c) {
            const std::string text = htmlText(grid.rows[row][c]);
            // Tests for a real column before grid.columns[c] is read; the "Preferred" cell lies
            // beyond its end and is never bold.
            const bool best = c < grid.columns.size() && !text.empty() &&
                              isBest(comparison, grid.models[row - 1], grid.columns[c]);
            out += best ? "<td><b>" + text + "</b></td>" : "<td>" + text + "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n<p><i>" + htmlText(formulaNote) + "</i></p>\n</body>\n</html>\n";
    return out;
}

// A JSON string: quoted, escaped, and valid UTF-8 whatever the text held
// (a byte that is no part of a character becomes U+FFFD).
std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    // The index moves inside the body, by one for an ASCII or invalid byte and by the full length
    // for a valid character.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '"' || byte == '\\') {
                out += '\\';
                out += char(byte);
            } else if (byte == '\n') {
                out += "\\n";
            } else if (byte == '\t') {
                out += "\\t";
            } else if (byte < 0x20 || byte == 0x7f) {
                const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += char(byte);
            }
            ++i;
            continue;
        }
        // The lead byte gives the length. 0x80 to 0xBF only continue a character, and 0xC0 and
        // 0xC1 could only start overlong forms, so these get 0 and count as invalid.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        // The check against the end of the text comes before the loop that reads the following
        // bytes, so a character cut off at the end is never read past it.
        bool whole = length > 0 && byte < 0xF5 && i + length <= text.size();
        for (std::size_t j = 1; whole && j < length; ++j)
            whole = (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80;
        if (whole && length == 3) { // no overlong forms, no surrogates
            const auto next = static_cast<unsigned char>(text[i + 1]);
            // After 0xE0, a second byte below 0xA0 would encode something that fits in two bytes;
            // after 0xED, one from 0xA0 up gives U+D800 to U+DFFF.
            whole = !(byte == 0xE0 && next < 0xA0) && !(byte == 0xED && next >= 0xA0);
        }
        if (whole && length == 4) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            // The same for four bytes: 0xF0 with a second byte below 0x90 is overlong, and 0xF4
            // with one from 0x90 up lies beyond U+10FFFF.
            whole = !(byte == 0xF0 && next < 0x90) && !(byte == 0xF4 && next >= 0x90);
        }
        if (whole) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // Only one byte is skipped, so a valid character right after a broken one is kept. The
            // bytes E2 82 at the end of a text give two replacement characters.
            out += "\ufffd";
            ++i;
        }
    }
    return out + "\"";
}

// An empty text from formatShortest becomes null, because a JSON value cannot be left blank.
std::string jsonNumber(double value)
{
    const std::string text = formatShortest(value);
    return text.empty() ? "null" : text;
}

// A typed value: a JSON number when it is a plain number, null when absent or
// unreadable (the model's warnings say why), a string for a bounded p-value.
std::string jsonTyped(const std::string& typed, ModelColumn column)
{
    const std::string_view text = trim(typed);
    if (text.empty())
        return "null";
    // N and K are read as whole counts, the way methodsText reads them, so they appear as
    // integers.
    if (column == ModelColumn::n || column == ModelColumn::k) {
        const auto count = readWholeCount(text).value;
        return count ? std::to_string(*count) : "null";
    }
    if (const auto value = parseNumber(text))
        return jsonNumber(*value);
    // For a p-value column "<0.001" is kept as the string "<0.001", since a bare number would lose
    // the bound. front() can be called because empty text has already returned.
    const bool bound = columnInfo(column).kind == ColumnKind::pValue &&
                       (text.front() == '<' || text.front() == '>') && parseNumber(text.substr(1));
    return bound ? jsonString(text) : "null";
}

// Writes every candidate with every column, whatever is empty or selected elsewhere, so that a
// reader finds the same keys in each model. Commas go before every item but the first.
std::string asJson(const std::vector<Candidate>& candidates, const Comparison& comparison,
                   const std::vector<LeftOutColumn>& leftOut)
{
    std::string out = "{\n  \"models\": [";
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        const Candidate& candidate = candidates[row];
        const ModelResult& result = comparison.rows[row];
        out += row ? ",\n    {" : "\n    {";
        for (int c = 0; c < modelColumnCount; ++c) {
            const ModelColumn column = ModelColumn(c);
            std::string value;
            if (column == ModelColumn::label || column == ModelColumn::notes) {
                value = jsonString(candidate.*columnInfo(column).field);
            } else if (isComputed(column)) {
                const auto number = computedValue(result, column);
                value = number ? jsonNumber(*number) : "null";
                // Overrides the number above so that the rank is written as an integer from its
                // own field.
                if (column == ModelColumn::rank && number)
                    value = std::to_string(*result.rank);
            } else {
                value = jsonTyped(candidate.*columnInfo(column).field, column);
            }
            out += std::string(c ? ", " : "") + jsonString(columnInfo(column).key) + ": " + value;
            // "preferred" is no column of its own and is tied to the rank here; it appears once
            // per model because the loop meets the rank once.
            if (column == ModelColumn::rank)
                out += std::string(", \"preferred\": ") + (result.preferred ? "true" : "false");
        }
        out += ", \"source\": " + jsonString(candidate.source) + ", \"conversions\": [";
        for (std::size_t i = 0; i < candidate.conversions.size(); ++i)
            out += (i ? ", " : "") + jsonString(candidate.conversions[i]);
        out += "], \"warnings\": [";
        // Gathers what concerns this model: first its own cell problems, prefixed with the column
        // name, then each comparison warning that lists its row. Those warnings are repeated in
        // full in the top-level list.
        std::vector<std::string> warnings;
        for (const CellProblem& problem : result.problems)
            warnings.push_back(std::string(columnInfo(problem.column).name) + ": " + problem.reason);
        for (const Warning& warning : comparison.warnings) {
            if (std::find(warning.rows.begin(), warning.rows.end(), row) != warning.rows.end())
                warnings.push_back(warning.text);
        }
        for (std::size_t i = 0; i < warnings.size(); ++i)
            out += (i ? ", " : "") + jsonString(warnings[i]);
        out += "]}";
    }
    out += candidates.empty() ? "],\n" : "\n  ],\n";

    // By N (as a JSON key), then by criterion: the K preferred and its model.
    std::map<std::int64_t, std::vector<const Preference*>> byN;
    // The map sorts by N, while within one N the preferences keep the order of
    // comparison.preferences. The pointers refer into that vector, which does not change here.
    for (const Preference& preference : comparison.preferences)
        byN[preference.n].push_back(&preference);
    out += "  \"preferred\": {";
    bool firstN = true;
    for (const auto& [n, preferences] : byN) {
        out += std::string(firstN ? "\n" : ",\n") + "    " + jsonString(std::to_string(n)) + ": {";
        firstN = false;
        for (std::size_t i = 0; i < preferences.size(); ++i) {
            const Preference& p = *preferences[i];
            // "model" is the zero-based position in the "models" array above, which holds all
            // candidates in order.
            out += (i ? ", " : "") + jsonString(columnInfo(p.criterion).key) +
                   ": {\"K\": " + std::to_string(p.k) + ", \"model\": " + std::to_string(p.row) +
                   ", \"label\": " + jsonString(candidates[p.row].label) + "}";
        }
        out += "}";
    }
    out += byN.empty() ? "},\n" : "\n  },\n";
    out += "  \"warnings\": [";
    for (std::size_t i = 0; i < comparison.warnings.size(); ++i)
        out += (i ? ", " : "") + jsonString(comparison.warnings[i].text);
    out += "],\n  \"columns_left_out\": [";
    for (std::size_t i = 0; i < leftOut.size(); ++i)
        out += std::string(i ? ",\n    " : "\n    ") +
               "{\"source\": " + jsonString(leftOut[i].source) +
               ", \"column\": " + jsonString(leftOut[i].header) +
               ", \"why\": " + jsonString(leftOut[i].why) + "}";
    out += leftOut.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Words a list of K for a sentence: 4, 2, 3 gives "2 to 4", 1, 2, 4 gives "1, 2 and 4", and 2, 2
// gives "2". It takes a copy because it sorts and drops duplicates.
std::string kList(std::vector<std::int64_t> ks)
{
    std::sort(ks.begin(), ks.end());
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
    // Two values never form a range: 2 and 3 read "2 and 3", not "2 to 3".
    bool consecutive = ks.size() > 2;
    for (std::size_t i = 1; i < ks.size(); ++i)
        consecutive = consecutive && ks[i] == ks[i - 1] + 1;
    if (consecutive)
        return std::to_string(ks.front()) + " to " + std::to_string(ks.back());
    std::string text;
    // The first item is tested before the last, so a single K gets no "and" in front.
    for (std::size_t i = 0; i < ks.size(); ++i)
        text += (i == 0 ? "" : i + 1 == ks.size() ? " and " : ", ") + std::to_string(ks[i]);
    return text;
}

} // namespace

// The columns a report shows: the four inputs and the computed figures always,
// the optional quantities only where some model has them.
std::vector<ModelColumn> shownColumns(const std::vector<Candidate>& candidates,
                                      const Comparison& comparison)
{
    // Blanks alone do not count as text. It reads through the column's field member, so it is
    // asked only about typed columns.
    const auto anyText = [&](ModelColumn column) {
        return std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return !trim(c.*columnInfo(column).field).empty();
        });
    };
    std::vector<ModelColumn> shown;
    if (anyText(ModelColumn::label))
        shown.push_back(ModelColumn::label);
    // Depends on the order of ModelColumn: N up to entropy are always shown, and those after
    // entropy up to notes only if some candidate has text there.
    for (int c = int(ModelColumn::n); c < int(ModelColumn::notes); ++c) {
        const ModelColumn column = ModelColumn(c);
        if (c <= int(ModelColumn::entropy) || anyText(column))
            shown.push_back(column);
    }
    // The computed columns start at typedColumnCount. The Bayes factor is the one that can drop
    // out, when no model has a value for it.
    for (int c = typedColumnCount; c < modelColumnCount; ++c) {
        const ModelColumn column = ModelColumn(c);
        if (column != ModelColumn::bayesFactor ||
            std::any_of(comparison.rows.begin(), comparison.rows.end(),
                        [](const ModelResult& r) { return r.bayesFactor.has_value(); }))
            shown.push_back(column);
    }
    // Left out of the first loop so that notes come after the computed figures.
    if (anyText(ModelColumn::notes))
        shown.push_back(ModelColumn::notes);
    return shown;
}

// Accepts exact lower-case names, two each for Markdown and LaTeX. An unknown name returns false
// and leaves format untouched.
bool reportFormatFromName(std::string_view name, ReportFormat& format)
{
    const std::pair<std::string_view, ReportFormat> names[] = {
        {"table", ReportFormat::table},       {"csv", ReportFormat::csv},
        {"tsv", ReportFormat::tsv},           {"md", ReportFormat::markdown},
        {"markdown", ReportFormat::markdown}, {"tex", ReportFormat::latex},
        {"latex", ReportFormat::latex},       {"html", ReportFormat::html},
        {"json", ReportFormat::json}};
    for (const auto& [known, value] : names) {
        if (known == name) {
            format = value;
            return true;
        }
    }
    return false;
}

// The ending includes its dot and must match exactly in lower case; anything else gives nullopt,
// which leaves the choice to the caller.
std::optional<ReportFormat> reportFormatOfEnding(std::string_view ending)
{
    const std::pair<std::string_view, ReportFormat> endings[] = {
        {".txt", ReportFormat::table}, {".csv", ReportFormat::csv},
        {".tsv", ReportFormat::tsv},   {".md", ReportFormat::markdown},
        {".tex", ReportFormat::latex}, {".html", ReportFormat::html},
        {".json", ReportFormat::json}};
    for (const auto& [known, format] : endings) {
        if (known == ending)
            return format;
    }
    return std::nullopt;
}

std::string report(const std::vector<Candidate>& candidates, const Comparison& comparison,
                   ReportFormat format, const std::vector<LeftOutColumn>& leftOut)
{
    return report(candidates, comparison, format, ReportSelection{}, leftOut);
}

// JSON is the only format to use leftOut and the only one to ignore the selection.
std::string report(const std::vector<Candidate>& candidates, const Comparison& comparison,
                   ReportFormat format, const ReportSelection& selection,
                   const std::vector<LeftOutColumn>& leftOut)
{
    switch (format) {
    case ReportFormat::table:
        return asTable(candidates, comparison, selection);
    case ReportFormat::csv:
        return asSeparated(candidates, comparison, ',', selection);
    case ReportFormat::tsv:
        return asSeparated(candidates, comparison, '\t', selection);
    case ReportFormat::markdown:
        return asMarkdown(candidates, comparison, selection);
    case ReportFormat::latex:
        return asLatex(candidates, comparison, selection);
    case ReportFormat::html:
        return asHtml(candidates, comparison, selection);
    case ReportFormat::json:
        return asJson(candidates, comparison, leftOut);
    }
    // Reached only by a value outside the enumeration; the result is then an empty text.
    return {};
}

// Gives one sentence per N in ascending order, joining the criteria with commas in the order in
// which the comparison lists them.
std::vector<std::string> preferenceLines(const Comparison& comparison)
{
    std::map<std::int64_t, std::string> byN;
    for (const Preference& preference : comparison.preferences) {
        // The reference creates an empty line the first time an N is met, and that emptiness
        // decides whether a comma is needed.
        std::string& line = byN[preference.n];
        line += std::string(line.empty() ? "" : ", ") + criterionName(preference.criterion) +
                " prefers " + preference.model;
    }
    std::vector<std::string> lines;
    for (const auto& [n, preferences] : byN)
        lines.push_back("N = " + std::to_string(n) + ": " + preferences + ".");
    return lines;
}

namespace {

// "four", as a paper writes counts up to twelve; larger ones as numerals.
std::string countWord(std::size_t count)
{
    // The index is the count itself, with "no" at 0: 12 gives "twelve" and 13 gives "13".
    constexpr const char* words[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                     "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return count < std::size(words) ? words[count] : std::to_string(count);
}

} // namespace

// Writes a paragraph for a paper in stages: the criterion, then for each N the models compared,
// the preferences and any caveats, then general remarks and the works cited. Text added here that
// cites a work must use the exact form in citations, or its reference will not be listed.
std::string methodsText(const std::vector<Candidate>& candidates, const Comparison& comparison,
                        std::string_view program)
{
    // The models of each N that the comparison could place.
    std::map<std::int64_t, std::vector<std::size_t>> byN;
    // Indexing alone creates an empty entry. Only an N with a preference gets one, and the loop
    // below adds no others.
    for (const Preference& preference : comparison.preferences)
        byN[preference.n];
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        // A row joins only with a readable N, a computed Tarnex and no repeat, so the count in the
        // text covers the models that were really compared.
        const auto n = readWholeCount(candidates[row].n).value;
        if (n && comparison.rows[row].tarnex && !comparison.rows[row].repeats && byN.count(*n))
            byN[*n].push_back(row);
    }
    if (byN.empty())
        return "No model could be compared yet: each needs N, K, a BIC and, for K > 1, an "
               "entropy.\n";

    std::string text =
        "To choose the number of classes, we computed for each candidate model the "
        "entropy-penalised BIC, BIC + 2(1 \u2212 E)\u00b7N\u00b7ln K (Biernacki et al., 2000; "
        "McLachlan & Peel, 2000), where BIC is the model's Bayesian information criterion, E "
        "the relative entropy of its classification, N the sample size and K the number of "
        "classes; smaller values indicate the better model, and models were compared only with "
        "models fitted to the same data. The criterion, labelled Tarnex below, was computed "
        "with " +
        std::string(program) + ".";
    // Finds the warnings of one kind that touch a given N; one row with that N is enough.
    const auto warningsOf = [&](WarningKind kind, std::int64_t n) {
        std::vector<const Warning*> found;
        for (const Warning& warning : comparison.warnings) {
            const bool ofN =
                std::any_of(warning.rows.begin(), warning.rows.end(), [&](std::size_t r) {
                    // An unreadable N is an empty optional and so equals no n.
                    return readWholeCount(candidates[r].n).value == n;
                });
            if (warning.kind == kind && ofN)
                found.push_back(&warning);
        }
        return found;
    };
    for (const auto& [n, rows] : byN) {
        std::vector<std::int64_t> ks;
        std::set<std::string> labels;
        for (const std::size_t row : rows) {
            // Dereferenced without a test: these rows all have a Tarnex, which needs a K.
            ks.push_back(*readWholeCount(candidates[row].k).value);
            if (!trim(candidates[row].label).empty())
                labels.insert(std::string(trim(candidates[row].label)));
        }
        text += " For N = " + std::to_string(n) + ", we compared " + countWord(rows.size()) +
                (rows.size() == 1 ? " model" : " models") + " with K = " + kList(ks) + " classes";
        // A set, so models that share a label count once. A single label gives nothing to tell
        // apart and goes unmentioned.
        if (labels.size() > 1) {
            text += " in " + countWord(labels.size()) + " specifications (";
            std::size_t i = 0;
            for (const std::string& label : labels)
                text += (i++ ? "; " : "") + label;
            text += ")";
        }
        text += ".";
        std::string preferred;
        for (const Preference& p : comparison.preferences) {
            if (p.n != n)
                continue;
            const std::string label(trim(candidates[p.row].label));
            // The label shares the parentheses with the figure, as in "(A; Tarnex = 1138.6)";
            // without one only the figure remains.
            const std::string which = label.empty() ? std::string() : label + "; ";
            if (p.criterion == Criterion::tarnex)
                preferred = " Tarnex preferred K = " + std::to_string(p.k) + " (" + which +
                            "Tarnex = " + formatOneDecimal(*comparison.rows[p.row].tarnex) + ")" +
                            preferred;
            else
                preferred += std::string(preferred.empty() ? " The " : "; the ") +
                             criterionName(p.criterion) + " preferred K = " + std::to_string(p.k) +
                             (label.empty() ? std::string() : " (" + label + ")");
        }
        text += preferred + ".";
        // The sentence speaks of two models, so a tie that lists any other number of rows adds
        // nothing. Both rows must have a rounding band, as it is read without a test.
        for (const Warning* warning : warningsOf(WarningKind::tieWithinRounding, n)) {
            if (warning->rows.size() != 2)
                continue;
            const ModelResult& first = comparison.rows[warning->rows[0]];
            const ModelResult& second = comparison.rows[warning->rows[1]];
            text += " Because the entropies and BICs were reported rounded, each Tarnex is known "
                    "only to within a band (\u00b1" +
                    formatOneDecimal(*first.roundingBand) +
                    " for K = " + std::string(trim(candidates[warning->rows[0]].k)) + ", \u00b1" +
                    formatOneDecimal(*second.roundingBand) +
                    " for K = " + std::string(trim(candidates[warning->rows[1]].k)) +
                    "); the two best models lie within these bands of each other, so the choice "
                    "between them depends on the rounding of the reported values.";
        }
        for (const Warning* warning : warningsOf(WarningKind::preferredAtEdge, n)) {
            const Preference* tarnex = nullptr;
            for (const Preference& p : comparison.preferences) {
                if (p.n == n && p.criterion == Criterion::tarnex)
                    tarnex = &p;
            }
            // Only an edge warning whose first row is the model Tarnex prefers for this N is told;
            // one about another criterion's choice is passed over.
            if (!tarnex || warning->rows.empty() || warning->rows.front() != tarnex->row)
                continue;
            // The direction is read from the wording of the warning: if "smallest" is not in it,
            // the text says "largest". Whoever rewords that warning must keep the word.
            const bool smallest = warning->text.find("smallest") != std::string::npos;
            text += " The preferred K is the " + std::string(smallest ? "smallest" : "largest") +
                    " fitted, so a model with " + (smallest ? "fewer" : "more") +
                    " classes might be preferred still; the range of K should be widened "
                    "before a decision (Nylund et al., 2007).";
        }
    }
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        if (!comparison.rows[row].problems.empty())
            text += " One reported model was not compared, since " +
                    comparison.rows[row].problems.front().reason + ".";
    }
    text += " Criteria built on the classification favour well-separated classes rather than "
            "the number of mixture components (Baudry, 2015), and entropy describes how "
            "precisely persons are assigned to classes, not how many classes there are (Masyn, "
            "2013).\n\nReferences\n";
    // Relies on references and citations having the same order and length. A work is listed only
    // if its citation occurs in the text so far, so the one in the edge sentence appears only when
    // that sentence was written. Entries already added cause no false matches, as they put the
    // year in parentheses after the initials.
    for (std::size_t i = 0; i < references.size(); ++i) {
        if (text.find(citations[i]) != std::string::npos)
            text += std::string(references[i]) + "\n";
    }
    text += "The Tarnex authors (2026). " + std::string(program) + " [Computer software].\n";
    return text;
}
