#pragma once

#include "selection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The selection table written out, each data set's decisions for
// re-analysis, the lines a shard of a study writes and their merge, and the
// table's picture.

enum class SelectionFormat { table, csv, json, markdown, latex, jsonl };
// "table", "csv", "json", "markdown" (or "md"), "latex" (or "tex"), "jsonl".
std::optional<SelectionFormat> selectionFormatFromName(std::string_view name);

// The table in a format (not jsonl: that is the shard's, shards.h).
std::string selectionReport(const SelectionTable& table, SelectionFormat format);

// Each data set's condition, data set, true K, K, flags and choices as CSV.
std::string dataSetTable(const std::vector<DataSetDecision>& dataSets,
                         const SelectionOptions& options);

// For each condition, the share correct by criterion with its interval (or,
// without a true K, the share choosing each K), as an SVG picture.
std::string selectionPicture(const SelectionTable& table);
