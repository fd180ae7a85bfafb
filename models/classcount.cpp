#include "classcount.h"

// GCC 12 warns of an uninitialised std::function inside <regex> when it
// optimises with the sanitizers on (GCC bug 105562): a false alarm in the
// library's own code, silenced for this file alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <array>
#include <regex>

namespace {

// A model's name is a few words; the regular expressions recurse on their text,
// so a cell or TITLE of megabytes is never given to them.
constexpr std::size_t longestName = 256;

constexpr std::array<std::string_view, 12> numberWords{"one",  "two", "three",  "four",
                                                       "five", "six", "seven",  "eight",
                                                       "nine", "ten", "eleven", "twelve"};

// The shapes of a class count, each with the count as its second group; the
// first group is the character before it, kept when the count is taken out.
const std::array<std::regex, 3>& countShapes()
{
    static const std::string number =
        "(\\d+|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)";
    static const std::string kinds =
        "(?:latent[\\s_-]+)?(?:class(?:es)?|profiles?|clusters?|groups?|components?)";
    static const std::string before = "(^|[^A-Za-z0-9])(?:with[\\s_-]+)?";
    static const std::string after = "(?=$|[^A-Za-z0-9])";
    static const std::array<std::regex, 3> shapes{
        std::regex(before + number + "[\\s_-]*" + kinds + "(?:[\\s_-]+(?:model|solution))?" + after,
                   std::regex::icase),
        std::regex(before + kinds + "[\\s_-]*\\(?(\\d+)\\)?" + after, std::regex::icase),
        std::regex(before + "[ck][\\s_]*=?[\\s_]*\\(?(\\d+)\\)?" + after, std::regex::icase),
    };
    return shapes;
}

std::optional<std::int64_t> countOf(std::string word)
{
    for (char& c : word)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t i = 0; i < numberWords.size(); ++i) {
        if (word == numberWords[i])
            return std::int64_t(i + 1);
    }
    if (word.empty() || word.size() > 6)
        return std::nullopt;
    return std::stoll(word);
}

} // namespace

std::optional<std::int64_t> classCountIn(std::string_view name)
{
    if (name.size() > longestName)
        return std::nullopt;
    const std::string text(name);
    std::optional<std::int64_t> found;
    int matches = 0;
    for (const std::regex& shape : countShapes()) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), shape);
             it != std::sregex_iterator(); ++it) {
            ++matches;
            found = countOf((*it)[2].str());
        }
        if (matches > 0)
            break; // the first shape that fits; later ones would find the same count again
    }
    return matches == 1 && found && *found >= 1 ? found : std::nullopt;
}

std::string withoutClassCount(const std::string& name)
{
    if (name.size() > longestName)
        return name;
    std::string result = name;
    for (const std::regex& shape : countShapes())
        result = std::regex_replace(result, shape, "$1");
    // The separators the count leaves behind.
    static const std::regex doubled("([\\s_-])[\\s_-]+");
    static const std::regex beforePunctuation("\\s+([,;:)])");
    static const std::regex emptyBrackets("\\(\\s*\\)");
    result = std::regex_replace(result, emptyBrackets, "");
    result = std::regex_replace(result, doubled, "$1");
    result = std::regex_replace(result, beforePunctuation, "$1");
    const std::size_t first = result.find_first_not_of(" \t_-,;:.");
    if (first == std::string::npos)
        return {};
    const std::size_t last = result.find_last_not_of(" \t_-,;:");
    return result.substr(first, last - first + 1);
}
