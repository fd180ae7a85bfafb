#pragma once

#include "plotdata.h"

#include <string>
#include <vector>

// How the elbow plot tells its lines apart, the same on every surface:
// criteria by colour and name, labels by dashes and marker.

enum class PlotMarker { disc, square, triangle, diamond, cross, plus, ring };

struct SeriesStyle
{
    const char* colour;          // "#d55e00"
    std::vector<double> dashes;  // dash, gap, ... in line widths; empty for a solid line
    PlotMarker marker;
};

SeriesStyle seriesStyle(const PlotSeries& series);
// What the legend calls a line: "Tarnex", or "Tarnex, equal variances".
std::string seriesName(const PlotSeries& series);
// What a point's tooltip says: the line's name, then "K = 3: 31892.0 ± 0.7".
std::string pointText(const PlotSeries& series, const PlotPoint& point);
