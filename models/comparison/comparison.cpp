#include "comparison.h"

#include "criterion.h"
#include "number.h"
#include "textlines.h"
#include "vectorstate.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

using C = ModelColumn;

// A figure that overflowed is no figure: no output shows a non-finite one.
std::optional<double> finiteValue(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Reads every typed number of a candidate by its column's kind; a cell that
// cannot be read whole is a problem, and its row is left out.
ModelNumbers read(const Candidate& candidate, std::vector<CellProblem>& problems)
{
    ModelNumbers reading;
    const auto problem = [&](ModelColumn column, std::string reason) {
        problems.push_back({column, std::move(reason)});
        reading.readable = false;
    };
    for (const ModelColumnInfo& column : typedColumns()) {
        const std::string& text = candidate.*column.field;
        const std::string_view value = trim(text);
        if (column.kind == ColumnKind::text || value.empty())
            continue;
        const auto quoted = [&] { return "\u201c" + std::string(value) + "\u201d"; };
        if (column.kind == ColumnKind::count) {
            const CountReading count = readWholeCount(text);
            if (!count.value)
                problem(column.column, quoted() + " " + count.problem);
            else
                reading.set(column.column, double(*count.value));
            continue;
        }
        // A p-value may be printed as a bound: "<.001".
        const bool bound = column.kind == ColumnKind::pValue &&
                           (value.front() == '<' || value.front() == '>') &&
                           parseNumber(value.substr(1));
        if (bound)
            continue;
        const std::optional<double> number = parseNumber(text);
        if (!number)
            problem(column.column, quoted() + " is not a plain number");
        reading.set(column.column, number);
    }
    // A number of parameters is a whole number from 0.
    if (const auto p = reading[C::parameters]; p && !(*p >= 0 && *p == std::floor(*p))) {
        problem(C::parameters, "the number of parameters " +
                                   std::string(trim(candidate.parameters)) +
                                   " is not a whole number from 0");
        reading.set(C::parameters, std::nullopt);
    }
    // A relative entropy outside 0 to 1 belongs to no model.
    const std::optional<double> entropy = reading[C::entropy];
    if (entropy && !(*entropy >= 0 && *entropy <= 1)) {
        problem(C::entropy,
                "the entropy " + std::string(trim(candidate.entropy)) + " lies outside 0 to 1");
        reading.set(C::entropy, std::nullopt);
    }
    if (const auto n = reading[C::n])
        reading.n = std::int64_t(*n);
    if (const auto k = reading[C::k])
        reading.k = std::int64_t(*k);
    reading.bicUnit = unitOfLastDigit(candidate.bic);
    reading.entropyUnit = unitOfLastDigit(candidate.entropy);
    reading.llUnit = unitOfLastDigit(candidate.ll);
    return reading;
}

// A model as the table names it: its label, data set, N and K.
struct ModelKey
{
    std::string_view label, dataSet;
    std::int64_t n, k;
    bool operator==(const ModelKey&) const = default;
};

struct ModelKeyHash
{
    std::size_t operator()(const ModelKey& key) const
    {
        const std::size_t h = std::hash<std::string_view>()(key.label) * 31 +
                              std::hash<std::string_view>()(key.dataSet);
        return h ^ (std::hash<std::int64_t>()(key.n) * 31 + std::hash<std::int64_t>()(key.k) +
                    0x9e3779b97f4a7c15u + (h << 6) + (h >> 2));
    }
};

// A number of parameters computed from BIC, LL and N is whole up to what the
// rounding of the printed BIC and LL can move it.
bool wholeUpToRounding(const ModelNumbers& r, double parameters)
{
    const double slack = (0.5 * r.bicUnit + r.llUnit) / std::log(double(*r.n)) + 1e-9;
    return std::abs(parameters - std::round(parameters)) <= slack;
}

// Two readings give the same numbers: one answer, given twice.
bool sameNumbers(const ModelNumbers& a, const ModelNumbers& b)
{
    for (const ModelColumnInfo& column : typedColumns()) {
        if (column.kind == ColumnKind::number && a[column.column] != b[column.column])
            return false;
    }
    return true;
}

// The rows of one comparison that give a finite value of a criterion.
std::vector<std::size_t> rowsWith(const std::vector<std::size_t>& group,
                                  const std::vector<std::optional<double>>& values)
{
    std::vector<std::size_t> rows;
    for (const std::size_t row : group) {
        if (values[row] && std::isfinite(*values[row]))
            rows.push_back(row);
    }
    return rows;
}

std::size_t smallestOf(const std::vector<std::size_t>& rows,
                       const std::vector<std::optional<double>>& values)
{
    return *std::min_element(rows.begin(), rows.end(),
                             [&](std::size_t a, std::size_t b) { return *values[a] < *values[b]; });
}

// "3 and 7", "17, 34, 51 and 562 more": a few rows named, the rest counted,
// so that a warning stays a line however many copies a table holds.
std::string rowList(const std::vector<std::size_t>& rows)
{
    constexpr std::size_t named = 3;
    std::string text;
    const std::size_t shown = rows.size() <= named + 1 ? rows.size() : named;
    for (std::size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i] + 1);
    if (shown < rows.size())
        text += " and " + std::to_string(rows.size() - shown) + " more";
    return text;
}

const char* timesWord(std::size_t times)
{
    switch (times) {
    case 2:
        return "twice";
    case 3:
        return "three times";
    default:
        return "more than three times";
    }
}

} // namespace

