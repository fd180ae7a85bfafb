/*
 * Turns a comparison into the lines of a plot for one group of models. It counts the models of
 * each group, picks one group, and collects the points of its models by label and criterion in a
 * sorted map. Colours and label numbers are then given out in that map's order, and each series is
 * sorted by K before its minimum is sought. The axis ranges come last, since they need the
 * finished series.
 */
#include "plotdata.h"

#include "textlines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// The group shown: the one wanted if the table has it, else the one with the most models.
std::optional<ModelGroup> shownGroup(const std::map<ModelGroup, int>& models,
                                     const std::optional<ModelGroup>& wanted)
{
    if (wanted && models.count(*wanted))
        return wanted;
    std::optional<ModelGroup> shown;
    for (const auto& [group, count] : models) {
        // Strictly more, so on a tie the group that sorts first stays.
        if (!shown || count > models.at(*shown))
            shown = group;
    }
    return shown;
}

// Bands count towards the range: a value of 100 with a band of 3 spans 97 to 103. Without points
// the defaults of PlotData stand.
void spanOf(PlotData& plot)
{
    bool first = true;
    for (const PlotSeries& series : plot.series) {
        for (const PlotPoint& point : series.points) {
            if (first) {
                plot.low = point.value - point.band;
                plot.high = point.value + point.band;
                plot.firstK = plot.lastK = point.k;
                first = false;
            }
            plot.low = std::min(plot.low, point.value - point.band);
            plot.high = std::max(plot.high, point.value + point.band);
            plot.firstK = std::min(plot.firstK, point.k);
            plot.lastK = std::max(plot.lastK, point.k);
        }
    }
    // Gives a flat plot some height: a lone value of 50 gets 49 to 51. A single K of 3 likewise
    // becomes 2 to 4 below.
    if (plot.high - plot.low < 1e-9) {
        plot.low -= 1;
        plot.high += 1;
    }
    if (plot.firstK == plot.lastK) {
        --plot.firstK;
        ++plot.lastK;
    }
}

} // namespace

PlotData plotData(const Comparison& comparison, const std::vector<Candidate>& candidates,
                  const std::optional<ModelGroup>& wanted)
{
    PlotData plot;
    std::map<ModelGroup, int> models;
    for (std::size_t row = 0; row < comparison.rows.size(); ++row) {
        if (const auto group = groupOf(candidates[row], comparison.rows[row]))
            ++models[*group];
    }
    // With no group, plot.n stays empty and the loop over the rows passes over each model, so the
    // plot has no series.
    const std::optional<ModelGroup> shown = shownGroup(models, wanted);
    if (shown) {
        plot.n = shown->n;
        plot.dataSet = shown->dataSet;
        plot.title = groupName(comparison, shown->dataSet, shown->n);
        plot.phrase = groupPhrase(comparison, shown->dataSet, shown->n);
    }
    plot.severalN = models.size() > 1;

    const std::vector<Criterion> criteria = ::criteria();
    std::map<std::tuple<std::string, std::size_t>, PlotSeries> byLabel; // label, criterion
    for (std::size_t row = 0; row < comparison.rows.size(); ++row) {
        const ModelResult& result = comparison.rows[row];
        const ModelNumbers& numbers = result.numbers;
        // A model given twice is drawn once: a line never runs back at one K.
        if (!result.problems.empty() || result.repeats || !numbers.k || !numbers.n ||
            numbers.n != plot.n || trim(candidates[row].dataSet) != plot.dataSet)
            continue;
        const std::string& label = candidates[row].label;
        for (std::size_t c = 0; c < criteria.size(); ++c) {
            const Criterion criterion = criteria[c];
            // A ratio such as NEC is on no scale the information criteria share.
            if (columnInfo(criterion).kind == ColumnKind::factor)
                continue;
            const std::optional<double> value =
                isComputed(criterion) ? computedValue(result, criterion) : numbers[criterion];
            if (!value || !std::isfinite(*value))
                continue;
            // Created at its first usable value, so a criterion without values leaves no empty
            // line and every series has a point.
            PlotSeries& series = byLabel[{label, c}];
            series.label = label;
            series.criterion = criterion;
            series.criterionIndex = c;
            const double band = criterion == ModelColumn::tarnex ? result.roundingBand.value_or(0)
                                                                 : 0;
            series.points.push_back({*numbers.k, *value, band, row});
        }
    }
    // Each criterion drawn its own colour: numbered among those on the plot,
    // so that no two share one while the palette has colours left.
    std::map<std::size_t, std::size_t> colours;
    for (const auto& [key, series] : byLabel)
        colours.emplace(series.criterionIndex, 0);
    // Indexes 0, 3 and 5 become 0, 1 and 2. The numbers are given out only once the points are
    // collected, as only then is it known which criteria are drawn.
    std::size_t next = 0;
    for (auto& [criterion, colour] : colours)
        colour = next++;
    for (auto& [key, series] : byLabel)
        series.criterionIndex = colours[series.criterionIndex];
    // By label, Tarnex first within each.
    std::map<std::string, std::size_t> labels;
    for (auto& [key, series] : byLabel) {
        // A label already present keeps its number; a new one gets the count so far, so the first
        // is 0.
        series.labelIndex = labels.emplace(series.label, labels.size()).first->second;
        std::stable_sort(series.points.begin(), series.points.end(),
                         [](const PlotPoint& a, const PlotPoint& b) { return a.k < b.k; });
        // Must follow the sort, since minimum is an index into the sorted points. Of equal values
        // the one with the smaller K wins.
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            if (series.points[i].value < series.points[series.minimum].value)
                series.minimum = i;
        }
        plot.series.push_back(std::move(series));
    }
    spanOf(plot);
    return plot;
}
