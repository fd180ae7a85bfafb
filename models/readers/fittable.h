#pragma once

#include "candidate.h"
#include "columns.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Fit tables as researchers bring them: tab-separated from a spreadsheet, CSV
// with "," or ";", or space-aligned from an R console. Headers are matched by
// their synonyms, cells cleaned of the marks papers carry, and every conversion
// named in the row's source. Never throws; a number is taken only from a cell
// read whole, and a row with a cell that is not one is reported, not added.

// What a column holds: nothing Tarnex reads, one of the comparison's typed
// columns (columns.h), or a figure the reader converts into one.
class Meaning
{
public:
    enum Other {
        ignored,
        entropyR2,   // Latent GOLD's Entropy R-squared, converted with the class proportions
        proportions, // the class proportions, "0.50/0.30/0.20"
        minus2ll,    // -2 LL, converted to LL
    };
    constexpr Meaning(Other other = ignored) : value_(typedColumnCount + int(other)) {}
    constexpr Meaning(ModelColumn column) : value_(int(column)) {}

    // The typed column it fills directly, if it is one.
    std::optional<ModelColumn> column() const
    {
        return value_ < typedColumnCount ? std::optional(ModelColumn(value_)) : std::nullopt;
    }
    friend constexpr auto operator<=>(Meaning, Meaning) = default;

private:
    int value_;
};

enum class DecimalMark { automatic, point, comma };
// mclust prints 2 LL - p ln N, larger is better. Where LL and p prove a table's
// scale (every row fits it, none the other), the table is read on it whatever
// was asked, and a scale asked for that the numbers contradict is a conflict;
// otherwise the scale asked for is used, the usual one when none was.
enum class BicScale { automatic, usual, mclust };

struct TableOptions
{
    DecimalMark decimalMark = DecimalMark::automatic;
    BicScale bicScale = BicScale::automatic;
    std::map<std::string, Meaning> meaningOf; // by header ("#3": by place), over the synonyms
    std::string n;                            // N for every row, when no column gives it
    std::string source = "pasted";            // where the rows came from
    // Columns whose cells are kept as they stand for each row, by header (any
    // case): a study's conditions, whatever else the columns are read as.
    std::vector<std::string> keptColumns;
    // Where no column gives the BIC, it is -2 LL + p ln N from the row's LL, p
    // and N: for fits whose numbers are held at full precision (R's), never for
    // printed tables, whose rounded LL would make the BIC look more exact than it is.
    bool bicFromLikelihood = false;
};

struct ColumnReading
{
    std::string header;
    Meaning meaning = Meaning::ignored;
    std::string why;      // how the meaning was found, or why the column is left out
    bool unclear = false; // taken or left out on a guess the user should confirm
    Meaning alternative = Meaning::ignored; // when unclear: the other reading
    bool proven = false; // unclear only to a reader of its header: every value fits the reading
    std::size_t position = 0; // its place in the header as printed, from 1
};

// The name a column's meaning is chosen by (TableOptions::meaningOf, --column,
// the preview): its header, or "#2", its place, where it has no header (the
// corner cell of a journal's table).
std::string choiceKey(const ColumnReading& column);

struct RowProblem
{
    std::size_t line; // 1 for the first line of the text
    std::string reason;
};

// What a reading took on a guess, for the user to settle: a column's meaning,
// the decimal mark, or mclust's scale for the BIC.
struct Unsettled
{
    enum Kind { columnMeaning, decimalMark, bicScale };
    Kind kind;
    std::size_t column = 0; // for a column's meaning: which
    // The numbers prove the reading taken: a surface that cannot ask (tarnex-cli)
    // takes it and says so; one that can shows it for the user to see.
    bool proven = false;
};

struct TableReading
{
    std::vector<ColumnReading> columns;
    std::vector<Candidate> rows;
    std::vector<std::size_t> lines; // each row's line in the text, 0 where read turned
    std::vector<RowProblem> problems;
    std::vector<std::string> missing; // quantities the comparison needs that no column gives
    char delimiter = '\t';            // '\t', ',', ';', '|' for Markdown or ' ' for space-aligned
    DecimalMark decimalMark = DecimalMark::point; // the one used
    bool decimalMarkAmbiguous = false;   // commas that could be either; the user should say
    std::string decimalMarkReadings;     // when ambiguous: what each reading would make of them
    BicScale bicScale = BicScale::usual; // the one used
    std::string bicScaleEvidence;        // why the numbers prove mclust's scale, if they do
    std::string bicScaleConflict;        // how the numbers contradict the scale asked for
    bool transposed = false;             // models as columns, quantities as rows: read turned
    bool kFromLabels = false; // no column gives K: read from labels such as "Three-class model"
    // For each row, the cells of the kept columns in the order asked; the
    // headers of those the table does not have.
    std::vector<std::vector<std::string>> kept;
    std::vector<std::string> keptMissing;

    // Everything above that was taken on a guess, in the order of the table.
    std::vector<Unsettled> unsettled() const;
};

TableReading readFitTable(std::string_view text, const TableOptions& options = {});

// Every meaning a column can be given, in the order the user is offered them.
std::vector<Meaning> allMeanings();
// "K", "BIC", ...: the names of the meanings, as the user chooses them.
const char* meaningName(Meaning meaning);
// The meaning of a name as meaningName gives it (any case), if any.
std::optional<Meaning> meaningFromName(std::string_view name);
