// The page's way into the core: the same calculation, table of models with
// its undo, readers, comparison, plot data, session file and exports as the
// desktop program and tarnex-cli, called from JavaScript. The models live here,
// in a ModelSet; the page holds none of them and shows what comes back as JSON.
#include "cellview.h"
#include "classtable.h"
#include "columns.h"
#include "comparison.h"
#include "criterion.h"
#include "fittable.h"
#include "helptext.h"
#include "jsontext.h"
#include "keyfilter.h"
#include "methodstext.h"
#include "mplusoutput.h"
#include "modelset.h"
#include "pastepreview.h"
#include "plotdata.h"
#include "plotpicture.h"
#include "posteriormatch.h"
#include "posteriors.h"
#include "report.h"
#include "reportcheck.h"
#include "sessionformat.h"
#include "textlines.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <string>
#include <vector>

using emscripten::val;

namespace {

std::string textOf(const val& object, const char* key)
{
    const val value = object[key];
    return value.isString() ? value.as<std::string>() : std::string();
}

std::vector<Criterion> criteriaOf(const val& keys)
{
    std::vector<Criterion> asked;
    const std::size_t count = keys.isArray() ? keys["length"].as<std::size_t>() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i].isString()) {
            if (const auto criterion = criterionOnRequest(keys[i].as<std::string>()))
                asked.push_back(*criterion);
        }
    }
    return asked;
}

// A model's texts keyed as in session files, for the paste preview.
std::string candidateJson(const Candidate& candidate)
{
    std::string out = "{";
    bool first = true;
    const auto add = [&](const char* key, const std::string& text) {
        if (text.empty())
            return;
        out += (first ? "" : ",") + jsonString(key) + ":" + jsonString(text);
        first = false;
    };
    for (const ModelColumnInfo& column : typedColumns())
        add(column.key, candidate.*column.field);
    add("source", candidate.source);
    if (!candidate.conversions.empty())
        out += std::string(first ? "" : ",") + "\"conversions\":" + jsonTexts(candidate.conversions);
    return out + "}";
}

// What the grid shows of count rows from the place first (fewer at the end),
// the places in the order given (the table's when it is empty): each row's
// number in the table, computed cells and typed texts in the order of the
// shown columns, the label's tip, the bold best values, the problems and the
// star. A long table is drawn a screenful at a time, so only those rows are written.
std::string rowsText(const ModelSet& set, const std::vector<ModelColumn>& shown,
                     const std::vector<std::size_t>& order, std::size_t first, std::size_t count)
{
    const std::vector<Candidate>& candidates = set.candidates();
    const Comparison& comparison = set.comparison();
    first = std::min(first, candidates.size());
    const std::size_t end = first + std::min(count, candidates.size() - first);
    const auto rowAt = [&](std::size_t place) { return order.empty() ? place : order[place]; };
    // The bold best values, from the preferences once (isBest per cell would
    // look through all of them for each).
    std::map<std::size_t, std::vector<int>> best;
    for (std::size_t place = first; place < end; ++place)
        best[rowAt(place)];
    for (const Preference& preference : comparison.preferences) {
        if (const auto at = best.find(preference.row);
            at != best.end() && isBest(comparison, preference.row, preference.criterion))
            at->second.push_back(int(preference.criterion));
    }
    std::string out = "{\"first\":" + std::to_string(first) +
                      ",\"total\":" + std::to_string(candidates.size()) + ",\"rows\":[";
    for (std::size_t place = first; place < end; ++place) {
        const std::size_t row = rowAt(place);
        const ModelResult& result = comparison.rows[row];
        out += place > first ? ",{" : "{";
        out += "\"row\":" + std::to_string(row) + ",\"cells\":[";
        bool firstCell = true;
        for (const ModelColumn column : shown) {
            if (!isComputed(column))
                continue;
            out += (firstCell ? "" : ",") + jsonString(shownText(candidates[row], result, column));
            firstCell = false;
        }
        out += "],\"texts\":[";
        bool firstText = true;
        for (const ModelColumn column : shown) {
            if (isComputed(column))
                continue;
            out += (firstText ? "" : ",") +
                   jsonString(column == ModelColumn::dataSet
                                  ? shownDataSet(comparison, candidates[row])
                                  : candidates[row].*columnInfo(column).field);
            firstText = false;
        }
        out += "],\"tip\":" + jsonString(labelTip(candidates[row])) +
               ",\"dataSet\":" + jsonString(candidates[row].dataSet) + ",\"best\":[";
        const std::vector<int>& bold = best[row];
        for (std::size_t b = 0; b < bold.size(); ++b)
            out += (b ? "," : "") + std::to_string(bold[b]);
        out += "],\"problems\":[";
        for (std::size_t p = 0; p < result.problems.size(); ++p)
            out += (p ? "," : "") + std::string("[") + std::to_string(int(result.problems[p].column)) +
                   "," + jsonString(result.problems[p].reason) + "]";
        out += std::string("],\"preferred\":") + (result.preferred ? "true" : "false") + "}";
    }
    return out + "]}";
}