bool hasValue(const Candidate& candidate, const ModelResult& result, ModelColumn column)
{
    return isComputed(column) ? computedValue(result, column).has_value()
                              : !trim(candidate.*columnInfo(column).field).empty();
}

const char* criterionName(Criterion criterion)
{
    if (criterion == ModelColumn::lmrP)
        return "LMR";
    if (criterion == ModelColumn::blrtP)
        return "BLRT";
    return columnInfo(criterion).name;
}

const char* preferenceKey(Criterion criterion)
{
    const bool test = criterion == ModelColumn::lmrP || criterion == ModelColumn::blrtP;
    return test ? criterionName(criterion) : columnInfo(criterion).key;
}

std::optional<bool> belowAlpha(std::string_view p, double alpha)
{
    p = trim(p);
    if (p.empty())
        return std::nullopt;
    if (p.front() == '<' || p.front() == '>') {
        const std::optional<double> bound = parseNumber(p.substr(1));
        if (!bound)
            return std::nullopt;
        return p.front() == '<' && *bound <= alpha;
    }
    const std::optional<double> value = parseNumber(p);
    if (!value)
        return std::nullopt;
    return *value < alpha;
}

std::optional<std::int64_t> testDecision(const std::vector<TestStep>& steps, double alpha)
{
    if (steps.size() < 2 || std::all_of(steps.begin() + 1, steps.end(), [](const TestStep& step) {
            return trim(step.p).empty();
        }))
        return std::nullopt;
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const std::optional<bool> rejects = belowAlpha(steps[i].p, alpha);
        if (steps[i].k != steps[i - 1].k + 1 || !rejects)
            return std::nullopt;
        if (!*rejects)
            return steps[i - 1].k;
    }
    return steps.back().k;
}

bool isBest(const Comparison& comparison, std::size_t row, Criterion criterion)
{
    // A test's decision is no smallest value: its p-value is not shown bold.
    if (criterion == ModelColumn::lmrP || criterion == ModelColumn::blrtP)
        return false;
    return std::any_of(comparison.preferences.begin(), comparison.preferences.end(),
                       [&](const Preference& p) { return p.row == row && p.criterion == criterion; });
}

std::vector<Criterion> criteria()
{
    std::vector<Criterion> all{ModelColumn::tarnex};
    for (const ModelColumnInfo& column : modelColumns()) {
        if (column.criterion && column.column != ModelColumn::tarnex)
            all.push_back(column.column);
    }
    return all;
}

std::string dataSetOf(const Candidate& candidate)
{
    return std::string(trim(candidate.dataSet));
}

std::map<std::string, std::string> shortDataSetNames(const std::vector<std::string>& names)
{
    const auto parts = [](std::string_view name) {
        std::vector<std::string_view> pieces;
        while (!name.empty()) {
            const std::size_t slash = name.find_last_of("/\\");
            pieces.push_back(slash == std::string_view::npos ? name : name.substr(slash + 1));
            name = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
        }
        return pieces; // the last piece first
    };
    std::vector<std::vector<std::string_view>> pieces;
    for (const std::string& name : names)
        pieces.push_back(parts(name));
    // The ending of `count` pieces, and how many names share it.
    const auto ending = [&](std::size_t i, std::size_t count) {
        const std::string& name = names[i];
        if (count >= pieces[i].size())
            return std::string_view(name);
        const std::string_view first = pieces[i][count - 1];
        return std::string_view(name).substr(std::size_t(first.data() - name.data()));
    };
    std::map<std::string, std::string> shortNames;
    for (std::size_t count = 1, left = names.size(); left > 0; ++count) {
        std::map<std::string_view, std::size_t> shared;
        for (std::size_t i = 0; i < names.size(); ++i)
            ++shared[ending(i, count)];
        left = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (shortNames.count(names[i]))
                continue;
            const std::string_view end = ending(i, count);
            // Unique, or the whole name already (one name ends another).
            if (shared[end] == 1 || count >= pieces[i].size())
                shortNames[names[i]] = std::string(end);
            else
                ++left;
        }
    }
    return shortNames;
}

namespace {

std::string shownDataSet(const Comparison& comparison, const std::string& dataSet)
{
    if (dataSet.empty())
        return "the unnamed data set";
    const auto shown = comparison.dataSets.find(dataSet);
    return "data set " + (shown == comparison.dataSets.end() ? dataSet : shown->second);
}

} // namespace

std::string groupName(const Comparison& comparison, const std::string& dataSet, std::int64_t n)
{
    const std::string sampleSize = "N = " + std::to_string(n);
    if (comparison.dataSets.size() < 2)
        return sampleSize;
    std::string name = shownDataSet(comparison, dataSet) + " (" + sampleSize + ")";
    name.front() = char(name.front() - 'a' + 'A');
    return name;
}

std::string groupPhrase(const Comparison& comparison, const std::string& dataSet, std::int64_t n)
{
    const std::string sampleSize = "N = " + std::to_string(n);
    if (comparison.dataSets.size() < 2)
        return sampleSize;
    return shownDataSet(comparison, dataSet) + ", " + sampleSize;
}

namespace {

// The comparison a row belongs to (a repeat's too): a readable row with N and K.
std::optional<ModelGroup> memberOf(const Candidate& candidate, const ModelNumbers& r)
{
    return r.readable && r.n && r.k ? std::optional(ModelGroup{dataSetOf(candidate), *r.n})
                                    : std::nullopt;
}

} // namespace

