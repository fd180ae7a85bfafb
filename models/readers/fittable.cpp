#include "fittable.h"

#include "classcount.h"
#include "number.h"
#include "textlines.h"
#include "vectorstate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <optional>
#include <map>
#include <set>
#include <span>

namespace {

constexpr std::string_view unicodeMinus = "\xe2\x88\x92";
constexpr std::array<std::string_view, 3> dashes{"\xe2\x80\x94", "\xe2\x80\x93", "-"}; // em, en, hyphen

struct Synonyms
{
    Meaning meaning;
    std::vector<std::string> names;
};

// The headers of every meaning: the typed columns' from the registry, then
// those of the figures the reader converts.
const std::vector<Synonyms>& synonyms()
{
    static const std::vector<Synonyms> all = [] {
        std::vector<Synonyms> list;
        for (const ModelColumnInfo& column : typedColumns())
            list.push_back({column.column, column.synonyms});
        list.push_back({Meaning::entropyR2,
                        {"entropy r2", "entropy r\u00b2", "entropy r-squared", "entropy r^2",
                         "entropy rsq"}});
        list.push_back({Meaning::proportions,
                        {"class proportions", "proportions", "class sizes", "class shares",
                         "class size"}});
        list.push_back({Meaning::minus2ll,
                        {"-2ll", "\u22122ll", "-2 ll", "\u22122 ll", "-2*ll", "-2 log likelihood",
                         "-2loglik", "-2 loglik"}});
        return list;
    }();
    return all;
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
    Cells(char delimiter, std::size_t lines) : delimiter_(delimiter) { rows_.reserve(lines); }

    // Splits one line into cells; quotes are honoured where the delimiter is "," or ";".
    void addLine(std::string_view line)
    {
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
            cells_.push_back(line.substr(start));
        } else {
            addQuoted(line);
        }
        rows_.push_back({first, cells_.size() - first});
        if (rows_.size() == 1) // every line is likely as wide as the header
            cells_.reserve(std::min(cells_.size() * rows_.capacity(), std::size_t(1) << 22));
    }

    std::size_t rows() const { return rows_.size(); }
    std::span<const std::string_view> row(std::size_t r) const
    {
        return {cells_.data() + rows_[r].first, rows_[r].count};
    }
    void eraseRow(std::size_t r) { rows_.erase(rows_.begin() + std::ptrdiff_t(r)); }
    void dropFirstCell(std::size_t r)
    {
        ++rows_[r].first;
        --rows_[r].count;
    }
    void dropLastCell(std::size_t r) { --rows_[r].count; }

private:
    // "| a | b \\| c |": the outer pipes are no cells, "\\|" is a pipe in a cell,
    // and a cell's padding is no part of it. Markdown writers escape "<", ">" and
    // "&" as entities and other punctuation with a backslash ("\\*"), which are
    // read back as the characters.
    void addPiped(std::string_view line)
    {
        line = trim(line);
        if (startsWith(line, "|"))
            line.remove_prefix(1);
        if (line.size() >= 2 && line.back() == '|' && line[line.size() - 2] != '\\')
            line.remove_suffix(1);
        if (line.find('\\') == std::string_view::npos &&
            line.find('&') == std::string_view::npos) {
            std::size_t start = 0;
            for (std::size_t at = line.find('|'); at != std::string_view::npos;
                 at = line.find('|', start)) {
                cells_.push_back(trim(line.substr(start, at - start)));
                start = at + 1;
            }
            cells_.push_back(trim(line.substr(start)));
            return;
        }
        std::string cell;
        const auto finish = [&] {
            cells_.push_back(unquoted_.emplace_back(trim(cell)));
            cell.clear();
        };
        constexpr std::pair<std::string_view, char> entities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}};
        for (std::size_t i = 0; i < line.size(); ++i) {
            const std::string_view rest = line.substr(i);
            const auto entity =
                std::find_if(std::begin(entities), std::end(entities),
                             [&](const auto& e) { return startsWith(rest, e.first); });
            // A backslash before punctuation makes it a plain character ("\\*", "\\|").
            if (line[i] == '\\' && i + 1 < line.size() &&
                std::ispunct(static_cast<unsigned char>(line[i + 1]))) {
                cell += line[i + 1];
                ++i;
            } else if (entity != std::end(entities)) {
                cell += entity->second;
                i += entity->first.size() - 1;
            } else if (line[i] == '|') {
                finish();
            } else {
                cell += line[i];
            }
        }
        finish();
    }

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

    struct Row
    {
        std::size_t first, count;
    };
    char delimiter_;
    std::vector<std::string_view> cells_;
    std::vector<Row> rows_;
    std::deque<std::string> unquoted_;
};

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

// What R, pandas and papers print for a value that does not exist: "NA",
// "NaN" (R's 0/0 for a one-class entropy; pandas' every missing value),
// "<NA>", "n/a", "N.A." or a dash.
bool isNoValue(std::string_view text)
{
    constexpr std::string_view words[] = {"na", "n/a", "n.a.", "n.a", "nan", "<na>"};
    if (text.size() > 5)
        return false;
    const std::string word = folded(text);
    return std::find(std::begin(words), std::end(words), word) != std::end(words) ||
           std::find(dashes.begin(), dashes.end(), text) != dashes.end();
}

// A number's text with the other sign: "-4500.2" "4500.2", "+12" "-12".
std::string negated(const std::string& number)
{
    if (startsWith(number, "-"))
        return number.substr(1);
    return "-" + (startsWith(number, "+") ? number.substr(1) : number);
}

