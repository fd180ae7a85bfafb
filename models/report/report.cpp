/*
 * Writes a set of candidate models and their comparison as one text in the format asked for. The
 * report function picks a writer by format; except for JSON, each writer has gridOf build a Grid
 * of finished cells, then escapes, aligns and joins them by the rules of its own syntax.
 * Candidates and comparison.rows must be in the same order, since one row number indexes both. The
 * preference and summary lines are made from the comparison without a grid. Nothing is kept
 * between calls.
 */
#include "report.h"

#include "columns.h"
#include "number.h"
#include "reportjson.h"
#include "textlines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

std::string formulaNote(const std::vector<ModelColumn>& columns)
{
    // The penalty worked out for N = 100, K = 2 and entropy 0.9: 2 · 0.1 · 100 · 0.693 is about
    // 13.9, added to BIC. For K = 1, ln K is 0 and the formula gives BIC itself.
    std::string note =
        "Tarnex = BIC + 2 \u00b7 (1 \u2212 entropy) \u00b7 N \u00b7 ln K; for every criterion, "
        "smaller is better. Models are compared only with models of the same data set and N. The "
        "BIC weight is what the class-enumeration literature tabulates as cmP, and BF K:K+1 its "
        "Bayes factor BF.";
    // Criteria that are shown on request explain themselves here, in the order of the columns.
    // With no columns the note is the fixed text alone.
    for (const ModelColumn column : columns) {
        if (columnInfo(column).onRequest)
            note += " " + std::string(columnInfo(column).name) + ": " +
                    columnInfo(column).description + ".";
    }
    return note;
}

