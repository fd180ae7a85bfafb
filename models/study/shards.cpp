/*
 * Writes a study's decisions as a shard, one JSON object a line between a header and a trailer,
 * reads shards back, and settles the options under which several are merged. Reading takes two
 * steps: LineReader gathers a line's raw values from parser events, and decisionOf checks them and
 * fills the DataSetDecision. Header and trailer are parsed as whole documents instead. readShard
 * records bad lines as problems and goes on, and sets a refusal if the shard as a whole cannot be
 * used. ShardSettler takes readings through add, and settled then compares their options with the
 * merge's own.
 */
#include "shards.h"

#include "number.h"
#include "textlines.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <cmath>
#include <set>

using json = nlohmann::ordered_json;

namespace {

// LineReader::key compares with the same two strings written out, so a change to either must be
// made there too.
constexpr const char* headerKey = "tarnex_selection_shard";
constexpr const char* trailerKey = "tarnex_selection_shard_end";

// The indent of -1 keeps a value on one line, which the format rests on, as readers split at line
// breaks. The replace handler puts a substitute character for invalid UTF-8, where the default
// would throw.
std::string dumped(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// An array of [field, value] pairs, not an object: it keeps the order of the fields and is the
// shape LineReader expects at depths 2 and 3. Starting from json::array() matters, since push_back
// with a pair would add a member to an object.
json conditionObject(const Condition& condition)
{
    json object = json::array();
    for (const auto& [field, value] : condition)
        object.push_back({field, value});
    return object;
}

// The keys here are those LineReader::topOf knows; a key it does not know is passed over without a
// word. A missing true K or choice is written as null. Each test step becomes [K, "p"] with p as
// text, and the reader takes no number in its place.
json lineOf(const DataSetDecision& dataSet)
{
    json line = {{"condition", conditionObject(dataSet.condition)},
                 {"data_set", dataSet.dataSet},
                 {"rep", dataSet.rep},
                 {"files", dataSet.files},
                 {"ks", dataSet.ks},
                 {"not_replicated", dataSet.notReplicated},
                 {"not_terminated", dataSet.notTerminated},
                 {"conflicting", dataSet.conflicting},
                 {"cut_short", dataSet.cutShort},
                 {"flagged_files", dataSet.flaggedFiles}};
    line["true_k"] = dataSet.trueK ? json(*dataSet.trueK) : json(nullptr);
    json chosen = json::object();
    for (const auto& [key, k] : dataSet.chosen)
        chosen[key] = k ? json(*k) : json(nullptr);
    line["chosen"] = chosen;
    json tests = json::object();
    for (const auto& [key, steps] : dataSet.tests) {
        json list = json::array();
        for (const TestStep& step : steps)
            list.push_back({step.k, step.p});
        tests[key] = list;
    }
    line["tests"] = tests;
    return line;
}

} // namespace

// Puts out the header, one line for each data set, then the trailer. The trailer's count comes
// last so that readShard can tell a shard that was cut off: a missing trailer or another number of
// lines leads to a refusal.
std::string dataSetLines(const std::vector<DataSetDecision>& dataSets,
                         const SelectionOptions& options, const std::vector<Criterion>& asked,
                         const ShardMaking& making)
{
    json shard = {{"version", shardVersion},
                  {"alpha", options.alpha},
                  {"criteria", json::array()},
                  {"excluded_rule", json::array()}};
    shard["true_k"] = options.trueK ? json(*options.trueK) : json(nullptr);
    for (const Exclusion reason : options.excluded)
        shard["excluded_rule"].push_back(exclusionName(reason));
    for (const Criterion criterion : asked)
        shard["criteria"].push_back(preferenceKey(criterion));
    json made = json::object();
    for (const auto& [option, value] : making)
        made[option] = value;
    shard["made_with"] = made;
    std::string out = dumped({{headerKey, shard}});
    for (const DataSetDecision& dataSet : dataSets)
        out += dumped(lineOf(dataSet));
    return out + dumped({{trailerKey, {{"data_sets", dataSets.size()}}}});
}

namespace {

// Whether a key names a criterion that chooses a K (tests: false), or a
// likelihood-ratio test (tests: true), as the comparison keys them.
bool knownKey(const std::string& key, bool tests)
{
    if (tests) {
        return std::any_of(likelihoodRatioTests.begin(), likelihoodRatioTests.end(),
                           [&](Criterion test) { return key == preferenceKey(test); });
    }
    // Kept in a variable because begin and end have to come from the same vector.
    const std::vector<Criterion> all = criteria();
    return std::any_of(all.begin(), all.end(),
                       [&](Criterion criterion) { return key == preferenceKey(criterion); });
}

// The header's options, where it has them.
void headerOf(const json& header, ShardReading& shard)
{
    // Set before the shape is checked, so a header that is no object still counts as one. Each
    // option below is taken if it has the right type; otherwise the reading keeps what it had.
    shard.headed = true;
    if (!header.is_object())
        return;
    // Clamped to 1 at least, because 0 is what readShard and ShardSettler take for a shard without
    // a version. The clamp is done in 64 bits, so the cast to int cannot overflow.
    if (const auto version = header.find("version");
        version != header.end() && version->is_number_integer())
        shard.version = int(std::clamp<std::int64_t>(version->get<std::int64_t>(), 1, 1000000));
    if (const auto alpha = header.find("alpha"); alpha != header.end() && alpha->is_number())
        shard.alpha = alpha->get<double>();
    if (const auto rule = header.find("excluded_rule"); rule != header.end() && rule->is_array()) {
        // Names that exclusionsFromText does not accept are dropped and the rest kept. An empty
        // array still sets the rule, to no exclusions.
        std::vector<Exclusion> reasons;
        for (const json& name : *rule) {
            const auto reason = name.is_string() ? exclusionsFromText(name.get<std::string>())
                                                 : std::nullopt;
            if (reason)
                reasons.insert(reasons.end(), reason->begin(), reason->end());
        }
        shard.excluded = reasons;
    }
    if (const auto trueK = header.find("true_k"); trueK != header.end()) {
        // A true K past the limit is none: the merge's own, or the lines', then act.
        const bool within = trueK->is_number_unsigned() &&
                            trueK->get<std::uint64_t>() >= 1 &&
                            trueK->get<std::uint64_t>() <= std::uint64_t(largestStudyK);
        shard.trueK = within ? std::optional(trueK->get<std::int64_t>()) : std::nullopt;
    }
    if (const auto asked = header.find("criteria"); asked != header.end() && asked->is_array()) {
        for (const json& key : *asked) {
            // Keys of tests and unknown names are left out.
            if (key.is_string() && knownKey(key.get<std::string>(), false))
                shard.criteria.push_back(key.get<std::string>());
        }
    }
    if (const auto made = header.find("made_with"); made != header.end() && made->is_object()) {
        // A value that is no string is kept as its JSON text, so it can still be compared between
        // shards.
        for (const auto& [option, value] : made->items())
            shard.making.emplace_back(option, value.is_string() ? value.get<std::string>()
                                                                : value.dump());
    }
}

} // namespace

// Gathers into a vector of its own and moves it in at the end, as the reading does not exist yet
// while the lines are being handed over. It holds the whole shard in memory; the form with a
// callback does not.
ShardReading readShard(std::string_view text)
{
    std::vector<DataSetDecision> dataSets;
    ShardReading shard =
        readShard(text, [&](DataSetDecision&& dataSet) { dataSets.push_back(std::move(dataSet)); });
    shard.dataSets = std::move(dataSets);
    return shard;
}

// Reads the first line alone, without checking the trailer or a data set. With no line break, find
// gives npos and substr takes the whole text. Text that is no header, or no JSON, gives back an
// untouched reading: the false argument makes parse return a discarded value instead of throwing.
ShardReading readShardHeader(std::string_view text)
{
    ShardReading shard;
    const std::string_view first = text.substr(0, text.find('\n'));
    const json parsed = json::parse(first.begin(), first.end(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object() && parsed.contains(headerKey))
        headerOf(parsed[headerKey], shard);
    return shard;
}

namespace {

// A K as a line gives it, before it is checked: a whole number, or none.
struct RawK
{
    bool whole = false;
    bool huge = false; // beyond a signed 64-bit number
    std::int64_t value = 0;
    // Keeps a number too large for value, so that the message can quote it.
    std::uint64_t unsignedValue = 0;
};

// Returns the complaint, worded to follow "line N", or an empty string if k is good. The order
// matters: value means nothing until whole and huge are settled. A raw 0 gives "has K = 0, which
// is no number of classes". Callers must not use k after a complaint.
std::string kOf(const RawK& raw, std::int64_t& k)
{
    if (!raw.whole)
        return "has a K that is no whole number";
    if (raw.huge)
        return "has K = " + std::to_string(raw.unsignedValue) + ", past the limit of 1,000 classes";
    k = raw.value;
    if (k < 1)
        return "has K = " + std::to_string(k) + ", which is no number of classes";
    if (k > largestStudyK)
        return "has " + pastStudyLimit("K", k);
    return {};
}

// A data set's line read by its events, with no document built: each value
// goes where it belongs as it is read (a merge reads a million lines). A
// header's or trailer's first key makes it `special`, to be read whole.
class LineReader : public nlohmann::json_sax<json>
{
public:
    bool special = false;
    // The first damage found is the one reported, see damaged().
    std::string damage; // what is wrong with the line's shape, if anything
    DataSetDecision decision;
    bool hasCondition = false, hasDataSet = false, hasKs = false;
    std::vector<RawK> ks;
    std::optional<RawK> trueK; // present and not null
    // Kept raw until the line has ended, because a choice is checked against ks, and the keys may
    // come in any order.
    std::vector<std::pair<std::string, std::optional<RawK>>> chosen;
    std::vector<std::pair<std::string, std::vector<std::pair<RawK, std::string>>>> tests;
    // Apart from damage, so decisionOf reports it after the checks of the K and the choices.
    bool testsDamaged = false;

    bool null() override { return value(Kind::null); }
    bool boolean(bool flag) override
    {
        flag_ = flag;
        return value(Kind::flag);
    }
    // The parser sends negative numbers here and the others to number_unsigned, so kOf can still
    // name a negative K.
    bool number_integer(number_integer_t number) override
    {
        raw_ = {true, false, number, 0};
        return value(Kind::k);
    }
    bool number_unsigned(number_unsigned_t number) override
    {
        // A number past the signed range would turn negative in the cast, so it is marked huge and
        // value stays 0.
        const bool huge = number > std::uint64_t(std::numeric_limits<std::int64_t>::max());
        raw_ = {true, huge, huge ? 0 : std::int64_t(number), number};
        return value(Kind::k);
    }
    bool number_float(number_float_t, const string_t&) override
    {
        // An empty RawK has whole = false, so 2.0 and 2.5 are both refused as no whole number.
        raw_ = {};
        return value(Kind::k);
    }
    bool string(string_t& text) override
    {
        // Points at the parser's own string, good until this callback returns. value() and
        // topValue() may move from it but must not keep the pointer.
        text_ = &text;
        return value(Kind::text);
    }
    bool binary(binary_t&) override { return value(Kind::other); }
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override
    {
        // At depth 1 a key says where the values after it go. One level down, the keys inside
        // chosen and tests name the criterion or test, held in inner_ for the events that follow.
        if (depth_ == 1) {
            if (name == "tarnex_selection_shard" || name == "tarnex_selection_shard_end") {
                // Returning false stops the parse, so sax_parse reports failure here too;
                // readShard looks at special to tell this from broken JSON.
                special = true;
                return false; // read as a document instead
            }
            top_ = topOf(name);
            return true;
        }
        if (depth_ == 2 && (top_ == Top::chosen || top_ == Top::tests))
            inner_ = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        broken_ = true;
        return false;
    }

    bool broken() const { return broken_; }
    bool topIsObject() const { return topObject_; }

private:
    enum class Top { other, condition, dataSet, rep, files, flagged, ks, trueK, chosen, tests,
                     notReplicated, notTerminated, conflicting, cutShort };
    enum class Kind { null, flag, k, text, other };

    // An unknown key gives Top::other, whose values are skipped, so added keys do not make a line
    // unreadable.
    static Top topOf(const std::string& name)
    {
        static const std::pair<const char*, Top> names[] = {
            {"condition", Top::condition}, {"data_set", Top::dataSet}, {"rep", Top::rep},
            {"files", Top::files}, {"flagged_files", Top::flagged}, {"ks", Top::ks},
            {"true_k", Top::trueK}, {"chosen", Top::chosen}, {"tests", Top::tests},
            {"not_replicated", Top::notReplicated}, {"not_terminated", Top::notTerminated},
            {"conflicting", Top::conflicting}, {"cut_short", Top::cutShort}};
        for (const auto& [known, top] : names) {
            if (name == known)
                return top;
        }
        return Top::other;
    }

    void damaged(const char* what)
    {
        if (damage.empty())
            damage = what;
    }

    // Called for each [ and {. Depth 1 is the line itself, 2 the value of a top key, and deeper
    // levels depend on that key. In {"tests": {"t": [[2, "0.01"]]}} the object of tests is depth
    // 2, the list of t depth 3 and the step depth 4. Wrong nesting is noted while the parse goes
    // on.
    bool open(bool object)
    {
        ++depth_;
        if (depth_ == 1) {
            topObject_ = object;
            // False for an array ends the parse at once, since a line has to be an object.
            return object;
        }
        switch (top_) {
        case Top::condition:
            if (object || depth_ > 3)
                damaged("has a damaged condition");
            // Each pair starts empty, and the strings left from the last one have been moved from.
            if (depth_ == 3)
                pair_.clear();
            if (depth_ == 2)
                hasCondition = true;
            break;
        case Top::files:
        case Top::flagged:
        case Top::ks:
            if (object || depth_ > 2)
                damaged(top_ == Top::ks ? "has a K that is no whole number" : "has damaged files");
            if (depth_ == 2 && top_ == Top::ks)
                hasKs = true;
            break;
        case Top::chosen:
            if (depth_ == 2 && !object)
                damaged("has damaged choices");
            if (depth_ > 2)
                damaged("has a choice that is no K");
            break;
        case Top::tests:
            // Depth 2 must be an object, and the levels below it arrays, down to the step at depth
            // 4.
            if ((depth_ == 2) != object || depth_ > 4)
                testsDamaged = true;
            // Added even if the nesting is wrong, so tests.back() exists whenever a step closes at
            // depth 4. A test with an empty list keeps its entry too.
            if (depth_ == 3)
                tests.emplace_back(inner_, std::vector<std::pair<RawK, std::string>>{});
            if (depth_ == 4)
                step_ = {};
            break;
        case Top::dataSet:
        case Top::rep:
        case Top::trueK:
            if (depth_ == 2)
                damaged("is not a line of a selection shard (it needs condition, data_set and ks)");
            break;
        default:
            break;
        }
        return true;
    }

    // A pair or a step is complete once its bracket closes, so its length is checked here and not
    // while the values come in. The depth is lowered after that, as the tests need the level being
    // closed.
    bool close()
    {
        if (top_ == Top::condition && depth_ == 3) {
            if (pair_.size() != 2)
                damaged("has a damaged condition");
            else
                decision.condition.emplace_back(std::move(pair_[0]), std::move(pair_[1]));
        }
        if (top_ == Top::tests && depth_ == 4) {
            if (step_.count != 2 || !step_.hasText)
                testsDamaged = true;
            else
                tests.back().second.emplace_back(step_.k, std::move(step_.p));
        }
        if (--depth_ == 1)
            top_ = Top::other;
        return true;
    }

    // The callbacks first leave the value in flag_, raw_ or text_ and pass its kind; this puts it
    // in place by depth and top key. It returns true even for damage, so the parse runs to the end
    // and broken JSON is still told from a bad line.
    bool value(Kind kind)
    {
        if (depth_ == 0)
            return true; // not an object: said below
        if (depth_ == 1)
            return topValue(kind);
        switch (top_) {
        case Top::condition:
            if (depth_ != 3 || kind != Kind::text)
                damaged("has a damaged condition");
            else
                pair_.push_back(std::move(*text_));
            break;
        case Top::files:
        case Top::flagged:
            if (kind != Kind::text)
                damaged("has damaged files");
            else
                (top_ == Top::files ? decision.files : decision.flaggedFiles).push_back(std::move(*text_));
            break;
        case Top::ks:
            if (kind != Kind::k)
                damaged("has a K that is no whole number");
            else if (ks.size() <= std::size_t(largestStudyK))
                ks.push_back(raw_);
            break;
        case Top::chosen:
            if (depth_ != 2)
                break;
            // A null is a choice of its own kind, kept as nullopt: the criterion is there but
            // chose no K.
            if (kind == Kind::null)
                chosen.emplace_back(inner_, std::nullopt);
            else if (kind == Kind::k)
                chosen.emplace_back(inner_, raw_);
            else
                damaged("has a choice that is no K");
            break;
        case Top::tests:
            if (depth_ != 4) {
                testsDamaged = true;
                break;
            }
            // The first value must be a number and the second a string; another order, kind or a
            // third value marks the tests as damaged.
            ++step_.count;
            if (step_.count == 1 && kind == Kind::k)
                step_.k = raw_;
            else if (step_.count == 2 && kind == Kind::text) {
                step_.p = std::move(*text_);
                step_.hasText = true;
            } else
                testsDamaged = true;
            break;
        default:
            break;
        }
        return true;
    }

    bool topValue(Kind kind)
    {
        // Anything but a JSON true turns the flag off, a number or a string included.
        const auto flag = [&](bool& into) { into = kind == Kind::flag && flag_; };
        switch (top_) {
        case Top::dataSet:
            // Another kind leaves hasDataSet false, and decisionOf then reports the line as
            // lacking its data_set.
            if (kind == Kind::text) {
                decision.dataSet = std::move(*text_);
                hasDataSet = true;
            }
            break;
        case Top::rep:
            if (kind == Kind::text)
                decision.rep = std::move(*text_);
            else
                damaged("has a damaged rep");
            break;
        case Top::trueK:
            // Null leaves trueK empty. A string or a boolean becomes an empty RawK, so kOf
            // complains in place of the value being lost.
            if (kind != Kind::null)
                trueK = kind == Kind::k ? raw_ : RawK{};
            break;
        case Top::notReplicated: flag(decision.notReplicated); break;
        case Top::notTerminated: flag(decision.notTerminated); break;
        case Top::conflicting: flag(decision.conflicting); break;
        case Top::cutShort: flag(decision.cutShort); break;
        case Top::condition:
        case Top::ks:
            damaged("is not a line of a selection shard (it needs condition, data_set and ks)");
            break;
        case Top::files:
        case Top::flagged:
            damaged("has damaged files");
            break;
        default:
            break;
        }
        return true;
    }

    struct Step
    {
        int count = 0;
        RawK k;
        std::string p;
        bool hasText = false;
    };

    // Counts the open brackets, so 0 means outside the line's object. It belongs to a single line,
    // as does the rest of the state: readShard makes a new reader for each.
    int depth_ = 0;
    Top top_ = Top::other;
    bool topObject_ = false, broken_ = false, flag_ = false;
    RawK raw_;
    string_t* text_ = nullptr;
    std::string inner_;
    std::vector<std::string> pair_;
    Step step_;
};

// The data set a line read by events gives, or why the line gives none.
std::string decisionOf(LineReader& line)
{
    // Shape comes first, then the required keys, then the K, then what refers to them. The first
    // failure is returned and the decision, perhaps half filled, must then be dropped.
    if (!line.topIsObject())
        return "is not a line of a selection shard";
    if (!line.damage.empty())
        return line.damage;
    if (!line.hasCondition || !line.hasDataSet || !line.hasKs)
        return "is not a line of a selection shard (it needs condition, data_set and ks)";
    DataSetDecision& decision = line.decision;
    if (line.ks.size() > std::size_t(largestStudyK))
        return "has more K than the limit of 1,000 classes allows";
    for (const RawK& raw : line.ks) {
        std::int64_t k = 0;
        if (std::string problem = kOf(raw, k); !problem.empty())
            return problem;
        decision.ks.push_back(k);
    }
    // The order is needed twice: adjacent_find sees just neighbours, and among() searches by
    // halves. K of 3, 1, 2 become 1, 2, 3.
    std::sort(decision.ks.begin(), decision.ks.end());
    if (std::adjacent_find(decision.ks.begin(), decision.ks.end()) != decision.ks.end())
        return "names a K twice";
    // Checked for range but not against the line's K: the true K may be one that was not run.
    if (line.trueK) {
        std::int64_t k = 0;
        if (std::string problem = kOf(*line.trueK, k); !problem.empty())
            return problem + " as its true K";
        decision.trueK = k;
    }
    const auto among = [&](std::int64_t k) {
        return std::binary_search(decision.ks.begin(), decision.ks.end(), k);
    };
    for (auto& [key, raw] : line.chosen) {
        // A test is decided at the merge, from its p-values: never a choice too.
        if (!knownKey(key, false))
            return "has a choice of \u201c" + key + "\u201d, which is no criterion";
        // No choice is recorded as an entry without a K, which is not the same as no entry:
        // dataSetTable keeps a column for it.
        if (!raw) {
            decision.chosen[key] = std::nullopt;
            continue;
        }
        std::int64_t k = 0;
        if (std::string problem = kOf(*raw, k); !problem.empty())
            return "has a choice that is no K";
        // With K of 1, 2 and 3, a choice of 4 is refused here, although kOf accepts it as a
        // number.
        if (!among(k))
            return "has " + key + " choose K = " + std::to_string(k) + ", which is not among its K";
        decision.chosen[key] = k;
    }
    if (line.testsDamaged)
        return "has damaged tests";
    for (auto& [key, steps] : line.tests) {
        if (!knownKey(key, true))
            return "has the p-values of \u201c" + key + "\u201d, which is no test";
        // A K may have one step in a test, so more steps than K cannot be right.
        if (steps.size() > decision.ks.size())
            return "has damaged tests";
        std::vector<TestStep>& into = decision.tests[key];
        for (auto& [raw, p] : steps) {
            std::int64_t k = 0;
            if (!kOf(raw, k).empty() || !among(k))
                return "has damaged tests";
            into.push_back({k, std::move(p)});
        }
        // Steps may stand in any order on the line; they are handed on by rising K, and equal K
        // become neighbours for the check below.
        std::sort(into.begin(), into.end(),
                  [](const TestStep& a, const TestStep& b) { return a.k < b.k; });
        if (std::adjacent_find(into.begin(), into.end(), [](const TestStep& a, const TestStep& b) {
                return a.k == b.k;
            }) != into.end())
            return "has damaged tests (a K twice)";
    }
    return {};
}

} // namespace

// Hands each good data set to take as soon as its line is read, so a long shard need not be held
// in memory. The trailer is checked after that: a refusal can come when data sets have already
// been taken, and the caller has to look at it before relying on them.
ShardReading readShard(std::string_view text, const std::function<void(DataSetDecision&&)>& take)
{
    ShardReading shard;
    std::size_t number = 0, firstLine = 0, dataLines = 0;
    bool ended = false;
    for (const std::string_view line : linesOf(text)) {
        // Blank lines are counted too, so the numbers in the problems match the text.
        ++number;
        if (trim(line).empty())
            continue;
        LineReader reader;
        const bool whole = json::sax_parse(line.begin(), line.end(), &reader);
        if (!whole && !reader.special) {
            // A broken line still counts as a data line. It is reported by itself, and the total
            // can agree with the trailer.
            ++dataLines;
            shard.problems.emplace_back(number, "is not JSON");
            continue;
        }
        if (ended) {
            shard.problems.emplace_back(number, "comes after the shard's trailer");
            continue;
        }
        // A header is taken as such on the first line that gets this far; a later one is a
        // problem.
        const bool first = firstLine == 0;
        firstLine = firstLine ? firstLine : number;
        // A header or trailer is read as a document: it comes once a shard.
        const json parsed = reader.special ? json::parse(line.begin(), line.end(), nullptr, false)
                                           : json();
        if (reader.special && parsed.is_discarded()) {
            ++dataLines;
            shard.problems.emplace_back(number, "is not JSON");
            continue;
        }
        if (parsed.is_object() && parsed.contains(headerKey)) {
            if (first)
                headerOf(parsed[headerKey], shard);
            else
                shard.problems.emplace_back(number, "is a second header");
            continue;
        }
        if (parsed.is_object() && parsed.contains(trailerKey)) {
            // Set before the trailer's content is checked, so lines after a damaged one are still
            // reported as coming too late.
            ended = true;
            const json& trailer = parsed[trailerKey];
            if (trailer.is_object() && trailer.contains("data_sets") &&
                trailer["data_sets"].is_number_unsigned())
                shard.counted = trailer["data_sets"].get<std::size_t>();
            else
                shard.problems.emplace_back(number, "is a damaged trailer");
            continue;
        }
        // Counted before decisionOf, so a refused line is part of the total compared with the
        // trailer; held counts the lines that gave a data set.
        ++dataLines;
        const std::string problem = decisionOf(reader);
        if (!problem.empty()) {
            shard.problems.emplace_back(number, problem);
            continue;
        }
        reader.decision.line = number;
        ++shard.held;
        take(std::move(reader.decision));
    }
    // One refusal is given, the first that fits. The trailer is asked for where the header gave a
    // version, so a shard without one passes unchecked. If the trailer counts 100 and 99 lines
    // were read, the last case refuses it.
    shard.empty = firstLine == 0;
    if (shard.empty)
        shard.refusal = "is empty: a shard holds at least its header and trailer";
    else if (shard.version > shardVersion)
        shard.refusal = "was written by a newer Tarnex (shard version " +
                        std::to_string(shard.version) + "); merge it with that version";
    else if (shard.version > 0 && !shard.counted)
        shard.refusal = "ends before its trailer: it was cut short, or is still being written";
    else if (shard.version > 0 && *shard.counted != dataLines)
        shard.refusal = "holds " + std::to_string(dataLines) +
                        " data set lines where its trailer counts " +
                        std::to_string(*shard.counted);
    return shard;
}

namespace {

// Keeps the list's order, and settle compares these texts, so the same reasons in another order
// count as a different rule.
std::string exclusionsText(const std::vector<Exclusion>& reasons)
{
    std::string text;
    for (const Exclusion reason : reasons)
        text += (text.empty() ? "" : ",") + std::string(exclusionName(reason));
    return text.empty() ? "none" : text;
}

std::string trueKText(const std::optional<std::int64_t>& k)
{
    return k ? std::to_string(*k) : "none";
}

std::string alphaText(double alpha)
{
    return formatShortest(alpha);
}

// One option that acts at the merge, settled over the shards that recorded it.
template <typename Value, typename Text>
void settle(const char* option, const std::vector<std::pair<std::string, std::optional<Value>>>& values,
            bool given, Value& acting, Text text, ShardSettling& settling)
{
    // Values are compared by their printed text, so what a message shows as equal is equal. The
    // set also puts the list in a message in the same order whatever the order of the shards.
    // Shards without the value have no say.
    std::set<std::string> seen;
    for (const auto& [name, value] : values) {
        if (value)
            seen.insert(text(*value));
    }
    // With one value, or none, nothing is in dispute: the shards' value acts unless the merge gave
    // its own, which then acts without a note.
    if (seen.size() <= 1) {
        if (!given && !seen.empty()) {
            for (const auto& [name, value] : values) {
                if (value) {
                    acting = *value;
                    break;
                }
            }
        }
        return;
    }
    if (!given) {
        // The shards differ and the merge has not chosen, so acting stays as it was and the merge
        // is refused.
        settling.refused = true;
        settling.problems.push_back({"tarnex-cli", 0,
                                     std::string("the shards were made with different ") + option +
                                         " (" + [&] {
                                             std::string list;
                                             for (const std::string& v : seen)
                                                 list += (list.empty() ? "" : ", ") + v;
                                             return list;
                                         }() + "): give the merge's own " + option});
        return;
    }
    // The merge's own value decides, and each shard made with another gets a note. With shards at
    // 0.05, 0.05 and 0.01 and a merge at 0.05, the third is noted.
    for (const auto& [name, value] : values) {
        if (value && text(*value) != text(acting))
            settling.notes.push_back({name, 0, std::string("was made with ") + option + " " +
                                                   text(*value) + "; the merge's " + option + " " +
                                                   text(acting) + " acts"});
    }
}

// "--criteria, --path": the options two shards were made with differently.
std::string differingOptions(const ShardMaking& a, const ShardMaking& b)
{
    // An option that is missing gives nullopt, which differs from one present with an empty value.
    const auto valueIn = [](const ShardMaking& making, const std::string& option) {
        for (const auto& entry : making) {
            if (entry.first == option)
                return std::optional<std::string>(entry.second);
        }
        return std::optional<std::string>();
    };
    // Options of both sides are gathered, so one that a single shard has is found too, and the set
    // names each once in sorted order.
    std::set<std::string> options;
    for (const ShardMaking* making : {&a, &b}) {
        for (const auto& entry : *making)
            options.insert(entry.first);
    }
    std::string differs;
    for (const std::string& option : options) {
        if (valueIn(a, option) != valueIn(b, option))
            differs += (differs.empty() ? "" : ", ") + option;
    }
    return differs;
}

} // namespace

// Call it once for each shard, before settled. The order counts: the first shard that has a
// version and holds a data set is the measure for the later ones. A shard with a refusal is left
// out altogether.
void ShardSettler::add(const std::string& name, const ShardReading& shard)
{
    if (!shard.refusal.empty())
        return;
    if (shard.version == 0) {
        notes_.push_back({name, 0, "was written by an earlier Tarnex: its options and "
                                   "completeness cannot be checked"});
    } else if (shard.held == 0) {
        return; // holds nothing that its options could have decided
    } else if (!first_) {
        first_ = shard.making;
        firstName_ = name;
    } else if (shard.making != *first_) {
        // The shard's other options are still recorded below, so settled can report those
        // differences as well.
        refused_ = true;
        problems_.push_back({name, 0, "was made with other options than " + firstName_ + " (" +
                                          differingOptions(*first_, shard.making) +
                                          "): shards of one study are made alike"});
    }
    alphas_.emplace_back(name, shard.alpha);
    rules_.emplace_back(name, shard.excluded);
    trueKs_.emplace_back(name, shard.trueK);
}

// Starts from copies of what add gathered and changes no member, so it can be asked again with
// other options. settle then adds its problems and notes and may replace an option.
ShardSettling ShardSettler::settled(const MergeGiven& merge) const
{
    ShardSettling settling;
    settling.options = merge.options;
    settling.problems = problems_;
    settling.notes = notes_;
    settling.refused = refused_;
    settle("--alpha", alphas_, merge.alpha, settling.options.alpha, alphaText, settling);
    settle("--exclude", rules_, merge.excluded, settling.options.excluded, exclusionsText, settling);
    // The value is itself optional here, so a shard recorded without a true K counts as "none" and
    // disagrees with one recorded with 3.
    settle("--true-k", trueKs_, merge.trueK, settling.options.trueK, trueKText, settling);
    return settling;
}

// The same in one call, for readings already at hand. The pointers are followed without a check,
// so none may be null, and the readings stay the caller's.
ShardSettling settleShards(const std::vector<std::pair<std::string, const ShardReading*>>& shards,
                           const MergeGiven& merge)
{
    ShardSettler settler;
    for (const auto& [name, shard] : shards)
        settler.add(name, *shard);
    return settler.settled(merge);
}
