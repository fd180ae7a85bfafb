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

// The table in a format (not jsonl: that is the shard's, dataSetLines below).
std::string selectionReport(const SelectionTable& table, SelectionFormat format);

// What a shard writes: a line of its options, then one line per data set with
// its condition, K, flags, each criterion's choice and the tests' p-values.
std::string dataSetLines(const std::vector<DataSetDecision>& dataSets,
                         const SelectionOptions& options, const std::vector<Criterion>& asked);
// Reads the lines of shards back, a data set per line; a line that is none is
// a problem ("line 3: ..."), and the lines after it are still read.
std::vector<DataSetDecision> readDataSetLines(std::string_view text,
                                              std::vector<std::string>& problems);

// Each data set's condition, data set, true K, K, flags and choices as CSV.
std::string dataSetTable(const std::vector<DataSetDecision>& dataSets,
                         const SelectionOptions& options);

// For each condition, the share correct by criterion with its interval (or,
// without a true K, the share choosing each K), as an SVG picture.
std::string selectionPicture(const SelectionTable& table);
