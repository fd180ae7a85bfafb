#include "axis.h"

#include <cmath>

namespace {

// The round step that splits a range into at most `parts` parts.
double roundStep(double range, int parts)
{
    const double raw = range / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

} // namespace

std::vector<double> axisTicks(double low, double high, int most, bool whole)
{
    if (!std::isfinite(low) || !std::isfinite(high) || high < low || most < 1)
        return {};
    // Halved so that a range of twice a double's largest value stays finite.
    const double range = high / 2 - low / 2;
    if (range <= 0)
        return {low};
    double step = roundStep(range, std::max(1, most - 1)) * 2;
    if (whole)
        step = std::max(1.0, std::ceil(step));
    if (!std::isfinite(step) || step <= 0)
        return {low, high};
    const double first = std::ceil(low / step) * step;
    std::vector<double> ticks;
    for (int i = 0; i < most; ++i) {
        const double tick = first + i * step;
        if (tick > high || !std::isfinite(tick))
            break;
        // Far from zero, neighbouring ticks may round to one double: show it once.
        if (ticks.empty() || tick > ticks.back())
            ticks.push_back(tick);
    }
    if (ticks.empty())
        ticks.push_back(low);
    return ticks;
}
