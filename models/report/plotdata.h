#pragma once

#include "comparison.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What an elbow plot shows, computed from the comparison alone, so that every
// program that draws it (the Models window, a page, a script) draws the same.
// Models of different N are never compared, so it shows one N.

struct PlotPoint
{
    std::int64_t k;
    double value;
    double band;     // Tarnex's rounding band; 0 where none is drawn
    std::size_t row; // the model's row in the table
};

// One line: a criterion's values for the models of one label, by K.
struct PlotSeries
{
    std::string label;
    Criterion criterion;
    std::size_t criterionIndex = 0; // its place among the criteria on the plot: its colour
    std::size_t labelIndex = 0;     // the label's place among the labels: its dashes and marker
    std::vector<PlotPoint> points;  // by K
    std::size_t minimum = 0;        // index of the smallest value
};

struct PlotData
{
    std::optional<std::int64_t> n; // the N shown; none when no model can be drawn
    std::string dataSet;           // and the data set
    std::string title;             // the group as the summary names it: "N = 1377"
    std::string phrase;            // and within a sentence
    bool severalN = false;         // the table holds models of other data sets or N as well
    std::vector<PlotSeries> series; // by label, then criterion (Tarnex first)
    // The range the points and their bands span, widened where it is a single value.
    double low = 0, high = 1;
    std::int64_t firstK = 1, lastK = 2;
};

// The plot of the models of the wanted group (a data set and N) when the table
// has such models, else of the group with the most models. A model given twice
// is drawn once, and one whose cells cannot be read not at all.
PlotData plotData(const Comparison& comparison, const std::vector<Candidate>& candidates,
                  const std::optional<ModelGroup>& wanted = std::nullopt);
