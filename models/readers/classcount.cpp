#include "classcount.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

// The shapes are matched by hand, not by regular expressions: a table of a
// hundred thousand labels is read at the speed of its other cells, and a
// hostile label costs time in proportion to its length.
namespace {

// A model's name is a few words; a cell or TITLE of megabytes keeps its text whole.
constexpr std::size_t longestName = 256;

constexpr std::array<std::string_view, 12> numberWords{"one",  "two", "three",  "four",
                                                       "five", "six", "seven",  "eight",
                                                       "nine", "ten", "eleven", "twelve"};
constexpr std::array<std::string_view, 5> kindWords{"class", "profile", "cluster", "group",
                                                    "component"};

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// White space, "_" or "-" between the words of a name.
bool isSeparator(char c, bool dash = true)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '_' || (dash && c == '-');
}

char lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// The word at `at`, in any case: its end, or nothing.
std::optional<std::size_t> word(std::string_view text, std::size_t at, std::string_view wanted)
{
    if (text.size() - at < wanted.size())
        return std::nullopt;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (lower(text[at + i]) != wanted[i])
            return std::nullopt;
    }
    return at + wanted.size();
}

std::size_t skipSeparators(std::string_view text, std::size_t at, bool dash = true)
{
    while (at < text.size() && isSeparator(text[at], dash))
        ++at;
    return at;
}

// The end of a name here: the end of the text or a character that is no letter or digit.
bool endsHere(std::string_view text, std::size_t at)
{
    return at == text.size() || !isAlnum(text[at]);
}

// A run of digits at `at`: its end, or nothing.
std::optional<std::size_t> digits(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end > at ? std::optional(end) : std::nullopt;
}

// "class", "classes", "latent profiles", ...: each end the kind can have, longest first.
std::vector<std::size_t> kindEnds(std::string_view text, std::size_t at)
{
    std::vector<std::size_t> ends;
    const auto add = [&](std::size_t from) {
        for (const std::string_view kind : kindWords) {
            if (const auto end = word(text, from, kind)) {
                const std::string_view plural = kind == "class" ? "es" : "s";
                if (const auto longer = word(text, *end, plural))
                    ends.push_back(*longer);
                ends.push_back(*end);
            }
        }
    };
    if (const auto latent = word(text, at, "latent");
        latent && *latent < text.size() && isSeparator(text[*latent]))
        add(skipSeparators(text, *latent));
    add(at);
    return ends;
}

struct Match
{
    std::size_t end;          // where the match ends
    std::string_view count;   // the count as written: digits or a number word
};

// "3 classes", "three-class model", "2 latent profiles solution".
std::optional<Match> countThenKind(std::string_view text, std::size_t at)
{
    std::vector<std::pair<std::size_t, std::string_view>> numbers;
    if (const auto end = digits(text, at))
        numbers.emplace_back(*end, text.substr(at, *end - at));
    for (const std::string_view number : numberWords) {
        if (const auto end = word(text, at, number))
            numbers.emplace_back(*end, text.substr(at, number.size()));
    }
    for (const auto& [numberEnd, count] : numbers) {
        for (const std::size_t kindEnd : kindEnds(text, skipSeparators(text, numberEnd))) {
            // "... model" or "... solution" belongs to the count, where it follows.
            const std::size_t after = skipSeparators(text, kindEnd);
            if (after > kindEnd) {
                for (const std::string_view tail : {"model", "solution"}) {
                    if (const auto end = word(text, after, tail); end && endsHere(text, *end))
                        return Match{*end, count};
                }
            }
            if (endsHere(text, kindEnd))
                return Match{kindEnd, count};
        }
    }
    return std::nullopt;
}

// The digits, an optional "(" before them and ")" after: "(3)", "3".
std::optional<Match> bracketedDigits(std::string_view text, std::size_t at)
{
    const bool open = at < text.size() && text[at] == '(';
    const std::size_t from = open ? at + 1 : at;
    const auto end = digits(text, from);
    if (!end)
        return std::nullopt;
    const std::string_view count = text.substr(from, *end - from);
    if (*end < text.size() && text[*end] == ')' && endsHere(text, *end + 1))
        return Match{*end + 1, count};
    if (endsHere(text, *end))
        return Match{*end, count};
    return std::nullopt;
}

