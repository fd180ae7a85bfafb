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

// The note a criterion's header carries under its name.
inline constexpr const char* smallerIsBetter = "smaller is better";
