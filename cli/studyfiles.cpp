/*
 * Finds a study's files, reads them on several threads and turns them into one decision per data
 * set. studyFiles expands folders into a list, from which the workers of StudyReader draw files
 * one at a time. Models from Mplus outputs and tables are gathered under a key of condition,
 * replication and data set, because the models of one data set may lie in many files; a shard's
 * lines arrive already decided. Once the workers have been joined, decisions() decides each
 * gathered data set and appends the shards'. Problems and warnings collect in the shared
 * StudyReading under a mutex.
 */
#include "studyfiles.h"

#include "inputfiles.h"
#include "mplusoutput.h"
#include "number.h"
#include "selectionreport.h"
#include "textlines.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

PathPattern pathPattern(const QString& pattern)
{
    PathPattern result;
    // The match must start at a folder boundary, so "n{n}" cannot begin in the middle of a name.
    // The group does not capture, which leaves group 1 to the first field.
    QString expression = QStringLiteral("(?:^|/)");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('{')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('}'), i);
            const QString field = close < 0 ? QString() : pattern.mid(i + 1, close - i - 1).trimmed();
            // Refuses a brace that is never closed, an empty name such as "{}", and a name with a
            // slash in it.
            if (field.isEmpty() || field.contains(QLatin1Char('/'))) {
                result.problem = QStringLiteral("--path names fields as {name}: \u201c%1\u201d "
                                                "has one that is not.")
                                     .arg(pattern);
                return result;
            }
            result.fields << field;
            // A field takes at least one character and never crosses a slash. It takes as few as
            // it can, so "{a}_{b}" splits "x_y_z" into "x" and "y_z".
            expression += QStringLiteral("([^/]+?)");
            // The loop's own step then moves past the closing brace.
            i = close;
        } else if (c == QLatin1Char('*')) {
            expression += QStringLiteral("[^/]*");
        } else {
            // Escaped so that a dot in the pattern matches only a dot, not any character.
            expression += QRegularExpression::escape(QString(c));
        }
    }
    result.expression = QRegularExpression(expression + QLatin1Char('$'));
    if (!result.expression.isValid())
        result.problem = QStringLiteral("--path \u201c%1\u201d cannot be used: %2")
                             .arg(pattern, result.expression.errorString());
    return result;
}

namespace {

enum class FileKind { output, table, shard };

// Only the last suffix counts, so "fit.out.csv" is a table. Every unknown suffix falls to Mplus
// output, which lets a file named on the command line have any ending.
FileKind kindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jsonl"))
        return FileKind::shard;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("tsv") ||
        suffix == QLatin1String("txt") || suffix == QLatin1String("md"))
        return FileKind::table;
    return FileKind::output;
}

// Stricter than kindOf: in a folder, an unknown suffix is passed over instead of being taken for
// an Mplus output, which keeps the study's data files out.
bool walkedFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("out") || kindOf(path) != FileKind::output;
}

} // namespace

// Files named directly are kept whatever their suffix, and only folders are filtered. Missing
// paths and folders without a match become problems, and the rest of the list still goes on.
QStringList studyFiles(const QStringList& paths, std::vector<std::string>& problems)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            QStringList found;
            QDirIterator walk(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (walk.hasNext()) {
                const QString file = walk.next();
                if (walkedFor(file))
                    found << file;
            }
            if (found.isEmpty())
                problems.push_back(path.toStdString() +
                                   ": holds no Mplus output, fit table or shard's lines");
            // A directory walk has no promised order; sorting gives the same list on every file
            // system.
            found.sort();
            files << found;
        } else if (!info.exists()) {
            problems.push_back(path.toStdString() + ": cannot be read (no such file)");
        } else {
            files << path;
        }
    }
    return files;
}