// "p <.001", "p = .08", "p \u2248 1.00", "191.04, p < 0.00001": the p-value after
// the letter p, a bound kept as a bound ("<.001"); the statistic before it is
// never read. Nothing when the text holds no such p.
std::optional<std::string> pValueInWords(std::string_view text)
{
    constexpr std::pair<std::string_view, std::string_view> relations[] = {
        {"<=", "<"}, {">=", ">"}, {"\u2264", "<"}, {"\u2265", ">"},
        {"<", "<"},  {">", ">"},  {"=", ""},       {"\u2248", ""}};
    for (std::size_t at = text.size(); at-- > 0;) {
        if ((text[at] != 'p' && text[at] != 'P') ||
            (at > 0 && std::string_view(" ,;(").find(text[at - 1]) == std::string_view::npos))
            continue;
        std::string_view rest = trim(text.substr(at + 1));
        if (!rest.empty() && rest.back() == ')')
            rest = trim(rest.substr(0, rest.size() - 1));
        for (const auto& [symbol, bound] : relations) {
            if (startsWith(rest, symbol))
                return std::string(bound) + std::string(trim(rest.substr(symbol.size())));
        }
        return std::nullopt;
    }
    return std::nullopt;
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
    if (mark != DecimalMark::comma && !plain.empty() && parseNumber(plain))
        return {std::string(plain), true};
    std::string text(plain);
    const std::string original = text;
    if (startsWith(text, "**") && endsWith(text, "**") && text.size() >= 4)
        text = std::string(trim(std::string_view(text).substr(2, text.size() - 4)));
    if (text.empty() || isNoValue(text))
        return {{}, true};
    if (startsWith(text, unicodeMinus))
        text = "-" + text.substr(unicodeMinus.size());
    // Footnote marks after the number: "31892a", "7332.0*".
    if (!parseNumber(text)) {
        std::size_t end = text.size();
        while (end > 1 &&
               (std::isalpha(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '*'))
            --end;
        if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end - 1])))
            text.resize(end);
    }
    const bool pValue = meaning.column() && columnInfo(*meaning.column()).kind == ColumnKind::pValue;
    if (pValue) {
        if (const auto p = pValueInWords(text))
            text = *p;
    }
    // A p-value printed as a bound keeps its sign of bound.
    std::string bound;
    if (pValue && !text.empty() && (text.front() == '<' || text.front() == '>')) {
        bound = text.substr(0, 1);
        text = std::string(trim(std::string_view(text).substr(1)));
    }
    if (mark == DecimalMark::comma) {
        if (groupedByThousands(text, '.', ','))
            text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
        std::replace(text.begin(), text.end(), ',', '.');
    } else if (groupedByThousands(text, ',', '.')) {
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    }
    if (!parseNumber(text))
        return {original, false}; // reported by the caller
    text = bound + text;
    if (text != original)
        conversions.push_back("\u201c" + original + "\u201d read as " + text);
    return {text, true};
}

// The class proportions of one cell: "0.50/0.30/0.20", "50 | 30 | 20" (percent),
// read whole, none negative, summing to one (or to 100).
std::optional<std::vector<double>> proportionsOf(std::string_view cell, DecimalMark mark)
{
    std::string text(cell);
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
    const auto k = parseCount(candidate.k);
    const auto r2 = parseNumber(r2Text);
    if (!k || *k < 1 || !r2)
        return "Entropy R\u00b2 cannot be converted without a number of classes";
    if (*k == 1)
        return {}; // one class: no entropy is needed
    const auto shares = proportionsOf(proportionsText, mark);
    if (!shares || shares->size() != std::size_t(*k))
        return "the class proportions \u201c" + std::string(proportionsText) + "\u201d are not " +
               std::to_string(*k) + " shares summing to 1, so Entropy R\u00b2 cannot be converted";
    double h = 0;
    for (const double share : *shares)
        h -= share > 0 ? share * std::log(share) : 0;
    const double entropy = 1 - (1 - *r2) * h / std::log(double(*k));
    const std::size_t point = r2Text.find('.');
    const int decimals =
        point == std::string::npos || r2Text.find_first_of("eE") != std::string::npos
            ? 3
            : int(r2Text.size() - point - 1);
    candidate.entropy = formatFixed(entropy, std::clamp(decimals, 1, 6));
    conversions.push_back("Entropy R\u00b2 " + r2Text + " converted to relative entropy " +
                          candidate.entropy + " with the class proportions " +
                          std::string(proportionsText));
    return {};
}

// "|---|:---:|": the line under a Markdown table's header.
bool isPipeRule(std::string_view line)
{
    line = trim(line);
    return line.find('-') != std::string_view::npos &&
           line.find_first_not_of("|-: \t") == std::string_view::npos;
}

char delimiterOf(const std::vector<std::string_view>& lines)
{
    // A Markdown table, perhaps under its caption: its rule under the header tells.
    if (!lines.empty() && (startsWith(trim(lines.front()), "|") ||
                           std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
                               return startsWith(trim(line), "|") && isPipeRule(line);
                           })))
        return '|';
    for (const char candidate : {'\t', ';', ','}) {
        if (!lines.empty() && lines.front().find(candidate) != std::string_view::npos)
            return candidate;
    }
    return ' ';
}

} // namespace

std::vector<Meaning> allMeanings()
{
    std::vector<Meaning> all{Meaning::ignored};
    for (const ModelColumnInfo& column : typedColumns())
        all.push_back(column.column);
    for (const Meaning other : {Meaning::entropyR2, Meaning::proportions, Meaning::minus2ll})
        all.push_back(other);
    return all;
}

const char* meaningName(Meaning meaning)
{
    if (const auto column = meaning.column())
        return columnInfo(*column).readingName;
    if (meaning == Meaning::entropyR2)
        return "Entropy R\u00b2";
    if (meaning == Meaning::proportions)
        return "class proportions";
    if (meaning == Meaning::minus2ll)
        return "-2LL";
    return "ignored";
}

