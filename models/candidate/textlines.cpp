#include "textlines.h"

#include <algorithm>
#include <cctype>

namespace {

// The C locale's white space, whatever the user's locale says: a text reads the
// same everywhere (and the readers call this for every line).
constexpr bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view withoutByteOrderMark(std::string_view text)
{
    return startsWith(text, "\xEF\xBB\xBF") ? text.substr(3) : text;
}

bool isUtf16(std::string_view text)
{
    if (startsWith(text, "\xFF\xFE") || startsWith(text, "\xFE\xFF"))
        return true;
    // Without a mark: ASCII characters, each with a NUL byte before or after it.
    const std::size_t checked = std::min<std::size_t>(text.size(), 64) & ~std::size_t(1);
    if (checked < 8)
        return false;
    const bool nulFirst = text[0] == '\0';
    for (std::size_t i = 0; i < checked; i += 2) {
        const char nul = nulFirst ? text[i] : text[i + 1];
        const char other = nulFirst ? text[i + 1] : text[i];
        if (nul != '\0' || other == '\0' || static_cast<unsigned char>(other) >= 0x80)
            return false;
    }
    return true;
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    text = withoutByteOrderMark(text);
    // "\n" or "\r\n" ends the lines of a text that has any "\n"; "\r" alone
    // those of one that has none, as old Mac programs write. One search for
    // one character per line keeps long texts fast.
    const char end = lineEndOf(text);
    while (!text.empty()) {
        const std::size_t at = text.find(end);
        std::string_view line = text.substr(0, at);
        if (end == '\n' && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (at == std::string_view::npos)
            break;
        text.remove_prefix(at + 1);
    }
    return lines;
}

char lineEndOf(std::string_view text)
{
    return text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
               ? '\r'
               : '\n';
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
        if (space)
            result += ' ';
        space = false;
        result += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string visibleControls(std::string_view text, bool keepLineEnds)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080 to U+009F: 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte == '\n' && keepLineEnds) {
            shown += '\n';
        } else if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
        } else if (c1) {
            const auto code = static_cast<unsigned char>(text[++i]);
            shown += "\\u00";
            shown += hex[code >> 4];
            shown += hex[code & 15];
        } else {
            shown += text[i];
        }
    }
    return shown;
}

namespace {

// The length of the valid UTF-8 sequence at the start of the text, 0 for none.
std::size_t utf8SequenceAt(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range, narrowed for overlongs
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::string invalidUtf8Escaped(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        if (const std::size_t length = utf8SequenceAt(text)) {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(text.front());
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 15];
        text.remove_prefix(1);
    }
    return shown;
}
