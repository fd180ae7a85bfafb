/*
 * Reads the files of a simulation study and arrives at decisions by data set, or at a counted
 * table. In readStudy, worker threads share one StudyReader: each file's models are filed under a
 * key of condition, replication and data set, and once the threads have joined, the groups are
 * decided, joined by the shards' decisions and stripped of repeats. countShards takes shards alone
 * and keeps no decisions list: it settles the options from the headers, then counts each line into
 * a TallyBook as it is read. What goes wrong with a file is collected in the study's problems and
 * warnings, so one bad file does not stop the others.
 */
#include "studyfiles.h"

#include "inputfiles.h"
#include "inputlimits.h"
#include "mplusoutput.h"
#include "number.h"
#include "selectionreport.h"
#include "tally.h"
#include "textlines.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <unordered_map>
#include <thread>

// Builds the regular expression for --path, one capture group for each {name}, in the order of
// result.fields. Anchored at a slash or the start and at the end, the pattern has to cover whole
// trailing parts of a path: n{n}/rep{rep}.out on /sim/n500/rep12.out gives n = 500 and rep = 12,
// while /sim/run500/rep12.out does not match. On failure problem is set; callers have to look at
// it before using the expression.
PathPattern pathPattern(const QString& pattern)
{
    PathPattern result;
    QString expression = QStringLiteral("(?:^|/)");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('{')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('}'), i);
            const QString field = close < 0 ? QString() : pattern.mid(i + 1, close - i - 1).trimmed();
            // An unclosed brace leaves the field empty too, so {rep, {} and {a/b} all end here. A
            // name with a slash could not be met anyway, as a field captures within one folder or
            // file name.
            if (field.isEmpty() || field.contains(QLatin1Char('/'))) {
                result.problem = QStringLiteral("--path names fields as {name}: \u201c%1\u201d "
                                                "has one that is not.")
                                     .arg(pattern);
                return result;
            }
            result.fields << field;
            // Lazy, so that the literal text after a field ends it as early as the rest of the
            // pattern allows; without a slash in the class, a field cannot run over into the next
            // folder.
            expression += QStringLiteral("([^/]+?)");
            i = close;
        } else if (c == QLatin1Char('*')) {
            expression += QStringLiteral("[^/]*");
        } else {
            // Escaped one character at a time, so a dot or a parenthesis in a path is literal.
            // This also keeps the group numbers in step with the fields, since no other capture
            // group can arise.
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

// The texts of a model that its data set's decisions need, packed in one
// string: a study of a hundred thousand models keeps a few megabytes.
constexpr std::array packed{&Candidate::label,      &Candidate::n,     &Candidate::k,
                            &Candidate::bic,        &Candidate::entropy, &Candidate::ll,
                            &Candidate::parameters, &Candidate::sabic, &Candidate::aic,
                            &Candidate::smallestClass, &Candidate::lmrP, &Candidate::blrtP,
                            &Candidate::source};
constexpr char separator = '\x1f';

// Writes the fields in the order of the packed array, each followed by the separator even when it
// is empty, so positions hold: a label "2c" with no n starts as "2c", separator, separator. A
// separator inside a value becomes a space, or every later field would shift by one on unpacking.
// The data set's name is not packed, since its models share it.
std::string pack(const Candidate& model)
{
    std::string text;
    for (const auto field : packed) {
        std::string value = model.*field;
        std::replace(value.begin(), value.end(), separator, ' ');
        text += value;
        text += separator;
    }
    return text;
}

// The inverse of pack, walking the same array, so a field added there is carried both ways. It
// expects text that pack made, with a separator after each field; the data set's name comes from
// the caller.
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

// A model while its data set's files are read, with what its file says of it.
struct GatheredModel
{
    std::string packed; // empty for an output that gave no model but flags its data set
    std::string file;   // its file's real path
    std::string folder; // an output's folder, for data sets that must be kept apart by it
    std::string shown;  // its file as the user reached it
    // Kept for each model and not for the data set, because keptApart may still split the models
    // into several data sets, and each part must carry only its own flags.
    bool notReplicated = false, notTerminated = false, cutShort = false;
};

// A data set while its files are read.
struct Gathering
{
    Condition condition;
    std::string id, rep;
    std::optional<std::int64_t> trueK;
    // Set once any Mplus output joins the data set; only then does keptApart consider splitting it
    // by folder.
    bool fromOutputs = false;
    std::vector<GatheredModel> models;
};

// What a file's path names: its condition, replication and true K.
struct PathFields
{
    // Stays true when no pattern is given, so that without --path every file is read.
    bool matched = true;
    Condition condition;
    std::string rep;
    std::optional<std::int64_t> trueK;
    // The text as found, kept beside the number so that a true K that is there but unusable can be
    // told from one the pattern does not name.
    std::string trueKText;
};

// Matches the file's absolute path, with forward slashes, so a pattern may name folders above the
// one the user typed. Fields other than rep, true_k, K and k become the condition. K is left out
// on purpose: were it part of the condition, the 2-class and 3-class models of one data set would
// land under different keys and never be compared.
PathFields fieldsOf(const PathPattern& pattern, const StudyFile& file)
{
    PathFields fields;
    if (!pattern.expression.isValid() || pattern.expression.pattern().isEmpty())
        return fields;
    // The overload with an error code does not throw; when the path cannot be made absolute, it is
    // matched as it was given.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file.path, error);
    const QRegularExpressionMatch match = pattern.expression.match(
        QDir::fromNativeSeparators(QString::fromStdString(shownPath(error ? file.path : absolute))));
    if (!match.hasMatch()) {
        fields.matched = false;
        return fields;
    }
    for (qsizetype i = 0; i < pattern.fields.size(); ++i) {
        const QString& name = pattern.fields[i];
        // Group 0 is the whole match, so field i is group i + 1.
        const std::string value = match.captured(int(i + 1)).toStdString();
        if (name == QLatin1String("rep"))
            fields.rep = value;
        else if (name == QLatin1String("true_k")) {
            fields.trueKText = value;
            fields.trueK = readWholeCount(value).value;
            // A number past the limit is dropped while its text stays, which is how read() comes
            // to report it rather than take the true K as not given.
            if (fields.trueK && *fields.trueK > largestStudyK)
                fields.trueK.reset();
        } else if (name != QLatin1String("K") && name != QLatin1String("k"))
            fields.condition.emplace_back(name.toStdString(), value);
    }
    return fields;
}

// Two models belong to one data set exactly when their keys are equal. The control characters keep
// the parts apart: without them, replication 1 of data set 23 and replication 12 of data set 3
// would both end in 123. The fields go in as they are ordered in the condition, so that order
// matters as well.
std::string keyOf(const Condition& condition, const std::string& rep, const std::string& id)
{
    std::string key;
    for (const auto& [field, value] : condition)
        key += field + '=' + value + '\x1d';
    return key + '\x1e' + rep + '\x1e' + id;
}

// Reads a file whole into the buffer, or says why it cannot.
std::string readBytes(const std::filesystem::path& path, std::string& buffer)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    // Clearing first lets one buffer serve file after file, and what the previous file left is
    // gone before the first piece comes in.
    buffer.clear();
    char piece[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) {
        buffer.append(piece, got);
        // Checked while reading and not from the file's size beforehand, so a file that grows or
        // reports no size is still stopped, at most one 64 KB piece past the limit.
        if (buffer.size() > std::size_t(largestInput)) {
            std::fclose(file);
            return tooLargeToRead();
        }
    }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it has to be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? "cannot be read" : std::string();
}

