/*
 * Turns the text of a table of fitted models into one Candidate for each readable row, and keeps a
 * line number and a reason for each row it has to leave out. Lines are filtered first, then split
 * into cells; the headers give each column a meaning, and a few meanings are corrected by what the
 * other columns or the values show. The decimal mark is settled for the whole table before any
 * number is cleaned, since "1,234" reads differently under each mark. Cells mostly stay views into
 * the text, so the text must outlive the call. Changes made to a value are recorded as conversions
 * beside it.
 */
#include "fittable.h"

#include "number.h"
#include "textlines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <optional>
#include <span>

namespace {

// Three bytes in UTF-8, so cleaned() swaps it as a prefix for the ASCII "-" and does not replace a
// single character.
const std::string unicodeMinus = "\xe2\x88\x92";
// A cell counts as "no value" only when it equals one of these as a whole, so the hyphen here does
// not touch "-4521.3".
const std::array<std::string, 3> dashes{"\xe2\x80\x94", "\xe2\x80\x93", "-"}; // em, en, hyphen

// Names must be written as lower() returns text, in lower case with single spaces, because headers
// are compared with them for equality after lower(). "BIC (2)" becomes "bic (2)" and so does not
// match "bic(2)".
struct Synonyms
{
    Meaning meaning;
    std::vector<std::string> names;
};

// A name belongs in one entry only: the search does not stop at a match, so a later entry would
// win. "df" is left out on purpose, since readFitTable() asks the user about it, and "n" may still
// be turned into K by the column's values.
const std::vector<Synonyms> synonyms{
    {Meaning::k,
     {"k", "classes", "class", "nclass", "nclasses", "g", "profiles", "number of classes"}},
    {Meaning::n, {"n", "obs", "nobs", "number of observations", "sample size"}},
    {Meaning::bic, {"bic", "bayesian (bic)", "bic(2)"}},
    {Meaning::sabic,
     {"sabic", "abic", "ssbic", "adj. bic", "sample-size adjusted bic",
      "sample size adjusted bic"}},
    {Meaning::ll,
     {"ll", "loglik", "llike", "h0 value", "log-likelihood", "loglikelihood", "log likelihood"}},
    {Meaning::parameters, {"p", "npar", "npm", "parameters", "number of free parameters"}},
    {Meaning::entropy, {"entropy", "rel.entropy", "relative entropy"}},
    {Meaning::aic, {"aic"}},
    {Meaning::lmrP, {"lmr p", "vlmr p", "lmr", "vlmr", "lmr_p", "vlmr_p", "t11_lmr_pvalue"}},
    {Meaning::blrtP, {"blrt p", "blrt_p", "blrt", "t14_blrt_pvalue"}},
    {Meaning::smallestClass, {"n_min", "min_n", "smallest class", "prob_min", "smallest"}},
    {Meaning::label, {"model", "label"}},
    {Meaning::entropyR2,
     {"entropy r2", "entropy r\u00b2", "entropy r-squared", "entropy r^2", "entropy rsq"}},
    {Meaning::proportions,
     {"class proportions", "proportions", "class sizes", "class shares", "class size"}},
    {Meaning::notes, {"notes", "warnings"}},
};

// Besides lowering the case it drops outer white space and shrinks inner runs to one space: "  Log
// Likelihood " gives "log likelihood". A space is only remembered when met and written before the
// next character, which is why none is left at the end.
std::string lower(std::string_view text)
{
    std::string result;
    bool space = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !result.empty();
            continue;
        }
        if (space)
            result += ' ';
        space = false;
        result += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The cells of every line, as views into the pasted text: a table of 100,000
// rows is read without a string per cell. Only a quoted CSV cell that had to be
// unescaped is copied, into `unquoted_`, whose elements never move.
class Cells
{
public:
    // The reserved capacity does a second job: addLine() reads it back as the expected number of
    // rows when it sizes the cells.
    Cells(char delimiter, std::size_t lines) : delimiter_(delimiter) { rows_.reserve(lines); }

