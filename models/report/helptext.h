#pragma once

#include <string>

// The help text as stored: paragraphs of one line each, lines separated by
// CR LF, no break after the last line; UTF-8. The first six characters are
// the title. The help window and the page show it.
std::string helpText();
