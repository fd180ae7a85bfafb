/*
 * Turns the paths a user names into a list of files to read, each with its kind, and notes a
 * problem for what could not be taken. named() adds a file at once or hands a folder to folder(),
 * which gathers the tree through into() and take(), calling each other, and only then chooses
 * between outputs with tables and shards. One Walker serves the whole call, since its sets of real
 * paths carry over between named paths.
 */
#include "studywalk.h"

#include "inputlimits.h"
#include "textlines.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

std::string shownPath(const fs::path& path)
{
    return visibleControls(invalidUtf8Escaped(path.string()));
}

namespace {

// "run1.OUT" gives ".out", while a file named just ".csv" has no extension and gives an empty
// text.
std::string lowerExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values other than EOF, which bytes above 127 can be
    // where char is signed, hence the cast.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Output is the fallback rather than a match: "m.out", "m.dat" and "m" all get it, so walkedFor()
// has to test .out itself.
StudyFileKind kindOfName(const fs::path& path)
{
    const std::string extension = lowerExtension(path);
    if (extension == ".jsonl")
        return StudyFileKind::shard;
    if (extension == ".csv" || extension == ".tsv" || extension == ".txt" || extension == ".md")
        return StudyFileKind::table;
    return StudyFileKind::output;
}

// Whether a walk reads a file of this name: outputs, tables and shards, never data files.
bool walkedFor(const fs::path& path)
{
    return lowerExtension(path) == ".out" || kindOfName(path) != StudyFileKind::output;
}

std::string reasonOf(const std::error_code& error)
{
    return error.message();
}

class Walker
{
public:
    explicit Walker(StudyWalk& walk) : walk_(walk) {}

    void named(const fs::path& path)
    {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (!fs::exists(status))
            return problem(path, error && error != std::errc::no_such_file_or_directory
                                     ? "cannot be read (" + reasonOf(error) + ")"
                                     : "cannot be read (no such file)");
        if (fs::is_directory(status))
            return folder(path);
        if (!fs::is_regular_file(status))
            return problem(path, notARegularFileReason(false));
        add(path, kindOfName(path));
    }

private:
    void problem(const fs::path& path, std::string text)
    {
        walk_.problems.push_back({shownPath(path), 0, std::move(text)});
    }

    // The real path of what is there, or none (and a problem said) where it cannot be had.
    std::optional<fs::path> realPath(const fs::path& path)
    {
        std::error_code error;
        fs::path real = fs::canonical(path, error);
        if (error) {
            problem(path, "cannot be read (" + reasonOf(error) + ")");
            return std::nullopt;
        }
        return real;
    }

    void add(const fs::path& path, StudyFileKind kind)
    {
        const std::optional<fs::path> real = realPath(path);
        // The first way to a file wins and its name sets the kind: where a.out links to b.csv,
        // naming a.out and then b.csv gives one output and no table.
        if (!real || !seenFiles_.insert(real->string()).second)
            return;
        walk_.files.push_back({path, shownPath(path), shownPath(*real), kind});
    }

    void folder(const fs::path& root)
    {
        const std::optional<fs::path> real = realPath(root);
        if (!real || !seenFolders_.insert(real->string()).second)
            return;
        std::vector<fs::path> found, shards;
        // A folder that already has a problem noted, say because it could not be listed, is not
        // also said to hold nothing.
        const std::size_t problemsBefore = walk_.problems.size();
        into(root, found, shards);
        if (found.empty() && shards.empty()) {
            if (walk_.problems.size() == problemsBefore)
                problem(root, "holds no Mplus output, fit table or shard's lines");
            return;
        }
        // Shards beside outputs are a run's own result saved in its study: not data.
        if (!found.empty()) {
            // Decided over the whole tree: 1 output and 3 shards in different subfolders give 1
            // file and 3 passed over.
            walk_.shardsPassedOver += shards.size();
            shards.clear();
        }
        std::vector<fs::path>& taken = found.empty() ? shards : found;
        std::sort(taken.begin(), taken.end());
        for (const fs::path& file : taken)
            add(file, kindOfName(file));
    }

    void into(const fs::path& folder, std::vector<fs::path>& found, std::vector<fs::path>& shards)
    {
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        if (error)
            return problem(folder, "cannot be listed (" + reasonOf(error) + ")");
        std::vector<fs::path> names;
        for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
            if (error)
                break;
            names.push_back(entries->path());
        }
        // The names read before the failure are still taken.
        if (error)
            problem(folder, "could not be listed whole (" + reasonOf(error) + ")");
        // Listing order is unspecified; sorting makes the order of problems repeatable, and also
        // which of two links to one folder is followed.
        std::sort(names.begin(), names.end());
        for (const fs::path& entry : names)
            take(entry, found, shards);
    }

    void take(const fs::path& entry, std::vector<fs::path>& found, std::vector<fs::path>& shards)
    {
        std::error_code error;
        fs::file_status status = fs::symlink_status(entry, error);
        if (error)
            return problem(entry, "cannot be read (" + reasonOf(error) + ")");
        if (fs::is_symlink(status)) {
            status = fs::status(entry, error);
            if (!fs::exists(status)) {
                // A link x.dat whose target is missing is skipped silently, but m.out is reported;
                // other failures, such as links in a circle, are reported whatever the name.
                if (walkedFor(entry) || error != std::errc::no_such_file_or_directory)
                    problem(entry, "is a symbolic link to nothing that can be read, so it is "
                                   "not read");
                return;
            }
        }
        // Tested before the name, so a folder called "old.out" is walked.
        if (fs::is_directory(status)) {
            // Followed once by its real path: a loop, or a folder met before, adds nothing.
            const std::optional<fs::path> real = realPath(entry);
            if (real && seenFolders_.insert(real->string()).second)
                into(entry, found, shards);
            return;
        }
        // The name is tested before the type, so a pipe called x.dat counts as passed over.
        if (!walkedFor(entry)) {
            ++walk_.passedOver;
            return;
        }
        if (!fs::is_regular_file(status))
            return problem(entry, notARegularFileReason(false));
        (kindOfName(entry) == StudyFileKind::shard ? shards : found).push_back(entry);
    }

    StudyWalk& walk_;
    std::set<std::string> seenFiles_, seenFolders_;
};

} // namespace

StudyWalk walkStudy(const std::vector<fs::path>& named)
{
    StudyWalk walk;
    Walker walker(walk);
    for (const fs::path& path : named)
        walker.named(path);
    return walk;
}