    // Splits one line into cells; quotes are honoured where the delimiter is "," or ";".
    void addLine(std::string_view line)
    {
        // Remembered as an index, not a pointer, because cells_ may move its storage while this
        // line's cells are added.
        const std::size_t first = cells_.size();
        if (delimiter_ == ' ') {
            for (const std::string_view word : wordsOf(line))
                cells_.push_back(word);
        } else if (delimiter_ == '|') {
            addPiped(line);
        } else if (delimiter_ == '\t' || line.find('"') == std::string_view::npos) {
            // No quoting in a spreadsheet's copy, nor where no quote appears.
            std::size_t start = 0;
            for (std::size_t at = line.find(delimiter_); at != std::string_view::npos;
                 at = line.find(delimiter_, start)) {
                cells_.push_back(line.substr(start, at - start));
                start = at + 1;
            }
            // What follows the last delimiter is a cell even when empty, so n delimiters give n +
            // 1 cells. "4,,0.8" has three, the middle one empty, and later columns keep their
            // places.
            cells_.push_back(line.substr(start));
        } else {
            addQuoted(line);
        }
        rows_.push_back({first, cells_.size() - first});
        // A header of 10 cells and 100,000 lines reserve 1,000,000 views at once. The cap of
        // 4,194,304 bounds what one very wide header can claim; beyond it the vector grows as
        // usual.
        if (rows_.size() == 1) // every line is likely as wide as the header
            cells_.reserve(std::min(cells_.size() * rows_.capacity(), std::size_t(1) << 22));
    }

    std::size_t rows() const { return rows_.size(); }
    // The span points into cells_, so it holds only until the next addLine(). eraseRow() and
    // dropFirstCell() change just the row records and leave the cells where they are.
    std::span<const std::string_view> row(std::size_t r) const
    {
        return {cells_.data() + rows_[r].first, rows_[r].count};
    }
    // Later rows move down by one, so a list kept in parallel, such as the line numbers, must lose
    // the same entry.
    void eraseRow(std::size_t r) { rows_.erase(rows_.begin() + std::ptrdiff_t(r)); }
    // Moves the start of the row's window and leaves the cell itself in cells_. The row must have
    // at least one cell, or its count would wrap around.
    void dropFirstCell(std::size_t r)
    {
        ++rows_[r].first;
        --rows_[r].count;
    }

private:
    // "| a | b \\| c |": the outer pipes are no cells, "\\|" is a pipe in a cell.
    void addPiped(std::string_view line)
    {
        line = trim(line);
        if (startsWith(line, "|"))
            line.remove_prefix(1);
        // A last pipe after a backslash belongs to the last cell and stays. Only one pipe is taken
        // from each end, so "| a | |" still gives two cells, the second one blank.
        if (line.size() >= 2 && line.back() == '|' && line[line.size() - 2] != '\\')
            line.remove_suffix(1);
        // Without an escaped pipe each cell can be a view into the line; only the other case pays
        // for copies.
        if (line.find("\\|") == std::string_view::npos) {
            std::size_t start = 0;
            for (std::size_t at = line.find('|'); at != std::string_view::npos;
                 at = line.find('|', start)) {
                cells_.push_back(line.substr(start, at - start));
                start = at + 1;
            }
            cells_.push_back(line.substr(start));
            return;
        }
        std::string cell;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
                cell += '|';
                ++i;
            } else if (line[i] == '|') {
                // The view is made from the string stored in unquoted_, not from the local one,
                // which is reused for the next cell. A moved-from string has no specified content,
                // hence the clear().
                cells_.push_back(unquoted_.emplace_back(std::move(cell)));
                cell.clear();
            } else {
                cell += line[i];
            }
        }
        cells_.push_back(unquoted_.emplace_back(std::move(cell)));
    }

    // Quotes switch a state in which the delimiter is ordinary text, and a doubled quote inside
    // them stands for one. With commas, "a,b","say ""hi""" gives the two cells a,b and say "hi". A
    // quote still open at the end of the line keeps the remaining delimiters in its cell.
    void addQuoted(std::string_view line)
    {
        std::string cell;
        bool quoted = false;
        const auto finish = [&] {
            cells_.push_back(unquoted_.emplace_back(std::move(cell)));
            cell.clear();
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (c == delimiter_ && !quoted) {
                finish();
            } else {
                cell += c;
            }
        }
        finish();
    }

    // Where a row's cells lie in cells_: the index of the first and how many follow.
    struct Row
    {
        std::size_t first, count;
    };
    char delimiter_;
    std::vector<std::string_view> cells_;
    std::vector<Row> rows_;
    // A deque, because adding at its end leaves the existing strings in place. A vector would move
    // them as it grows, and the characters of a short string may lie inside the object itself, so
    // the views would dangle.
    std::deque<std::string> unquoted_;
};

