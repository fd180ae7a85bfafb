#pragma once

#include <vector>

// The ticks of a plot's axis: round values ("nice numbers": 1, 2 or 5 times a
// power of ten apart) within [low, high], at most `most` of them whatever the
// range, each computed from its index so that no range, however large or far
// from zero, can make the list long or the loop endless. Whole ticks only when
// `whole`, for counts such as K. Empty when the range is not finite.
std::vector<double> axisTicks(double low, double high, int most = 12, bool whole = false);
