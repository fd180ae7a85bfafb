#include "plotpicture.h"

#include "axis.h"
#include "number.h"
#include "plotstyle.h"

#include <algorithm>
#include <cmath>

namespace {

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A coordinate to a hundredth of a unit, far below what a screen shows.
std::string at(double value)
{
    if (!std::isfinite(value))
        return "0";
    const long long hundredths = std::llround(std::clamp(value, -1e12, 1e12) * 100);
    const long long whole = hundredths / 100, part = std::llabs(hundredths % 100);
    std::string text = (hundredths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (part != 0)
        text += (part % 10 == 0 ? "." + std::to_string(part / 10)
                                : (part < 10 ? ".0" : ".") + std::to_string(part));
    return text;
}

// An axis value as a person reads it: plain up to a million, else "1.50e+6".
std::string tickText(double value)
{
    if (std::abs(value) >= 1e6 || (value != 0 && std::abs(value) < 1e-3)) {
        std::string text = formatScientific(value, 2); // "1.50e+06"
        const std::size_t e = text.find('e');
        std::size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0')
            ++digits;
        return text.substr(0, e + 2) + text.substr(digits);
    }
    std::string text = formatSignificant(value, 12);
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

// One element, its attributes in order, then its text or none.
using Attributes = std::initializer_list<std::pair<std::string_view, std::string>>;
void element(std::string& out, std::string_view name, Attributes attributes,
             std::string_view text = {})
{
    out += '<';
    out += name;
    for (const auto& [key, value] : attributes) {
        if (value.empty())
            continue;
        out += ' ';
        out += key;
        out += "=\"";
        out += escaped(value);
        out += '"';
    }
    if (text.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    out += escaped(text);
    out += "</";
    out += name;
    out += '>';
}

// A step of a path: a command and its points.
void step(std::string& path, char command, std::initializer_list<double> values)
{
    path += command;
    bool first = true;
    for (const double value : values) {
        if (!first)
            path += ',';
        path += at(value);
        first = false;
    }
}

std::string dashArray(const std::vector<double>& dashes)
{
    std::string out;
    for (const double dash : dashes)
        out += (out.empty() ? "" : " ") + at(dash * 2); // in widths of a line two units wide
    return out;
}

// A marker as a piece of a path: a series' markers are one element, not one each.
void addMarker(std::string& path, PlotMarker marker, double x, double y)
{
    constexpr double r = 4;
    switch (marker) {
    case PlotMarker::square:
        step(path, 'M', {x - r, y - r});
        step(path, 'h', {2 * r});
        step(path, 'v', {2 * r});
        step(path, 'h', {-2 * r});
        path += 'Z';
        return;
    case PlotMarker::triangle:
        step(path, 'M', {x, y - r - 1});
        step(path, 'L', {x + r + 1, y + r});
        step(path, 'L', {x - r - 1, y + r});
        path += 'Z';
        return;
    case PlotMarker::diamond:
        step(path, 'M', {x, y - r - 1});
        step(path, 'L', {x + r + 1, y});
        step(path, 'L', {x, y + r + 1});
        step(path, 'L', {x - r - 1, y});
        path += 'Z';
        return;
    case PlotMarker::cross:
        step(path, 'M', {x - r, y - r});
        step(path, 'L', {x + r, y + r});
        step(path, 'M', {x - r, y + r});
        step(path, 'L', {x + r, y - r});
        return;
    case PlotMarker::plus:
        step(path, 'M', {x - r, y});
        step(path, 'L', {x + r, y});
        step(path, 'M', {x, y - r});
        step(path, 'L', {x, y + r});
        return;
    case PlotMarker::disc:
    case PlotMarker::ring:
        // A circle as two arcs.
        step(path, 'M', {x - r, y});
        path += "a4,4 0 1,0 8,0a4,4 0 1,0 -8,0";
        return;
    }
}

constexpr std::size_t legendNames = 8;

} // namespace

PlotPicture plotPicture(const PlotData& plot, double width)
{
    PlotPicture picture;
    width = std::clamp(width, 400.0, 640.0);
    const double left = 72, right = width - 12, top = 16, bottom = 300;
    picture.width = width;
    if (!plot.n || plot.series.empty()) {
        picture.height = bottom + 60;
        return picture;
    }
    const double span = plot.lastK == plot.firstK ? 1 : double(plot.lastK - plot.firstK);
    const auto x = [&](double k) {
        return left + (right - left) *
                          (plot.firstK == plot.lastK ? 0.5 : (k - double(plot.firstK)) / span);
    };
    const double range = plot.high - plot.low == 0 ? 1 : plot.high - plot.low;
    const auto y = [&](double value) {
        return bottom - (bottom - top) * (value - plot.low) / range;
    };

    std::string& out = picture.content;
    element(out, "rect",
            {{"x", at(left)},
             {"y", at(top)},
             {"width", at(right - left)},
             {"height", at(bottom - top)},
             {"fill", "none"},
             {"stroke", "#999"}});
    for (const double tick : axisTicks(plot.low, plot.high, 8)) {
        element(out, "line",
                {{"x1", at(left - 4)},
                 {"x2", at(right)},
                 {"y1", at(y(tick))},
                 {"y2", at(y(tick))},
                 {"stroke", "#e3e3e3"}});
        element(out, "text", {{"x", at(left - 7)}, {"y", at(y(tick) + 4)}, {"text-anchor", "end"}},
                tickText(tick));
    }
    for (const double k : axisTicks(double(plot.firstK), double(plot.lastK), 12, true)) {
        element(out, "line",
                {{"x1", at(x(k))},
                 {"x2", at(x(k))},
                 {"y1", at(bottom)},
                 {"y2", at(bottom + 4)},
                 {"stroke", "#999"}});
        element(out, "text", {{"x", at(x(k))}, {"y", at(bottom + 17)}, {"text-anchor", "middle"}},
                tickText(k));
    }
    element(out, "text",
            {{"x", at((left + right) / 2)}, {"y", at(bottom + 34)}, {"text-anchor", "middle"}},
            "K (classes)");

    std::string legend;
    for (const PlotSeries& series : plot.series) {
        const SeriesStyle style = seriesStyle(series);
        const std::string colour = style.colour;
        const std::string dashes = dashArray(style.dashes);
        std::string points, bands, marks;
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            const PlotPoint& point = series.points[i];
            const double px = x(double(point.k)), py = y(point.value);
            if (i)
                points += ' ';
            points += at(px) + "," + at(py);
            if (point.band > 0) { // Tarnex's rounding band
                step(bands, 'M', {px, y(point.value - point.band)});
                step(bands, 'V', {y(point.value + point.band)});
            }
            addMarker(marks, style.marker, px, py);
            picture.spots.push_back({px, py, pointText(series, point)});
        }
        element(out, "polyline",
                {{"points", points},
                 {"fill", "none"},
                 {"stroke", colour},
                 {"stroke-width", "2"},
                 {"stroke-dasharray", dashes}});
        const PlotPoint& least = series.points[series.minimum];
        element(out, "circle",
                {{"cx", at(x(double(least.k)))},
                 {"cy", at(y(least.value))},
                 {"r", "8"},
                 {"fill", "none"},
                 {"stroke", colour},
                 {"stroke-width", "1.5"}});
        if (!bands.empty())
            element(out, "path", {{"d", bands}, {"fill", "none"}, {"stroke", colour}});
        // Open circles beyond the six filled markers.
        const bool open = style.marker == PlotMarker::ring;
        element(out, "path",
                {{"d", marks},
                 {"fill", open ? "#fff" : colour},
                 {"stroke", colour},
                 {"stroke-width", "1.6"}});

        if (picture.lines < legendNames) {
            const double lx = left + double(picture.lines % 2) * (right - left) / 2;
            const double ly = bottom + 52 + double(picture.lines / 2) * 16;
            element(legend, "line",
                    {{"x1", at(lx)},
                     {"x2", at(lx + 26)},
                     {"y1", at(ly - 4)},
                     {"y2", at(ly - 4)},
                     {"stroke", colour},
                     {"stroke-width", "2"},
                     {"stroke-dasharray", dashes}});
            element(legend, "text", {{"x", at(lx + 32)}, {"y", at(ly)}}, seriesName(series));
            ++picture.named;
        }
        ++picture.lines;
    }
    out += legend;
    picture.height = bottom + 60 + std::ceil(double(picture.named) / 2) * 16;
    return picture;
}

std::string plotDescription(const PlotData& plot)
{
    if (!plot.n || plot.series.empty())
        return "No model with N, K and a BIC yet.";
    std::vector<std::string> lines;
    if (plot.severalN)
        lines.push_back("The models of N = " + std::to_string(*plot.n) + ".");
    for (const PlotSeries& series : plot.series) {
        std::string values;
        for (const PlotPoint& point : series.points)
            values += (values.empty() ? "K = " : ", K = ") + std::to_string(point.k) + ": " +
                      formatOneDecimal(point.value);
        lines.push_back(seriesName(series) + ": " + values + "; smallest at K = " +
                        std::to_string(series.points[series.minimum].k) + ".");
    }
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string plotDocument(const PlotData& plot, double width)
{
    const PlotPicture picture = plotPicture(plot, width);
    const std::string title = "Criteria by number of classes";
    const std::string description = plotDescription(plot);
    const std::string size = "width=\"" + at(picture.width) + "\" height=\"" + at(picture.height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + "\" viewBox=\"0 0 " +
           at(picture.width) + " " + at(picture.height) + "\"><title>" + escaped(title) +
           "</title><desc>" + escaped(description) +
           "</desc><style>text { font: 12px \"DejaVu Sans\", sans-serif; fill: #222; }</style>"
           "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>" +
           picture.content + "</svg>\n";
}