// What the page's grid, summary and plot show, as the Models window shows it:
// the columns, the rows in view, the summary, the report check and the plot
// of the N asked for.
// The group of the row the page has in hand, the plot's: none for no row.
std::optional<ModelGroup> wantedGroup(const ModelSet& set, const val& plotRow)
{
    if (!plotRow.isNumber())
        return std::nullopt;
    const double row = plotRow.as<double>();
    if (!(row >= 0 && row < double(set.size())))
        return std::nullopt;
    return groupOf(set.candidates()[std::size_t(row)], set.comparison().rows[std::size_t(row)]);
}

std::string comparisonText(const ModelSet& set, const std::vector<ModelColumn>& shown,
                           const std::vector<std::size_t>& order, const PlotPicture& picture,
                           const PlotData& plot, std::size_t first, std::size_t count)
{
    const std::vector<Candidate>& candidates = set.candidates();
    const Comparison& comparison = set.comparison();
    std::string out = "{\"columns\":[";
    for (const ModelColumnInfo& column : modelColumns()) {
        out += std::string(column.column == ModelColumn::label ? "" : ",") + "{\"name\":" +
               jsonString(column.name) + ",\"key\":" + jsonString(column.key) +
               ",\"tip\":" + jsonString(columnTip(column.column)) + ",\"computed\":" +
               (isComputed(column.column) ? "true" : "false") + ",\"criterion\":" +
               (column.criterion ? "true" : "false") + ",\"onRequest\":" +
               (column.onRequest ? "true" : "false") + ",\"hideable\":" +
               (!column.onRequest && !alwaysInGrid(column.column) ? "true" : "false") +
               ",\"text\":" +
               (column.kind == ColumnKind::text ? "true" : "false") + "}";
    }
    out += "],\"shown\":[";
    for (std::size_t i = 0; i < shown.size(); ++i)
        out += (i ? "," : "") + std::to_string(int(shown[i]));
    out += "],\"grid\":" + rowsText(set, shown, order, first, count) +
           ",\"summary\":" + jsonTexts(summaryLines(comparison)) +
           ",\"reportCheck\":" + jsonTexts(reportCheck(candidates, comparison));

    // The plot as the core draws it, at the width it is shown at, with each
    // point's place and tooltip for the pointer; its elements come apart (plotContent).
    out += ",\"plot\":{\"n\":" + (plot.n ? std::to_string(*plot.n) : std::string("null")) +
           ",\"title\":" + jsonString(plot.title) +
           ",\"severalN\":" + (plot.severalN ? "true" : "false") +
           ",\"drawn\":" + (picture.content.empty() ? "false" : "true") +
           ",\"width\":" + jsonNumber(picture.width) + ",\"height\":" + jsonNumber(picture.height) +
           ",\"lines\":" + std::to_string(picture.lines) +
           ",\"named\":" + std::to_string(picture.named) + ",\"spots\":[";
    for (std::size_t i = 0; i < picture.spots.size(); ++i) {
        const PlotSpot& spot = picture.spots[i];
        out += i ? ",[" : "[";
        out += coordinateText(spot.x) + "," + coordinateText(spot.y) + "," + jsonString(spot.text) + "]";
    }
    return out + "]}}";
}