namespace {

// The texts of a model that its data set's decisions need, packed in one
// string: a study of a hundred thousand models keeps a few megabytes.
constexpr std::array packed{&Candidate::label,      &Candidate::n,     &Candidate::k,
                            &Candidate::bic,        &Candidate::entropy, &Candidate::ll,
                            &Candidate::parameters, &Candidate::sabic, &Candidate::aic,
                            &Candidate::smallestClass, &Candidate::lmrP, &Candidate::blrtP};
// A control character that fit values are not expected to hold; pack turns any that occur into
// spaces, so that the split stays right.
constexpr char separator = '\x1f';

std::string pack(const Candidate& model)
{
    std::string text;
    for (const auto field : packed) {
        std::string value = model.*field;
        std::replace(value.begin(), value.end(), separator, ' ');
        text += value;
        // A separator follows every value, the last one too, so empty values keep their place.
        text += separator;
    }
    return text;
}

// The reverse of pack: each step takes the text up to the next separator and drops both. A text
// starting with "A", "500" and "3" gives the label, n and k. The data set's name is passed in
// because it is stored once for all its models.
Candidate unpack(std::string_view text, const std::string& dataSet)
{
    Candidate model;
    model.dataSet = dataSet;
    for (const auto field : packed) {
        const std::size_t end = text.find(separator);
        model.*field = std::string(text.substr(0, end));
        text.remove_prefix(std::min(text.size(), end + 1));
    }
    return model;
}

// A data set while its files are read.
struct Gathering
{
    Condition condition;
    std::string id;
    // Taken from the first file or row that opens the data set.
    std::optional<std::int64_t> trueK;
    // One model with the flag is enough to set it for the whole data set, and nothing clears it
    // again.
    bool notReplicated = false, notTerminated = false;
    std::vector<std::string> models; // packed
};

// What a file's path names: its condition, replication and true K.
struct PathFields
{
    // Stays true when no pattern was given, so that every file is then read.
    bool matched = true;
    Condition condition;
    std::string rep;
    std::optional<std::int64_t> trueK;
    // The text as captured, kept so that read() can tell a true K that is no number from a path
    // that names none.
    std::string trueKText;
};

PathFields fieldsOf(const PathPattern& pattern, const QString& path)
{
    PathFields fields;
    // Without --path the expression is the default one, with an empty pattern, which would match
    // every path and capture nothing.
    if (!pattern.expression.isValid() || pattern.expression.pattern().isEmpty())
        return fields;
    const QRegularExpressionMatch match =
        pattern.expression.match(QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()));
    if (!match.hasMatch()) {
        fields.matched = false;
        return fields;
    }
    for (qsizetype i = 0; i < pattern.fields.size(); ++i) {
        const QString& name = pattern.fields[i];
        const std::string value = match.captured(int(i + 1)).toStdString();
        if (name == QLatin1String("rep"))
            fields.rep = value;
        else if (name == QLatin1String("true_k")) {
            fields.trueKText = value;
            fields.trueK = readWholeCount(value).value;
        } else if (name != QLatin1String("K") && name != QLatin1String("k"))
            fields.condition.emplace_back(name.toStdString(), value);
    }
    return fields;
}

// The control characters keep the parts apart: without them, replication "1" with data set "12"
// and replication "11" with data set "2" would both end in "112". Fields enter in the order given,
// so one data set must always present its condition in the same order.
std::string keyOf(const Condition& condition, const std::string& rep, const std::string& id)
{
    std::string key;
    for (const auto& [field, value] : condition)
        key += field + '=' + value + '\x1d';
    return key + '\x1e' + rep + '\x1e' + id;
}

// Reads a file whole into the buffer, or says why it cannot.
std::string readBytes(const QString& path, std::string& buffer)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return "cannot be read";
    // The caller hands in the same buffer for each file, so its storage can be used again. Views
    // into it hold only until the next read.
    buffer.clear();
    char piece[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
        buffer.append(piece, got);
        // Checked after every piece, so a huge file is given up at most one piece beyond the limit
        // instead of filling memory.
        if (buffer.size() > std::size_t(largestInput)) {
            std::fclose(file);
            return "is too large to read (Tarnex reads files up to 64 MB)";
        }
    }
    // Asked before fclose, after which the handle may no longer be used. A read error and the end
    // of the file both end the loop above, and only this tells them apart.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "cannot be read" : std::string();
}

// Shared by the workers. mutex_ guards gathered_, shards_ and what is written to study_, while the
// options in study_ are read without it and must not change during the reading. Parsing happens
// outside the lock, so that the threads only wait for each other while storing results.
class StudyReader
{
public:
    StudyReader(const QStringList& files, StudyReading& study) : files_(files), study_(study) {}

    void work()
    {
        std::string buffer;
        // Each fetch of next_ gives an index to one worker only. With three files and two workers,
        // they take 0 and 1, whoever finishes first takes 2, and each stops on drawing an index
        // past the end.
        for (std::size_t i = next_++; i < std::size_t(files_.size()); i = next_++) {
            read(files_[qsizetype(i)], buffer);
            // Counted whether or not the file could be used, since the progress loop waits for
            // this to reach the number of files.
            ++done_;
        }
    }

    std::size_t done() const { return done_; }

