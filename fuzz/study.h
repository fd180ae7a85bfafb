/*
 * Each check returns quietly when its rule holds and otherwise ends in fail, which prints one line
 * to stderr and aborts, so a broken rule shows up to the fuzzer as a crash. requireBounded looks
 * at a single decision on its own, while requireTableAddsUp takes the whole list, has the table
 * built from it and recounts that table before rendering it.
 */
#pragma once

// What the study harnesses hold the study's data sets and table to: every K
// within the limit, every count of the table adding up, and the table written
// in every format.
#include "selection.h"
#include "selectionreport.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

inline void requireBounded(const DataSetDecision& dataSet)
{
    const auto within = [](std::int64_t k) { return k >= 1 && k <= largestStudyK; };
    for (const std::int64_t k : dataSet.ks) {
        if (!within(k))
            fail("a data set holds a K past the limit");
    }
    if (dataSet.trueK && !within(*dataSet.trueK))
        fail("a data set holds a true K past the limit");
    // A criterion may have chosen no K for this data set; such an entry passes, and only a K that
    // is present is held to the range.
    for (const auto& [key, k] : dataSet.chosen) {
        if (k && !within(*k))
            fail("a data set chose a K past the limit");
    }
}

inline void requireTableAddsUp(const std::vector<DataSetDecision>& dataSets,
                               const SelectionOptions& options)
{
    const SelectionTable table = selectionTable(dataSets, options);
    std::size_t found = 0;
    for (const ConditionCounts& condition : table.conditions) {
        found += condition.dataSets;
        for (const CriterionCounts& criterion : condition.criteria) {
            std::size_t chosen = 0;
            for (const auto& [k, count] : criterion.chosen)
                chosen += count;
            // A criterion may count fewer data sets than its condition holds, but not more:
            // choices of 3 and 4 need counted to be 7, and the condition to hold at least 7.
            if (chosen != criterion.counted || criterion.counted > condition.dataSets)
                fail("a criterion's choices do not add up to the data sets it counted");
            if (criterion.correct + criterion.under + criterion.over != criterion.withTrueK)
                fail("correct, under and over do not add up");
        }
    }
    if (found != dataSets.size())
        fail("the table counts other data sets than it was given");
    // The texts are thrown away, since the writers only have to finish on whatever table came out.
    for (const SelectionFormat format : {SelectionFormat::table, SelectionFormat::csv,
                                         SelectionFormat::json, SelectionFormat::markdown,
                                         SelectionFormat::latex})
        (void)selectionReport(table, format);
    (void)dataSetTable(dataSets, options);
    (void)selectionPicture(table);
}
