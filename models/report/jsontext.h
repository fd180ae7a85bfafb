#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Values as JSON text, for the JSON report and the page's binding alike.

// A JSON string: quoted, escaped, and valid UTF-8 whatever the text held
// (a byte that is no part of a character becomes U+FFFD).
std::string jsonString(std::string_view text);
// The shortest text that reads back to the double; null where it is not finite.
std::string jsonNumber(double value);
std::string jsonNumbers(const std::vector<double>& values);
std::string jsonNumbers(const std::vector<std::optional<double>>& values);
// A list of texts: ["a", "b"].
std::string jsonTexts(const std::vector<std::string>& texts);