// False for an empty text, which groupedByThousands() relies on to refuse "1,234." with nothing
// after its point.
bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// "292,840" or "1,234,567.5": digits grouped in threes by the separator.
bool groupedByThousands(std::string_view text, char separator, char decimal)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    // For "1,234,567.5" the whole part is "1,234,567": the first group "1" has one to three
    // digits, then ",234" and ",567" are taken off four characters at a time, and "5" must be
    // digits. "1234,567" fails for its first group of four, "12,34" for its last of two.
    const std::size_t point = text.find(decimal);
    std::string_view whole = text.substr(0, point);
    const std::size_t first = whole.find(separator);
    // A first group of "0" ("0,794") is a decimal comma, never thousands.
    if (first == std::string_view::npos || first == 0 || first > 3 ||
        !isDigits(whole.substr(0, first)) || whole[0] == '0')
        return false;
    whole.remove_prefix(first);
    while (!whole.empty()) {
        if (whole.size() < 4 || whole[0] != separator || !isDigits(whole.substr(1, 3)))
            return false;
        whole.remove_prefix(4);
    }
    return point == std::string_view::npos || isDigits(text.substr(point + 1));
}

struct Cleaned
{
    std::string text; // empty for "no value"
    bool readable;    // false: the text is the cell as it stood, and no number
};

// A cell made ready to read: marks that papers carry taken off, each change
// named.
Cleaned cleaned(std::string_view cell, Meaning meaning, DecimalMark mark,
                std::vector<std::string>& conversions)
{
    // Most cells are plain numbers already: read once, kept as they stand.
    const std::string_view plain = trim(cell);
    // The shortcut is closed to decimal-comma tables because "1.234" parses there too, yet stands
    // for 1234 and must go through the grouping step below.
    if (mark != DecimalMark::comma && !plain.empty() && parseNumber(plain))
        return {std::string(plain), true};
    std::string text(plain);
    const std::string original = text;
    // Markdown's bold marks around a value. The length test keeps the two pairs from overlapping
    // in "***", where the length passed to substr would wrap around.
    if (startsWith(text, "**") && endsWith(text, "**") && text.size() >= 4)
        text = std::string(trim(std::string_view(text).substr(2, text.size() - 4)));
    // No value is a readable result with an empty text, not a problem, so a row with gaps is kept.
    // The length test spares longer cells the two calls of lower().
    if (text.empty() || (text.size() <= 3 && (lower(text) == "na" || lower(text) == "n/a")) ||
        std::find(dashes.begin(), dashes.end(), text) != dashes.end())
        return {{}, true};
    if (startsWith(text, unicodeMinus))
        text = "-" + text.substr(unicodeMinus.size());
    // Footnote marks after the number: "31892a", "7332.0*".
    if (!parseNumber(text)) {
        // Letters and stars are dropped from the end only if a digit is then last: "31892a"
        // becomes "31892", while "abc" stays whole and is reported. This comes before the bound is
        // split off, so "<.001**" loses its stars first.
        std::size_t end = text.size();
        while (end > 1 &&
               (std::isalpha(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '*'))
            --end;
        if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end - 1])))
            text.resize(end);
    }
    // A p-value printed as a bound keeps its sign of bound.
    std::string bound;
    // The sign is set aside so that the rest can be checked as a number, then put back: "< .001"
    // ends as "<.001". In other columns the sign stays in the text and the cell fails as a number.
    if ((meaning == Meaning::lmrP || meaning == Meaning::blrtP) && !text.empty() &&
        (text.front() == '<' || text.front() == '>')) {
        bound = text.substr(0, 1);
        text = std::string(trim(std::string_view(text).substr(1)));
    }
    // Grouping points must go before the comma turns into a point, while the two can still be told
    // apart: "1.234,5" becomes "1234,5", then "1234.5". A point that groups nothing stays, so
    // "12.5" is still 12.5 in such a table.
    if (mark == DecimalMark::comma) {
        if (groupedByThousands(text, '.', ','))
            text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
        std::replace(text.begin(), text.end(), ',', '.');
    } else if (groupedByThousands(text, ',', '.')) {
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    }
    // The cell goes back with its marks, so that the message quotes what the user sees in the
    // table.
    if (!parseNumber(text))
        return {original, false}; // reported by the caller
    text = bound + text;
    // Recorded only when the text differs from the trimmed cell, so plain values leave no note.
    if (text != original)
        conversions.push_back("\u201c" + original + "\u201d read as " + text);
    return {text, true};
}