// The K of a packed model, for finding two that answer the same question.
std::pair<std::string, std::string> labelAndK(const std::string& packedModel)
{
    const Candidate model = unpack(packedModel, {});
    return {std::string(trim(model.label)), std::string(trim(model.k))};
}

// Shared by the worker threads while files are read, and used by one thread afterwards. The mutex
// guards the gathered data sets, the unmatched count and the study's problems, shards and clash
// flag; parsing is done outside it, so threads wait for each other only to file their results. The
// order is fixed: work() on each thread, join, then decisions() once, since it moves the gathered
// models out and takes no lock.
class StudyReader
{
public:
    StudyReader(const std::vector<StudyFile>& files, StudyReading& study)
        : files_(files), study_(study)
    {
    }

    // Run by each worker. The atomic counter hands every index to exactly one thread, and a thread
    // stops at the first index past the end. An exception is turned into a problem of its file
    // here, because one that left a thread's function would end the program.
    void work()
    {
        std::string buffer;
        for (std::size_t i = next_++; i < files_.size(); i = next_++) {
            try {
                read(files_[i], buffer);
            } catch (const std::exception& failure) {
                problem(files_[i].shown, 0, readingFailure(failure));
            }
            // Counted after a failure too: readStudy's progress loop waits until this reaches the
            // number of files and would otherwise never end.
            ++done_;
        }
    }

