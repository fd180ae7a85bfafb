/*
 * Draws criteria against the number of classes as SVG text and describes the same plot in words.
 * plotPicture maps K and value to picture units, writes frame, grid and curves through Markup, and
 * records a spot with its text for each point; plotDocument wraps that content into a complete SVG
 * document. Computed coordinates pass through appendAt, which keeps them short and finite. Each
 * series must have at least one point, since its minimum is looked up without a test.
 */
#include "plotpicture.h"

#include "axis.h"
#include "number.h"
#include "plotstyle.h"

#include <algorithm>
#include <cmath>

namespace {

// Text as XML holds it, appended.
void appendEscaped(std::string& out, std::string_view text)
{
    // Each character is replaced in one pass, so the & of an added entity is not escaped again.
    // The double quote is covered because Markup puts attribute values in double quotes.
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
}

// A coordinate to a hundredth of a unit, far below what a screen shows,
// appended: "12.5", "-3", "0.05".
void appendAt(std::string& out, double value)
{
    // NaN or an infinity written out would make a path unreadable, so 0 takes its place.
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    // The clamp keeps the product within 1e14, which fits both a long long and the digit buffer.
    // Rounding comes before the sign is chosen, so -0.001 gives "0" and not "-0".
    const long long hundredths = std::llround(std::clamp(value, -1e12, 1e12) * 100);
    const unsigned long long size =
        hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths) : hundredths;
    char digits[24];
    int length = 0;
    // At least three digits are made so that a value below 1 keeps its leading zero: 0.05 becomes
    // 5, is stored as '5', '0', '0' and written "0.05". 12.5 becomes 1250, and its last zero is
    // dropped below.
    for (unsigned long long rest = size; rest > 0 || length < 3; rest /= 10)
        digits[length++] = char('0' + rest % 10); // the last digit first
    if (hundredths < 0)
        out += '-';
    for (int i = length - 1; i >= 2; --i)
        out += digits[i];
    if (digits[0] != '0' || digits[1] != '0') {
        out += '.';
        out += digits[1];
        if (digits[0] != '0')
            out += digits[0];
    }
}

// Elements written straight into the picture's text, attribute by attribute.
class Markup
{
public:
    // The string is held by reference and must outlive the Markup. An element is written as open,
    // then its attributes, then one of the two close calls.
    explicit Markup(std::string& out) : out_(out) {}

    Markup& open(const char* name)
    {
        out_ += '<';
        out_ += name;
        return *this;
    }
    Markup& attribute(const char* name, double value)
    {
        start(name);
        appendAt(out_, value);
        out_ += '"';
        return *this;
    }
    Markup& attribute(const char* name, std::string_view value)
    {
        // An empty value leaves the attribute out, which is how a solid line gets no
        // stroke-dasharray.
        if (value.empty())
            return *this;
        start(name);
        appendEscaped(out_, value);
        out_ += '"';
        return *this;
    }
    Markup& attribute(const char* name, const char* value)
    {
        return attribute(name, std::string_view(value));
    }
    void close() { out_ += "/>"; }
    // The name must be the one given to open, as the element's end tag is made from it.
    void close(const char* name, std::string_view text)
    {
        out_ += '>';
        appendEscaped(out_, text);
        out_ += "</";
        out_ += name;
        out_ += '>';
    }

private:
    void start(const char* name)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
    }
    std::string& out_;
};

// A step of a path: a command and its points.
void step(std::string& path, char command, std::initializer_list<double> values)
{
    path += command;
    bool first = true;
    for (const double value : values) {
        if (!first)
            path += ',';
        appendAt(path, value);
        first = false;
    }
}

// Turns dashes given in line widths into SVG units: {4, 2} gives "8 4", and an empty list an empty
// text. The factor has to follow the stroke-width of the curves.
std::string dashArray(const std::vector<double>& dashes)
{
    std::string out;
    for (const double dash : dashes) {
        if (!out.empty())
            out += ' ';
        appendAt(out, dash * 2); // in widths of a line two units wide
    }
    return out;
}

