#pragma once

#include "plotdata.h"

#include <cstddef>
#include <string>
#include <vector>

// The elbow plot as an SVG picture: the page draws it on screen and both the
// page and the Models window save it as a file, so every surface's picture of
// the plot is this one. Lines by criterion colour and label dashes and markers
// (plotstyle.h), the minimum of each ringed, Tarnex's rounding band as a bar,
// the legend below.

// A point of the picture, where it is drawn and what its tooltip says.
struct PlotSpot
{
    double x = 0, y = 0;
    std::string text;
};

struct PlotPicture
{
    std::string content; // the elements inside <svg>; empty when there is nothing to draw
    double width = 0, height = 0;
    std::vector<PlotSpot> spots;
    std::size_t lines = 0; // the series drawn
    std::size_t named = 0; // of them, those the legend names
};

// Drawn `width` units wide (400 to 640; the height follows from the legend).
PlotPicture plotPicture(const PlotData& plot, double width = 640);

// An axis value as a person reads it: plain up to a million, else "1.50e+6".
std::string axisValueText(double value);

// The lines the legend names; those beyond are drawn unnamed.
inline constexpr std::size_t plotLegendLines = 8;

// A coordinate as the picture writes it, to a hundredth of a unit: "12.5", "-3".
std::string coordinateText(double value);

// The plot as text, for screen readers and a picture's description: each line's
// values by K and where it is smallest.
std::string plotDescription(const PlotData& plot);

// The plot as a picture file: the SVG namespace, its size, the text's style, its
// title and the description above for readers who cannot see it.
std::string plotDocument(const PlotData& plot, double width = 640);