std::optional<Meaning> meaningFromName(std::string_view name)
{
    for (const Meaning meaning : allMeanings()) {
        if (folded(meaningName(meaning)) == folded(name))
            return meaning;
    }
    return std::nullopt;
}

namespace {

// The lines that hold the table, with their numbers in the text (1 for the first).
struct TableLines
{
    std::vector<std::string_view> lines;
    std::vector<std::size_t> numbers;
};

// tibble's notes under its rows: "# ℹ 2 more variables: ...", "# … with 2 more rows".
bool isTibbleFooter(std::string_view line)
{
    return startsWith(line, "# \u2139") || startsWith(line, "# \u2026") ||
           startsWith(line, "# ...");
}

// Not the "# A tibble" line or other notes ("# " and text) above the header,
// nothing from tibble's footer on, and no empty line. Below the header a line that starts
// with "#" is a row: its label starts so. A header may start with "#": "#par".
TableLines tableLines(std::string_view text)
{
    TableLines table;
    std::size_t number = 0;
    for (const std::string_view line : linesOf(text)) {
        ++number;
        const std::string_view content = trim(line);
        const bool note = content == "#" || startsWith(content, "# ");
        // tibble's footer ends the table: the lines it wraps onto ("#   BIC <dbl>, ...") too.
        if (!table.lines.empty() && isTibbleFooter(content))
            break;
        if (content.empty() || (note && table.lines.empty()))
            continue;
        table.lines.push_back(line);
        table.numbers.push_back(number);
    }
    if (delimiterOf(table.lines) == '|') {
        // A Markdown table: its rows are the lines that start with a pipe, but its rule.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < table.lines.size(); ++i) {
            if (startsWith(trim(table.lines[i]), "|") && !isPipeRule(table.lines[i])) {
                table.lines[kept] = table.lines[i];
                table.numbers[kept++] = table.numbers[i];
            }
        }
        table.lines.resize(kept);
        table.numbers.resize(kept);
    }
    return table;
}

ColumnReading columnOfHeader(const std::string& name, std::size_t position,
                             const TableOptions& options)
{
    ColumnReading column{name, Meaning::ignored,
                         trim(name).empty() ? "has no header (row numbers or names)"
                                            : "not a quantity Tarnex knows"};
    column.position = position;
    const std::string key = folded(name);
    for (const Synonyms& s : synonyms()) {
        if (std::find(s.names.begin(), s.names.end(), key) != s.names.end()) {
            column.meaning = s.meaning;
            column.why = "by its header";
        }
    }
    // "Spec", "Spec." and the longer words MplusAutomation's tables head the series with.
    if (column.meaning == Meaning::ignored && key.starts_with("spec")) {
        column.meaning = ModelColumn::label;
        column.why = "by its header";
    }
    column.unclear = key == "df";
    if (column.unclear)
        column.alternative = ModelColumn::parameters;
    if (key == "df")
        column.why = "\u201cdf\u201d is the number of parameters in some tables and the "
                     "residual degrees of freedom in others: say which";
    if (key.find("entropy r") == 0 && column.meaning == Meaning::ignored) {
        column.meaning = Meaning::entropyR2;
        column.why = "by its header";
    }
    // Chosen by its header, or by its place ("#1"), which names a column of no header too.
    for (const std::string& chosenAs : {name, "#" + std::to_string(position)}) {
        if (const auto chosen = options.meaningOf.find(chosenAs); chosen != options.meaningOf.end()) {
            column.meaning = chosen->second;
            column.why = "as chosen";
            column.unclear = false;
        }
    }
    return column;
}

// An integer as R and pandas number rows: digits alone.
std::optional<std::size_t> rowNumberOf(std::string_view cell)
{
    cell = trim(cell);
    if (!isDigits(cell) || cell.size() > 9)
        return std::nullopt;
    std::size_t value = 0;
    for (const char digit : cell)
        value = value * 10 + std::size_t(digit - '0');
    return value;
}

// R prints a row number before each row under no header, pandas its index:
// 1, 2, 3 ... (or 0, 1, 2 ...) in order on every row. Anything else one cell
// wider than the header is a row that ends in its delimiter: that last cell,
// if empty, is no cell.
void dropRowNumbers(Cells& table, std::size_t headerSize)
{
    bool numbered = table.rows() > 1;
    std::optional<std::size_t> first;
    for (std::size_t row = 1; row < table.rows() && numbered; ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        const std::optional<std::size_t> number =
            cells.size() == headerSize + 1 ? rowNumberOf(cells.front()) : std::nullopt;
        if (!first && number && *number <= 1)
            first = number;
        numbered = number && first && *number == *first + row - 1;
    }
    for (std::size_t row = 1; row < table.rows(); ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        if (cells.size() != headerSize + 1)
            continue;
        if (numbered)
            table.dropFirstCell(row);
        else if (trim(cells.back()).empty())
            table.dropLastCell(row);
    }
}

bool isCount(Meaning meaning)
{
    return meaning.column() && columnInfo(*meaning.column()).kind == ColumnKind::count;
}

bool isNumeric(Meaning meaning)
{
    if (const auto column = meaning.column())
        return columnInfo(*column).kind != ColumnKind::text;
    return meaning == Meaning::entropyR2 || meaning == Meaning::minus2ll;
}

