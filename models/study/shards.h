#pragma once

#include "diagnostic.h"
#include "selection.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The lines a shard of a study writes, and their merge. A shard is a header
// (its version, the options it was made with), one line per data set, and a
// trailer that counts those lines: a shard cut short, of another version or
// made another way is found before anything of it is counted.

inline constexpr int shardVersion = 2;

// The options a shard was made with that decide its lines (--criteria,
// --bic-scale, --column, -n, the decimal mark, --condition, --path), by the
// option's name, each as one text; the merge refuses shards whose differ.
using ShardMaking = std::vector<std::pair<std::string, std::string>>;

// The header, a line per data set, the trailer.
std::string dataSetLines(const std::vector<DataSetDecision>& dataSets,
                         const SelectionOptions& options, const std::vector<Criterion>& asked,
                         const ShardMaking& making);

struct ShardReading
{
    bool empty = false;  // no byte, or nothing but white space
    int version = 0;     // 0: written before shards said it, or with no header at all
    bool headed = false; // its first line is a shard's header
    // The options that act at the merge, as the shard was made with them.
    std::optional<double> alpha;
    std::optional<std::vector<Exclusion>> excluded;
    std::optional<std::optional<std::int64_t>> trueK;
    ShardMaking making;
    std::vector<std::string> criteria; // the criteria on request it decided, as keys
    std::optional<std::size_t> counted; // what its trailer counts
    std::vector<DataSetDecision> dataSets; // each with its line
    std::size_t held = 0; // how many data sets it gave, once they are taken from it
    std::vector<std::pair<std::size_t, std::string>> problems; // a line that is none, by line
    std::string refusal; // why none of the shard is merged
};

// Reads a shard: a line that is no data set's is a problem and the others are
// read; a shard that cannot be checked whole (empty, cut before its trailer,
// of another count or a newer version) is refused.
ShardReading readShard(std::string_view text);
// The same, each data set handed to `take` as it is read, none kept in the
// reading: a merge that counts as it reads holds no shard's data sets.
ShardReading readShard(std::string_view text, const std::function<void(DataSetDecision&&)>& take);
// A shard's header alone (its first line): the options it was made with.
ShardReading readShardHeader(std::string_view text);

// The merge's own options and whether it gave them.
struct MergeGiven
{
    SelectionOptions options;
    bool alpha = false, excluded = false, trueK = false;
};

struct ShardSettling
{
    SelectionOptions options; // what acts at the merge
    std::vector<Diagnostic> problems, notes;
    bool refused = false; // the shards cannot be merged at all
};

// Settles the shards' options: those they were made with must agree; where
// those that act at the merge differ, the merge's own settles them, and
// without it the merge is refused. Where they agree, and the merge gives none,
// the shards' own act, so that the merge counts what one run counted.
ShardSettling settleShards(const std::vector<std::pair<std::string, const ShardReading*>>& shards,
                           const MergeGiven& merge);

// The same, a shard at a time, keeping of each only its name and the options
// that act at the merge: a merge of many shards holds none of their lines.
class ShardSettler
{
public:
    void add(const std::string& name, const ShardReading& shard);
    ShardSettling settled(const MergeGiven& merge) const;

private:
    std::optional<ShardMaking> first_;
    std::string firstName_;
    std::vector<Diagnostic> problems_, notes_;
    bool refused_ = false;
    std::vector<std::pair<std::string, std::optional<double>>> alphas_;
    std::vector<std::pair<std::string, std::optional<std::vector<Exclusion>>>> rules_;
    std::vector<std::pair<std::string, std::optional<std::optional<std::int64_t>>>> trueKs_;
};