// The class proportions of one cell: "0.50/0.30/0.20", "50 | 30 | 20" (percent),
// read whole, none negative, summing to one (or to 100).
std::optional<std::vector<double>> proportionsOf(std::string_view cell, DecimalMark mark)
{
    std::string text(cell);
    // The proportions column bypasses cleaned(), so the decimal comma has to be handled here as
    // well.
    if (mark == DecimalMark::comma)
        std::replace(text.begin(), text.end(), ',', '.');
    std::replace(text.begin(), text.end(), '/', ' ');
    std::replace(text.begin(), text.end(), '|', ' ');
    std::vector<double> shares;
    double sum = 0;
    for (const std::string_view word : wordsOf(text)) {
        const auto share = parseNumber(word);
        if (!share || *share < 0)
            return std::nullopt;
        shares.push_back(*share);
        sum += *share;
    }
    // A sum within 1 of 100 means percent; otherwise the shares must sum to about one. "33.3 |
    // 33.3 | 33.3" sums to 99.9 and gives three shares of 0.333; they are divided by the scale
    // only, not stretched to sum to exactly one.
    const double scale = std::abs(sum - 100) <= 1 ? 100 : 1;
    if (shares.empty() || std::abs(sum / scale - 1) > 0.01)
        return std::nullopt;
    for (double& share : shares)
        share /= scale;
    return shares;
}

// Relative entropy from Entropy R-squared: E = 1 - (1 - R2) H(pi) / ln K, printed
// with the decimals R2 was printed with. Returns the reason when it cannot be made.
std::string convertedEntropy(const std::string& r2Text, std::string_view proportionsText,
                             DecimalMark mark, Candidate& candidate,
                             std::vector<std::string>& conversions)
{
    // The candidate's K must be filled in already, so this runs after all cells of the row are
    // read. r2Text comes from cleaned() and has a decimal point, while the proportions are still
    // as printed and need the mark. An empty return means there is nothing to report.
    const auto k = parseCount(candidate.k);
    const auto r2 = parseNumber(r2Text);
    if (!k || *k < 1 || !r2)
        return "Entropy R\u00b2 cannot be converted without a number of classes";
    // This also keeps ln K = 0 out of the division below.
    if (*k == 1)
        return {}; // one class: no entropy is needed
    const auto shares = proportionsOf(proportionsText, mark);
    if (!shares || shares->size() != std::size_t(*k))
        return "the class proportions \u201c" + std::string(proportionsText) + "\u201d are not " +
               std::to_string(*k) + " shares summing to 1, so Entropy R\u00b2 cannot be converted";
    // An empty class adds 0, the limit of p ln p; computing it would multiply 0 by minus infinity
    // and give no number. For shares 0.9 and 0.1, H is 0.325 and H / ln 2 is 0.469, so an R² of
    // 0.80 gives 1 - 0.20 * 0.469 = 0.906, printed as 0.91.
    double h = 0;
    for (const double share : *shares)
        h -= share > 0 ? share * std::log(share) : 0;
    const double entropy = 1 - (1 - *r2) * h / std::log(double(*k));
    // "0.80" has its point at index 1 of 4 characters, so 2 decimals. A whole number or one with
    // an exponent shows no usable count and gets 3. to_chars ignores the locale, so the result has
    // a point whatever the system's settings.
    const std::size_t point = r2Text.find('.');
    const int decimals =
        point == std::string::npos || r2Text.find_first_of("eE") != std::string::npos
            ? 3
            : int(r2Text.size() - point - 1);
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), entropy,
                                            std::chars_format::fixed, std::clamp(decimals, 1, 6));
    if (error != std::errc())
        return "Entropy R\u00b2 \u201c" + r2Text + "\u201d cannot be converted";
    candidate.entropy.assign(buffer.data(), end);
    conversions.push_back("Entropy R\u00b2 " + r2Text + " converted to relative entropy " +
                          candidate.entropy + " with the class proportions " +
                          std::string(proportionsText));
    return {};
}