// The decimal mark of a table: a comma followed by anything but three digits is
// a decimal comma, one in a count (which is never a fraction) a thousands
// separator; commas before three digits alone could be either. A table with
// both kinds must be settled by the user.
void findDecimalMark(const Cells& table, TableReading& reading)
{
    std::optional<std::pair<std::size_t, std::string_view>> decimal, thousands;
    bool either = false;
    for (std::size_t row = 1; row < table.rows() && reading.delimiter != ','; ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        for (std::size_t c = 0; c < cells.size() && c < reading.columns.size(); ++c) {
            const Meaning meaning = reading.columns[c].meaning;
            const std::string_view cell = trim(cells[c]);
            if (!isNumeric(meaning) || cell.find(',') == std::string_view::npos)
                continue;
            if (groupedByThousands(cell, ',', '.')) {
                if (isCount(meaning) && !thousands)
                    thousands.emplace(c, cell);
                either = either || !isCount(meaning);
            } else if (!decimal && parseNumber(std::string(cell).replace(cell.find(','), 1, "."))) {
                decimal.emplace(c, cell);
            }
        }
    }
    reading.decimalMark = decimal ? DecimalMark::comma : DecimalMark::point;
    if (decimal && thousands) {
        reading.decimalMarkAmbiguous = true;
        const auto quoted = [](std::string_view text) {
            return "\u201c" + std::string(text) + "\u201d";
        };
        const auto commaRead = [](std::string_view text, bool asPoint) {
            std::string read(text);
            if (asPoint)
                std::replace(read.begin(), read.end(), ',', '.');
            else
                read.erase(std::remove(read.begin(), read.end(), ','), read.end());
            return read;
        };
        reading.decimalMarkReadings =
            "the comma is a thousands separator in column " +
            quoted(reading.columns[thousands->first].header) + " (" + quoted(thousands->second) +
            " is " + commaRead(thousands->second, false) + ") but a decimal comma in column " +
            quoted(reading.columns[decimal->first].header) + " (" + quoted(decimal->second) +
            " is " + commaRead(decimal->second, true) + "); a count is never a fraction";
    } else if ((thousands || either) && !decimal && reading.delimiter == ';') {
        reading.decimalMarkAmbiguous = true;
        reading.decimalMarkReadings = "a comma before three digits may be a thousands separator "
                                      "or a decimal comma";
    }
}

// The first column given this meaning, if any.
std::optional<std::size_t> columnOf(const TableReading& reading, Meaning meaning)
{
    for (std::size_t c = 0; c < reading.columns.size(); ++c) {
        if (reading.columns[c].meaning == meaning)
            return c;
    }
    return std::nullopt;
}

// R marks row names by printing one cell fewer in the header than in each row.
// They can be anything ("1", "11", "VVV,1", "girls"): the label where no
// column gives one (they often are one), otherwise set aside. Row names are
// unique, and a printed table indents its header by their width: a label
// with a space in it, which also makes a cell too many, is neither.
void addRowNames(const Cells& table, std::string_view headerLine, char delimiter,
                 std::vector<std::string>& header, TableReading& reading)
{
    if (table.rows() < 2 || (delimiter == ' ' && (headerLine.empty() || headerLine.front() != ' ')))
        return;
    std::set<std::string_view> seen;
    for (std::size_t row = 1; row < table.rows(); ++row) {
        if (table.row(row).size() != header.size() + 1 ||
            !seen.insert(trim(table.row(row).front())).second)
            return;
    }
    ColumnReading names{"", Meaning::ignored, "R's row names"};
    if (!columnOf(reading, ModelColumn::label)) {
        names.meaning = ModelColumn::label;
        names.why = "R's row names, read as the label";
    }
    header.insert(header.begin(), std::string());
    reading.columns.insert(reading.columns.begin(), std::move(names));
}


// A series column that holds numbers (tidyLPA's Model: mclust's parameterisations
// 1 to 6) names its series, never counts: "Model 1", its header and its number.
void nameNumberedSeries(TableReading& reading)
{
    const auto label = columnOf(reading, ModelColumn::label);
    if (!label || trim(reading.columns[*label].header).empty() || reading.rows.empty())
        return;
    for (const Candidate& row : reading.rows) {
        if (!parseNumber(row.label))
            return;
    }
    const std::string header(trim(reading.columns[*label].header));
    for (Candidate& row : reading.rows)
        row.label = header + " " + std::string(trim(row.label));
    reading.columns[*label].why += "; its numbers name the series";
}

// Where the header says N but the values are small whole numbers, the column
// holds numbers of classes: a header alone is no proof.
void checkSampleSizeColumn(const Cells& table, TableReading& reading)
{
    const auto n = columnOf(reading, ModelColumn::n);
    if (!n || columnOf(reading, ModelColumn::k) || reading.columns[*n].why == "as chosen")
        return;
    bool small = table.rows() > 1;
    for (std::size_t row = 1; row < table.rows() && small; ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        const auto count = *n < cells.size() ? readWholeCount(trim(cells[*n])).value : std::nullopt;
        small = count && *count <= 20;
    }
    if (small) {
        reading.columns[*n].meaning = ModelColumn::k;
        reading.columns[*n].unclear = true;
        reading.columns[*n].alternative = ModelColumn::n;
        reading.columns[*n].why = "headed \u201cN\u201d, but its values (1 to 20) are numbers "
                                  "of classes";
    }
}

// Label, data set, notes: taken as they stand.
bool isTextColumn(Meaning meaning)
{
    const auto column = meaning.column();
    return column && columnInfo(*column).kind == ColumnKind::text;
}

std::string* fieldOf(Candidate& candidate, Meaning meaning)
{
    const auto column = meaning.column();
    return column ? &(candidate.*columnInfo(*column).field) : nullptr;
}

// Whether a row's BIC is -2 LL + p ln N (usual) or 2 LL - p ln N (mclust), up
// to the rounding of the printed values; nothing when it lacks what it takes.
struct ScaleFit
{
    bool usual, mclust;
};