std::optional<ModelGroup> groupOf(const Candidate& candidate, const ModelResult& result)
{
    return result.problems.empty() ? memberOf(candidate, result.numbers) : std::nullopt;
}

namespace {

// Whether the rows have more than one label, so that a model is named by it too.
bool severalLabelsIn(const std::vector<Candidate>& candidates)
{
    const std::string_view first = candidates.empty() ? "" : trim(candidates.front().label);
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const Candidate& c) { return trim(c.label) != first; });
}

} // namespace

// One comparison, step by step: read the rows, set aside those that cannot or
// need not take part, then rank, weigh and check the rest within each N. A run
// compares the rows it is given (every row of each N it touches) and puts what
// they give in place of what they gave before; the rest stands.
class LiveComparison::Run
{
public:
    Run(LiveComparison& live, const std::vector<Candidate>& candidates,
        std::vector<std::size_t> rows, const std::set<ModelGroup>& replaced)
        : live_(live), candidates_(candidates), asked_(live.asked_.begin(), live.asked_.end()),
          size_(candidates.size()), severalLabels_(live.severalLabels_), result_(live.result_),
          rows_(std::move(rows)), replaced_(replaced)
    {
    }

    void run()
    {
        readRows();
        reportLeftOut();
        findDuplicates();
        for (const std::size_t row : rows_)
            live_.rowWarnings_.erase(row);
        for (const std::size_t row : taking_) {
            std::vector<Warning> warnings;
            warnings_ = &warnings;
            computeRow(row);
            if (!warnings.empty())
                live_.rowWarnings_[row] = std::move(warnings);
        }
        for (const ModelGroup& group : replaced_)
            live_.groups_.erase(group);
        // Every group's criteria before any preference: a criterion's values are
        // gathered once, for all the rows that take part.
        for (const auto& [key, group] : groups_)
            computeAsked(group);
        for (const auto& [key, group] : groups_) {
            clearUpperVectorState();
            Group& parts = live_.groups_[key];
            warnings_ = &parts.warnings;
            named_ = &parts.named;
            preferences_ = &parts.preferences;
            rank(group);
            weigh(group);
            prefer(key, group);
            decideByTests(group);
            checkLogLikelihoods(group);
            checkBicSigns(group);
        }
        mirrorDuplicates();
        for (const std::size_t row : rows_)
            live_.countValues(row, candidates_[row]);
        live_.assemble();
    }

private:
    // "K = 3", with the label when the table holds more than one.
    std::string nameOf(std::size_t row) const
    {
        const std::string_view label = trim(candidates_[row].label);
        std::string name = "K = " + std::to_string(*numbers(row).k);
        if (severalLabels_ && !label.empty())
            name += " (" + std::string(label) + ")";
        return name;
    }

    const ModelNumbers& numbers(std::size_t row) const { return result_.rows[row].numbers; }

    // How many different K the rows have.
    std::size_t kCount(const std::vector<std::size_t>& rows) const
    {
        std::set<std::int64_t> ks;
        for (const std::size_t row : rows)
            ks.insert(*numbers(row).k);
        return ks.size();
    }

    void warn(WarningKind kind, std::vector<std::size_t> rows, std::string text)
    {
        warnings_->push_back({kind, std::move(rows), std::move(text)});
        if (named_)
            named_->push_back(Group::unnamed);
    }

    // A warning about the group: its name ("N = 500: ...") goes in front of the
    // text, always or only where the table holds several groups.
    void warnGroup(WarningKind kind, std::vector<std::size_t> rows, std::string text,
                   char naming = Group::alwaysNamed)
    {
        warnings_->push_back({kind, std::move(rows), std::move(text)});
        named_->push_back(naming);
    }

    // Reads the rows afresh, and keeps the rows of each group.
    void readRows()
    {
        for (const ModelGroup& group : replaced_)
            live_.members_.erase(group);
        for (const std::size_t row : rows_) {
            clearUpperVectorState(); // each row's texts are compared and copied before its figures
            ModelResult& model = result_.rows[row];
            model = ModelResult{};
            model.numbers = read(candidates_[row], model.problems);
            summariseClassification(row);
            live_.groupOf_[row] = memberOf(candidates_[row], model.numbers);
            if (const auto& group = live_.groupOf_[row])
                live_.members_[*group].push_back(row);
        }
    }

    // The posteriors' figures the grid shows: the entropy, and each class's worst.
    void summariseClassification(std::size_t row)
    {
        const auto& quality = candidates_[row].classification;
        if (!quality)
            return;
        ModelResult& model = result_.rows[row];
        if (!quality->fromOutputTables) // the printed entropy again, not one of its own
            model.posteriorEntropy = quality->relativeEntropy;
        for (std::size_t c = 0; c < quality->classes; ++c) {
            const auto lower = [](std::optional<double>& least, std::optional<double> value) {
                if (value && (!least || *value < *least))
                    least = value;
            };
            lower(model.minAvePP, quality->avePP[c]);
            lower(model.minOcc, quality->occ[c]);
            lower(model.smallestModal, quality->modalCounts[c]);
        }
    }