// "|---|:---:|": the line under a Markdown table's header.
bool isPipeRule(std::string_view line)
{
    // At least one hyphen is required, so that a row of blank cells, "| | |", is not mistaken for
    // the rule.
    line = trim(line);
    return line.find('-') != std::string_view::npos &&
           line.find_first_not_of("|-: \t") == std::string_view::npos;
}

// Decides by the first line alone, which must therefore be the header. The comma is tried last
// because it may also be part of a text or number in a table split by tabs or semicolons; with
// none of them found, words are split at spaces.
char delimiterOf(const std::vector<std::string_view>& lines)
{
    if (!lines.empty() && startsWith(trim(lines.front()), "|"))
        return '|';
    for (const char candidate : {'\t', ';', ','}) {
        if (!lines.empty() && lines.front().find(candidate) != std::string_view::npos)
            return candidate;
    }
    return ' ';
}

} // namespace

// These names appear in the list of missing columns and are also what meaningFromName() accepts,
// so rewording one changes both.
const char* meaningName(Meaning meaning)
{
    switch (meaning) {
    case Meaning::ignored:
        return "ignored";
    case Meaning::label:
        return "label";
    case Meaning::n:
        return "N";
    case Meaning::k:
        return "K";
    case Meaning::bic:
        return "BIC";
    case Meaning::entropy:
        return "entropy";
    case Meaning::ll:
        return "LL";
    case Meaning::parameters:
        return "parameters";
    case Meaning::sabic:
        return "SABIC";
    case Meaning::aic:
        return "AIC";
    case Meaning::smallestClass:
        return "smallest class";
    case Meaning::lmrP:
        return "LMR p";
    case Meaning::blrtP:
        return "BLRT p";
    case Meaning::entropyR2:
        return "Entropy R\u00b2";
    case Meaning::proportions:
        return "class proportions";
    case Meaning::notes:
        return "notes";
    }
    return "";
}

// Walks the enumerators by number, so ignored must stay the first and notes the last, with no gaps
// between. Case and extra spaces do not matter, but header synonyms such as "loglik" are not
// accepted. On failure the caller's meaning is left as it was.
bool meaningFromName(std::string_view name, Meaning& meaning)
{
    for (int m = int(Meaning::ignored); m <= int(Meaning::notes); ++m) {
        if (lower(meaningName(Meaning(m))) == lower(name)) {
            meaning = Meaning(m);
            return true;
        }
    }
    return false;
}

