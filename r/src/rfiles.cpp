/*
 * Reads files and folders given by path into an InputsRead. readPaths hands each file to readOne,
 * which takes a .json file as a saved session, then tries the text as Mplus output, and only then
 * as a table. An output may lead on to a file of posteriors beside it, which readSaveFile adds
 * before the output is judged. Exceptions are caught file by file, so one that fails leaves a
 * problem line and the rest are still read.
 */
#include "rfiles.h"

#include "inputlimits.h"
#include "mplusoutput.h"
#include "posteriors.h"
#include "sessionformat.h"
#include "textlines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Compared from the back, with only the file's name lowered: "RUN.OUT" ends with ".out", but an
// ending passed in capitals would match nothing. The size test keeps the walk inside a name
// shorter than the ending.
bool endsWith(const fs::path& path, std::string_view ending)
{
    const std::string name = path.filename().string();
    return name.size() >= ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), name.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Why a path cannot be read as a file, or nothing.
std::string unreadable(const fs::path& path)
{
    std::error_code error;
    // Follows links, so a link to a regular file passes. The error code keeps a failure from
    // throwing.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status))
        return "cannot be read (" + std::string(std::strerror(ENOENT)) + ")";
    if (!fs::is_regular_file(status))
        return notARegularFileReason(fs::is_directory(status));
    return {};
}

// The whole file, up to `largest` bytes; the problem where it cannot be read.
std::string readWhole(const fs::path& path, std::int64_t largest, std::string& problem)
{
    std::error_code error;
    // The size is asked first, so a file over the limit is refused before memory is set aside for
    // it.
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > std::uintmax_t(largest)) {
        problem = tooLargeToRead(std::int64_t(size));
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        return {};
    }
    std::string bytes(error ? 0 : std::size_t(size), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // Trims the buffer to what arrived: a file that shrank from 100 bytes to 80 since its size was
    // asked gives 80, not 20 zero bytes more.
    bytes.resize(std::size_t(in.gcount()));
    if (in.bad())
        problem = "cannot be read to its end";
    return bytes;
}

void readSaveFile(const fs::path& output, MplusReading& reading)
{
    const std::string name = saveFileName(reading);
    const fs::path path = output.parent_path() / name;
    std::error_code error;
    // An empty name must not be looked up: joined to the folder it gives the folder itself, which
    // exists.
    const bool beside = !name.empty() && fs::exists(path, error);
    // The code below reads the columns of reading.saveFile, so it may be reached only where the
    // output describes such a file.
    if (saveFileWanting(reading, beside ? "" : "is not beside the output"))
        return;
    if (const std::string problem = unreadable(path); !problem.empty()) {
        saveFileWanting(reading, problem);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        saveFileWanting(reading, "cannot be read (" + std::string(std::strerror(errno)) + ")");
        return;
    }
    PosteriorPieces pieces{PosteriorReader(reading.saveFile->columns)};
    std::string piece(PosteriorPieces::pieceSize, '\0');
    // The last read usually fails for want of a full piece but still delivers bytes, which
    // gcount() catches. With pieces of 100, a file of 250 comes as 100, 100 and 50; the next read
    // gives 0 and ends the loop.
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0) {
        if (!pieces.add(std::string_view(piece.data(), std::size_t(in.gcount())))) {
            saveFileWanting(reading, pieces.problem());
            return;
        }
    }
    useSaveFile(reading, name, pieces.finish());
}

void readOne(const fs::path& path, const std::string& name, const TableOptions& options,
             bool posteriorsGiven, const SettingNames& names, InputsRead& inputs)
{
    if (const std::string problem = unreadable(path); !problem.empty())
        return inputs.problems.push_back(name + ": " + problem);
    std::string problem;
    if (endsWith(path, ".json")) { // a session, as the desktop saves it
        const std::string bytes = readWhole(path, std::int64_t(largestSession), problem);
        if (!problem.empty())
            return inputs.problems.push_back(name + ": " + problem);
        SessionRead session = readSessionText(bytes, name);
        if (!session.problem.empty())
            return inputs.problems.push_back(session.problem);
        inputs.models.insert(inputs.models.end(), session.candidates.begin(),
                             session.candidates.end());
        return;
    }
    const std::string text = readWhole(path, largestInput, problem);
    if (!problem.empty())
        return inputs.problems.push_back(name + ": " + problem);
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // The text already read serves both attempts, so a table is not opened a second time.
    MplusReading mplus = readMplusOutput(text, path.filename().string(),
                                         error ? std::string() : absolute.parent_path().string());
    readSaveFile(path, mplus);
    // A file named as an output is one, or it is named as none: never a table.
    if (mplus.read() || mplus.mplus || endsWith(path, ".out")) {
        if (mplus.read())
            inputs.models.push_back(*mplus.model);
        // For an output that gave a model the lines are remarks beside it; for one that did not,
        // they are the reason.
        auto& lines = mplus.read() ? inputs.warnings : inputs.problems;
        for (const std::string& line : outputFileLines(name, mplus))
            lines.push_back(line);
        return;
    }
    // Copied because the options are shared by all the paths; only the source differs.
    TableOptions named = options;
    named.source = name;
    takeTable(name, readFitTable(text, named), posteriorsGiven, names, inputs);
}

} // namespace

void readPaths(const std::vector<std::string>& paths, const TableOptions& options,
               bool posteriorsGiven, const SettingNames& names, InputsRead& inputs)
{
    for (const std::string& given : paths) {
        const fs::path path(given);
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            try {
                readOne(path, given, options, posteriorsGiven, names, inputs);
            } catch (const std::exception& failure) {
                inputs.problems.push_back(given + ": " + readingFailure(failure));
            }
            continue;
        }
        std::vector<fs::path> outputs;
        // Looks at the folder itself, not at folders inside it, and passes over files with other
        // endings.
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
            if (entry.is_regular_file(error) && endsWith(entry.path(), ".out"))
                outputs.push_back(entry.path());
        }
        // The iterator's order is unspecified, and models are numbered by their place, so sorting
        // keeps the numbers the same from run to run. Paths sort as text: run10.out comes before
        // run2.out.
        std::sort(outputs.begin(), outputs.end());
        if (outputs.empty())
            inputs.problems.push_back(given + ": holds no .out files");
        for (const fs::path& output : outputs) {
            try {
                // Named by its full path, since the path given names only the folder.
                readOne(output, output.string(), options, posteriorsGiven, names, inputs);
            } catch (const std::exception& failure) {
                inputs.problems.push_back(output.string() + ": " + readingFailure(failure));
            }
        }
    }
}