// A pasted table read as the desktop's preview reads it.
TableReading readTable(const std::string& text, const val& options)
{
    TableOptions settings;
    const std::string mark = textOf(options, "decimalMark");
    settings.decimalMark = mark == "point"   ? DecimalMark::point
                           : mark == "comma" ? DecimalMark::comma
                                             : DecimalMark::automatic;
    const std::string scale = textOf(options, "bicScale");
    settings.bicScale = scale == "mclust"  ? BicScale::mclust
                        : scale == "usual" ? BicScale::usual
                                           : BicScale::automatic;
    settings.n = textOf(options, "n");
    const val meanings = options["meanings"];
    if (meanings.isArray()) {
        const std::size_t count = meanings["length"].as<std::size_t>();
        for (std::size_t i = 0; i < count; ++i) {
            const val pair = meanings[i];
            const auto meaning = meaningFromName(textOf(pair, "meaning"));
            if (meaning)
                settings.meaningOf[textOf(pair, "header")] = *meaning;
        }
    }
    return readFitTable(text, settings);
}

// The paste preview: the reading's columns and first rows, and what the core's
// preview says of it (its notes, how many models Add adds, whether it may).
std::string previewJson(const TableReading& reading, const PastePreview& preview)
{
    std::string out = "{\"columns\":[";
    for (std::size_t c = 0; c < reading.columns.size(); ++c) {
        const ColumnReading& column = reading.columns[c];
        out += std::string(c ? "," : "") + "{\"header\":" + jsonString(column.header) +
               ",\"key\":" + jsonString(choiceKey(column)) +
               ",\"meaning\":" + jsonString(meaningName(column.meaning)) +
               ",\"why\":" + jsonString(column.why) +
               ",\"unclear\":" + (column.unclear ? "true" : "false") + "}";
    }
    out += "],\"rows\":[";
    for (std::size_t r = 0; r < std::min(reading.rows.size(), previewRows); ++r)
        out += (r ? "," : "") + candidateJson(reading.rows[r]);
    out += "],\"notes\":" + jsonTexts(preview.notes) +
           ",\"adding\":" + std::to_string(preview.adding) +
           ",\"acceptable\":" + (preview.acceptable ? "true" : "false") +
           ",\"held\":" + (preview.heldRows.empty() ? "false" : "true") +
           ",\"mclust\":" + (reading.bicScale == BicScale::mclust ? "true" : "false") +
           ",\"meaningNames\":[";
    bool first = true;
    for (const Meaning meaning : allMeanings()) {
        out += (first ? "" : ",") + jsonString(meaningName(meaning));
        first = false;
    }
    return out + "]}";
}

// The main window's Calculate: the result text, or the first field that
// cannot be used and its message.
std::string calculate(const std::string& n, const std::string& k, const std::string& bic,
                      const std::string& entropy)
{
    const CriterionOutcome outcome = calcCriterion(n, k, bic, entropy);
    if (outcome.rejected)
        return "{\"field\":" + jsonString(fieldName(outcome.rejected->field)) +
               ",\"message\":" + jsonString(outcome.rejected->message) + "}";
    return "{\"result\":" + jsonString(outcome.resultText) + "}";
}

// Whether a key typed into a field of the calculator is taken, as the main
// window's fields take it.
bool keyAccepted(int field, int code)
{
    if (field < 0 || field > 3)
        return false;
    return keyFilterVerdict(InputField(field), code) == KeyVerdict::accept;
}

std::string criteriaList()
{
    std::string out = "[";
    bool first = true;
    for (const Criterion criterion : criteriaOnRequest()) {
        const ModelColumnInfo& info = columnInfo(criterion);
        out += std::string(first ? "" : ",") + "{\"name\":" + jsonString(info.name) +
               ",\"key\":" + jsonString(info.key) + ",\"tip\":" + jsonString(info.description) + "}";
        first = false;
    }
    return out + "]";
}

std::string help()
{
    return helpText();
}

// A file's bytes from a Uint8Array, byte for byte.
std::string bytesOf(const val& contents)
{
    if (contents.isString())
        return contents.as<std::string>();
    std::string bytes(contents["length"].as<std::size_t>(), '\0');
    val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
        .call<void>("set", contents);
    return bytes;
}

// The column a key names, as in JSON and session files.
std::optional<ModelColumn> columnOf(const std::string& key)
{
    for (const ModelColumnInfo& column : modelColumns()) {
        if (key == column.key)
            return column.column;
    }
    return std::nullopt;
}

