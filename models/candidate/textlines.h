#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small pieces of reading outside text, shared by the readers.

// Without white space at either end.
std::string_view trim(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);
// The lines of a text, "\n", "\r\n" or "\r" ended; the last may have no end. A
// UTF-8 byte order mark before the first, as spreadsheets write it, is no part of it.
std::vector<std::string_view> linesOf(std::string_view text);
std::string_view withoutByteOrderMark(std::string_view text);
// What ends a text's lines: '\n' (with or without a '\r' before it), or '\r'
// where the text has no '\n' at all.
char lineEndOf(std::string_view text);
// Text in UTF-16 (a byte order mark, or NUL bytes among its first characters),
// which the readers do not read: they name the encoding instead.
bool isUtf16(std::string_view text);
// A header or name as it is compared: lower case, white space at the ends
// dropped and inside it one space, however many there were.
std::string folded(std::string_view text);
// The words of a line, between runs of spaces and tabs.
std::vector<std::string_view> wordsOf(std::string_view line);
// The texts one after another, the separator between each two.
std::string joined(const std::vector<std::string>& texts, std::string_view separator);
// The text with its control characters (C0, DEL and C1) shown as escapes such
// as "\x1b", as ls and git show them: a terminal runs them otherwise. Line
// ends are kept where keepLineEnds.
std::string visibleControls(std::string_view text, bool keepLineEnds = false);
// The text with each byte that is no part of a valid UTF-8 sequence shown as
// "\xff": file names on POSIX are bytes, and a name must be said as it is.
std::string invalidUtf8Escaped(std::string_view text);