std::optional<ScaleFit> scaleFit(const Candidate& row)
{
    const auto bic = parseNumber(row.bic), ll = parseNumber(row.ll),
               p = parseNumber(row.parameters);
    const auto n = readWholeCount(row.n).value;
    if (!bic || !ll || !p || !n)
        return std::nullopt;
    const double lnN = std::log(double(*n));
    const double slack = 0.5 * unitOfLastDigit(row.bic) + unitOfLastDigit(row.ll) +
                         0.5 * unitOfLastDigit(row.parameters) * lnN + 1e-9 * std::abs(*bic);
    return ScaleFit{std::abs(*bic - (-2 * *ll + *p * lnN)) <= slack,
                    std::abs(*bic - (2 * *ll - *p * lnN)) <= slack};
}

// The numbers settle the scale where LL and p prove it: every row that has them
// fits one scale and none fits the other. Otherwise the option settles it.
void applyBicScale(const TableOptions& options, TableReading& reading)
{
    std::size_t tested = 0, mclust = 0, usual = 0;
    for (const Candidate& row : reading.rows) {
        if (const auto fit = scaleFit(row)) {
            ++tested;
            mclust += fit->mclust;
            usual += fit->usual;
        }
    }
    const bool provenMclust = tested > 0 && mclust == tested && usual == 0;
    const bool provenUsual = tested > 0 && usual == tested && mclust == 0;
    reading.bicScale = options.bicScale == BicScale::mclust ? BicScale::mclust : BicScale::usual;
    const std::string mclustFits = "every row's BIC equals 2 LL \u2212 p ln N, mclust's "
                                   "larger-is-better scale, and none equals \u22122 LL + p ln N";
    if (provenMclust && options.bicScale == BicScale::automatic) {
        reading.bicScale = BicScale::mclust;
        reading.bicScaleEvidence = mclustFits + ": read on mclust's scale";
    }
    if (provenMclust && options.bicScale == BicScale::usual)
        reading.bicScaleConflict = mclustFits + ", not the usual scale asked for";
    if (provenUsual && options.bicScale == BicScale::mclust)
        reading.bicScaleConflict = "every row's BIC equals \u22122 LL + p ln N, the usual scale, "
                                   "and none equals 2 LL \u2212 p ln N, mclust's scale asked for";
    if (reading.bicScale != BicScale::mclust)
        return;
    for (Candidate& row : reading.rows) {
        if (row.bic.empty())
            continue;
        row.bic = negated(row.bic);
        row.conversions.push_back(mclustNegation);
    }
}

// The quantity a name stands for among the headers' synonyms, if any.
std::optional<Meaning> meaningOfName(std::string_view name)
{
    const std::string key = folded(trim(name));
    for (const Synonyms& s : synonyms()) {
        if (std::find(s.names.begin(), s.names.end(), key) != s.names.end())
            return s.meaning;
    }
    return std::nullopt;
}

// Papers often print the table turned: the first column names the quantities
// ("Free parameters", "BIC", "Entropy") and each further column is a model. No
// header then names what the comparison needs, and the first column names BIC
// and at least one other quantity.
bool isTurned(const Cells& table, const std::vector<ColumnReading>& columns)
{
    if (table.rows() < 3 || columns.size() < 2)
        return false;
    for (const ColumnReading& column : columns) {
        if (column.meaning == ModelColumn::k || column.meaning == ModelColumn::bic ||
            column.meaning == ModelColumn::entropy || column.meaning == ModelColumn::n)
            return false;
    }
    std::set<Meaning> named;
    for (std::size_t row = 1; row < table.rows(); ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        if (const auto meaning = cells.empty() ? std::nullopt : meaningOfName(cells.front());
            meaning && !isTextColumn(*meaning))
            named.insert(*meaning);
    }
    return named.count(ModelColumn::bic) && named.size() >= 2;
}

// The table turned back, as tab-separated text: one line per model, the
// models' names under the header "Model".
std::string turnedBack(const Cells& table)
{
    std::size_t width = 0;
    for (std::size_t row = 0; row < table.rows(); ++row)
        width = std::max(width, table.row(row).size());
    std::string text;
    for (std::size_t column = 0; column < width; ++column) {
        for (std::size_t row = 0; row < table.rows(); ++row) {
            const std::span<const std::string_view> cells = table.row(row);
            std::string cell = column == 0 && row == 0 ? std::string("Model")
                               : column < cells.size() ? std::string(trim(cells[column]))
                                                       : std::string();
            std::replace(cell.begin(), cell.end(), '\t', ' ');
            text += (row ? "\t" : "") + cell;
        }
        text += '\n';
    }
    return text;
}

// A number in a cell as the reader takes it, with no record of the conversion.
std::optional<double> numberIn(const Cells& table, std::size_t row,
                               std::optional<std::size_t> column, DecimalMark mark)
{
    if (!column || *column >= table.row(row).size())
        return std::nullopt;
    if (const auto plain = parseNumber(trim(table.row(row)[*column]));
        plain && mark != DecimalMark::comma)
        return plain; // most cells: read once, nothing copied
    std::vector<std::string> ignored;
    const Cleaned cell = cleaned(table.row(row)[*column], ModelColumn::ll, mark, ignored);
    return cell.readable ? parseNumber(cell.text) : std::nullopt;
}