    // A red cell takes its model out of the comparison; the summary says so.
    // Of the whole table: a row's number is its place in it.
    void reportLeftOut()
    {
        live_.leftOut_.reset();
        std::vector<std::size_t> rows;
        std::string reasons;
        for (std::size_t row = 0; row < size_; ++row) {
            if (numbers(row).readable)
                continue;
            rows.push_back(row);
            reasons += (reasons.empty() ? "" : "; ") + std::string("row ") +
                       std::to_string(row + 1) + ", " + result_.rows[row].problems.front().reason;
        }
        if (!rows.empty())
            live_.leftOut_ = Warning{WarningKind::leftOut, rows,
                                     std::to_string(rows.size()) +
                                         (rows.size() == 1 ? " model" : " models") +
                                         " left out: " + reasons + "."};
    }

    // The same label, N and K in several rows is one question answered more than
    // once: the first row takes part; a later one with the same numbers shows
    // its figures, one with other numbers stays out, and the user is told.
    void findDuplicates()
    {
        // The first row of each model, by a hash of views of the labels (which
        // outlive the comparison: no copies); the rows of a model given again
        // by its first row, so in the order of the table, as the user reads it.
        std::unordered_map<ModelKey, std::size_t, ModelKeyHash> firstRow;
        std::map<std::size_t, std::vector<std::size_t>> repeatedByFirst;
        for (const std::size_t row : rows_) {
            live_.duplicates_.erase(row);
            const ModelNumbers& r = numbers(row);
            if (!r.readable || !r.n || !r.k)
                continue;
            const Candidate& candidate = candidates_[row];
            const auto [at, added] = firstRow.try_emplace(
                {trim(candidate.label), trim(candidate.dataSet), *r.n, *r.k}, row);
            if (added)
                continue;
            std::vector<std::size_t>& rows = repeatedByFirst[at->second];
            if (rows.empty())
                rows.push_back(at->second);
            rows.push_back(row);
        }
        std::vector<std::vector<std::size_t>> repeated;
        for (auto& [first, rows] : repeatedByFirst)
            repeated.push_back(std::move(rows));
        for (const std::vector<std::size_t>& rows : repeated) {
            const std::size_t first = rows.front();
            const bool same = std::all_of(rows.begin() + 1, rows.end(), [&](std::size_t row) {
                return sameNumbers(numbers(first), numbers(row));
            });
            for (std::size_t i = 1; i < rows.size(); ++i) {
                result_.rows[rows[i]].repeats = first;
                if (same) // one with other numbers shows nothing: it is not what was compared
                    mirrored_.push_back(rows[i]);
            }
            live_.duplicates_[first] =
                Warning{WarningKind::duplicate, rows,
                        nameOf(first) + " is in the table " + timesWord(rows.size()) +
                            ": rows " + rowList(rows) +
                            (same ? std::string(".")
                                  : ", with different numbers; only row " +
                                        std::to_string(first + 1) + " is compared.")};
        }
        for (const std::size_t row : rows_) {
            const ModelNumbers& r = numbers(row);
            if (r.readable && r.n && r.k && !result_.rows[row].repeats) {
                taking_.push_back(row);
                groups_[*memberOf(candidates_[row], r)].push_back(row);
            }
        }
    }

    void computeRow(std::size_t row)
    {
        clearUpperVectorState();
        const ModelNumbers& r = numbers(row);
        ModelResult& model = result_.rows[row];
        // One class needs no entropy: its penalty is 0 whatever it is.
        const std::optional<double> entropy = r[C::entropy] ? r[C::entropy] : *r.k == 1 ? 1.0 : r[C::entropy];
        if (r[C::bic] && entropy)
            model.tarnex = finiteValue(criterionValue(*r.n, *r.k, *r[C::bic], *entropy));
        if (model.tarnex) {
            double band = 0.5 * r.bicUnit;
            if (r[C::entropy])
                band += double(*r.n) * std::log(double(*r.k)) * r.entropyUnit;
            model.roundingBand = band;
        }

        if (!r[C::entropy] && *r.k > 1)
            warn(WarningKind::entropyMissing, {row}, nameOf(row) + ": no entropy, so no Tarnex.");
        if (r[C::smallestClass] && *r[C::smallestClass] == 0 && *r.k > 1)
            warn(WarningKind::emptyClass, {row},
                 nameOf(row) + " has an empty class: the model has fewer classes than K.");
        else
            warnOfEmptyComponents(row);
        checkParameters(row);
    }

    // From its posteriors: each class that is no case's most likely class (a
    // Bayesian mixture leaves some so), and, where one also holds less than
    // half a case in posterior share, that the model has fewer classes than K.
    void warnOfEmptyComponents(std::size_t row)
    {
        const auto& quality = candidates_[row].classification;
        if (!quality || quality->classes < 2)
            return;
        std::string unmodal;
        bool vanished = false;
        for (std::size_t c = 0; c < quality->modalCounts.size(); ++c) {
            if (quality->modalCounts[c] > 0)
                continue;
            unmodal += (unmodal.empty() ? "class " : ", ") + std::to_string(c + 1);
            vanished = vanished || (c < quality->proportions.size() &&
                                    quality->proportions[c] * quality->cases < 0.5);
        }
        if (unmodal.empty())
            return;
        const bool several = unmodal.find(',') != std::string::npos;
        if (several) {
            const std::size_t last = unmodal.rfind(", ");
            unmodal.replace(last, 2, " and ");
            unmodal.replace(0, 6, "classes ");
        }
        warn(WarningKind::emptyClass, {row},
             nameOf(row) + ": " + unmodal + (several ? " are" : " is") +
                 " no case's most likely class" +
                 (vanished ? ", and one holds less than half a case: the model has fewer "
                             "classes than K."
                           : "."));
    }

