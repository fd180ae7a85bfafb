#pragma once

#include <cpp11/list.hpp>
#include <cpp11/strings.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Between R's values and the core's: texts in UTF-8 both ways, and the core's
// JSON as R's vectors and lists.

// A text of R's, in UTF-8 whatever the session's encoding; empty for NA.
std::string utf8(SEXP charsxp);
// The first text of a character vector, or `otherwise` where it has none.
std::string firstText(SEXP strings, const std::string& otherwise = {});
// Texts as a character vector.
cpp11::writable::strings textsOf(const std::vector<std::string>& texts);

// A JSON value as R holds it: an object a named list, an array of numbers
// (nulls NA) a double vector, of texts a character vector, of flags a logical
// one, any other array a list, an empty array character(0), null NULL.
SEXP valueOf(const nlohmann::ordered_json& value);
// An array of objects with the same keys (a record per model) as a named
// list of columns, each a vector where its values are all of one kind, else a list.
cpp11::writable::list columnsOf(const nlohmann::ordered_json& records);