namespace {

constexpr const char* preferredHeader = "Preferred";

// Infinity as R and pandas read it back.
std::string plainInfinity(double value)
{
    // Meant for infinite values alone: any other number would come out as an infinity too, so
    // gridOf tests with isinf first.
    return value > 0 ? "Inf" : "-Inf";
}

// The note under a table: the formulas, and what an infinite odds means.
std::string tableNote(const std::vector<ModelColumn>& columns, const Comparison& comparison)
{
    std::string note = formulaNote(columns);
    // Two conditions: the Min OCC column is among those shown, and some model has an infinite
    // value there. Without the column the sign would be explained to a reader who cannot see it.
    const bool infinite =
        std::find(columns.begin(), columns.end(), ModelColumn::minOcc) != columns.end() &&
        std::any_of(comparison.rows.begin(), comparison.rows.end(), [](const ModelResult& r) {
            return r.minOcc && std::isinf(*r.minOcc);
        });
    if (infinite)
        note += " Min OCC \u221e: every case of the class was assigned to it with certainty.";
    return note;
}

bool isText(ModelColumn column)
{
    // Decides the side a column is aligned to in the terminal, Markdown and LaTeX tables: text
    // left, the rest right.
    return columnInfo(column).kind == ColumnKind::text;
}

// One line of text per cell: a line break inside a cell would end the row.
std::string oneLine(std::string text)
{
    // Each character becomes one space, so a "\r\n" leaves two. The tab goes as well because the
    // TSV writer puts cells out unquoted, and a tab inside one would start a new column.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// Code points, as a terminal shows them (every one one column wide).
std::size_t widthOf(std::string_view text)
{
    // Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx). "∞"
    // is the bytes E2 88 9E: the first counts, the other two do not, so its width is 1 where
    // size() says 3.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The table as rows of printed cells, the header first.
struct Grid
{
    // One shorter than a row of cells: the last cell of a row is the "Preferred" mark, which has
    // no ModelColumn. Code that goes through the cells must check c < columns.size() before it
    // looks up a column.
    std::vector<ModelColumn> columns;
    std::vector<std::vector<std::string>> rows; // the header, then one per model
    // Indexes into the candidates and comparison.rows. Because of the header, rows[r] belongs to
    // models[r - 1]; with models 4 and 7 chosen, rows[2] is model 7.
    std::vector<std::size_t> models;            // the model of each row after the header
};

// readBack: the cells a spreadsheet, R or pandas reads back, an infinite figure
// as "Inf" (plain figures always are).
Grid gridOf(const std::vector<Candidate>& candidates, const Comparison& comparison,
            const ReportSelection& selection, bool readBack = false)
{
    const Figures figures = selection.figures;
    // Empty selections mean the defaults: the shown columns here, and below every candidate in its
    // own order. Chosen rows keep the order they were chosen in and must be valid indexes, as they
    // are used unchecked.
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
            // Empty both for a typed column and for a computed figure the model lacks; the
            // branches below tell the two apart with isComputed.
            const std::optional<double> value =
                isComputed(column) ? computedValue(result, column) : std::nullopt;
            // Infinity is caught before the number formatting, so that plain figures and cells to
            // be read back say "Inf" whichever of the two branches below would have taken them.
            if (value && std::isinf(*value) && (readBack || figures == Figures::plain)) {
                cells.push_back(plainInfinity(*value));
            } else if (figures == Figures::plain && isComputed(column)) {
                // A missing figure is an empty cell, not 0. The rank is written from its own
                // integer instead of the double.
                cells.push_back(!value                        ? std::string()
                                : column == ModelColumn::rank ? std::to_string(*result.rank)
                                                              : formatShortest(*value));
            } else {
                // Typed columns come through here even with plain figures, and free text such as a
                // label may hold line breaks, hence oneLine.
                cells.push_back(oneLine(cellText(candidates[row], result, column)));
            }
        }
        // Scripts get a value in each row, "true" or "false"; a printed table leaves the cell
        // blank for models that are not preferred.
        if (figures == Figures::plain)
            cells.emplace_back(result.preferred ? "true" : "false");
        else
            cells.emplace_back(result.preferred ? "yes" : "");
        grid.rows.push_back(std::move(cells));
    }
    return grid;
}

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    // The search goes on after the inserted text, so a replacement may contain what it replaces:
    // "&" becomes "&amp;" and the new "&" is not found again. The text sought must not be empty,
    // as an empty one matches at every position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "&", "<" and ">" (and in HTML attributes, quotes) as entities.
std::string htmlText(const std::string& text, bool quotes = true)
{
    // The ampersand has to go first. Done last, it would also hit the entities just made, and "<"
    // would end up as "&amp;lt;".
    const std::string escaped =
        replaced(replaced(replaced(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
    return quotes ? replaced(escaped, "\"", "&quot;") : escaped;
}

std::string warningLines(const Comparison& comparison, const char* prefix)
{
    std::string lines;
    for (const Warning& warning : comparison.warnings)
        lines += prefix + warning.text + "\n";
    return lines;
}

// The grid aligned for a terminal: a header, a rule, a line per model.
std::string aligned(Grid& grid)
{
    // A terminal reads this: a label's escape sequences are shown, never run.
    for (auto& row : grid.rows) {
        // Done in the grid itself and before the widths are measured, since a cell may change its
        // length here. This is why the grid is taken by non-const reference.
        for (std::string& cell : row)
            cell = visibleControls(cell);
    }
    // Needs at least the header row, which gridOf puts in.
    std::vector<std::size_t> widths(grid.rows.front().size(), 0);
    for (const auto& row : grid.rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], widthOf(row[c]));
    }
    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // Cannot go below zero: widths[c] is the largest width of that column over all rows,
            // the header included, and the rule is exactly that wide.
            const std::string pad(widths[c] - widthOf(cells[c]), ' ');
            const bool left = c < grid.columns.size() && isText(grid.columns[c]);
            text += (c ? "  " : "") + (left ? cells[c] + pad : pad + cells[c]);
        }
        // Drops the padding a blank last cell leaves, as in the "Preferred" column of a model that
        // is not preferred.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out += text + "\n";
    };
    line(grid.rows.front());
    std::vector<std::string> rule;
    for (const std::size_t width : widths)
        rule.emplace_back(width, '-');
    line(rule);
    for (std::size_t row = 1; row < grid.rows.size(); ++row)
        line(grid.rows[row]);
    return out;
}

