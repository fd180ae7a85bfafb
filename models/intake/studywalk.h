#pragma once

#include "diagnostic.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The files of a simulation study found among the paths a user names: folders
// walked through, every file once however it was reached, and every folder or
// entry that could not be taken named with its reason.

enum class StudyFileKind { output, table, shard };

struct StudyFile
{
    std::filesystem::path path; // as reached, bytes as they are
    std::string shown;          // as reached, for the user (shownPath)
    std::string real;           // its real path, shown: what the file is, whatever the way to it
    StudyFileKind kind = StudyFileKind::output;
};

struct StudyWalk
{
    std::vector<StudyFile> files; // in the order named, each folder's sorted by path
    std::vector<Diagnostic> problems;
    std::size_t passedOver = 0; // files of other kinds (data files, notes) not read, by design
    // Shards' lines (.jsonl) inside folders that hold outputs or tables: never
    // read there, since a shard saved beside its study would count it twice.
    std::size_t shardsPassedOver = 0;
};

// A file named is read whatever its name (a .jsonl as a shard, .csv, .tsv, .txt
// and .md as tables, anything else as an output); a folder gives its .out files
// and tables, or its shards where it holds neither. A symlinked folder inside
// a walked one is followed once, by its real path: a loop, or a folder reached
// again, adds nothing.
StudyWalk walkStudy(const std::vector<std::filesystem::path>& named);

// A path for the user: its bytes where they are UTF-8, others as "\xff", and
// control characters escaped as a terminal should see them.
std::string shownPath(const std::filesystem::path& path);