    // (BIC + 2 LL) / ln N is the number of parameters, whole up to the rounding.
    void checkParameters(std::size_t row)
    {
        const ModelNumbers& r = numbers(row);
        if (!r[C::bic] || !r[C::ll] || *r.n < 2)
            return;
        const double lnN = std::log(double(*r.n));
        const auto whole = [&](double p) { return wholeUpToRounding(r, p); };
        if (whole((*r[C::bic] + 2 * *r[C::ll]) / lnN))
            return;
        std::string text = nameOf(row) + ": BIC, LL and N do not belong together ((BIC + 2 LL) / "
                                         "ln N is not a whole number of parameters)";
        if (whole((2 * *r[C::ll] - *r[C::bic]) / lnN) && *r[C::bic] < 0)
            text += "; they do on mclust's larger-is-better scale (2 LL \u2212 p ln N): read "
                    "the BIC with that scale (the paste preview's mclust box, or tarnex-cli "
                    "--bic-scale mclust)";
        warn(WarningKind::parametersNotWhole, {row}, text + ".");
    }

    bool asked(Criterion criterion) const { return asked_.count(criterion) > 0; }

    // The number of parameters: as given, or (BIC + 2 LL) / ln N where that is
    // whole up to the rounding.
    std::optional<double> parametersOf(std::size_t row) const
    {
        const ModelNumbers& r = numbers(row);
        if (r[C::parameters])
            return r[C::parameters];
        if (!r[C::bic] || !r[C::ll] || *r.n < 2)
            return std::nullopt;
        const double p = (*r[C::bic] + 2 * *r[C::ll]) / std::log(double(*r.n));
        if (!wholeUpToRounding(r, p) || std::round(p) < 0)
            return std::nullopt;
        return std::round(p);
    }

    // EN = (1 - E) N ln K, the classification's entropy in nats; 0 for one class.
    std::optional<double> classificationEntropy(std::size_t row) const
    {
        const ModelNumbers& r = numbers(row);
        if (*r.k == 1)
            return 0.0;
        if (!r[C::entropy])
            return std::nullopt;
        return (1 - *r[C::entropy]) * double(*r.n) * std::log(double(*r.k));
    }

    // The criteria on request that the user asked for, from LL, p, N and EN.
    void computeAsked(const std::vector<std::size_t>& group)
    {
        if (asked_.empty())
            return;
        for (const std::size_t row : group) {
            const ModelNumbers& r = numbers(row);
            const std::optional<double> ll = r[C::ll];
            const std::optional<double> p = parametersOf(row);
            const std::optional<double> en = classificationEntropy(row);
            ModelResult& model = result_.rows[row];
            const auto set = [&](Criterion criterion, std::optional<double>& cell, bool can,
                                 auto value) {
                if (asked(criterion) && can)
                    cell = finiteValue(value());
            };
            const double n = double(*r.n), lnN = std::log(n);
            const bool fit = ll && p;
            set(C::caic, model.caic, fit, [&] { return -2 * *ll + *p * (lnN + 1); });
            set(C::aic3, model.aic3, fit, [&] { return -2 * *ll + 3 * *p; });
            set(C::aicc, model.aicc, fit && n > *p + 1,
                [&] { return -2 * *ll + 2 * *p + 2 * *p * (*p + 1) / (n - *p - 1); });
            // ln ln N is defined from N = 2 on.
            set(C::hq, model.hq, fit && n > 1, [&] { return -2 * *ll + 2 * *p * std::log(lnN); });
            set(C::kic, model.kic, fit, [&] { return -2 * *ll + 3 * (*p + 1); });
            set(C::clc, model.clc, ll && en, [&] { return -2 * *ll + 2 * *en; });
            set(C::awe, model.awe, fit && en,
                [&] { return -2 * *ll + 2 * *en + 2 * *p * (1.5 + lnN); });
            set(C::aweWithoutEn, model.aweWithoutEn, fit,
                [&] { return -2 * *ll + 2 * *p * (1.5 + lnN); });
        }
        if (asked(C::nec))
            computeNec(group);
    }

    // NEC(K) = EN(K) / (LL(K) - LL(1)) against the one-class model of the same
    // label; NEC(1) = 1, so that the smallest value keeps one class unless some
    // K classifies better than it fits worse.
    void computeNec(const std::vector<std::size_t>& group)
    {
        std::map<std::string_view, double> oneClassLl;
        for (const std::size_t row : group) {
            const ModelNumbers& r = numbers(row);
            if (*r.k != 1)
                continue;
            // One class is the yardstick only where its LL is known.
            if (!r[C::ll])
                continue;
            result_.rows[row].nec = 1.0;
            oneClassLl.try_emplace(trim(candidates_[row].label), *r[C::ll]);
        }
        for (const std::size_t row : group) {
            const ModelNumbers& r = numbers(row);
            const auto one = oneClassLl.find(trim(candidates_[row].label));
            const std::optional<double> en = classificationEntropy(row);
            if (*r.k < 2 || one == oneClassLl.end() || !r[C::ll] || !en ||
                !(*r[C::ll] > one->second))
                continue;
            result_.rows[row].nec = finiteValue(*en / (*r[C::ll] - one->second));
        }
    }