std::string asTable(const std::vector<Candidate>& candidates, const Comparison& comparison,
                    const ReportSelection& selection)
{
    // A named grid, because aligned changes it and the note below still needs its columns.
    Grid grid = gridOf(candidates, comparison, selection);
    std::string out = aligned(grid) + "\n";
    for (const std::string& preference : preferenceLines(comparison))
        out += visibleControls(preference) + "\n";
    out += visibleControls(warningLines(comparison, "Warning: "), true);
    out += tableNote(grid.columns, comparison) + "\n";
    return out;
}

// A spreadsheet runs a cell that starts with "=", "+", "-" or "@" as a formula:
// such a text (never a number) gets the apostrophe that makes it text.
std::string unformula(const std::string& text)
{
    // The first character decides, and a cell that parses as a number is let through, so that a
    // negative figure such as "-12.5" is not turned into text. A label "=A1" becomes "'=A1".
    if (text.empty() || std::string_view("=+-@").find(text.front()) == std::string_view::npos ||
        parseNumber(text))
        return text;
    return "'" + text;
}

std::string csvField(const std::string& text)
{
    // Quoted too: a leading "#", which a reader takes for a comment line.
    if (text.find_first_of(",\"\n\r") == std::string::npos && trim(text) == text &&
        !startsWith(text, "#"))
        return text;
    // A quote inside is doubled, as CSV asks: a"b is written "a""b". Outer spaces lead to quoting
    // too, since a reader may strip them from a bare field.
    return "\"" + replaced(text, "\"", "\"\"") + "\"";
}

std::string asSeparated(const std::vector<Candidate>& candidates, const Comparison& comparison,
                        char separator, const ReportSelection& selection)
{
    // CSV is for scripts: plain numbers. TSV is what a spreadsheet pastes: as
    // printed, unless asked otherwise. Both write infinity as they read it back.
    ReportSelection chosen = selection;
    // Overrides the figures the caller chose, on a copy; the chosen rows and columns still hold.
    if (separator == ',')
        chosen.figures = Figures::plain;
    std::string out;
    for (const auto& row : gridOf(candidates, comparison, chosen, true).rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Before the quoting, so that the apostrophe lands inside the quotes and is part of
            // the cell. For TSV there is no quoting: oneLine has already taken tabs and line
            // breaks out of the text cells.
            const std::string cell = unformula(row[c]);
            out += (c ? std::string(1, separator) : std::string()) +
                   (separator == ',' ? csvField(cell) : cell);
        }
        out += "\n";
    }
    return out;
}

std::string asMarkdown(const std::vector<Candidate>& candidates, const Comparison& comparison,
                       const ReportSelection& selection)
{
    const Grid grid = gridOf(candidates, comparison, selection);
    // Markdown passes HTML through and reads its own marks in any cell: a label
    // must never become markup (a link, an image, bold). Its punctuation is
    // escaped with a backslash, which the table reader takes back.
    const auto cell = [](const std::string& text) {
        std::string escaped;
        for (const char c : text) {
            if (std::string_view("\\`*_[]!~|").find(c) != std::string_view::npos)
                escaped += '\\';
            escaped += c;
        }
        // Keeps quotes as they are: the text stands in a cell, not in an attribute. The
        // backslashes put in above are not touched by this step.
        return htmlText(escaped, false);
    };
    std::string out = "|";
    for (const std::string& name : grid.rows.front())
        out += " " + cell(name) + " |";
    out += "\n|";
    // The colon marks the side: ":---" for text, "---:" for numbers and for the "Preferred"
    // column.
    for (std::size_t c = 0; c < grid.rows.front().size(); ++c)
        out += c < grid.columns.size() && isText(grid.columns[c]) ? ":---|" : "---:|";
    out += "\n";
    for (std::size_t row = 1; row < grid.rows.size(); ++row) {
        out += "|";
        for (std::size_t c = 0; c < grid.rows[row].size(); ++c) {
            std::string text = cell(grid.rows[row][c]);
            // The bold marks go on after the escaping, which would otherwise turn them into
            // literal asterisks. Empty cells are passed over, as "****" would show as such.
            if (c < grid.columns.size() && !text.empty() &&
                isBest(comparison, grid.models[row - 1], grid.columns[c]))
                text = "**" + text + "**";
            out += " " + text + " |";
        }
        out += "\n";
    }
    out += "\n*" + tableNote(grid.columns, comparison) + "*\n";
    return out;
}

