#include "plotstyle.h"

#include "columns.h"
#include "comparison.h"
#include "number.h"

#include <array>

namespace {

// Okabe and Ito's palette, which readers with any colour-vision deficiency tell
// apart: vermillion (Tarnex), blue, bluish green, reddish purple, orange, sky
// blue, yellow and black, in the order of the criteria.
constexpr std::array palette{"#d55e00", "#0072b2", "#009e73", "#cc79a7",
                             "#e69f00", "#56b4e9", "#f0e442", "#000000"};

// Solid, dashed, dotted, dash-dot, dash-dot-dot.
std::vector<double> pattern(std::size_t index)
{
    switch (index % 5) {
    case 1: return {4, 2};
    case 2: return {1, 2};
    case 3: return {4, 2, 1, 2};
    case 4: return {4, 2, 1, 2, 1, 2};
    default: return {};
    }
}

constexpr std::array markers{PlotMarker::disc,    PlotMarker::square, PlotMarker::triangle,
                             PlotMarker::diamond, PlotMarker::cross,  PlotMarker::plus,
                             PlotMarker::ring};

} // namespace

SeriesStyle seriesStyle(const PlotSeries& series)
{
    // Five dashes and seven markers: 35 labels before a pair repeats.
    return {palette[series.criterionIndex % palette.size()],
            pattern(series.labelIndex),
            markers[series.labelIndex % markers.size()]};
}

std::string seriesName(const PlotSeries& series)
{
    std::string name = criterionName(series.criterion);
    if (!series.label.empty())
        name += ", " + series.label;
    return name;
}

std::string pointText(const PlotSeries& series, const PlotPoint& point)
{
    std::string text = seriesName(series) + "\nK = " + std::to_string(point.k) + ": " +
                       formatOneDecimal(point.value);
    if (point.band > 0)
        text += " \u00b1 " + formatOneDecimal(point.band);
    return text;
}
