#pragma once

#include <cpp11/R.hpp>

#include <string>

// A data.frame as the text of a fit table, tab-separated, for the reader every
// surface uses: numbers as the shortest text that reads back as the same
// double (so they are taken at full precision), whole numbers and factors as
// they print, NA as no value, texts as they stand.
struct FrameText
{
    std::string text;
    std::string problem; // why the frame cannot be a table (a list-column, a tab in a cell)
};
FrameText frameText(SEXP frame);
