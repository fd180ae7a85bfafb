/*
 * Turns strings, numbers and lists into JSON text. The list functions call jsonString or
 * jsonNumber for each element, so escaping and the null rule are settled in one place. An empty
 * list gives "[]".
 */
#include "jsontext.h"

#include "number.h"

// A JSON string: quoted, escaped, and valid UTF-8 whatever the text held
// (a byte that is no part of a character becomes U+FFFD).
std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '"' || byte == '\\') {
                out += '\\';
                out += char(byte);
            } else if (byte == '\n') {
                out += "\\n";
            } else if (byte == '\t') {
                out += "\\t";
            } else if (byte < 0x20 || byte == 0x7f) {
                const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += char(byte);
            }
            ++i;
            continue;
        }
        // The lead byte tells the length: 0xC3 gives 2, 0xE2 gives 3. Bytes 0x80 to 0xC1 give 0,
        // since they continue a character or could only start an overlong form.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        // The length is checked before the continuation bytes are read, so a character cut off at
        // the end reads nothing past it.
        bool whole = length > 0 && byte < 0xF5 && i + length <= text.size();
        for (std::size_t j = 1; whole && j < length; ++j)
            whole = (static_cast<unsigned char>(text[i + j]) & 0xC0) == 0x80;
        if (whole && length == 3) { // no overlong forms, no surrogates
            const auto next = static_cast<unsigned char>(text[i + 1]);
            whole = !(byte == 0xE0 && next < 0xA0) && !(byte == 0xED && next >= 0xA0);
        }
        if (whole && length == 4) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            // Below 0x90 after 0xF0 is overlong; from 0x90 after 0xF4 lies beyond U+10FFFF.
            whole = !(byte == 0xF0 && next < 0x90) && !(byte == 0xF4 && next >= 0x90);
        }
        if (whole) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\ufffd";
            // Only one byte is skipped, so a valid character right after a broken one survives.
            ++i;
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value)
{
    const std::string text = formatShortest(value);
    // JSON has no NaN or infinity.
    return text.empty() ? "null" : text;
}

std::string jsonNumbers(const std::vector<double>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + jsonNumber(values[i]);
    return out + "]";
}

std::string jsonNumbers(const std::vector<std::optional<double>>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + (values[i] ? jsonNumber(*values[i]) : std::string("null"));
    return out + "]";
}

std::string jsonTexts(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + jsonString(texts[i]);
    return out + "]";
}