    std::size_t done() const { return done_; }

    // Decides the gathered data sets first, then appends those of the shards. origins_ grows in
    // step with the list, one entry a decision, because once() looks up by position where a
    // repeated data set came from.
    std::vector<DataSetDecision> decisions()
    {
        std::vector<DataSetDecision> all;
        std::size_t apartByFolder = 0;
        std::string apartExample;
        for (auto& [key, dataSet] : gathered_) {
            std::vector<Gathering> parts = keptApart(dataSet);
            if (parts.size() > 1) {
                // Counts the resulting data sets, not the ones that were split: one data file met
                // in three folders adds 3.
                apartByFolder += parts.size();
                apartExample = apartExample.empty() ? dataSet.id : apartExample;
            }
            for (Gathering& part : parts)
                all.push_back(decided(part));
        }
        if (apartByFolder > 0)
            study_.warnings.push_back(
                {"tarnex-cli", 0,
                 std::to_string(apartByFolder) + " data sets are kept apart by folder: outputs in "
                 "different folders name one data file (" + apartExample +
                 ") and repeat a K; name the replication with --path '...{rep}...'"});
        // The shards were sorted by name before this, so which of two repeats counts as the first
        // does not depend on the threads. A refused shard gives no decisions, whatever lines were
        // read from it.
        for (auto& [name, shard] : study_.shards) {
            if (!shard.refusal.empty())
                continue;
            for (DataSetDecision& decision : shard.dataSets) {
                origins_.push_back(name);
                all.push_back(std::move(decision));
            }
            shard.dataSets = {};
        }
        return once(std::move(all));
    }

private:
    // Takes the mutex itself, so it must not be called where the lock is already held: std::mutex
    // is not recursive. That is why the code that holds the lock adds to study_.problems directly.
    void problem(std::string source, std::size_t line, std::string text)
    {
        const std::lock_guard lock(mutex_);
        study_.problems.push_back({std::move(source), line, std::move(text)});
    }

    // Takes one file from its path to the reader for its kind. The checks on the path come first,
    // so a file that --path leaves out or whose true K is unusable is not even opened. The readers
    // get a view of the buffer, which is overwritten by the thread's next file, so nothing they
    // keep may point into it.
    void read(const StudyFile& file, std::string& buffer)
    {
        // A shard's lines carry their conditions: --path is for the files of a study.
        const PathFields fields =
            file.kind == StudyFileKind::shard ? PathFields{} : fieldsOf(study_.pattern, file);
        if (!fields.matched) {
            const std::lock_guard lock(mutex_);
            ++unmatched_;
            return;
        }
        if (!fields.trueKText.empty() && !fields.trueK)
            return problem(file.shown, 0, "{true_k} in its path is \u201c" + fields.trueKText +
                                              "\u201d, not a number of classes from 1 to 1,000");
        if (const std::string failed = readBytes(file.path, buffer); !failed.empty())
            return problem(file.shown, 0, failed);
        switch (file.kind) {
        case StudyFileKind::shard:
            return readShardFile(file, buffer);
        case StudyFileKind::table:
            return readTable(file, buffer, fields);
        case StudyFileKind::output:
            return readOutput(file, buffer, fields);
        }
    }

    void readShardFile(const StudyFile& file, std::string_view text)
    {
        ShardReading shard = readShard(text);
        const std::lock_guard lock(mutex_);
        for (const auto& [line, reason] : shard.problems)
            study_.problems.push_back({file.shown, line, reason});
        // The refused shard is still added to the list below, where its refusal text keeps
        // decisions() from using its data sets.
        if (!shard.refusal.empty())
            study_.problems.push_back({file.shown, 0, shard.refusal + "; none of it is counted"});
        study_.shards.emplace_back(file.shown, std::move(shard));
    }