std::string latexText(const std::string& text)
{
    std::string out;
    // One pass over the input, so that what is written is not read again: escaping "\" and then
    // "{" in separate steps would spoil the braces of \textbackslash{}. The bytes of non-ASCII
    // characters match no case and are copied unchanged.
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
    out = replaced(out, "\u221e", "$\\infty$");
    return out;
}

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
                      latexText(tableNote(grid.columns, comparison)) +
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
            // A hyphen in front of a figure becomes a true minus sign: "-5.2" is set as "$-$5.2".
            // It must come before the bold, after which the cell starts with "\textbf{". Text
            // columns and the header keep their hyphens.
            if (numeric && row > 0 && startsWith(cell, "-"))
                cell = "$-$" + cell.substr(1);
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
            // The column check comes first, so isBest is not asked about the "Preferred" cell,
            // which has no column to pass.
            const bool best = c < grid.columns.size() && !text.empty() &&
                              isBest(comparison, grid.models[row - 1], grid.columns[c]);
            out += best ? "<td><b>" + text + "</b></td>" : "<td>" + text + "</td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n<p><i>" + htmlText(tableNote(grid.columns, comparison)) + "</i></p>\n</body>\n</html>\n";
    return out;
}

} // namespace

// The columns a report shows: the four inputs and the computed figures always,
// the optional quantities only where some model has them.
std::vector<ModelColumn> shownColumns(const std::function<bool(ModelColumn)>& anyHas)
{
    std::vector<ModelColumn> shown;
    // The order of this function is the order on the page: label and data set, typed figures,
    // computed figures, notes.
    for (const ModelColumn text : {ModelColumn::label, ModelColumn::dataSet}) {
        if (anyHas(text))
            shown.push_back(text);
    }
    // Relies on the order of the ModelColumn enum: n up to entropy are shown in any case, those
    // after entropy and before notes when some model has a value. Where a new enumerator is put
    // decides which rule it falls under.
    for (int c = int(ModelColumn::n); c < int(ModelColumn::notes); ++c) {
        const ModelColumn column = ModelColumn(c);
        if (c <= int(ModelColumn::entropy) || anyHas(column))
            shown.push_back(column);
    }
    // The computed columns, from typedColumnCount on, are shown unless they are marked optional
    // and no model has a value.
    for (int c = typedColumnCount; c < modelColumnCount; ++c) {
        const ModelColumn column = ModelColumn(c);
        if (!columnInfo(column).optional || anyHas(column))
            shown.push_back(column);
    }
    if (anyHas(ModelColumn::notes))
        shown.push_back(ModelColumn::notes);
    return shown;
}

std::vector<ModelColumn> shownColumns(const std::vector<Candidate>& candidates,
                                      const Comparison& comparison)
{
    return shownColumns([&](ModelColumn column) {
        // Unlike the other columns, a filled data set is not enough: with a single one the column
        // would repeat the same name in each row.
        if (column == ModelColumn::dataSet) // where there is more than one
            return comparison.dataSets.size() > 1;
        for (std::size_t row = 0; row < candidates.size(); ++row) {
            if (hasValue(candidates[row], comparison.rows[row], column))
                return true;
        }
        return false;
    });
}