// A header is never trusted against its values: a column headed "-2LL" whose
// values fit AIC = -2 value + 2p (or BIC = -2 value + p ln N) holds the
// log-likelihood, and one headed "LL" that fits only as -2 LL holds that. The
// reading that fits is offered, and the user asked.
void checkLikelihoodColumn(const Cells& table, const TableOptions& options, TableReading& reading)
{
    auto likelihood = columnOf(reading, ModelColumn::ll);
    if (!likelihood)
        likelihood = columnOf(reading, Meaning::minus2ll);
    const auto aic = columnOf(reading, ModelColumn::aic), bic = columnOf(reading, ModelColumn::bic),
               p = columnOf(reading, ModelColumn::parameters), n = columnOf(reading, ModelColumn::n);
    if (!likelihood || !p || (!aic && !bic) || reading.columns[*likelihood].why == "as chosen")
        return;
    ColumnReading& column = reading.columns[*likelihood];
    const bool headedLl = column.meaning == ModelColumn::ll;
    std::size_t tested = 0, fitAsHeaded = 0, fitOtherwise = 0;
    for (std::size_t row = 1; row < table.rows(); ++row) {
        const auto value = numberIn(table, row, likelihood, reading.decimalMark);
        const auto params = numberIn(table, row, p, reading.decimalMark);
        const auto a = numberIn(table, row, aic, reading.decimalMark);
        const auto b = numberIn(table, row, bic, reading.decimalMark);
        std::optional<double> size = numberIn(table, row, n, reading.decimalMark);
        if (!size && !options.n.empty())
            size = parseNumber(options.n);
        if (!value || !params || (!a && !(b && size && *size > 1)))
            continue;
        ++tested;
        // Printed values are rounded: a point of slack for each, more for large ones.
        const auto fits = [&](double ll) {
            const double slack = 1 + 1e-7 * std::abs(ll);
            return (a && std::abs(*a - (-2 * ll + 2 * *params)) <= slack) ||
                   (b && size && std::abs(*b - (-2 * ll + *params * std::log(*size))) <= slack);
        };
        fitAsHeaded += fits(headedLl ? *value : -*value / 2);
        fitOtherwise += fits(headedLl ? -*value / 2 : *value);
    }
    if (tested == 0 || fitAsHeaded > 0 || fitOtherwise < tested)
        return;
    column.alternative = column.meaning;
    column.meaning = headedLl ? Meaning(Meaning::minus2ll) : Meaning(ModelColumn::ll);
    column.unclear = true;
    column.proven = true;
    column.why = headedLl
                     ? "headed as the log-likelihood, but its values fit AIC and BIC only as "
                       "\u22122 LL: read as \u22122LL"
                     : "headed \u22122LL, but its values fit AIC = \u22122\u00b7value + 2p: they "
                       "are the log-likelihood";
}

// "Two-class model", "Class 3", "K = 3": the number of classes in each row's
// label, where no column gives it. Empty when no label gives one.
std::vector<std::optional<std::int64_t>> classCountsOfLabels(const Cells& table,
                                                             TableReading& reading)
{
    std::optional<std::size_t> labels;
    for (std::size_t c = 0; c < reading.columns.size(); ++c) {
        if (reading.columns[c].meaning == ModelColumn::k)
            return {};
        if (reading.columns[c].meaning == ModelColumn::label && !labels)
            labels = c;
    }
    if (!labels && !reading.columns.empty() && reading.columns.front().meaning == Meaning::ignored)
        labels = 0;
    if (!labels)
        return {};
    std::vector<std::optional<std::int64_t>> counts(table.rows());
    std::string example;
    for (std::size_t row = 1; row < table.rows(); ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        if (*labels < cells.size())
            counts[row] = classCountIn(trim(cells[*labels]));
        if (counts[row] && example.empty())
            example = "\u201c" + std::string(trim(cells[*labels])) +
                      "\u201d is K = " + std::to_string(*counts[row]);
    }
    if (example.empty())
        return {};
    ColumnReading& column = reading.columns[*labels];
    column.meaning = ModelColumn::label;
    column.why = "no column gives K: read from these labels (" + example + ")";
    reading.kFromLabels = true;
    return counts;
}

// The quantities without which a row cannot be compared: a cell of these that
// is not a number refuses the row; any other is named and left empty.
bool isNeeded(Meaning meaning)
{
    return meaning == ModelColumn::n || meaning == ModelColumn::k || meaning == ModelColumn::bic ||
           meaning == ModelColumn::entropy || meaning == Meaning::entropyR2;
}

TableReading readTable(std::string_view text, const TableOptions& options, bool mayTurn);

// The cells of the table's lines, R's type row ("<dbl> <int> ...") left out.
Cells cellsOf(TableLines& lines, char delimiter)
{
    Cells table(delimiter, lines.lines.size());
    for (const std::string_view line : lines.lines)
        table.addLine(line);
    const auto typeName = [](std::string_view c) {
        return c.size() > 2 && c.front() == '<' && c.back() == '>';
    };
    // std::all_of, not the ranges one, which clang's libc++ 14 lacks.
    if (table.rows() > 1 && std::all_of(table.row(1).begin(), table.row(1).end(), typeName)) {
        table.eraseRow(1);
        lines.numbers.erase(lines.numbers.begin() + 1);
    }
    return table;
}

// A table printed turned (models as columns), read back with the models as
// rows; its problems name the column of the table as pasted.
TableReading readTurned(const Cells& table, const std::vector<std::string>& header,
                        std::size_t headerLine, const TableOptions& options)
{
    TableReading turned = readTable(turnedBack(table), options, false);
    turned.transposed = true;
    for (RowProblem& problem : turned.problems) {
        const std::size_t column = problem.line - 1;
        problem.reason = "column \u201c" +
                         (column < header.size() ? std::string(trim(header[column])) : "") +
                         "\u201d: " + problem.reason;
        problem.line = headerLine;
    }
    return turned;
}

// Entropy R-squared becomes relative entropy only through the class proportions.
void settleEntropyR2(TableReading& reading)
{
    const auto r2 = columnOf(reading, Meaning::entropyR2);
    if (!r2)
        return;
    ColumnReading& column = reading.columns[*r2];
    if (columnOf(reading, Meaning::proportions)) {
        column.why = "Entropy R\u00b2 is not relative entropy: converted with the class "
                     "proportions";
    } else {
        column.meaning = Meaning::ignored;
        column.why = "Entropy R\u00b2 is not relative entropy; it can be converted only "
                     "with the class proportions, which this table does not give";
    }
}