    // Files one Mplus output under its data set. Four outcomes: a model was read and is packed;
    // the estimation did not end normally, and the output only flags the data set; the output is
    // cut short without a model, and again only flags it; or nothing usable was found, which is a
    // problem of the file.
    void readOutput(const StudyFile& file, std::string_view text, const PathFields& fields)
    {
        // This overload throws on failure; work() catches it and reports the file.
        const std::filesystem::path folderPath = std::filesystem::absolute(file.path).parent_path();
        const std::string folder = shownPath(folderPath);
        const MplusReading reading =
            readMplusOutput(text, shownPath(file.path.filename()), folder);
        if (!reading.mplus)
            return problem(file.shown, 0, reading.problem);
        // An output that names no data file takes its folder as its data set, so the outputs of
        // one folder are still compared with each other.
        const std::string id = reading.dataSet.empty() ? folder : reading.dataSet;
        // Found by the wording of the reader's problem text, so that wording and this search have
        // to change together. Otherwise a model that broke off would be reported as an unreadable
        // file and no longer flag its data set.
        const bool ended = reading.problem.find("did not terminate normally") != std::string::npos;
        GatheredModel model{{}, file.real, folder, file.shown};
        model.cutShort = reading.cutShort;
        if (reading.read()) {
            // Past the limit the whole output is dropped before it reaches the data set, so it
            // neither counts nor flags.
            if (std::string limit = kLimitProblem(reading.model->k); !limit.empty())
                return problem(file.shown, 0, limit);
            Candidate candidate = *reading.model;
            candidate.source = file.shown;
            model.packed = pack(candidate);
            model.notTerminated = !reading.terminatedNormally;
            model.notReplicated = reading.notReplicated;
        } else if (ended) {
            // An estimation that broke off leaves its K missing, and the data set flagged.
            model.notTerminated = true;
        } else if (!reading.cutShort) {
            return problem(file.shown, 0, reading.problem);
        }
        const std::lock_guard lock(mutex_);
        Gathering& dataSet = gathering(keyOf(fields.condition, fields.rep, id), fields.condition, id,
                                       fields.rep, fields.trueK);
        dataSet.fromOutputs = true;
        dataSet.models.push_back(std::move(model));
    }

    // Empty when K is within the limit, and also when it does not read as a whole number: this
    // looks only at size.
    static std::string kLimitProblem(const std::string& k)
    {
        const auto value = readWholeCount(k).value;
        return value && *value > largestStudyK ? pastStudyLimit("K", *value) : std::string();
    }

    // Files each row of a fit table as a model. What concerns the table as a whole, such as an
    // unsettled column, an unsettled decimal mark or a missing column, is collected first, so the
    // user sees it all in one run; any such problem keeps every row out. A problem with a single
    // row leaves the other rows in.
    void readTable(const StudyFile& file, std::string_view text, const PathFields& fields)
    {
        const std::string& name = file.shown;
        TableOptions options = study_.tableOptions;
        options.source = name;
        options.keptColumns = study_.conditionColumns;
        // Asked for in every table, so that a true K by row is found when there is one; its
        // absence is passed over below, unlike that of a --condition column.
        options.keptColumns.push_back("true_k");
        const TableReading reading = readFitTable(text, options);
        std::vector<std::string> problems;
        for (const Unsettled& question : reading.unsettled()) {
            if (question.kind == Unsettled::columnMeaning && !question.proven) {
                const ColumnReading& column = reading.columns[question.column];
                problems.push_back("column \u201c" + column.header + "\u201d " + column.why +
                                   "; settle it with --column \"" + column.header + "=" +
                                   meaningName(column.meaning) + "\" or --column \"" +
                                   column.header + "=" + meaningName(column.alternative) + "\"");
            } else if (question.kind == Unsettled::decimalMark) {
                problems.push_back(reading.decimalMarkReadings +
                                   "; say which with --decimal-comma or --decimal-point");
            }
        }
        for (const std::string& missing : reading.keptMissing) {
            if (missing != "true_k")
                problems.push_back("has no column \u201c" + missing + "\u201d (--condition)");
        }
        std::vector<std::string> lacking = reading.missing;
        // A table may lack entropy, so it is taken off the list before the rest is reported as
        // missing.
        std::erase(lacking, std::string(meaningName(ModelColumn::entropy)));
        if (!lacking.empty())
            problems.push_back("no column gives " + joined(lacking, ", "));
        if (!reading.bicScaleConflict.empty())
            problems.push_back(reading.bicScaleConflict);
        // The column was always asked for, so it is there exactly when it is not listed among the
        // missing.
        const bool trueKColumn =
            std::find(reading.keptMissing.begin(), reading.keptMissing.end(), "true_k") ==
            reading.keptMissing.end();
        const std::lock_guard lock(mutex_);
        // Set before the table can be turned away, so a true K given twice, by column and by
        // option or path, is known even when the table has other problems.
        if (trueKColumn && (study_.trueKGiven || fields.trueK))
            study_.trueKClash = true;
        for (std::string& line : problems)
            study_.problems.push_back({name, 0, std::move(line)});
        if (!problems.empty())
            return;
        for (const RowProblem& row : reading.problems)
            study_.problems.push_back({name, row.line, row.reason});
        for (std::size_t row = 0; row < reading.rows.size(); ++row) {
            Candidate model = reading.rows[row];
            const std::size_t line = row < reading.lines.size() ? reading.lines[row] : 0;
            // Without a column naming it, the table is one data set in each condition.
            StudyPlace place = studyPlaceOf(model, reading.kept[row], study_.conditionColumns,
                                            fields.condition, fields.rep.empty() ? name : fields.rep,
                                            fields.trueK, trueKColumn);
            // Reported whether or not the row is refused: a place can have a problem and still
            // take its row.
            if (!place.problem.empty())
                study_.problems.push_back({name, line, place.problem});
            if (place.refused)
                continue;
            // Names the row, as in fits.csv:12, or only the file when the line is not known.
            model.source = line ? name + ":" + std::to_string(line) : name;
            Gathering& dataSet = gathering(keyOf(place.condition, fields.rep, place.dataSet),
                                           place.condition, place.dataSet, fields.rep, place.trueK);
            dataSet.models.push_back({pack(model), file.real, {}, name});
        }
    }