std::optional<ReportFormat> reportFormatFromName(std::string_view name)
{
    const std::pair<std::string_view, ReportFormat> names[] = {
        {"table", ReportFormat::table},       {"csv", ReportFormat::csv},
        {"tsv", ReportFormat::tsv},           {"md", ReportFormat::markdown},
        {"markdown", ReportFormat::markdown}, {"tex", ReportFormat::latex},
        {"latex", ReportFormat::latex},       {"html", ReportFormat::html},
        {"json", ReportFormat::json}};
    // Compared exactly, case included: "CSV" finds nothing.
    for (const auto& [known, value] : names) {
        if (known == name)
            return value;
    }
    return std::nullopt;
}

std::optional<ReportFormat> reportFormatOfEnding(std::string_view ending)
{
    const std::pair<std::string_view, ReportFormat> endings[] = {
        {".txt", ReportFormat::table}, {".csv", ReportFormat::csv},
        {".tsv", ReportFormat::tsv},   {".md", ReportFormat::markdown},
        {".tex", ReportFormat::latex}, {".html", ReportFormat::html},
        {".json", ReportFormat::json}};
    // The ending is matched with its dot and exactly, so "md" or ".MD" gives no format.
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

std::string report(const std::vector<Candidate>& candidates, const Comparison& comparison,
                   ReportFormat format, const ReportSelection& selection,
                   const std::vector<LeftOutColumn>& leftOut)
{
    // The list of left-out columns goes to JSON alone, and JSON in turn takes no selection. With
    // no default branch a compiler can warn when a new format has no case; a value outside the
    // enum falls through to the empty text below.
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
        return jsonReport(candidates, comparison, leftOut);
    }
    return {};
}

std::vector<std::string> summaryLines(const Comparison& comparison,
                                      const std::vector<std::string>& notes)
{
    std::vector<std::string> lines = preferenceLines(comparison);
    // Tells two reasons for having no preference apart: a Tarnex value somewhere means a model was
    // complete but had nothing to be compared with, none at all means that inputs are missing.
    const bool anyTarnex = std::any_of(comparison.rows.begin(), comparison.rows.end(),
                                       [](const ModelResult& row) { return row.tarnex.has_value(); });
    if (lines.empty() && anyTarnex)
        lines.push_back("Nothing to choose between yet: a preference needs models of at least two "
                        "K of one N.");
    else if (lines.empty())
        lines.push_back("No model can be compared yet: each needs N, K, a BIC and, for K > 1, "
                        "an entropy.");
    for (const std::string& note : notes)
        lines.push_back("\u26a0 " + note);
    for (const Warning& warning : comparison.warnings)
        lines.push_back("\u26a0 " + warning.text);
    return lines;
}

std::vector<std::string> preferenceLines(const Comparison& comparison)
{
    std::map<ModelGroup, std::string> byGroup;
    for (const Preference& preference : comparison.preferences) {
        // Creates an empty line the first time a group is met, which is how the next statement
        // knows to leave out the comma. Criteria keep the order of comparison.preferences; the
        // groups come out in the order of the map.
        std::string& line = byGroup[{preference.dataSet, preference.n}];
        line += std::string(line.empty() ? "" : ", ") + criterionName(preference.criterion) +
                " prefers " + preference.model;
    }
    std::vector<std::string> lines;
    for (const auto& [group, preferences] : byGroup)
        lines.push_back(groupName(comparison, group.dataSet, group.n) + ": " + preferences + ".");
    return lines;
}

std::string alignedTable(const std::vector<Candidate>& candidates, const Comparison& comparison,
                         const ReportSelection& selection)
{
    // Needs a variable of its own, since aligned rewrites the cells in place.
    Grid grid = gridOf(candidates, comparison, selection);
    return aligned(grid);
}