// What the comparison needs that no column gives (nor the options, for N).
void findMissing(TableReading& reading, const TableOptions& options)
{
    const bool bicFromLikelihood = options.bicFromLikelihood &&
                                   columnOf(reading, ModelColumn::ll) &&
                                   columnOf(reading, ModelColumn::parameters);
    for (const Meaning needed : {ModelColumn::k, ModelColumn::bic, ModelColumn::entropy}) {
        if (!columnOf(reading, needed) &&
            !(needed == ModelColumn::bic && bicFromLikelihood) &&
            !(needed == ModelColumn::entropy && columnOf(reading, Meaning::entropyR2)) &&
            !(needed == ModelColumn::k && reading.kFromLabels))
            reading.missing.push_back(meaningName(needed));
    }
    if (!columnOf(reading, ModelColumn::n) && options.n.empty())
        reading.missing.push_back("N");
}

// One row of cells into a candidate, each cell by its column's meaning; why
// the row cannot be read, if it cannot. Cells that are named but unreadable
// and not needed are left empty, and said in notRead.
std::string readRow(std::span<const std::string_view> cells, const std::vector<std::string>& header,
                    const TableReading& reading, std::optional<std::int64_t> labelK,
                    bool kFromLabel, Candidate& candidate, std::vector<std::string>& notRead)
{
    clearUpperVectorState(); // the cells were split by memchr; the numbers follow
    std::vector<std::string> conversions;
    std::string entropyR2, minus2ll;
    std::string_view proportions;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const Meaning meaning = reading.columns[c].meaning;
        const auto column = [&] { return "in column \u201c" + std::string(trim(header[c])) + "\u201d"; };
        if (meaning == Meaning::ignored)
            continue;
        if (isTextColumn(meaning)) {
            *fieldOf(candidate, meaning) = std::string(trim(cells[c]));
            continue;
        }
        if (meaning == Meaning::proportions) {
            proportions = trim(cells[c]);
            continue;
        }
        const Cleaned cell = cleaned(cells[c], meaning, reading.decimalMark, conversions);
        if (!cell.readable && isNeeded(meaning))
            return "\u201c" + cell.text + "\u201d " + column() + " is not a number";
        if (!cell.readable) { // named, and nothing read from it
            notRead.push_back("\u201c" + cell.text + "\u201d " + column() +
                              " is not a number and is left empty; the rest of the row is read");
            continue;
        }
        // A sample size or class count is a whole number a double holds exactly.
        if (isCount(meaning) && !cell.text.empty()) {
            if (const CountReading count = readWholeCount(cell.text); !count.value)
                return "\u201c" + cell.text + "\u201d " + column() + " " + count.problem;
        }
        if (std::string* field = meaning == Meaning::entropyR2  ? &entropyR2
                                 : meaning == Meaning::minus2ll ? &minus2ll
                                                                : fieldOf(candidate, meaning))
            *field = cell.text;
    }
    // K from the label, which then names the series: "Two-class model" is K = 2
    // of the series "" (as "Two-class model, free" is of "free").
    if (kFromLabel) {
        if (!labelK)
            return "the label \u201c" + candidate.label + "\u201d gives no number of classes";
        candidate.k = std::to_string(*labelK);
        conversions.push_back("K = " + candidate.k + " read from the label \u201c" +
                              candidate.label + "\u201d");
        candidate.label = withoutClassCount(candidate.label);
    }
    if (!minus2ll.empty() && candidate.ll.empty()) {
        candidate.ll = formatShortest(-*parseNumber(minus2ll) / 2);
        conversions.push_back("\u22122LL " + minus2ll + " read as LL " + candidate.ll);
    }
    if (!entropyR2.empty() && candidate.entropy.empty()) {
        if (std::string problem = convertedEntropy(entropyR2, proportions, reading.decimalMark,
                                                   candidate, conversions);
            !problem.empty())
            return problem;
    }
    candidate.conversions = std::move(conversions);
    return {};
}

} // namespace

std::vector<Unsettled> TableReading::unsettled() const
{
    std::vector<Unsettled> all;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].unclear)
            all.push_back({Unsettled::columnMeaning, c, columns[c].proven});
    }
    if (decimalMarkAmbiguous)
        all.push_back({Unsettled::decimalMark});
    if (!bicScaleEvidence.empty())
        all.push_back({Unsettled::bicScale, 0, true});
    return all;
}

namespace {

// mclust's own BIC matrix as print(mclustBIC(x)) shows it: a header of
// covariance models, one row per K (R's row names), NA where a model was not
// fitted, wrapped into blocks of columns on a narrow console. As a table of
// one series per covariance model; nothing when the text is no such matrix.
std::optional<std::string> mclustBicMatrix(std::string_view text)
{
    static const std::set<std::string_view> models{
        "E",   "V",   "X",   "EII", "VII", "EEI", "VEI", "EVI", "VVI", "EEE", "VEE",
        "EVE", "VVE", "EEV", "VEV", "EVV", "VVV", "XII", "XXI", "XXX"};
    std::vector<std::string> order;
    std::map<std::string, std::map<std::int64_t, std::string>> byModel;
    std::vector<std::string_view> current;
    // A line at a time: any other table stops it at its first row, unsplit.
    const char lineEnd = lineEndOf(text);
    for (std::string_view rest = withoutByteOrderMark(text); !rest.empty();) {
        const std::size_t at = rest.find(lineEnd);
        const std::string_view line = rest.substr(0, at);
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty() || startsWith(trim(line), "Bayesian Information Criterion"))
            continue;
        if (startsWith(trim(line), "Top ") && !current.empty())
            break; // mclust's summary of the best, below the matrix
        if (std::all_of(words.begin(), words.end(),
                        [](std::string_view word) { return models.count(word) > 0; })) {
            current = words;
            for (const std::string_view model : words) {
                if (byModel.try_emplace(std::string(model)).second)
                    order.emplace_back(model);
            }
            continue;
        }
        const auto k = readWholeCount(words.front()).value;
        if (current.empty() || words.size() != current.size() + 1 || !k)
            return std::nullopt;
        for (std::size_t c = 0; c < current.size(); ++c)
            byModel[std::string(current[c])][*k] = std::string(words[c + 1]);
    }
    std::string table = "Model\tK\tBIC\n";
    bool any = false;
    for (const std::string& model : order) {
        for (const auto& [k, bic] : byModel[model]) {
            if (bic == "NA")
                continue;
            table += model + "\t" + std::to_string(k) + "\t" + bic + "\n";
            any = true;
        }
    }
    return any ? std::optional(table) : std::nullopt;
}

} // namespace