std::optional<ModelColumn> typedColumnOf(const std::string& key)
{
    const std::optional<ModelColumn> column = columnOf(key);
    return column && !isComputed(*column) ? column : std::nullopt;
}

// A name ending in .out, in any case, as the window takes outputs.
bool endsWithOut(const std::string& name)
{
    return name.size() > 4 && folded(std::string_view(name).substr(name.size() - 4)) == ".out";
}

// The page's table of models: the core's ModelSet, with the paste and the
// session that wait for the user's word before they change it.
class Table
{
public:
    int size() const { return int(set_.size()); }
    bool canUndo() const { return set_.canUndo(); }
    void undo() { set_.undo(); }

    bool setCell(int row, const std::string& key, const std::string& text)
    {
        const std::optional<ModelColumn> column = typedColumnOf(key);
        return row >= 0 && column && set_.setText(std::size_t(row), *column, text);
    }

    std::string cell(int row, const std::string& key) const
    {
        const std::optional<ModelColumn> column = typedColumnOf(key);
        if (row < 0 || std::size_t(row) >= set_.size() || !column)
            return {};
        return set_.candidates()[std::size_t(row)].*columnInfo(*column).field;
    }

    bool moveBy(int row, int by) { return row >= 0 && set_.moveBy(std::size_t(row), by); }

    bool renameSeries(const std::string& from, const std::string& to)
    {
        return set_.renameSeries(from, to);
    }

    bool renameDataSet(const std::string& from, const std::string& to)
    {
        return set_.renameDataSet(from, to);
    }

    void addTyped()
    {
        Candidate row;
        row.source = "typed";
        set_.insert(set_.size(), {row}, "Add row");
    }

