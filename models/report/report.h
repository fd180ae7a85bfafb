#pragma once

#include "candidate.h"
#include "columns.h"
#include "comparison.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The comparison written out for papers and scripts: the same columns and the
// same printed figures as the Models window (columns.h), in the format asked for.
enum class ReportFormat {
    table,    // aligned for a terminal, with the preferences and warnings under it
    csv,      // RFC 4180, one header line: reads back as a fit table
    tsv,      // tab-separated, as a spreadsheet pastes it
    markdown, // a pipe table, the best value of each criterion bold
    latex,    // a booktabs table
    html,     // a whole page holding the table
    json,     // {"models": [...], "preferred": {...}, "warnings": [...]}
};

// The columns a comparison shows, in the grid and in every export: the four
// inputs and the computed figures always (the Bayes factor where there is one),
// the label, the optional quantities and notes only where some model has them.
std::vector<ModelColumn> shownColumns(const std::vector<Candidate>& candidates,
                                      const Comparison& comparison);
// The same, told by anyHas whether some model has a value in a column.
std::vector<ModelColumn> shownColumns(const std::function<bool(ModelColumn)>& anyHas);

// "table", "csv", "tsv", "md", "tex", "html", "json" (also "markdown", "latex").
std::optional<ReportFormat> reportFormatFromName(std::string_view name);
// The format a file name's ending (".md", ".tex", ".csv", ".html", ".tsv", ".txt",
// ".json") stands for.
std::optional<ReportFormat> reportFormatOfEnding(std::string_view ending);

// A column of an input table that was not read, and why; JSON names them.
struct LeftOutColumn
{
    std::string source, header, why;
};

// How the computed figures are written: as a paper prints them, or as plain
// numbers at full precision for R, Python and spreadsheets.
enum class Figures { printed, plain };

// Part of a table, as the Models window copies it: the rows and columns
// chosen (every row and the shown columns where none are), the figures as
// printed or plain. The comparison is always that of the whole table. JSON
// always holds everything.
struct ReportSelection
{
    std::vector<std::size_t> rows;
    std::vector<ModelColumn> columns;
    Figures figures = Figures::printed; // CSV is always plain
};

std::string report(const std::vector<Candidate>& candidates, const Comparison& comparison,
                   ReportFormat format, const std::vector<LeftOutColumn>& leftOut = {});
std::string report(const std::vector<Candidate>& candidates, const Comparison& comparison,
                   ReportFormat format, const ReportSelection& selection,
                   const std::vector<LeftOutColumn>& leftOut = {});

// The table alone as the table format aligns it for a terminal, without the
// lines under it: for a surface that says those its own way.
std::string alignedTable(const std::vector<Candidate>& candidates, const Comparison& comparison,
                         const ReportSelection& selection = {});

// "N = 1377: Tarnex prefers K = 3, BIC prefers K = 4." for each N.
std::vector<std::string> preferenceLines(const Comparison& comparison);
// The summary the Models window and the page show: the preference lines (or
// why no model can be compared yet), then each of `notes` and each warning
// after a warning sign.
std::vector<std::string> summaryLines(const Comparison& comparison,
                                      const std::vector<std::string>& notes = {});

// The formula and its reading, as a table's note, with the formula and source
// of each criterion on request among the columns.
std::string formulaNote(const std::vector<ModelColumn>& columns = {});