TableReading readFitTable(std::string_view text, const TableOptions& options)
{
    if (const auto matrix = mclustBicMatrix(text)) {
        TableOptions onMclustScale = options;
        onMclustScale.bicScale = BicScale::mclust;
        TableReading reading = readTable(*matrix, onMclustScale, false);
        reading.bicScaleEvidence = "mclust's BIC matrix (print(mclustBIC(x))), one series per "
                                   "covariance model with no entropy: read on mclust's "
                                   "larger-is-better scale";
        return reading;
    }
    return readTable(text, options, true);
}

namespace {

// The usual BIC, -2 LL + p ln N, for each row that gives LL, p and N.
void addBicFromLikelihood(TableReading& reading)
{
    for (Candidate& row : reading.rows) {
        const auto ll = parseNumber(row.ll), p = parseNumber(row.parameters);
        const auto n = readWholeCount(row.n).value;
        if (!ll || !p || !n)
            continue;
        const double bic = -2 * *ll + *p * std::log(double(*n));
        if (!std::isfinite(bic))
            continue;
        row.bic = formatShortest(bic);
        row.conversions.push_back("BIC = -2 LL + p ln N, from LL, p and N");
    }
}

// The steps of reading a table: its cells, what each column holds (or the
// table turned), the decimal mark, the checks on N and LL, then the rows.
TableReading readTable(std::string_view text, const TableOptions& options, bool mayTurn)
{
    TableReading reading;
    if (isUtf16(text)) {
        reading.problems.push_back({1, "is UTF-16 text, which Tarnex does not read: save it as UTF-8"});
        return reading;
    }
    TableLines lines = tableLines(text);
    reading.delimiter = delimiterOf(lines.lines);
    if (lines.lines.empty()) {
        reading.missing = {"K", "BIC", "entropy"};
        return reading;
    }
    Cells table = cellsOf(lines, reading.delimiter);
    const std::span<const std::string_view> headerCells = table.row(0);
    std::vector<std::string> header(headerCells.begin(), headerCells.end());
    for (std::size_t at = 0; at < header.size(); ++at)
        reading.columns.push_back(columnOfHeader(header[at], at + 1, options));
    if (mayTurn && isTurned(table, reading.columns))
        return readTurned(table, header, lines.numbers.front(), options);
    dropRowNumbers(table, header.size());
    addRowNames(table, lines.lines.front(), reading.delimiter, header, reading);

    settleEntropyR2(reading);
    checkSampleSizeColumn(table, reading);
    if (options.decimalMark == DecimalMark::automatic)
        findDecimalMark(table, reading);
    else
        reading.decimalMark = options.decimalMark;
    checkLikelihoodColumn(table, options, reading);
    const std::vector<std::optional<std::int64_t>> labelKs = classCountsOfLabels(table, reading);
    findMissing(reading, options);

    std::vector<std::optional<std::size_t>> keptAt;
    for (const std::string& wanted : options.keptColumns) {
        const auto at = std::find_if(header.begin(), header.end(), [&](const std::string& name) {
            return folded(trim(name)) == folded(trim(wanted));
        });
        keptAt.push_back(at == header.end() ? std::nullopt
                                            : std::optional(std::size_t(at - header.begin())));
        if (!keptAt.back())
            reading.keptMissing.push_back(wanted);
    }
    reading.rows.reserve(table.rows() - 1);
    for (std::size_t row = 1; row < table.rows(); ++row) {
        const std::span<const std::string_view> cells = table.row(row);
        if (cells.size() != header.size()) {
            reading.problems.push_back({lines.numbers[row], "has " + std::to_string(cells.size()) +
                                                                " cells where the header has " +
                                                                std::to_string(header.size())});
            continue;
        }
        // Built in place: a row costs one Candidate's worth of memory, never a copy.
        Candidate& candidate = reading.rows.emplace_back();
        candidate.n = options.n;
        std::vector<std::string> notRead;
        const std::string problem =
            readRow(cells, header, reading, labelKs.empty() ? std::nullopt : labelKs[row],
                    !labelKs.empty(), candidate, notRead);
        if (!problem.empty()) {
            reading.rows.pop_back();
            reading.problems.push_back({lines.numbers[row], problem});
            continue;
        }
        for (std::string& reason : notRead)
            reading.problems.push_back({lines.numbers[row], std::move(reason)});
        candidate.source = options.source;
        reading.lines.push_back(lines.numbers[row]);
        if (!keptAt.empty()) {
            std::vector<std::string>& cellsKept = reading.kept.emplace_back();
            for (const std::optional<std::size_t>& at : keptAt)
                cellsKept.emplace_back(at ? trim(cells[*at]) : std::string_view());
        }
    }
    applyBicScale(options, reading);
    nameNumberedSeries(reading);
    if (options.bicFromLikelihood && !columnOf(reading, ModelColumn::bic))
        addBicFromLikelihood(reading);
    return reading;
}

} // namespace

std::string choiceKey(const ColumnReading& column)
{
    return trim(column.header).empty() ? "#" + std::to_string(column.position) : column.header;
}