    int remove(const val& rows)
    {
        std::vector<std::size_t> at;
        const std::size_t count = rows.isArray() ? rows["length"].as<std::size_t>() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (rows[i].isNumber() && rows[i].as<double>() >= 0)
                at.push_back(std::size_t(rows[i].as<double>()));
        }
        const std::size_t before = set_.size();
        set_.remove(std::move(at));
        return int(before - set_.size());
    }

    bool addCalculated(const std::string& n, const std::string& k, const std::string& bic,
                       const std::string& entropy)
    {
        return set_.addCalculated(n, k, bic, entropy);
    }

    void setCriteria(const val& keys) { set_.setAskedCriteria(criteriaOf(keys)); }

    // The columns the user showed or hid: an object of column keys, each true or false.
    void setColumnChoices(const val& choices)
    {
        chosen_.clear();
        for (const ModelColumnInfo& column : modelColumns()) {
            const val choice = choices[column.key];
            if (choice.isTrue() || choice.isFalse())
                chosen_[column.column] = choice.isTrue();
        }
    }

    // The comparison's text, with count rows from first, as bytes in the
    // module's memory, valid until the next call: the page decodes them at once
    // with the browser's own decoder, far faster than embind's conversion.
    val view(const val& plotRow, double plotWidth, int first, int count)
    {
        shown_ = gridColumns(set_.shownColumns(), set_.askedCriteria(), chosen_);
        order_ = sortedBy_ ? sortedRows(set_.candidates(), set_.comparison(), sortedBy_->first,
                                        sortedBy_->second)
                           : std::vector<std::size_t>{};
        const PlotData plot = plotData(set_.comparison(), set_.candidates(), wantedGroup(set_, plotRow));
        picture_ = plotPicture(plot, plotWidth);
        return bytesView(comparisonText(set_, shown_, order_, picture_, plot,
                                        std::size_t(std::max(first, 0)),
                                        std::size_t(std::max(count, 0))));
    }

    // The elements of the last view's plot, as bytes in the module's memory,
    // valid until the next call: SVG markup, put into the page as it is.
    val plotContent() const
    {
        return val(emscripten::typed_memory_view(
            picture_.content.size(), reinterpret_cast<const unsigned char*>(picture_.content.data())));
    }

    // The plot of that row's group as a picture file, as the Models window saves it.
    std::string plotFile(const val& plotRow, double width) const
    {
        return plotDocument(
            plotData(set_.comparison(), set_.candidates(), wantedGroup(set_, plotRow)), width);
    }

    // Other rows of the grid as the last view showed them, for scrolling.
    val rows(int first, int count)
    {
        return bytesView(rowsText(set_, shown_, order_, std::size_t(std::max(first, 0)),
                                  std::size_t(std::max(count, 0))));
    }

    // Sorts the grid by a column (its key), smallest first or last, as the
    // window sorts by a click on a header; an unknown key gives the table's order.
    void sortBy(const std::string& key, bool ascending)
    {
        const std::optional<ModelColumn> column = columnOf(key);
        sortedBy_ = column ? std::optional(std::pair(*column, ascending)) : std::nullopt;
    }

    // Where the last view shows a row of the table.
    int placeOf(int row) const
    {
        if (order_.empty() || row < 0)
            return row;
        const auto at = std::find(order_.begin(), order_.end(), std::size_t(row));
        return at == order_.end() ? row : int(at - order_.begin());
    }

    // Reads a pasted table as the desktop's preview reads it, keeps it for
    // addPasted, and says what the preview says of it.
    std::string readPaste(const std::string& text, const val& options, bool again)
    {
        paste_ = readTable(text, options);
        held_ = set_.held(paste_.rows);
        PasteChoices choices;
        choices.tableSize = set_.size();
        choices.decimalMarkChosen = textOf(options, "decimalMark") != "automatic";
        choices.addAgain = again;
        return previewJson(paste_, pastePreview(paste_, held_, choices));
    }

    int addPasted(bool again)
    {
        std::vector<Candidate> rows;
        for (std::size_t i = 0; i < paste_.rows.size(); ++i) {
            if (again || !held_[i])
                rows.push_back(paste_.rows[i]);
        }
        const int count = int(rows.size());
        if (!set_.insert(set_.size(), std::move(rows), "Paste table").empty())
            return 0;
        paste_ = {};
        held_.clear();
        return count;
    }

    // A session file read by the desktop's reader: {"problem": ...}, or the
    // number of its models, which acceptSession then puts in the table.
    std::string openSession(const val& contents, const std::string& name)
    {
        SessionRead read = readSessionText(bytesOf(contents), name);
        if (!read.problem.empty())
            return "{\"problem\":" + jsonString(read.problem) + "}";
        session_ = std::move(read.candidates);
        return "{\"models\":" + std::to_string(session_.size()) + "}";
    }

    void acceptSession()
    {
        set_.replaceRows(std::move(session_), "Open session");
        session_.clear();
    }

    // The models kept in the browser, brought back with no undo: the problem, or nothing.
    std::string restore(const val& contents, const std::string& name)
    {
        SessionRead read = readSessionText(bytesOf(contents), name);
        if (read.problem.empty())
            set_.replaceAll(std::move(read.candidates));
        return read.problem;
    }

    std::string session() const { return sessionText(set_.candidates()); }

    // The session of the models this table shows that the kept session does
    // not hold, and how many: what a tab showed while another kept the models.
    std::string unkeptModels(const val& keptText) const
    {
        // Storage that holds nothing readable keeps none of them.
        const SessionRead kept = readSessionText(bytesOf(keptText), "the storage");
        const std::vector<Candidate> missing = candidatesNotIn(set_.candidates(), kept.candidates);
        return "{\"models\":" + std::to_string(missing.size()) +
               ",\"session\":" + jsonString(sessionText(missing)) + "}";
    }

    // Adds the models of a session at the end, as one step of undo: how many, or
    // the problem ("the table is full").
    std::string addSession(const val& contents, const std::string& name)
    {
        SessionRead read = readSessionText(bytesOf(contents), name);
        if (read.problem.empty())
            read.problem = set_.refusal(read.candidates.size());
        if (!read.problem.empty())
            return "{\"problem\":" + jsonString(read.problem) + "}";
        const std::size_t added = read.candidates.size();
        set_.insert(set_.size(), std::move(read.candidates), "Add the models shown unkept");
        return "{\"added\":" + std::to_string(added) + "}";
    }

    // A file of posterior probabilities chosen in the page, read as the window
    // reads one: {"lines": [...], "rows": [...], "choices": [...], "question": ...,
    // "notes": [...]} (what is said of a valid file given to no model),
    // the rows of the models it may belong to (several: the page asks which).
    // It waits for attachPosteriors.
    std::string readPosteriorFile(const std::string& name, const val& contents)
    {
        pending_.reset();
        pendingName_ = name;
        std::vector<std::string> lines;
        PosteriorReading reading;
        try {
            reading = readPosteriors(bytesOf(contents));
        } catch (const std::exception& failure) {
            lines.push_back(name + ": could not be read: " + failure.what() + ".");
        }
        for (std::string& line : posteriorFileLines(name, reading))
            lines.push_back(std::move(line));
        std::string out = "{\"rows\":[";
        std::vector<std::string> choices, notes;
        std::string question;
        if (reading.quality) {
            const PosteriorTarget target = modelsForPosteriors(set_.candidates(), *reading.quality);
            for (std::size_t i = 0; i < target.rows.size(); ++i) {
                out += (i ? "," : "") + std::to_string(target.rows[i]);
                choices.push_back(modelChoiceText(target.rows[i], set_.candidates()[target.rows[i]]));
            }
            if (target.rows.size() > 1)
                question = posteriorsQuestion(target.rows.size(), *reading.quality, name);
            if (!target.note.empty())
                notes.push_back("Note: " + name + " " + target.note + ".");
            if (!target.problem.empty())
                lines.push_back(name + ": " + target.problem + ".");
            pending_ = reading.quality;
        }
        return out + "],\"choices\":" + jsonTexts(choices) + ",\"question\":" +
               jsonString(question) + ",\"lines\":" + jsonTexts(lines) +
               ",\"notes\":" + jsonTexts(notes) + "}";
    }

    // Gives the model of a row the posteriors read last, as one step of undo;
    // the warning when they cannot be of that model, or nothing.
    std::string attachPosteriors(int row)
    {
        if (!pending_ || row < 0 || std::size_t(row) >= set_.size())
            return {};
        const std::string warning = set_.attachPosteriors(std::size_t(row), *pending_, pendingName_);
        pending_.reset();
        return warning.empty() ? warning : warning + ".";
    }

    // The class table of a row's model: {"headers", "rows": [[{text, flag}]], "summary"}, or null.
    std::string classes(int row) const
    {
        if (row < 0 || std::size_t(row) >= set_.size())
            return "null";
        const std::optional<ClassTable> table = classTable(set_.candidates()[std::size_t(row)]);
        if (!table)
            return "null";
        std::vector<std::string> headers(classTableHeaders.begin(), classTableHeaders.end());
        std::string out = "{\"headers\":" + jsonTexts(headers) + ",\"rows\":[";
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
            out += r ? ",[" : "[";
            for (std::size_t c = 0; c < table->rows[r].size(); ++c)
                out += std::string(c ? "," : "") + "{\"text\":" + jsonString(table->rows[r][c].text) +
                       ",\"flag\":" + jsonString(table->rows[r][c].flag) + "}";
            out += "]";
        }
        return out + "],\"summary\":" + jsonString(table->summary) + "}";
    }

    // Mplus outputs chosen in the page ([{name, bytes}]), with the save files
    // chosen with them: each output read as the window reads it, its save file
    // used where it is among the files. {"added": n, "lines": [...]}: what the
    // window would say of each file.
    std::string addOutputs(const val& files)
    {
        std::vector<std::pair<std::string, std::string>> chosen;
        const std::size_t count = files.isArray() ? files["length"].as<std::size_t>() : 0;
        for (std::size_t i = 0; i < count; ++i)
            chosen.emplace_back(textOf(files[i], "name"), bytesOf(files[i]["bytes"]));
        std::vector<bool> used(chosen.size());
        std::vector<Candidate> models;
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const auto& [name, bytes] = chosen[i];
            if (!endsWithOut(name))
                continue;
            used[i] = true;
            try {
                // A file chosen in a folder comes with its path within it: the
                // data file its input names is resolved against that folder.
                const std::size_t slash = name.find_last_of('/');
                MplusReading reading =
                    readMplusOutput(bytes, slash == std::string::npos ? name : name.substr(slash + 1),
                                    slash == std::string::npos ? std::string() : name.substr(0, slash));
                const std::string saveName = saveFileName(reading);
                const auto saved = std::find_if(chosen.begin(), chosen.end(), [&](const auto& file) {
                    const std::size_t folder = file.first.find_last_of('/');
                    return !saveName.empty() &&
                           file.first.substr(folder == std::string::npos ? 0 : folder + 1) == saveName;
                });
                if (!saveFileWanting(reading, saved == chosen.end() ? "was not chosen with the output"
                                                                    : "")) {
                    used[std::size_t(saved - chosen.begin())] = true;
                    useSaveFile(reading, saveName,
                                readPosteriors(saved->second, reading.saveFile->columns));
                }
                if (reading.read())
                    models.push_back(*reading.model);
                for (std::string& line : outputFileLines(name, reading))
                    lines.push_back(std::move(line));
            } catch (const std::exception& failure) {
                lines.push_back(name + ": could not be read: " + failure.what());
            }
        }
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (!used[i])
                lines.push_back(chosen[i].first + ": neither an Mplus output (.out) nor the save "
                                                  "file of one chosen with it; not read");
        }
        std::size_t added = models.size();
        if (std::string refused = set_.refusal(models.size()); !refused.empty()) {
            lines.push_back(std::move(refused));
            added = 0;
        } else {
            set_.insert(set_.size(), std::move(models), "Add models from Mplus outputs");
        }
        return "{\"added\":" + std::to_string(added) + ",\"lines\":" + jsonTexts(lines) + "}";
    }

    std::string exportTable(const std::string& format, bool plain) const
    {
        const std::optional<ReportFormat> chosen = reportFormatFromName(format);
        if (!chosen)
            return {};
        ReportSelection selection;
        selection.figures = plain ? Figures::plain : Figures::printed;
        return report(set_.candidates(), set_.comparison(), *chosen, selection);
    }

    std::string methods(const std::string& program) const
    {
        return methodsText(set_.candidates(), set_.comparison(), program);
    }

