#pragma once

#include "candidate.h"
#include "columns.h"
#include "comparison.h"

#include <string>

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

// The note a criterion's header carries under its name.
inline constexpr const char* smallerIsBetter = "smaller is better";
