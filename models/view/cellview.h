#pragma once

#include "candidate.h"
#include "columns.h"
#include "comparison.h"

#include <map>
#include <string>
#include <vector>

// What a cell and a header of the models' grid say, for the window and the
// page alike; they only draw it.

// A cell as shown: typed text as typed, a computed value as printed, and the
// rank of the preferred model as "1 ★ preferred".
std::string shownText(const Candidate& candidate, const ModelResult& result, ModelColumn column);

// A model's data set as the grid shows it: the shortest ending of its path that
// tells it from the table's other data sets ("rep1/data.dat"); the whole of it
// is its tooltip and what is edited.
std::string shownDataSet(const Comparison& comparison, const Candidate& candidate);

// The label's tooltip: where the model came from and each conversion of its
// values ("From: a.out", "Converted: …"), a line each; empty when there is none.
std::string labelTip(const Candidate& candidate);

// A header's tooltip: what the column holds, and for a criterion that smaller is better.
std::string columnTip(ModelColumn column);

// A column the grid always shows: the label and the four inputs (a model is
// typed there) and the computed figures that are not optional. The user may
// show or hide any other but the criteria on request.
bool alwaysInGrid(ModelColumn column);

// The columns the user showed (true) or hid (false), over the rule.
using ColumnChoices = std::map<ModelColumn, bool>;

// The columns the grid shows, in the exports' order: those always in it; a
// criterion on request when it is asked for, even while no model can have it
// (the exports show it only where one does), and only then; any other as the
// user chose, or else where shownColumns has it.
std::vector<ModelColumn> gridColumns(const std::vector<ModelColumn>& shown,
                                     const std::vector<ModelColumn>& asked,
                                     const ColumnChoices& chosen = {});

// Whether row a comes before row b when the grid is sorted by the column,
// smallest first: numbers as numbers (as the comparison read or computed
// them, or as the text reads), before empty or unreadable cells; other texts
// as texts, whatever their case.
bool sortsBefore(const Candidate& a, const ModelResult& resultA, const Candidate& b,
                 const ModelResult& resultB, ModelColumn column);

// The rows in the order the column sorts them, smallest first or last; rows
// that sort alike keep the table's order.
std::vector<std::size_t> sortedRows(const std::vector<Candidate>& candidates,
                                    const Comparison& comparison, ModelColumn column,
                                    bool ascending);

// The note a criterion's header carries under its name.
inline constexpr const char* smallerIsBetter = "smaller is better";