    // A criterion's value for each row that takes part, typed or computed;
    // gathered once, when the rows have been computed.
    // Kept between runs, so that a run touches only its own rows' entries.
    const std::vector<std::optional<double>>& valuesOf(Criterion criterion)
    {
        std::vector<std::optional<double>>& values = live_.values_[criterion];
        if (gathered_.insert(criterion).second) {
            values.resize(size_);
            for (const std::size_t row : rows_)
                values[row].reset();
            for (const std::size_t row : taking_)
                values[row] = isComputed(criterion) ? computedValue(result_.rows[row], criterion)
                                                    : numbers(row)[criterion];
        }
        return values;
    }

    void rank(const std::vector<std::size_t>& group)
    {
        const std::vector<std::optional<double>>& tarnex = valuesOf(ModelColumn::tarnex);
        std::vector<std::size_t> order = rowsWith(group, tarnex);
        if (order.empty())
            return;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return *tarnex[a] < *tarnex[b]; });
        // Equal values share a rank: one more than the number of smaller ones.
        // The star marks a choice of K, so it needs values for two K at least.
        const bool choice = kCount(order) > 1;
        const double best = *tarnex[order.front()];
        for (std::size_t i = 0, smaller = 0; i < order.size(); ++i) {
            if (*tarnex[order[i]] > *tarnex[order[smaller]])
                smaller = i;
            ModelResult& model = result_.rows[order[i]];
            model.deltaTarnex = finiteValue(*tarnex[order[i]] - best);
            model.rank = 1 + int(smaller);
            model.preferred = model.rank == 1 && choice;
        }
        // The two best, and whether their rounding bands overlap: where there
        // is no choice of K to make, there is no tie to warn of.
        if (order.size() < 2 || !choice)
            return;
        const ModelResult& first = result_.rows[order[0]];
        const ModelResult& second = result_.rows[order[1]];
        if (*second.tarnex - *first.tarnex <= *first.roundingBand + *second.roundingBand)
            warnGroup(WarningKind::tieWithinRounding, {order[0], order[1]},
                      "tie within rounding between " + nameOf(order[0]) + " and " +
                          nameOf(order[1]) +
                          "; the decision depends on the rounding of the printed values.");
    }

    void weigh(const std::vector<std::size_t>& group)
    {
        const std::vector<std::optional<double>>& bic = valuesOf(ModelColumn::bic);
        const std::vector<std::size_t> withBic = rowsWith(group, bic);
        if (withBic.empty())
            return;
        const double best = *bic[smallestOf(withBic, bic)];
        double total = 0;
        // A difference too large for a double weighs nothing, as its exp would.
        const auto term = [&](std::size_t row) { return std::exp(-(*bic[row] - best) / 2); };
        for (const std::size_t row : withBic) {
            result_.rows[row].deltaBic = finiteValue(*bic[row] - best);
            total += term(row); // no term exceeds 1
        }
        for (const std::size_t row : withBic)
            result_.rows[row].bicWeight = term(row) / total;
        // The N is the group's own: the key's N is left at 0.
        std::unordered_map<ModelKey, std::size_t, ModelKeyHash> byLabelAndK;
        for (const std::size_t row : withBic)
            byLabelAndK.try_emplace({trim(candidates_[row].label), {}, 0, *numbers(row).k}, row);
        for (const std::size_t row : withBic) {
            const auto next =
                byLabelAndK.find({trim(candidates_[row].label), {}, 0, *numbers(row).k + 1});
            if (next != byLabelAndK.end())
                result_.rows[row].bayesFactor = finiteValue(std::exp((*bic[next->second] - *bic[row]) / 2));
        }
    }

    void prefer(const ModelGroup& key, const std::vector<std::size_t>& group)
    {
        for (const Criterion criterion : criteria()) {
            const std::vector<std::optional<double>>& values = valuesOf(criterion);
            const std::vector<std::size_t> rows = rowsWith(group, values);
            // A preference is a choice of K: values for one K alone (one model,
            // or the one-class models of several series) choose nothing.
            if (kCount(rows) < 2) {
                const char* needs = columnInfo(criterion).needs;
                if (group.size() > 1 && needs &&
                    (criterion == ModelColumn::tarnex || asked(criterion)))
                    warnGroup(WarningKind::noPreference, rows,
                         std::string(criterionName(criterion)) + " prefers no K: " +
                             (rows.empty()     ? std::string("no model has a value")
                              : rows.size() == 1 ? "only " + nameOf(rows.front()) + " has a value"
                                                 : "only models with K = " +
                                                       std::to_string(*numbers(rows.front()).k) +
                                                       " have a value") +
                             ", and it needs " + needs + ".");
                continue;
            }
            const std::size_t best = smallestOf(rows, values);
            const std::int64_t k = *numbers(best).k;
            preferences_->push_back({key.dataSet, key.n, criterion, k, best, nameOf(best)});
            std::set<std::int64_t> fitted;
            for (const std::size_t row : rows)
                fitted.insert(*numbers(row).k);
            // Below one class there is nothing left to fit.
            const bool atSmallest = k == *fitted.begin() && k > 1;
            const bool atLargest = k == *fitted.rbegin();
            if (fitted.size() > 1 && (atSmallest || atLargest))
                warnGroup(WarningKind::preferredAtEdge, {best},
                          std::string(criterionName(criterion)) + " prefers " + nameOf(best) +
                              ", the " + (atSmallest ? "smallest" : "largest") +
                              " K fitted: the range of K may be too narrow.",
                          Group::namedAmongSeveral);
        }
    }

    // Each test's decision within each series: the K before the first test that
    // does not reject, or the largest K fitted when every test rejects.
    void decideByTests(const std::vector<std::size_t>& group)
    {
        std::map<std::string_view, std::vector<std::size_t>> bySeries;
        for (const std::size_t row : group)
            bySeries[trim(candidates_[row].label)].push_back(row);
        for (auto& [label, rows] : bySeries) {
            std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
                return *numbers(a).k < *numbers(b).k;
            });
            for (const Criterion test : likelihoodRatioTests) {
                const std::string Candidate::*p = columnInfo(test).field;
                std::vector<TestStep> steps;
                for (const std::size_t row : rows)
                    steps.push_back({*numbers(row).k, candidates_[row].*p});
                const std::optional<std::int64_t> k = testDecision(steps, live_.alpha_);
                if (!k)
                    continue;
                std::optional<std::size_t> chosen;
                for (const std::size_t row : rows) {
                    if (*numbers(row).k == *k)
                        chosen = row;
                }
                preferences_->push_back({dataSetOf(candidates_[*chosen]),
                                         *numbers(*chosen).n, test, *numbers(*chosen).k,
                                         *chosen, nameOf(*chosen)});
                if (*chosen == rows.back())
                    warnGroup(WarningKind::preferredAtEdge, {*chosen},
                              std::string(criterionName(test)) + " prefers " + nameOf(*chosen) +
                                  ", the largest K fitted: the range of K may be too narrow.",
                              Group::namedAmongSeveral);
            }
        }
    }

    void checkLogLikelihoods(const std::vector<std::size_t>& group)
    {
        std::map<std::string, std::vector<std::size_t>> byLabel;
        for (const std::size_t row : group) {
            if (numbers(row)[C::ll])
                byLabel[std::string(trim(candidates_[row].label))].push_back(row);
        }
        for (auto& [label, rows] : byLabel) {
            std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
                return *numbers(a).k < *numbers(b).k;
            });
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const ModelNumbers& lower = numbers(rows[i - 1]);
                const ModelNumbers& higher = numbers(rows[i]);
                if (*higher.k > *lower.k && *higher[C::ll] <= *lower[C::ll])
                    warn(WarningKind::logLikelihoodFalls, {rows[i - 1], rows[i]},
                         nameOf(rows[i]) + ": the log-likelihood does not rise from K = " +
                             std::to_string(*lower.k) + "; a local maximum was probably reported.");
            }
        }
    }

    // mclust prints its BIC larger-is-better and negative; without an LL to tell
    // the scales apart, the user is pointed at the choice.
    void checkBicSigns(const std::vector<std::size_t>& group)
    {
        const std::vector<std::size_t> rows = rowsWith(group, valuesOf(ModelColumn::bic));
        const bool anyLl = std::any_of(rows.begin(), rows.end(),
                                       [&](std::size_t row) { return numbers(row)[C::ll]; });
        if (rows.size() < 2 || anyLl ||
            !std::all_of(rows.begin(), rows.end(), [&](std::size_t row) { return *numbers(row)[C::bic] < 0; }))
            return;
        // Read on mclust's scale already: the advice would be the cause.
        const bool negated = std::any_of(rows.begin(), rows.end(), [&](std::size_t row) {
            const auto& done = candidates_[row].conversions;
            return std::find(done.begin(), done.end(), mclustNegation) != done.end();
        });
        warnGroup(WarningKind::negativeBics, rows,
             std::string(negated ? "every BIC is negative after reading it on mclust's scale; if "
                            "these BICs were on the usual scale already, read them without it "
                            "(untick the paste preview's mclust box, or leave out tarnex-cli "
                            "--bic-scale mclust)."
                          : "every BIC is negative, as mclust prints them (larger is better); "
                            "if they come from mclust, read them with its scale (the paste "
                            "preview's mclust box, or tarnex-cli --bic-scale mclust)."));
    }

    // A row given twice with the same numbers shows the figures of its first.
    void mirrorDuplicates()
    {
        for (const std::size_t row : mirrored_) {
            const std::size_t first = *result_.rows[row].repeats;
            result_.rows[row] = result_.rows[first]; // a repeat has no problems of its own
            result_.rows[row].preferred = false;     // one star for one model
            result_.rows[row].repeats = first;
        }
    }

    LiveComparison& live_;
    const std::vector<Candidate>& candidates_;
    const std::set<Criterion> asked_;
    const std::size_t size_;
    const bool severalLabels_;
    Comparison& result_;
    const std::vector<std::size_t> rows_;    // the rows compared, in the table's order
    const std::set<ModelGroup>& replaced_; // the groups whose parts they replace
    std::vector<Warning>* warnings_ = nullptr;       // where warnings go
    std::vector<char>* named_ = nullptr;             // and how a group's are named
    std::vector<Preference>* preferences_ = nullptr; // where preferences go
    std::vector<std::size_t> taking_;                         // rows that take part
    std::map<ModelGroup, std::vector<std::size_t>> groups_; // rows in input order
    std::vector<std::size_t> mirrored_; // repeats with the first row's numbers
    std::set<Criterion> gathered_;      // whose values this run has gathered
};

