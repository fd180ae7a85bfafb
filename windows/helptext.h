#pragma once

#include <QString>

// The help window's text as stored: paragraphs of one line each, lines separated
// by CR LF, no break after the last line. The first six characters are the title.
QString helpText();
