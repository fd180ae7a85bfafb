#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The number of classes as papers and file names write it into a model's name:
// "3 classes", "Three-class model", "2-Class", "Profile 2", "K = 3", "c3",
// "lpa_c3" (numerals, and the number words one to twelve).

// The class count a name gives, when it gives exactly one. Names longer than
// a few lines give none, and keep their text whole below.
std::optional<std::int64_t> classCountIn(std::string_view name);

// The name without its class count: what sets the models of one enumeration
// apart ("LPA with 3 classes, equal variances" gives "LPA, equal variances";
// "lpa_c3" gives "lpa"; "3-Class" gives nothing).
std::string withoutClassCount(const std::string& name);