private:
    ModelSet set_;
    TableReading paste_;
    std::vector<bool> held_;
    std::vector<Candidate> session_;
    std::optional<ClassQuality> pending_; // posteriors read, waiting for their model
    std::string pendingName_;
    ColumnChoices chosen_;           // columns the user showed or hid
    std::vector<ModelColumn> shown_; // the grid's columns at the last view
    std::optional<std::pair<ModelColumn, bool>> sortedBy_; // a column, and smallest first
    std::vector<std::size_t> order_; // the rows in the last view's order; empty: the table's
    std::string text_;               // the last text handed to the page
    PlotPicture picture_;            // the last view's plot

    val bytesView(std::string text)
    {
        text_ = std::move(text);
        return val(emscripten::typed_memory_view(
            text_.size(), reinterpret_cast<const unsigned char*>(text_.data())));
    }
};

} // namespace

EMSCRIPTEN_BINDINGS(tarnex)
{
    emscripten::function("calculate", &calculate);
    emscripten::function("keyAccepted", &keyAccepted);
    emscripten::function("criteria", &criteriaList);
    emscripten::function("helpText", &help);
    emscripten::class_<Table>("Table")
        .constructor<>()
        .function("size", &Table::size)
        .function("canUndo", &Table::canUndo)
        .function("undo", &Table::undo)
        .function("setCell", &Table::setCell)
        .function("cell", &Table::cell)
        .function("addTyped", &Table::addTyped)
        .function("moveBy", &Table::moveBy)
        .function("renameSeries", &Table::renameSeries)
        .function("renameDataSet", &Table::renameDataSet)
        .function("remove", &Table::remove)
        .function("addCalculated", &Table::addCalculated)
        .function("setCriteria", &Table::setCriteria)
        .function("setColumnChoices", &Table::setColumnChoices)
        .function("view", &Table::view)
        .function("rows", &Table::rows)
        .function("plotFile", &Table::plotFile)
        .function("plotContent", &Table::plotContent)
        .function("sortBy", &Table::sortBy)
        .function("placeOf", &Table::placeOf)
        .function("readPaste", &Table::readPaste)
        .function("addPasted", &Table::addPasted)
        .function("openSession", &Table::openSession)
        .function("acceptSession", &Table::acceptSession)
        .function("restore", &Table::restore)
        .function("session", &Table::session)
        .function("unkeptModels", &Table::unkeptModels)
        .function("addSession", &Table::addSession)
        .function("addOutputs", &Table::addOutputs)
        .function("readPosteriorFile", &Table::readPosteriorFile)
        .function("attachPosteriors", &Table::attachPosteriors)
        .function("classes", &Table::classes)
        .function("exportTable", &Table::exportTable)
        .function("methodsText", &Table::methods);
}