    // Takes no lock and empties what was gathered, so it may be called once, after the workers
    // have been joined.
    std::vector<DataSetDecision> decisions()
    {
        std::vector<DataSetDecision> all;
        all.reserve(gathered_.size() + shards_.size());
        // The map is sorted by key, so these decisions come in the same order whichever thread
        // read what. The order is that of text: n=1000 comes before n=500.
        for (auto& [key, dataSet] : gathered_) {
            std::vector<Candidate> models;
            for (const std::string& model : dataSet.models)
                models.push_back(unpack(model, dataSet.id));
            // Frees the packed models as soon as they are unpacked, so that memory falls as the
            // decisions grow.
            dataSet.models = {};
            DataSetDecision decision = decideDataSet(dataSet.condition, dataSet.id, dataSet.trueK,
                                                     models, study_.asked);
            decision.notReplicated = dataSet.notReplicated;
            decision.notTerminated = dataSet.notTerminated;
            all.push_back(std::move(decision));
        }
        for (DataSetDecision& decision : shards_)
            all.push_back(std::move(decision));
        return all;
    }

private:
    // Locks for itself, and std::mutex is not recursive: code that already holds mutex_ must add
    // to study_.problems directly, as readOutput and readTable do.
    void problem(std::string text)
    {
        const std::lock_guard lock(mutex_);
        study_.problems.push_back(std::move(text));
    }

    void read(const QString& path, std::string& buffer)
    {
        const std::string name = path.toStdString();
        const PathFields fields = fieldsOf(study_.pattern, path);
        // A path outside the pattern is a warning, which leaves the exit status alone, while a bad
        // {true_k} below is a problem. Both are settled before the file is opened.
        if (!fields.matched) {
            const std::lock_guard lock(mutex_);
            study_.warnings.push_back(name + ": its path does not match --path, so it is not read");
            return;
        }
        if (!fields.trueKText.empty() && !fields.trueK)
            return problem(name + ": {true_k} in its path is \u201c" + fields.trueKText +
                           "\u201d, not a number of classes");
        if (const std::string failed = readBytes(path, buffer); !failed.empty())
            return problem(name + ": " + failed);
        switch (kindOf(path)) {
        case FileKind::shard:
            // The path's fields are not passed on, because a shard's lines bring their own
            // conditions.
            return readShard(name, buffer);
        case FileKind::table:
            return readTable(name, buffer, fields);
        case FileKind::output:
            return readOutput(path, buffer, fields);
        }
    }

    void readShard(const std::string& name, std::string_view text)
    {
        std::vector<std::string> problems;
        std::vector<DataSetDecision> read = readDataSetLines(text, problems);
        const std::lock_guard lock(mutex_);
        // Lines with a problem are reported, and the remaining decisions of the shard are still
        // kept.
        for (const std::string& line : problems)
            study_.problems.push_back(name + ": " + line);
        for (DataSetDecision& decision : read)
            shards_.push_back(std::move(decision));
    }

    void readOutput(const QString& path, std::string_view text, const PathFields& fields)
    {
        const QFileInfo info(path);
        const std::string name = path.toStdString();
        const std::string folder = info.absolutePath().toStdString();
        const MplusReading reading = readMplusOutput(text, info.fileName().toStdString(), folder);
        if (!reading.mplus)
            return problem(name + ": " + reading.problem);
        // An output that names no data file is grouped by its folder, so the models of one folder
        // are then compared as one data set.
        const std::string id = reading.dataSet.empty() ? folder : reading.dataSet;
        // This searches the wording of the reader's message, so the two must change together.
        // Otherwise a broken-off run would be listed as an unread input and change the exit
        // status.
        const bool ended = reading.problem.find("did not terminate normally") != std::string::npos;
        const std::lock_guard lock(mutex_);
        // Opened before the check below, so a data set whose models all broke off still appears,
        // flagged, instead of vanishing from the counts.
        Gathering& dataSet = gathering(keyOf(fields.condition, fields.rep, id), fields.condition, id,
                                       fields.trueK);
        if (!reading.read()) {
            // An estimation that broke off leaves its K missing, and the data set flagged.
            if (ended)
                dataSet.notTerminated = true;
            else
                study_.problems.push_back(name + ": " + reading.problem);
            return;
        }
        dataSet.models.push_back(pack(*reading.model));
        dataSet.notTerminated = dataSet.notTerminated || !reading.terminatedNormally;
        dataSet.notReplicated = dataSet.notReplicated || reading.notReplicated;
    }