void LiveComparison::compareAll(const std::vector<Candidate>& candidates,
                                const std::vector<Criterion>& asked, double alpha)
{
    asked_ = asked;
    alpha_ = alpha;
    severalLabels_ = severalLabelsIn(candidates);
    // Each row is read afresh; the rows' storage is used again.
    result_.rows.resize(candidates.size());
    duplicates_.clear();
    rowWarnings_.clear();
    groups_.clear();
    members_.clear();
    groupOf_.assign(candidates.size(), std::nullopt);
    present_.assign(candidates.size(), 0);
    withValue_.fill(0);
    std::vector<std::size_t> rows(candidates.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        rows[row] = row;
    Run(*this, candidates, std::move(rows), {}).run();
}

void LiveComparison::rowsChanged(const std::vector<Candidate>& candidates,
                                 const std::vector<std::size_t>& rows)
{
    // A label that makes the table's labels one or several renames every model.
    if (candidates.size() != result_.rows.size() ||
        severalLabelsIn(candidates) != severalLabels_)
        return compareAll(candidates, asked_, alpha_);
    // The groups the rows had and have: their models are compared again.
    std::set<ModelGroup> groups;
    std::set<std::size_t> compared(rows.begin(), rows.end());
    for (const std::size_t row : rows) {
        if (const auto had = groupOf_[row])
            groups.insert(*had);
        std::vector<CellProblem> problems;
        if (const auto has = memberOf(candidates[row], read(candidates[row], problems)))
            groups.insert(*has);
    }
    for (const ModelGroup& group : groups) {
        if (const auto members = members_.find(group); members != members_.end())
            compared.insert(members->second.begin(), members->second.end());
    }
    Run(*this, candidates, {compared.begin(), compared.end()}, groups).run();
}

void LiveComparison::countValues(std::size_t row, const Candidate& candidate)
{
    std::uint64_t present = 0;
    for (int c = 0; c < modelColumnCount; ++c) {
        if (hasValue(candidate, result_.rows[row], ModelColumn(c)))
            present |= std::uint64_t(1) << c;
    }
    for (int c = 0; c < modelColumnCount; ++c) {
        const std::uint64_t bit = std::uint64_t(1) << c;
        const bool has = present & bit, had = present_[row] & bit;
        if (has && !had)
            ++withValue_[std::size_t(c)];
        else if (had && !has)
            --withValue_[std::size_t(c)];
    }
    present_[row] = present;
}

void LiveComparison::assemble()
{
    result_.preferences.clear();
    result_.warnings.clear();
    if (leftOut_)
        result_.warnings.push_back(*leftOut_);
    for (const auto& [first, warning] : duplicates_)
        result_.warnings.push_back(warning);
    for (const auto& [row, warnings] : rowWarnings_)
        result_.warnings.insert(result_.warnings.end(), warnings.begin(), warnings.end());
    std::vector<std::string> dataSets;
    for (const auto& [group, rows] : members_) {
        if (dataSets.empty() || dataSets.back() != group.dataSet)
            dataSets.push_back(group.dataSet);
    }
    result_.dataSets = shortDataSetNames(dataSets);
    if (dataSets.size() > 1)
        result_.warnings.push_back({WarningKind::severalSampleSizes,
                                    {},
                                    "The models belong to " + std::to_string(dataSets.size()) +
                                        " data sets; each data set and N is compared on its own."});
    else if (groups_.size() > 1)
        result_.warnings.push_back(
            {WarningKind::severalSampleSizes,
             {},
             "The models were fitted to different sample sizes; each N is compared on its own."});
    for (const auto& [key, group] : groups_) {
        result_.preferences.insert(result_.preferences.end(), group.preferences.begin(),
                                   group.preferences.end());
        for (std::size_t w = 0; w < group.warnings.size(); ++w) {
            Warning warning = group.warnings[w];
            const char naming = group.named[w];
            if (naming == Group::alwaysNamed ||
                (naming == Group::namedAmongSeveral && groups_.size() > 1))
                warning.text = groupName(result_, key.dataSet, key.n) + ": " + warning.text;
            result_.warnings.push_back(std::move(warning));
        }
    }
}

namespace {

// What makes two candidates one model: the label, N and K and the numbers as
// read, so that "32062" and "32062.0" are the same. Nothing for a candidate
// that cannot be compared.
std::optional<std::string> modelKey(const Candidate& candidate)
{
    std::vector<CellProblem> problems;
    const ModelNumbers r = read(candidate, problems);
    if (!problems.empty() || !r.n || !r.k)
        return std::nullopt;
    std::string key(trim(candidate.label));
    key += '\x1f' + std::to_string(*r.n) + '\x1f' + std::to_string(*r.k);
    for (const ModelColumnInfo& column : typedColumns()) {
        if (column.kind != ColumnKind::number)
            continue;
        key += '\x1f';
        if (const std::optional<double> value = r[column.column]) {
            // The bits of the double (one zero for 0 and -0); memcpy, since
            // not every standard library we build with has std::bit_cast.
            const double number = *value == 0 ? 0.0 : *value;
            std::uint64_t bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            key += std::to_string(bits);
        }
    }
    return key;
}

} // namespace

std::vector<bool> alreadyHeld(const std::vector<Candidate>& table,
                              const std::vector<Candidate>& candidates)
{
    std::unordered_set<std::string> held;
    for (const Candidate& candidate : table) {
        if (auto key = modelKey(candidate))
            held.insert(std::move(*key));
    }
    std::vector<bool> known;
    known.reserve(candidates.size());
    for (const Candidate& candidate : candidates) {
        const auto key = modelKey(candidate);
        known.push_back(key && held.count(*key));
    }
    return known;
}

Comparison compare(const std::vector<Candidate>& candidates, const std::vector<Criterion>& asked,
                   double alpha)
{
    LiveComparison live;
    live.compareAll(candidates, asked, alpha);
    return live.takeResult();
}
