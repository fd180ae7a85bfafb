/*
 * Cuts text into lines and words and brings strings into a form fit for comparing. trim and the
 * two splitters return views into the caller's characters, so that text must outlive the results,
 * while joined and folded build strings of their own. wordsOf relies on trim to skip the runs of
 * space between words.
 */
#include "textlines.h"

#include <cctype>

std::string_view trim(std::string_view text)
{
    // The cast matters: isspace is undefined for the negative values a plain char can hold.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A closing newline adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", ""
    // and "b".
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // Without this break npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    line = trim(line);
    while (!line.empty()) {
        const std::size_t end = line.find_first_of(" \t");
        words.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            break;
        line = trim(line.substr(end));
    }
    return words;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string result;
    for (const std::string& text : texts) {
        if (!result.empty())
            result += separator;
        result += text;
    }
    return result;
}

// A header or name as it is compared: lower case, white space at the ends
// dropped and inside it one space, however many there were.
std::string folded(std::string_view text)
{
    std::string result;
    bool space = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !result.empty();
            continue;
        }
        // A space is written only once a further character follows, so none is left at the end.
        if (space)
            result += ' ';
        space = false;
        result += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}