// A marker as a piece of a path: a series' markers are one element, not one each.
void addMarker(std::string& path, PlotMarker marker, double x, double y)
{
    // Half the width of a square marker. The arcs of the circle below spell out 4 and 8, so they
    // must change with it.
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


} // namespace

std::string axisValueText(double value)
{
    if (std::abs(value) >= 1e6 || (value != 0 && std::abs(value) < 1e-3)) {
        std::string text = formatScientific(value, 2); // "1.50e+06"
        const std::size_t e = text.find('e');
        // Drops leading zeros of the exponent but leaves one digit. In "1.50e+06" the e is at 4,
        // digits moves from 6 to 7, and the result is "1.50e+6", its sign kept.
        std::size_t digits = e + 2;
        while (digits + 1 < text.size() && text[digits] == '0')
            ++digits;
        return text.substr(0, e + 2) + text.substr(digits);
    }
    std::string text = formatSignificant(value, 12);
    // Zeros are cut only behind a decimal point, since those of "1200" carry its size.
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

PlotPicture plotPicture(const PlotData& plot, double width)
{
    PlotPicture picture;
    width = std::clamp(width, 400.0, 640.0);
    const double left = 72, right = width - 12, top = 16, bottom = 300;
    picture.width = width;
    // With nothing to draw the content stays empty, but the picture still gets its width and a
    // height of 360.
    if (!plot.n || plot.series.empty()) {
        picture.height = bottom + 60;
        return picture;
    }
    const double span = plot.lastK == plot.firstK ? 1 : double(plot.lastK - plot.firstK);
    // A single K goes to the middle of the frame, at 350 for a width of 640. Otherwise the first K
    // lies on the left edge and the last on the right.
    const auto x = [&](double k) {
        return left + (right - left) *
                          (plot.firstK == plot.lastK ? 0.5 : (k - double(plot.firstK)) / span);
    };
    // Equal low and high would divide by zero; with 1 in their place such values lie on the bottom
    // edge.
    const double range = plot.high - plot.low == 0 ? 1 : plot.high - plot.low;
    // SVG counts y downwards, so the larger value gets the smaller coordinate: low lies at 300 and
    // high at 16.
    const auto y = [&](double value) {
        return bottom - (bottom - top) * (value - plot.low) / range;
    };

    std::string& out = picture.content;
    Markup markup(out);
    markup.open("rect").attribute("x", left).attribute("y", top).attribute("width", right - left)
        .attribute("height", bottom - top).attribute("fill", "none").attribute("stroke", "#999")
        .close();
    for (const double tick : axisTicks(plot.low, plot.high, 8)) {
        markup.open("line").attribute("x1", left - 4).attribute("x2", right)
            .attribute("y1", y(tick)).attribute("y2", y(tick)).attribute("stroke", "#e3e3e3").close();
        markup.open("text").attribute("x", left - 7).attribute("y", y(tick) + 4)
            .attribute("text-anchor", "end").close("text", axisValueText(tick));
    }
    for (const double k : axisTicks(double(plot.firstK), double(plot.lastK), 12, true)) {
        markup.open("line").attribute("x1", x(k)).attribute("x2", x(k)).attribute("y1", bottom)
            .attribute("y2", bottom + 4).attribute("stroke", "#999").close();
        markup.open("text").attribute("x", x(k)).attribute("y", bottom + 17)
            .attribute("text-anchor", "middle").close("text", axisValueText(k));
    }
    markup.open("text").attribute("x", (left + right) / 2).attribute("y", bottom + 34)
        .attribute("text-anchor", "middle").close("text", "K (classes)");

    // Legend entries are gathered in the same pass as the curves but kept apart, so that they can
    // follow all of them in the content.
    std::string legend;
    Markup legendMarkup(legend);
    std::string points, bands, marks;
    for (const PlotSeries& series : plot.series) {
        const SeriesStyle style = seriesStyle(series);
        const std::string dashes = dashArray(style.dashes);
        points.clear();
        bands.clear();
        marks.clear();
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            const PlotPoint& point = series.points[i];
            const double px = x(double(point.k)), py = y(point.value);
            if (i)
                points += ' ';
            appendAt(points, px);
            points += ',';
            appendAt(points, py);
            if (point.band > 0) { // Tarnex's rounding band
                step(bands, 'M', {px, y(point.value - point.band)});
                step(bands, 'V', {y(point.value + point.band)});
            }
            addMarker(marks, style.marker, px, py);
            picture.spots.push_back({px, py, pointText(series, point)});
        }
        markup.open("polyline").attribute("points", points).attribute("fill", "none")
            .attribute("stroke", style.colour).attribute("stroke-width", "2")
            .attribute("stroke-dasharray", dashes).close();
        // minimum is an index into points, not a K. The circle is wide enough to enclose the
        // marker drawn there.
        const PlotPoint& least = series.points[series.minimum];
        markup.open("circle").attribute("cx", x(double(least.k))).attribute("cy", y(least.value))
            .attribute("r", "8").attribute("fill", "none").attribute("stroke", style.colour)
            .attribute("stroke-width", "1.5").close();
        if (!bands.empty())
            markup.open("path").attribute("d", bands).attribute("fill", "none")
                .attribute("stroke", style.colour).close();
        // Open circles beyond the six filled markers.
        const bool open = style.marker == PlotMarker::ring;
        // Later elements cover earlier ones, so the markers come after the line: the white inside
        // of a ring then hides the line beneath it.
        markup.open("path").attribute("d", marks).attribute("fill", open ? "#fff" : style.colour)
            .attribute("stroke", style.colour).attribute("stroke-width", "1.6").close();

        if (picture.lines < plotLegendLines) {
            // The legend has two columns: an even index goes left, an odd one right, and half the
            // index gives the row. The third series, with lines at 2, starts at the left edge with
            // y at 368.
            const double lx = left + double(picture.lines % 2) * (right - left) / 2;
            const double ly = bottom + 52 + double(picture.lines / 2) * 16;
            legendMarkup.open("line").attribute("x1", lx).attribute("x2", lx + 26)
                .attribute("y1", ly - 4).attribute("y2", ly - 4).attribute("stroke", style.colour)
                .attribute("stroke-width", "2").attribute("stroke-dasharray", dashes).close();
            legendMarkup.open("text").attribute("x", lx + 32).attribute("y", ly)
                .close("text", seriesName(series));
            ++picture.named;
        }
        ++picture.lines;
    }
    out += legend;
    // An odd last entry takes a whole row: 3 names make 2 rows and a height of 392. lines counts
    // all the series, named only those that got a legend entry.
    picture.height = bottom + 60 + std::ceil(double(picture.named) / 2) * 16;
    return picture;
}

