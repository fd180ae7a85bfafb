#pragma once

#include "candidate.h"
#include "comparison.h"
#include "fittable.h"
#include "report.h"

#include <functional>
#include <string>
#include <vector>

// What a surface that cannot ask (tarnex-cli, the R package) takes of its
// inputs: where the Models window's preview would ask, the reading stops and
// names the setting that settles it, in the surface's own words.

// How a surface names its settings.
struct SettingNames
{
    // Reads the column `header` as `meaning`: `--column "df=parameters"`.
    std::function<std::string(const std::string& header, Meaning meaning)> column;
    std::string decimalMark; // "--decimal-comma or --decimal-point"
    std::string sampleSize;  // "give N with --n"
    std::string columns;     // "--column", naming columns in general
    std::string columnForm;  // "--column HEADER=quantity"
    std::string bicScale;    // "--bic-scale"
    std::string entropyFromPosteriors; // "--posteriors gives a model its entropy"
};

// The inputs read: the models, and what the user is told of them.
struct InputsRead
{
    std::vector<Candidate> models;
    std::vector<std::string> problems;    // "NAME: reason" or "NAME:LINE: reason"
    std::vector<std::string> ambiguities; // each with the setting that settles it
    std::vector<std::string> warnings;    // read, but: "NAME: ..."
    std::vector<LeftOutColumn> leftOut;   // columns of the tables that were not read
};

// Takes the models of a table read (its source `name`), or says what stands in
// the way. With posteriors given, a table needs no entropy column: they may give it.
void takeTable(const std::string& name, TableReading reading, bool posteriorsGiven,
               const SettingNames& names, InputsRead& inputs);

// The cells the comparison refused ("an entropy of 13"), one line each, naming
// the model's source and its place among the models.
std::vector<std::string> cellProblems(const std::vector<Candidate>& models,
                                      const Comparison& comparison);