TableReading readFitTable(std::string_view text, const TableOptions& options)
{
    TableReading reading;
    // The lines that hold the table: not the "# A tibble" line, the type row or
    // empty lines. Line numbers count every line of the text.
    std::vector<std::string_view> lines;
    // Runs in parallel with lines and later with the table's rows: whatever removes an entry from
    // one must remove it from the other, or problems would be reported for the wrong line.
    std::vector<std::size_t> lineNumbers;
    std::size_t number = 0;
    for (const std::string_view line : linesOf(text)) {
        ++number;
        const std::string_view content = trim(line);
        // R's notes: "# A tibble: 5 x 18" above the header, "# ℹ 2 more variables"
        // below the rows. A row whose label starts with "#" is no note.
        if (content.empty() ||
            (startsWith(content, "#") && (lines.empty() || startsWith(content, "# "))))
            continue;
        // The untrimmed line is kept, since a tab at either end marks an empty cell that the cell
        // count needs.
        lines.push_back(line);
        lineNumbers.push_back(number);
    }
    reading.delimiter = delimiterOf(lines);
    if (reading.delimiter == '|') {
        // A Markdown table: its rows are the lines that start with a pipe, but its rule.
        std::size_t kept = 0;
        // Compacts both lists in place; kept cannot pass i, so no unread line is overwritten.
        // Prose below a Markdown table drops out here too.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (startsWith(trim(lines[i]), "|") && !isPipeRule(lines[i])) {
                lines[kept] = lines[i];
                lineNumbers[kept++] = lineNumbers[i];
            }
        }
        lines.resize(kept);
        lineNumbers.resize(kept);
    }
    // Everything below needs a header row: row(0) is read, and rows() - 1 would wrap around for an
    // empty table.
    if (lines.empty()) {
        reading.missing = {"K", "BIC", "entropy"};
        return reading;
    }
    Cells table(reading.delimiter, lines.size());
    for (const std::string_view line : lines)
        table.addLine(line);
    // R's type row ("<dbl> <int> ...").
    if (table.rows() > 1 && std::ranges::all_of(table.row(1), [](std::string_view c) {
            // Both brackets are needed, so a data row holding p-values such as "<.001" is not
            // taken for the type row.
            return c.size() > 2 && c.front() == '<' && c.back() == '>';
        })) {
        table.eraseRow(1);
        lineNumbers.erase(lineNumbers.begin() + 1);
    }
    const std::span<const std::string_view> headerCells = table.row(0);
    const std::vector<std::string> header(headerCells.begin(), headerCells.end());

    // Meanings from the headers, then the user's choices over them.
    for (const std::string& name : header) {
        // Each column starts as ignored, with a reason, and later steps overwrite it in rising
        // order of authority: synonym, special case, the user's choice.
        ColumnReading column{name, Meaning::ignored, "not a quantity Tarnex knows"};
        const std::string key = lower(name);
        for (const Synonyms& s : synonyms) {
            if (std::find(s.names.begin(), s.names.end(), key) != s.names.end()) {
                column.meaning = s.meaning;
                column.why = "by its header";
            }
        }
        column.unclear = key == "df";
        if (key == "df")
            column.why = "\u201cdf\u201d is the number of parameters in some tables and the "
                         "residual degrees of freedom in others: say which";
        // Catches spellings of R-squared that the synonyms lack; without it such a column would be
        // ignored and could not be converted.
        if (key.find("entropy r") == 0 && column.meaning == Meaning::ignored) {
            column.meaning = Meaning::entropyR2;
            column.why = "by its header";
        }
        // Looked up by the header as it stands in the table, not by the lowered key used for the
        // synonyms.
        if (const auto chosen = options.meaningOf.find(name); chosen != options.meaningOf.end()) {
            column.meaning = chosen->second;
            column.why = "as chosen";
            column.unclear = false;
        }
        reading.columns.push_back(column);
    }

    // R prints a row number before each row, under no header.
    for (std::size_t row = 1; row < table.rows(); ++row) {
        // Both signs are required: exactly one cell too many and digits in the first. Under "K
        // BIC" the row "1 2 4521.3" loses its "1"; a row of any other wrong width is left for the
        // cell count check to report.
        if (table.row(row).size() == header.size() + 1 && isDigits(table.row(row).front()))
            table.dropFirstCell(row);
    }
    // Searches the columns afresh at each call, so it sees the meanings changed by the steps in
    // between.
    const auto columnOf = [&](Meaning meaning) -> std::optional<std::size_t> {
        for (std::size_t c = 0; c < reading.columns.size(); ++c) {
            if (reading.columns[c].meaning == meaning)
                return c;
        }
        return std::nullopt;
    };

    // Entropy R-squared becomes relative entropy only through the class proportions.
    if (const auto r2 = columnOf(Meaning::entropyR2)) {
        ColumnReading& column = reading.columns[*r2];
        if (columnOf(Meaning::proportions)) {
            column.why = "Entropy R\u00b2 is not relative entropy: converted with the class "
                         "proportions";
        } else {
            // With the column ignored, the check for missing quantities below names entropy,
            // unless the table has a column of its own for it.
            column.meaning = Meaning::ignored;
            column.why = "Entropy R\u00b2 is not relative entropy; it can be converted only "
                         "with the class proportions, which this table does not give";
        }
    }

    // A header alone is no proof: an "N" of small whole numbers is the number of classes.
    if (const auto n = columnOf(Meaning::n);
        n && !columnOf(Meaning::k) && reading.columns[*n].why != "as chosen") {
        // Starts false when there are no data rows, so a bare header keeps its meaning. One short
        // row, or one cell that is no count from 1 to 20, is enough to keep the column as N.
        bool small = table.rows() > 1;
        for (std::size_t row = 1; row < table.rows(); ++row) {
            const std::span<const std::string_view> cells = table.row(row);
            bool classes = false;
            if (*n < cells.size()) {
                if (const auto count = parseCount(trim(cells[*n])))
                    classes = *count >= 1 && *count <= 20;
            }
            small = small && classes;
        }
        if (small) {
            // Must happen before the missing quantities are listed: K is then found, and N is
            // asked for unless the options give it.
            reading.columns[*n].meaning = Meaning::k;
            reading.columns[*n].unclear = true;
            reading.columns[*n].why = "headed \u201cN\u201d, but its values (1 to 20) are numbers "
                                      "of classes";
        }
    }

    // The decimal mark: a comma followed by anything but three digits is a
    // decimal comma; commas before three digits alone could be either.
    reading.decimalMark = options.decimalMark;
    if (options.decimalMark == DecimalMark::automatic) {
        bool decimalComma = false, thousands = false;
        // Skipped for comma-separated tables, which are read with a decimal point.
        for (std::size_t row = 1; row < table.rows() && reading.delimiter != ','; ++row) {
            for (const std::string_view cell : table.row(row)) {
                const std::string_view c = trim(cell);
                if (c.find(',') == std::string_view::npos)
                    continue;
                // "0,794" is no grouping because of its leading 0, and reads as 0.794 with the
                // comma replaced, so it votes for the decimal comma. Labels with commas fail as
                // numbers and have no vote.
                if (groupedByThousands(c, ',', '.'))
                    thousands = true;
                else if (parseNumber(std::string(c).replace(c.find(','), 1, ".")))
                    decimalComma = true;
            }
        }
        // One certain decimal comma decides for the whole table, so "1,234" in another cell is
        // then read as 1.234. Semicolon files are the doubtful case, as they are the usual export
        // where the comma is the decimal mark.
        reading.decimalMark = decimalComma ? DecimalMark::comma : DecimalMark::point;
        reading.decimalMarkAmbiguous = thousands && !decimalComma && reading.delimiter == ';';
    }

    for (const Meaning needed : {Meaning::k, Meaning::bic, Meaning::entropy}) {
        if (!columnOf(needed) && !(needed == Meaning::entropy && columnOf(Meaning::entropyR2)))
            reading.missing.push_back(meaningName(needed));
    }
    if (!columnOf(Meaning::n) && options.n.empty())
        reading.missing.push_back("N");

    reading.rows.reserve(table.rows() - 1);
    for (std::size_t row = 1; row < table.rows(); ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        // With a cell too many or too few, values could land under the wrong header, so the row is
        // reported and not guessed at.
        if (cells.size() != header.size()) {
            reading.problems.push_back({lineNumbers[row], "has " + std::to_string(cells.size()) +
                                                              " cells where the header has " +
                                                              std::to_string(header.size())});
            continue;
        }
        // Built in place: a row costs one Candidate's worth of memory, never a copy.
        Candidate& candidate = reading.rows.emplace_back();
        // The N given for the whole table is only a starting value; an N column writes over it.
        candidate.n = options.n;
        std::vector<std::string> conversions;
        std::string problem, entropyR2;
        std::string_view proportions;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Meaning meaning = reading.columns[c].meaning;
            if (meaning == Meaning::ignored)
                continue;
            if (meaning == Meaning::label || meaning == Meaning::notes) {
                (meaning == Meaning::label ? candidate.label : candidate.notes) =
                    std::string(trim(cells[c]));
                continue;
            }
            if (meaning == Meaning::proportions) {
                proportions = trim(cells[c]);
                continue;
            }
            const Cleaned cell = cleaned(cells[c], meaning, reading.decimalMark, conversions);
            if (!cell.readable) {
                problem = "\u201c" + cell.text + "\u201d in column \u201c" + header[c] +
                          "\u201d is not a number";
                // The first problem ends the row, so each row is reported once at most.
                break;
            }
            const std::string& value = cell.text;
            // A class count or sample size too large to count is no count at all.
            if ((meaning == Meaning::n || meaning == Meaning::k) && !value.empty() &&
                !parseCount(value)) {
                problem = "\u201c" + value + "\u201d in column \u201c" + header[c] +
                          "\u201d is not a count";
                break;
            }
            std::string* field = nullptr;
            switch (meaning) {
            case Meaning::n:
                field = &candidate.n;
                break;
            case Meaning::k:
                field = &candidate.k;
                break;
            case Meaning::bic:
                field = &candidate.bic;
                break;
            case Meaning::entropy:
                field = &candidate.entropy;
                break;
            case Meaning::ll:
                field = &candidate.ll;
                break;
            case Meaning::parameters:
                field = &candidate.parameters;
                break;
            case Meaning::sabic:
                field = &candidate.sabic;
                break;
            case Meaning::aic:
                field = &candidate.aic;
                break;
            case Meaning::smallestClass:
                field = &candidate.smallestClass;
                break;
            case Meaning::lmrP:
                field = &candidate.lmrP;
                break;
            case Meaning::blrtP:
                field = &candidate.blrtP;
                break;
            case Meaning::entropyR2:
                // Held aside, not converted at once, because K and the proportions may stand in
                // later columns.
                field = &entropyR2;
                break;
            default:
                break;
            }
            if (field)
                *field = value;
        }
        // An entropy printed in the table takes precedence over one converted from R².
        if (problem.empty() && !entropyR2.empty() && candidate.entropy.empty())
            problem = convertedEntropy(entropyR2, proportions, reading.decimalMark, candidate,
                                       conversions);
        if (!problem.empty()) {
            // Removes the half-filled candidate, which is the last element. The reference to it is
            // dead from here on, so nothing may touch it before the continue.
            reading.rows.pop_back();
            reading.problems.push_back({lineNumbers[row], problem});
            continue;
        }
        if (options.bicScale == BicScale::mclust && !candidate.bic.empty()) {
            // The sign is changed in the text, so the digits stay exactly as printed: "-9042.10"
            // becomes "9042.10" and the reverse. Testing for "-" is enough because cleaned() has
            // already replaced a leading Unicode minus.
            candidate.bic = candidate.bic[0] == '-' ? candidate.bic.substr(1) : "-" + candidate.bic;
            conversions.push_back("BIC negated from mclust's larger-is-better scale");
        }
        candidate.source = options.source;
        // Moved in last, once the note on the BIC's sign has been added.
        candidate.conversions = std::move(conversions);
    }
    return reading;
}