    void readTable(const std::string& name, std::string_view text, const PathFields& fields)
    {
        // A copy for each table, because the source differs per file and other threads read the
        // shared options at the same time.
        TableOptions options = study_.tableOptions;
        options.source = name;
        options.keptColumns = study_.conditionColumns;
        // Asked of every table but never required: its absence is passed over below and only tells
        // that the table has no true K of its own.
        options.keptColumns.push_back("true_k");
        const TableReading reading = readFitTable(text, options);
        std::vector<std::string> problems;
        for (const Unsettled& question : reading.unsettled()) {
            // A doubtful column is a problem only while its meaning is unproven; the message then
            // offers both readings as options ready to copy.
            if (question.kind == Unsettled::columnMeaning && !question.proven) {
                const ColumnReading& column = reading.columns[question.column];
                problems.push_back(name + ": column \u201c" + column.header + "\u201d " + column.why +
                                   "; settle it with --column \"" + column.header + "=" +
                                   meaningName(column.meaning) + "\" or --column \"" +
                                   column.header + "=" + meaningName(column.alternative) + "\"");
            } else if (question.kind == Unsettled::decimalMark) {
                problems.push_back(name + ": " + reading.decimalMarkReadings +
                                   "; say which with --decimal-comma or --decimal-point");
            }
        }
        for (const std::string& missing : reading.keptMissing) {
            if (missing != "true_k")
                problems.push_back(name + ": has no column \u201c" + missing + "\u201d (--condition)");
        }
        std::vector<std::string> lacking = reading.missing;
        // Entropy may be missing without the table being refused.
        std::erase(lacking, std::string(meaningName(ModelColumn::entropy)));
        if (!lacking.empty()) {
            std::string list;
            for (const std::string& quantity : lacking)
                list += (list.empty() ? "" : ", ") + quantity;
            problems.push_back(name + ": no column gives " + list);
        }
        if (!reading.bicScaleConflict.empty())
            problems.push_back(name + ": " + reading.bicScaleConflict);
        // The column is there exactly when the reader does not list it among the kept columns it
        // missed.
        const bool trueKColumn =
            std::find(reading.keptMissing.begin(), reading.keptMissing.end(), "true_k") ==
            reading.keptMissing.end();
        const std::lock_guard lock(mutex_);
        // Only noted here; runSelection turns it into a usage error once all threads are done.
        if (trueKColumn && (study_.trueKGiven || fields.trueK))
            study_.trueKClash = true;
        for (std::string& line : problems)
            study_.problems.push_back(std::move(line));
        // The texts were moved out above, but the vector keeps its length, so this still tells
        // whether the table had problems. Such a table is refused whole.
        if (!problems.empty())
            return;
        // A row that could not be read is reported with its line, as in "study.csv:14: ...", and
        // the other rows are still used.
        for (const RowProblem& row : reading.problems)
            study_.problems.push_back(name + ":" + std::to_string(row.line) + ": " + row.reason);
        for (std::size_t row = 0; row < reading.rows.size(); ++row) {
            // rows and kept run in parallel: the same index gives a model and the values of its
            // condition columns.
            const Candidate& model = reading.rows[row];
            // Without a column naming it, the table is one data set in each condition.
            StudyPlace place = studyPlaceOf(model, reading.kept[row], study_.conditionColumns,
                                            fields.condition, fields.rep.empty() ? name : fields.rep,
                                            fields.trueK, trueKColumn);
            if (!place.problem.empty())
                study_.problems.push_back(name + ": " + place.problem);
            // The file's name enters the key only where it stands in for the data set's name, so
            // rows of one data set spread over several tables come together.
            Gathering& dataSet = gathering(keyOf(place.condition, fields.rep, place.dataSet),
                                           place.condition, place.dataSet, place.trueK);
            dataSet.models.push_back(pack(model));
        }
    }

    // The caller must hold mutex_. Only the first call for a key stores the condition, name and
    // true K; later calls get the existing entry and their values are ignored. The reference stays
    // good while others are added, since a map does not move its entries.
    Gathering& gathering(const std::string& key, const Condition& condition, const std::string& id,
                         std::optional<std::int64_t> trueK)
    {
        auto [at, added] = gathered_.try_emplace(key);
        if (added) {
            at->second.condition = condition;
            at->second.id = id;
            at->second.trueK = trueK;
        }
        return at->second;
    }

    // Both are references, so the list and the study must outlive the reader.
    const QStringList& files_;
    StudyReading& study_;
    std::atomic<std::size_t> next_{0}, done_{0};
    std::mutex mutex_;
    std::map<std::string, Gathering> gathered_;
    std::vector<DataSetDecision> shards_;
};

} // namespace

std::vector<DataSetDecision> readStudy(const QStringList& files, StudyReading& study,
                                       unsigned threads, bool progress)
{
    StudyReader reader(files, study);
    std::vector<std::thread> workers;
    // Never more threads than files and never fewer than one: 8 threads for 3 files become 3, and
    // an empty list still gets one, which finishes at once.
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(std::max<qsizetype>(1, files.size()))));
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&reader] { reader.work(); });
    if (progress) {
        // A line on the terminal, written over as the files are read.
        while (reader.done() < std::size_t(files.size())) {
            std::fprintf(stderr, "\rtarnex-cli: %zu of %lld files read", reader.done(),
                         static_cast<long long>(files.size()));
            std::fflush(stderr);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // Pads an empty text to 60 columns, which blanks the progress line, and returns the cursor
        // to its start for what is printed next.
        std::fprintf(stderr, "\r%60s\r", "");
    }
    for (std::thread& worker : workers)
        worker.join();
    return reader.decisions();
}
