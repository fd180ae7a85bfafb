#pragma once

#include "comparison.h"
#include "diagnostic.h"
#include "fittable.h"
#include "selection.h"
#include "shards.h"
#include "studywalk.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// The files of a simulation study read for its selection table: folders walked,
// files read in parallel, each model kept only as far as its data set's
// decisions need it, and each data set decided once every file is read.

// --path: fields named in the trailing part of each file's path.
struct PathPattern
{
    QRegularExpression expression; // invalid when no pattern was given
    QStringList fields;            // the fields, in the order of the pattern's groups
    QString problem;               // why the pattern cannot be used
};
// "n{n}/sep{sep}/rep{rep}/*": literal text, {field} for a field, * for any part of a name.
PathPattern pathPattern(const QString& pattern);

struct StudyReading
{
    TableOptions tableOptions;
    std::vector<Criterion> asked;
    std::vector<std::string> conditionColumns; // --condition
    PathPattern pattern;                       // --path
    bool trueKGiven = false;                   // --true-k: a true_k column then clashes
    // What the reading found wrong (exit 1) or worth saying.
    std::vector<Diagnostic> problems, warnings;
    bool trueKClash = false;
    // The shards read, by name, for the merge to settle their options.
    std::vector<std::pair<std::string, ShardReading>> shards;
};

// Reads the files with `threads` at once (a progress line on standard error
// while it does, when asked) and decides every data set; a shard's lines
// come back as they were written. A data set met twice (a shard given twice,
// or beside the outputs it was made from) is counted once and each repeat
// named; met twice with other decisions, it is left out and named.
std::vector<DataSetDecision> readStudy(const std::vector<StudyFile>& files, StudyReading& study,
                                       unsigned threads, bool progress);

// A merge of shards alone, counted as the lines are read: a few bytes a data
// set are kept, never the shards' text or their data sets' lines. The shards'
// options are settled with the merge's own (what is refused, and what is
// worth saying, among the study's problems and warnings); none where the
// shards cannot be merged. `dataSets` is how many were counted.
std::optional<SelectionTable> countShards(const std::vector<StudyFile>& files,
                                          const MergeGiven& given, StudyReading& study,
                                          unsigned threads, std::size_t& dataSets);