// "Class 3", "profiles (2)".
std::optional<Match> kindThenCount(std::string_view text, std::size_t at)
{
    for (const std::size_t kindEnd : kindEnds(text, at)) {
        if (const auto match = bracketedDigits(text, skipSeparators(text, kindEnd)))
            return match;
    }
    return std::nullopt;
}

// "c3", "K = 3", "c(3)".
std::optional<Match> letterThenCount(std::string_view text, std::size_t at)
{
    if (at >= text.size() || (lower(text[at]) != 'c' && lower(text[at]) != 'k'))
        return std::nullopt;
    std::size_t next = skipSeparators(text, at + 1, false);
    if (next < text.size() && text[next] == '=')
        next = skipSeparators(text, next + 1, false);
    return bracketedDigits(text, next);
}

using Shape = std::optional<Match> (*)(std::string_view, std::size_t);
constexpr std::array<Shape, 3> shapes{countThenKind, kindThenCount, letterThenCount};

// A shape at `at`, with the "with " that may stand before it ("with 3 classes").
std::optional<Match> shapeAt(Shape shape, std::string_view text, std::size_t at)
{
    if (const auto with = word(text, at, "with"); with && *with < text.size() &&
                                                  isSeparator(text[*with])) {
        if (const auto match = shape(text, skipSeparators(text, *with)))
            return match;
    }
    return shape(text, at);
}

struct Found
{
    std::size_t start;
    Match match;
};

// Every place the shape fits, left to right and apart: each starts the text
// or follows a character that is no letter or digit, after the one before.
std::vector<Found> findAll(Shape shape, std::string_view text)
{
    std::vector<Found> found;
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && (at <= from || isAlnum(text[at - 1])))
            continue;
        if (const auto match = shapeAt(shape, text, at)) {
            found.push_back({at, *match});
            from = match->end;
            at = match->end - 1;
        }
    }
    return found;
}

std::optional<std::int64_t> countOf(std::string_view written)
{
    std::string word(written);
    for (char& c : word)
        c = lower(c);
    for (std::size_t i = 0; i < numberWords.size(); ++i) {
        if (word == numberWords[i])
            return std::int64_t(i + 1);
    }
    if (word.empty() || word.size() > 6)
        return std::nullopt;
    return std::stoll(word);
}

// Runs of separators as one ("a - b" keeps its first), no space before ",;:)",
// no "()" left behind.
std::string tidied(const std::string& text)
{
    std::string noBrackets;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            std::size_t close = i + 1;
            while (close < text.size() && std::isspace(static_cast<unsigned char>(text[close])))
                ++close;
            if (close < text.size() && text[close] == ')') {
                i = close;
                continue;
            }
        }
        noBrackets += text[i];
    }
    std::string single;
    for (const char c : noBrackets) {
        if (isSeparator(c) && !single.empty() && isSeparator(single.back()))
            continue;
        single += c;
    }
    std::string result;
    for (std::size_t i = 0; i < single.size(); ++i) {
        if (std::isspace(static_cast<unsigned char>(single[i]))) {
            std::size_t next = i;
            while (next < single.size() && std::isspace(static_cast<unsigned char>(single[next])))
                ++next;
            if (next < single.size() && std::string_view(",;:)").find(single[next]) != std::string_view::npos) {
                i = next - 1;
                continue;
            }
        }
        result += single[i];
    }
    return result;
}

} // namespace

std::optional<std::int64_t> classCountIn(std::string_view name)
{
    if (name.size() > longestName)
        return std::nullopt;
    for (const Shape shape : shapes) {
        const std::vector<Found> found = findAll(shape, name);
        if (found.empty())
            continue; // the first shape that fits; later ones would find the same count again
        const auto count = found.size() == 1 ? countOf(found.front().match.count) : std::nullopt;
        return count && *count >= 1 ? count : std::nullopt;
    }
    return std::nullopt;
}

std::string withoutClassCount(const std::string& name)
{
    if (name.size() > longestName)
        return name;
    std::string result = name;
    for (const Shape shape : shapes) {
        std::string kept;
        std::size_t from = 0;
        for (const Found& found : findAll(shape, result)) {
            kept += result.substr(from, found.start - from);
            from = found.match.end;
        }
        result = kept + result.substr(from);
    }
    result = tidied(result);
    const std::size_t first = result.find_first_not_of(" \t_-,;:.");
    if (first == std::string::npos)
        return {};
    const std::size_t last = result.find_last_not_of(" \t_-,;:");
    return result.substr(first, last - first + 1);
}