std::string plotDescription(const PlotData& plot)
{
    // The same test as in plotPicture, so the words and the picture agree on when there is nothing
    // to show.
    if (!plot.n || plot.series.empty())
        return "No model with N, K and a BIC yet.";
    std::vector<std::string> lines;
    if (plot.severalN)
        lines.push_back("The models of " + plot.phrase + ".");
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

std::string coordinateText(double value)
{
    std::string text;
    appendAt(text, value);
    return text;
}

std::string plotDocument(const PlotData& plot, double width)
{
    const PlotPicture picture = plotPicture(plot, width);
    std::string out;
    // The short close would end the svg element at once, so its start tag is finished by hand
    // below and the end tag follows the content. viewBox repeats the width and height, which keeps
    // the picture's units unscaled.
    Markup(out).open("svg").attribute("xmlns", "http://www.w3.org/2000/svg")
        .attribute("width", picture.width).attribute("height", picture.height)
        .attribute("viewBox", "0 0 " + coordinateText(picture.width) + " " + coordinateText(picture.height));
    out += ">";
    Markup(out).open("title").close("title", "Criteria by number of classes");
    Markup(out).open("desc").close("desc", plotDescription(plot));
    // The white ground has to come before the content, or it would cover the plot.
    out += "<style>text { font: 12px \"DejaVu Sans\", sans-serif; fill: #222; }</style>"
           "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>";
    return out + picture.content + "</svg>\n";
}