    // Finds or starts the data set of a key. The caller must hold the mutex, and keep it while
    // using the result. The first model of a key sets the condition, id, replication and true K;
    // later ones only add to the models. Adding other keys does not move the entry, as a std::map
    // leaves its nodes in place.
    Gathering& gathering(const std::string& key, const Condition& condition, const std::string& id,
                         const std::string& rep, std::optional<std::int64_t> trueK)
    {
        auto [at, added] = gathered_.try_emplace(key);
        if (added) {
            at->second.condition = condition;
            at->second.id = id;
            at->second.rep = rep;
            at->second.trueK = trueK;
        }
        return at->second;
    }

    // Outputs of one data file in several folders that repeat a K are replications
    // that copied their data to one place (cluster jobs do): one data set a folder.
    static std::vector<Gathering> keptApart(Gathering& dataSet)
    {
        std::map<std::string, std::vector<GatheredModel*>> byFolder;
        for (GatheredModel& model : dataSet.models)
            byFolder[model.folder].push_back(&model);
        bool repeated = false;
        // Splitting is considered only when the path names no replication: with {rep} the key has
        // already kept the replications apart.
        if (dataSet.fromOutputs && dataSet.rep.empty() && byFolder.size() > 1) {
            std::map<std::pair<std::string, std::string>, std::string> folderOf;
            for (const auto& [folder, models] : byFolder) {
                for (const GatheredModel* model : models) {
                    if (model->packed.empty())
                        continue;
                    const auto [at, added] = folderOf.try_emplace(labelAndK(model->packed), folder);
                    // A repeat counts only across folders. K 1 and 2 in folder a with K 3 and 4 in
                    // folder b stay one data set; if b also holds K 2 under the same label, a and
                    // b become two. Two equal K within one folder do not split anything and are
                    // left for the decision to judge.
                    repeated = repeated || (!added && at->second != folder);
                }
            }
        }
        if (!repeated)
            return {std::move(dataSet)};
        std::vector<Gathering> parts;
        for (auto& [folder, models] : byFolder) {
            Gathering& part = parts.emplace_back();
            part.condition = dataSet.condition;
            // The folder goes into the name, so the parts are told apart in the results and are
            // not taken for repeats of each other by their id.
            part.id = dataSet.id + " in " + folder;
            part.rep = dataSet.rep;
            part.trueK = dataSet.trueK;
            part.fromOutputs = true;
            for (GatheredModel* model : models)
                part.models.push_back(std::move(*model));
        }
        return parts;
    }

