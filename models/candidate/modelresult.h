#pragma once

#include "candidate.h"
#include "columns.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A cell whose text cannot take part in the comparison: no plain number, a
// count that is not whole, an entropy outside 0 to 1.
struct CellProblem
{
    ModelColumn column;
    std::string reason;
};

// The numbers of one candidate as the comparison read them: a cell's value
// only when its text was read whole, by its column's kind.
struct ModelNumbers
{
    std::optional<std::int64_t> n, k;
    double bicUnit = 1, entropyUnit = 1, llUnit = 1; // the size of each one's last digit
    bool readable = true;                            // no cell has a problem

    std::optional<double> operator[](ModelColumn column) const
    {
        const double value = values_[std::size_t(column)];
        return std::isnan(value) ? std::nullopt : std::optional<double>(value);
    }
    void set(ModelColumn column, std::optional<double> value)
    {
        values_[std::size_t(column)] = value.value_or(std::nan(""));
    }

private:
    // By ModelColumn; NaN where there is none, a value no cell is ever read as.
    std::array<double, typedColumnCount> values_ = [] {
        std::array<double, typedColumnCount> none;
        none.fill(std::nan(""));
        return none;
    }();
};

// What the comparison computes for one candidate. Empty where it cannot be
// computed: a cell with a problem leaves every computed cell empty.
struct ModelResult
{
    ModelNumbers numbers;
    std::vector<CellProblem> problems;
    std::optional<double> tarnex;
    std::optional<double> deltaTarnex; // from the smallest Tarnex among rows with the same N
    std::optional<int> rank;           // 1 for the smallest Tarnex within its N
    bool preferred = false;
    std::optional<double> deltaBic;
    std::optional<double> bicWeight;    // approximate posterior model probability
    std::optional<double> bayesFactor;  // K against K + 1, same label and N
    std::optional<double> roundingBand; // Tarnex is known to within ± this
    std::optional<std::size_t> repeats; // the earlier row with the same label, N and K
    // From the model's posterior probabilities, where it has them.
    std::optional<double> posteriorEntropy, minAvePP, minOcc, smallestModal;
    // The criteria on request, where they were asked for and can be computed.
    std::optional<double> caic, aic3, aicc, hq, kic, clc, awe, aweWithoutEn, nec;
};
