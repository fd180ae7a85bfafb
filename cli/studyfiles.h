#pragma once

#include "comparison.h"
#include "fittable.h"
#include "selection.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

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
    std::vector<std::string> problems, warnings;
    bool trueKClash = false;
};

// The Mplus outputs, tables and shards' lines among the paths, folders walked
// through; what cannot be found is among the problems.
QStringList studyFiles(const QStringList& paths, std::vector<std::string>& problems);

// Reads the files with `threads` at once (a progress line on standard error
// while it does, when asked) and decides every data set; a shard's lines
// come back as they were written.
std::vector<DataSetDecision> readStudy(const QStringList& files, StudyReading& study,
                                       unsigned threads, bool progress);
