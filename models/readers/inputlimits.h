#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>

// What every surface that reads files refuses, and how it says so.

// Far beyond any Mplus output or fit table; larger input is refused, not read.
inline constexpr std::int64_t largestInput = 64LL * 1024 * 1024;

// "is too large to read (80 MB; Tarnex reads files up to 64 MB)", the size
// where it is known beforehand.
inline std::string tooLargeToRead(std::optional<std::int64_t> bytes = std::nullopt)
{
    return "is too large to read (" +
           (bytes ? std::to_string(*bytes / (1024 * 1024)) + " MB; " : std::string()) +
           "Tarnex reads files up to 64 MB)";
}

// Why a path that is there is not read: a folder, or a FIFO, device or socket,
// which would block the reading until someone writes to it.
inline std::string notARegularFileReason(bool folder)
{
    return folder ? "is a folder, so it is not read"
                  : "is not a regular file (a FIFO, device or socket), so it is not read";
}

// Why a reading failed where nothing should fail (memory, above all): the file
// is named with it, and the other files are read. Readers of many files catch
// what escapes one of them and say this.
inline std::string readingFailure(const std::exception& failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&failure))
        return "could not be read: it would take more memory than there is";
    return std::string("could not be read: ") + failure.what();
}
