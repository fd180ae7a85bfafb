/*
 * Turns the lines in which an Mplus output describes its save file into a layout for reading that
 * file's records. One pass over the lines gathers the variable names, the file name and the record
 * format, each under its own heading. The names are then matched to the classes, and the format is
 * expanded into one width per variable. The checks run in that order and the first that fails ends
 * the reading with its reason, so a layout is set only when all have passed.
 */
#include "mplussavedata.h"

#include "number.h"
#include "textlines.h"

#include <cctype>

namespace {

// The fields of a Fortran record format: "6F10.3 I6" is six of width 10 and one
// of width 6. Nothing when a part of it is not understood.
std::optional<std::vector<std::size_t>> fieldWidths(std::string_view format)
{
    // Widths are collected for the whole format or not at all: one unknown part would shift every
    // field after it.
    std::vector<std::size_t> widths;
    std::string text(format);
    for (char& c : text) {
        if (c == ',')
            c = ' ';
    }
    for (const std::string_view part : wordsOf(text)) {
        std::size_t at = 0;
        std::size_t repeat = 0;
        // Stopping once the count passes 100000 keeps it from overflowing however many digits
        // follow; the check below then refuses it. A part without a count leaves it at 0.
        while (at < part.size() && std::isdigit(static_cast<unsigned char>(part[at])) &&
               repeat <= 100000)
            repeat = repeat * 10 + std::size_t(part[at++] - '0');
        if (at == part.size() || repeat > 100000)
            return std::nullopt;
        const char kind = char(std::toupper(static_cast<unsigned char>(part[at++])));
        std::size_t width = 0;
        const std::size_t digits = at;
        while (at < part.size() && std::isdigit(static_cast<unsigned char>(part[at])) &&
               width <= 1000)
            width = width * 10 + std::size_t(part[at++] - '0');
        // The width must be written out, so "F" alone is refused, and so is "5X", whose letter is
        // also not in the list.
        if (at == digits || width == 0 ||
            std::string_view("FEGDIA").find(kind) == std::string_view::npos)
            return std::nullopt;
        // Decimals are passed over, since only the width decides where a field ends: "F10.3" gives
        // 10.
        if (at < part.size() && part[at] == '.') {
            ++at;
            while (at < part.size() && std::isdigit(static_cast<unsigned char>(part[at])))
                ++at;
        }
        if (at != part.size() || width > 1000)
            return std::nullopt;
        // A missing count means one field, so "I6" adds a single 6.
        for (std::size_t i = 0; i < std::max<std::size_t>(repeat, 1); ++i) {
            // Each part's count is bounded above, but many parts could still add up, so the total
            // is bounded too.
            if (widths.size() > 100000)
                return std::nullopt;
            widths.push_back(width);
        }
    }
    if (widths.empty())
        return std::nullopt;
    return widths;
}

} // namespace

SaveDataReading readSaveDataInformation(const std::vector<std::string_view>& lines,
                                        std::size_t classes)
{
    SaveDataReading result;
    enum class Part { none, variables, file, format } part = Part::none;
    std::vector<std::string> variables;
    std::string file, format;
    for (const std::string_view raw : lines) {
        const std::string_view line = trim(raw);
        // The folded copy serves for matching headings; names, file and format are taken from the
        // line as written.
        const std::string name = folded(line);
        if (name == "order and format of variables" || name == "order of variables") {
            part = Part::variables;
            continue;
        }
        if (name == "save file") {
            part = Part::file;
            continue;
        }
        if (name == "save file format") {
            part = Part::format;
            continue;
        }
        // A blank line does not end a section, so a heading may be separated from its content.
        if (line.empty())
            continue;
        // These headings close the open section; otherwise they and their values would be taken
        // for variables or format text.
        if (startsWith(name, "save file record length") || startsWith(name, "save missing symbol")) {
            part = Part::none;
            continue;
        }
        switch (part) {
        case Part::variables:
            // The first word is the variable's name; whatever follows it on the line is ignored.
            if (const auto words = wordsOf(line); !words.empty())
                variables.emplace_back(words.front());
            break;
        case Part::file:
            if (file.empty())
                file = std::string(line);
            break;
        case Part::format:
            // A format wrapped over several lines is joined with spaces, so "4F10.3" and "I3"
            // become "4F10.3 I3".
            format += (format.empty() ? "" : " ") + std::string(line);
            break;
        case Part::none:
            break;
        }
    }
    // Without a file name there is neither layout nor problem: the output describes no save file.
    if (file.empty())
        return result;
    const std::string described = "the save file " + file + " ";
    if (variables.empty()) {
        result.problem = described + "is described without its variables";
        return result;
    }
    // K comes from the file: a record holds at least one variable per class, so
    // a K beyond that is refused before anything is sized from it.
    if (classes > variables.size()) {
        result.problem = described + "has " + std::to_string(variables.size()) +
                         " variables, too few for the " + std::to_string(classes) +
                         " classes of CLASSES";
        return result;
    }
    // Which variable holds which class: CPROB1 ... CPROBK, each once.
    KnownColumns columns;
    columns.fields = variables.size();
    // The number of variables, one past the last index, marks a class not yet found. With Y1 Y2
    // CPROB1 CPROB2 C and two classes, this starts as {5, 5} and ends as {2, 3}.
    columns.classes.assign(classes, variables.size());
    for (std::size_t v = 0; v < variables.size(); ++v) {
        const std::string name = folded(variables[v]);
        std::string role = "not a class";
        if (startsWith(name, "cprob")) {
            const CountReading k = readWholeCount(name.substr(5));
            if (k.value && std::size_t(*k.value) <= classes &&
                columns.classes[std::size_t(*k.value) - 1] == variables.size()) {
                // The first variable for a class keeps it; a repeated name no longer finds the
                // marker and stays "not a class".
                columns.classes[std::size_t(*k.value) - 1] = v;
                role = "class " + std::to_string(*k.value);
            }
        } else if (name == "c") {
            role = "not a class (the most likely class)";
        } else if (name == "freq" || name == "frequency" || name == "weight") {
            columns.weight = v;
            role = "the frequency of each row";
        }
        columns.roles.push_back(variables[v] + ": " + role);
    }
    for (std::size_t c = 0; c < classes; ++c) {
        // A marker still in place means that class has no variable, and the lowest such class is
        // the one reported.
        if (columns.classes[c] == variables.size()) {
            result.problem = described + "holds no CPROB" + std::to_string(c + 1) +
                             ": save it with SAVE = CPROBABILITIES";
            return result;
        }
    }
    // Free format needs no widths. A missing format is an empty string, which yields no widths and
    // is reported as unreadable.
    if (folded(format) != "free") {
        const auto widths = fieldWidths(format);
        if (!widths) {
            result.problem = described + "has a format that cannot be read: \u201c" + format +
                             "\u201d";
            return result;
        }
        // Fields and variables are paired by position, so their counts must agree: "4F10.3 I3"
        // gives five widths and fits five variables.
        if (widths->size() != variables.size()) {
            result.problem = described + "has a format of " + std::to_string(widths->size()) +
                             " fields for " + std::to_string(variables.size()) + " variables";
            return result;
        }
        columns.widths = *widths;
    }
    result.layout = SaveFileLayout{file, std::move(columns)};
    return result;
}