    // Unpacks the models and decides the data set, then adds what only the files tell. Outputs
    // without a model take no part in the decision but still give their file and flags. A set of
    // real paths makes a table with five rows count as one file, and sorts the files whatever
    // order the threads read them in.
    DataSetDecision decided(Gathering& dataSet)
    {
        std::vector<Candidate> models;
        std::set<std::string> files, cutShort;
        bool notReplicated = false, notTerminated = false;
        for (const GatheredModel& model : dataSet.models) {
            if (!model.packed.empty())
                models.push_back(unpack(model.packed, dataSet.id));
            files.insert(model.file);
            notReplicated = notReplicated || model.notReplicated;
            notTerminated = notTerminated || model.notTerminated;
            if (model.cutShort)
                cutShort.insert(model.shown);
        }
        // Frees the packed texts as soon as they are unpacked, so only one data set at a time is
        // held in both forms.
        dataSet.models = {};
        DataSetDecision decision =
            decideDataSet(dataSet.condition, dataSet.id, dataSet.trueK, models, study_.asked);
        decision.rep = dataSet.rep;
        decision.files.assign(files.begin(), files.end());
        decision.notReplicated = notReplicated;
        decision.notTerminated = notTerminated;
        decision.cutShort = !cutShort.empty();
        for (const std::string& file : cutShort)
            decision.flaggedFiles.push_back(file);
        // Sorted first because std::unique drops only neighbours that are equal: a file may be
        // flagged both by the decision and as cut short.
        std::sort(decision.flaggedFiles.begin(), decision.flaggedFiles.end());
        decision.flaggedFiles.erase(
            std::unique(decision.flaggedFiles.begin(), decision.flaggedFiles.end()),
            decision.flaggedFiles.end());
        if (decision.conflicting)
            study_.warnings.push_back({dataSet.id, 0, "is conflicting: " +
                                                          joined(decision.flaggedFiles, ", ") +
                                                          " answer the same question (the same K "
                                                          "and label)"});
        else if (decision.cutShort)
            study_.warnings.push_back({dataSet.id, 0, "is cut short: " +
                                                          joined(decision.flaggedFiles, ", ") + ": " +
                                                          "the output ends before Mplus finished "
                                                          "writing it"});
        // An empty origin marks a decision made here from files. It must be pushed exactly once
        // for each call, or the origins of all later decisions are off by one.
        origins_.push_back({});
        return decision;
    }

    // Every data set once: a repeat of one already met is named and dropped, and
    // one met twice with other decisions is left out whole.
    std::vector<DataSetDecision> once(std::vector<DataSetDecision> all)
    {
        std::vector<DataSetRepeat> repeats;
        std::vector<DataSetDecision> result = eachDataSetOnce(std::move(all), repeats);
        for (const DataSetRepeat& repeat : repeats) {
            const std::string where = origins_[repeat.first].empty()
                                          ? std::string("the files read")
                                          : origins_[repeat.first] + ":" +
                                                std::to_string(repeat.firstLine);
            const std::string source =
                origins_[repeat.at].empty() ? std::string("tarnex-cli") : origins_[repeat.at];
            // A repeat is reported at the shard and line that holds it, and points back to the
            // first: repeats data set 7 of a.jsonl:12, for instance.
            study_.problems.push_back(
                {source, repeat.line,
                 repeat.alike ? "repeats data set " + repeat.dataSet + " of " + where +
                                    "; it is counted once"
                              : "holds data set " + repeat.dataSet + " of " + where +
                                    " with other decisions; it is left out"});
        }
        return result;
    }

    const std::vector<StudyFile>& files_;
    StudyReading& study_;
    std::atomic<std::size_t> next_{0}, done_{0};
    std::mutex mutex_;
    std::map<std::string, Gathering> gathered_;
    std::vector<std::string> origins_; // by decision: the shard it came from, empty for files
    std::size_t unmatched_ = 0;

public:
    // Read without the lock, so it is only to be asked once the workers have joined.
    std::size_t unmatched() const { return unmatched_; }
};

} // namespace

