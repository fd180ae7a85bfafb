#pragma once

#include "candidate.h"
#include "posteriors.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// How well the model in hand classifies, class by class, as the window's class
// panel and the page's show it.

inline constexpr std::array<const char*, 6> classTableHeaders{"Class",   "\u03c0", "Modal n",
                                                                "Modal %", "AvePP",  "OCC"};

struct ClassCell
{
    std::string text;
    std::string flag; // why the cell is marked ("below 0.70"); empty when it is not
};

struct ClassTable
{
    std::vector<std::array<ClassCell, 6>> rows; // a class each
    std::string summary; // the figures of the whole: entropy, source, classification error
};

// None for a model without a classification.
std::optional<ClassTable> classTable(const Candidate& model);

// What the user is told of the rows a file of posteriors refused (called
// `name`): the first 20, "name, line 7: …", and a count of the rest.
std::vector<std::string> posteriorFileLines(const std::string& name, const PosteriorReading& reading);

// The question when several models have a file's N and K: "2 models have N =
// 272 and K = 3, as z.csv has. Whose posteriors are they?"
std::string posteriorsQuestion(std::size_t models, const ClassQuality& quality,
                               const std::string& name);

// How a question names a model a file of posteriors may belong to:
// "Row 3: equal, K = 3, BIC 31892" (row counted from 0, shown from 1).
std::string modelChoiceText(std::size_t row, const Candidate& model);