// Reads on at most as many threads as there are files, and at least one. The problems of the files
// are in the order the threads met them, while the shards are put in order before anything is
// decided.
std::vector<DataSetDecision> readStudy(const std::vector<StudyFile>& files, StudyReading& study,
                                       unsigned threads, bool progress)
{
    StudyReader reader(files, study);
    std::vector<std::thread> workers;
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(std::max<std::size_t>(1, files.size()))));
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&reader] { reader.work(); });
    if (progress) {
        // A line on the terminal, written over as the files are read.
        while (reader.done() < files.size()) {
            std::fprintf(stderr, "\rtarnex-cli: %zu of %zu files read", reader.done(), files.size());
            std::fflush(stderr);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        std::fprintf(stderr, "\r%60s\r", "");
    }
    for (std::thread& worker : workers)
        worker.join();
    // The shards' own order, whatever order the threads read them in.
    std::sort(study.shards.begin(), study.shards.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only after the join and the sort: it reads the gathered data without a lock and takes the
    // shards in the order they stand.
    std::vector<DataSetDecision> decisions = reader.decisions();
    if (reader.unmatched() > 0)
        study.warnings.push_back({"tarnex-cli", 0,
                                  std::to_string(reader.unmatched()) +
                                      " files do not match --path, so they are not read"});
    // Shards are not matched against --path: a run of shards alone has matched nothing and missed nothing.
    if (!study.pattern.fields.isEmpty() && !files.empty() && reader.unmatched() == files.size())
        study.problems.push_back({"tarnex-cli", 0, "--path matches no file"});
    return decisions;
}

namespace {

// The first line of a file, and what its trailer counts (0 where it has none
// or it cannot be read: the count only reserves room, and is checked when the
// shard is read).
std::pair<std::string, std::size_t> headerAndCount(const std::filesystem::path& path)
{
    std::string line;
    std::size_t counted = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // Stops after a megabyte, so a file without line breaks is not read whole only for its
        // header.
        for (int c; (c = std::fgetc(file)) != EOF && c != '\n' && line.size() < (1u << 20);)
            line += char(c);
        // One byte more than is ever read, and zeroed, so the digits that strtoull reads are
        // always followed by an end.
        char tail[256] = {};
        // Seeking 255 bytes back fails in a file shorter than that; it is then read from its
        // start, which covers it whole.
        if (std::fseek(file, -long(sizeof tail - 1), SEEK_END) == 0 || std::fseek(file, 0, SEEK_SET) == 0) {
            const std::size_t got = std::fread(tail, 1, sizeof tail - 1, file);
            const std::string_view text(tail, got);
            const std::size_t at = text.rfind("\"data_sets\":");
            // The 12 skips the searched text itself, quotes and colon included, so the number is
            // read from right after it.
            if (at != std::string_view::npos)
                counted = std::size_t(std::strtoull(tail + at + 12, nullptr, 10));
        }
        std::fclose(file);
    }
    // A count in a file sizes nothing beyond what the file could hold: a data
    // set's line is some hundreds of bytes, never fewer than 64.
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    // A trailer that claims 500 data sets in a file of 6,400 bytes reserves room for 100.
    return {line, error ? 0 : std::min<std::size_t>(counted, std::size_t(bytes / 64))};
}

// Counts the shards' data sets at an alpha into the book, shard by shard on
// `threads` at once, and settles their options in the order of the files.
ShardSettler countInto(TallyBook& book, const std::vector<StudyFile>& files, StudyReading& study,
                       unsigned threads, double alpha)
{
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    // Of each shard only its options are kept, and of those that were made
    // alike one copy: a study of many shards holds little of each.
    std::vector<ShardReading> read(files.size());
    std::vector<std::size_t> madeAs(files.size(), 0);
    std::vector<ShardMaking> makings;
    const auto work = [&] {
        std::string buffer;
        for (std::size_t i = next++; i < files.size(); i = next++) {
            const StudyFile& file = files[i];
            std::vector<Diagnostic> problems;
            // Each shard is counted in a book of its own and absorbed only when the whole of it
            // was accepted. A refusal can come after many lines were counted, and the shared book
            // could not take those back.
            TallyBook own(book.keys(), alpha);
            ShardReading shard;
            try {
                if (std::string failed = readBytes(file.path, buffer); !failed.empty()) {
                    problems.push_back({file.shown, 0, failed});
                    shard.refusal = failed;
                } else {
                    shard = readShard(buffer, [&](DataSetDecision&& dataSet) {
                        if (const std::string key = own.unknownKey(dataSet); !key.empty())
                            problems.push_back({file.shown, dataSet.line,
                                                "has a choice of \u201c" + key +
                                                    "\u201d, which its header does not ask for"});
                        else
                            own.add(dataSet, std::uint32_t(i));
                    });
                    for (const auto& [line, reason] : shard.problems)
                        problems.push_back({file.shown, line, reason});
                    if (!shard.refusal.empty())
                        problems.push_back({file.shown, 0, shard.refusal + "; none of it is counted"});
                }
            } catch (const std::exception& failure) {
                problems.push_back({file.shown, 0, readingFailure(failure)});
                // Set so that a shard whose reading broke off is treated as refused and its
                // partial count is not absorbed.
                shard.refusal = readingFailure(failure);
            }
            shard.problems = {};
            const std::lock_guard lock(mutex);
            // Added in one go under the lock, so the problems of one shard stay together though
            // the shards finish in any order.
            study.problems.insert(study.problems.end(), problems.begin(), problems.end());
            if (shard.refusal.empty())
                book.absorb(own);
            // Searched under the lock, since all threads share the list. With a thousand shards
            // made in one way, makings holds one entry and madeAs a thousand zeros.
            const auto same = std::find(makings.begin(), makings.end(), shard.making);
            madeAs[i] = std::size_t(same - makings.begin());
            if (same == makings.end())
                makings.push_back(std::move(shard.making));
            shard.making = {};
            read[i] = std::move(shard);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::max(1u, std::min<unsigned>(threads, unsigned(files.size()))); ++t)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // By name and not by when each was read, so the settled options do not depend on the timing of
    // the threads.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return files[a].shown < files[b].shown; });
    ShardSettler settler;
    for (const std::size_t i : order) {
        // Put back just for the settler and cleared again, so the list of shards does not fill up
        // with copies.
        read[i].making = makings[madeAs[i]];
        settler.add(files[i].shown, read[i]);
        read[i].making = {};
    }
    return settler;
}

} // namespace

// Counts shards in two passes over the files: the headers give the alpha and the criteria that the
// book is set up with, then the lines are counted. Returns nothing when the settling refuses the
// shards, and then dataSets is left as it was; otherwise it holds the number left after repeats
// are dealt with.
std::optional<SelectionTable> countShards(const std::vector<StudyFile>& files,
                                          const MergeGiven& given, StudyReading& study,
                                          unsigned threads, std::size_t& dataSets)
{
    // The headers first: with the options they settle, each line is counted as it is read.
    ShardSettler headers;
    std::set<std::string> asked;
    std::size_t expected = 0;
    for (const StudyFile& file : files) {
        const auto [first, counted] = headerAndCount(file.path);
        expected += counted;
        ShardReading header = readShardHeader(first);
        header.held = 1; // what the header says counts: its data sets are yet to be read
        // The criteria of all headers together, each once, so the shared book has a place for
        // whatever any shard asks for.
        asked.insert(header.criteria.begin(), header.criteria.end());
        headers.add(file.shown, header);
    }
    const double alpha = headers.settled(given).options.alpha;
    const std::vector<std::string> keys = mergeKeys({asked.begin(), asked.end()});
    TallyBook book(keys, alpha);
    book.reserve(expected);
    // Taken before the first count, so that a second count can start from the same problems and
    // not report each one twice.
    const std::vector<Diagnostic> before = study.problems;
    ShardSettling settled = countInto(book, files, study, threads, alpha).settled(given);
    if (settled.options.alpha != alpha) {
        // A shard refused whole had another alpha: counted again at the one that acts.
        book = TallyBook(keys, settled.options.alpha);
        book.reserve(expected);
        study.problems = before;
        settled = countInto(book, files, study, threads, settled.options.alpha).settled(given);
    }
    study.problems.insert(study.problems.end(), settled.problems.begin(), settled.problems.end());
    study.warnings.insert(study.warnings.end(), settled.notes.begin(), settled.notes.end());
    if (settled.refused)
        return std::nullopt;
    // Run before the size and the table are taken, so both speak of data sets that are counted
    // once.
    for (const TallyBook::Repeat& repeat : book.keepEachOnce()) {
        const std::string first =
            files[repeat.first.source].shown + ":" + std::to_string(repeat.first.line);
        study.problems.push_back({files[repeat.again.source].shown, repeat.again.line,
                                  repeat.alike ? "repeats the data set of " + first +
                                                     "; it is counted once"
                                               : "holds the data set of " + first +
                                                     " with other decisions; it is left out"});
    }
    dataSets = book.size();
    return book.table(settled.options);
}
