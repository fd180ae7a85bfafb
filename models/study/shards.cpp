#include "shards.h"

#include "number.h"
#include "textlines.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <cmath>
#include <set>

using json = nlohmann::ordered_json;

namespace {

constexpr const char* headerKey = "tarnex_selection_shard";
constexpr const char* trailerKey = "tarnex_selection_shard_end";

std::string dumped(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

json conditionObject(const Condition& condition)
{
    json object = json::array();
    for (const auto& [field, value] : condition)
        object.push_back({field, value});
    return object;
}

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

// A K read from a line: a whole number from 1 to the limit.
std::string kOf(const json& value, std::int64_t& k)
{
    if (!value.is_number_integer())
        return "has a K that is no whole number";
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(largestStudyK))
        return "has K = " + std::to_string(value.get<std::uint64_t>()) +
               ", past the limit of 1,000 classes";
    k = value.get<std::int64_t>();
    if (k < 1)
        return "has K = " + std::to_string(k) + ", which is no number of classes";
    if (k > largestStudyK)
        return "has " + pastStudyLimit("K", k);
    return {};
}

// The line's texts are moved out of it: a line is read once.
std::string moved(json& text)
{
    return std::move(text.get_ref<std::string&>());
}

std::string textsOf(json& value, std::vector<std::string>& into, const char* what)
{
    if (!value.is_array())
        return std::string("has damaged ") + what;
    for (json& text : value) {
        if (!text.is_string())
            return std::string("has damaged ") + what;
        into.push_back(moved(text));
    }
    return {};
}

// Whether a key names a criterion that chooses a K (tests: false), or a
// likelihood-ratio test (tests: true), as the comparison keys them.
bool knownKey(const std::string& key, bool tests)
{
    if (tests) {
        return std::any_of(likelihoodRatioTests.begin(), likelihoodRatioTests.end(),
                           [&](Criterion test) { return key == preferenceKey(test); });
    }
    const std::vector<Criterion> all = criteria();
    return std::any_of(all.begin(), all.end(),
                       [&](Criterion criterion) { return key == preferenceKey(criterion); });
}

// One data set from its line, or why the line is none.
std::string decisionOf(json& line, DataSetDecision& decision)
{
    if (!line.is_object())
        return "is not a line of a selection shard";
    const auto condition = line.find("condition");
    const auto dataSet = line.find("data_set");
    const auto ks = line.find("ks");
    if (condition == line.end() || !condition->is_array() || dataSet == line.end() ||
        !dataSet->is_string() || ks == line.end() || !ks->is_array())
        return "is not a line of a selection shard (it needs condition, data_set and ks)";
    for (json& field : *condition) {
        if (!field.is_array() || field.size() != 2 || !field[0].is_string() || !field[1].is_string())
            return "has a damaged condition";
        decision.condition.emplace_back(moved(field[0]), moved(field[1]));
    }
    decision.dataSet = moved(*dataSet);
    if (ks->size() > std::size_t(largestStudyK))
        return "has more K than the limit of 1,000 classes allows";
    for (const json& value : *ks) {
        std::int64_t k = 0;
        if (std::string problem = kOf(value, k); !problem.empty())
            return problem;
        decision.ks.push_back(k);
    }
    std::sort(decision.ks.begin(), decision.ks.end());
    if (std::adjacent_find(decision.ks.begin(), decision.ks.end()) != decision.ks.end())
        return "names a K twice";
    if (const auto rep = line.find("rep"); rep != line.end()) {
        if (!rep->is_string())
            return "has a damaged rep";
        decision.rep = moved(*rep);
    }
    for (const auto& [key, into] : {std::pair{"files", &decision.files},
                                    std::pair{"flagged_files", &decision.flaggedFiles}}) {
        if (const auto list = line.find(key); list != line.end()) {
            if (std::string problem = textsOf(*list, *into, key); !problem.empty())
                return problem;
        }
    }
    const auto flag = [&](const char* key) {
        const auto value = line.find(key);
        return value != line.end() && value->is_boolean() && value->get<bool>();
    };
    decision.notReplicated = flag("not_replicated");
    decision.notTerminated = flag("not_terminated");
    decision.conflicting = flag("conflicting");
    decision.cutShort = flag("cut_short");
    if (const auto trueK = line.find("true_k"); trueK != line.end() && !trueK->is_null()) {
        std::int64_t k = 0;
        if (std::string problem = kOf(*trueK, k); !problem.empty())
            return problem + " as its true K";
        decision.trueK = k;
    }
    const auto among = [&](std::int64_t k) {
        return std::binary_search(decision.ks.begin(), decision.ks.end(), k);
    };
    if (const auto chosen = line.find("chosen"); chosen != line.end() && chosen->is_object()) {
        for (const auto& [key, value] : chosen->items()) {
            // A test is decided at the merge, from its p-values: never a choice too.
            if (!knownKey(key, false))
                return "has a choice of \u201c" + key + "\u201d, which is no criterion";
            if (value.is_null()) {
                decision.chosen[key] = std::nullopt;
                continue;
            }
            std::int64_t k = 0;
            if (std::string problem = kOf(value, k); !problem.empty())
                return "has a choice that is no K";
            if (!among(k))
                return "has " + key + " choose K = " + std::to_string(k) +
                       ", which is not among its K";
            decision.chosen[key] = k;
        }
    }
    if (const auto tests = line.find("tests"); tests != line.end() && tests->is_object()) {
        for (auto& [key, steps] : tests->items()) {
            if (!knownKey(key, true))
                return "has the p-values of \u201c" + key + "\u201d, which is no test";
            if (!steps.is_array() || steps.size() > decision.ks.size())
                return "has damaged tests";
            std::vector<TestStep>& into = decision.tests[key];
            for (json& step : steps) {
                std::int64_t k = 0;
                if (!step.is_array() || step.size() != 2 || !kOf(step[0], k).empty() ||
                    !among(k) || !step[1].is_string())
                    return "has damaged tests";
                into.push_back({k, moved(step[1])});
            }
            std::sort(into.begin(), into.end(),
                      [](const TestStep& a, const TestStep& b) { return a.k < b.k; });
            if (std::adjacent_find(into.begin(), into.end(), [](const TestStep& a, const TestStep& b) {
                    return a.k == b.k;
                }) != into.end())
                return "has damaged tests (a K twice)";
        }
    }
    return {};
}

// The header's options, where it has them.
void headerOf(const json& header, ShardReading& shard)
{
    shard.headed = true;
    if (!header.is_object())
        return;
    if (const auto version = header.find("version");
        version != header.end() && version->is_number_integer())
        shard.version = int(std::clamp<std::int64_t>(version->get<std::int64_t>(), 1, 1000000));
    if (const auto alpha = header.find("alpha"); alpha != header.end() && alpha->is_number())
        shard.alpha = alpha->get<double>();
    if (const auto rule = header.find("excluded_rule"); rule != header.end() && rule->is_array()) {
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
        std::int64_t k = 0;
        shard.trueK = trueK->is_null() || !kOf(*trueK, k).empty() ? std::optional<std::int64_t>()
                                                                  : std::optional(k);
    }
    if (const auto asked = header.find("criteria"); asked != header.end() && asked->is_array()) {
        for (const json& key : *asked) {
            if (key.is_string() && knownKey(key.get<std::string>(), false))
                shard.criteria.push_back(key.get<std::string>());
        }
    }
    if (const auto made = header.find("made_with"); made != header.end() && made->is_object()) {
        for (const auto& [option, value] : made->items())
            shard.making.emplace_back(option, value.is_string() ? value.get<std::string>()
                                                                : value.dump());
    }
}

} // namespace

ShardReading readShard(std::string_view text)
{
    std::vector<DataSetDecision> dataSets;
    ShardReading shard =
        readShard(text, [&](DataSetDecision&& dataSet) { dataSets.push_back(std::move(dataSet)); });
    shard.dataSets = std::move(dataSets);
    return shard;
}

ShardReading readShardHeader(std::string_view text)
{
    ShardReading shard;
    const std::string_view first = text.substr(0, text.find('\n'));
    const json parsed = json::parse(first.begin(), first.end(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object() && parsed.contains(headerKey))
        headerOf(parsed[headerKey], shard);
    return shard;
}

ShardReading readShard(std::string_view text, const std::function<void(DataSetDecision&&)>& take)
{
    ShardReading shard;
    std::size_t number = 0, firstLine = 0, dataLines = 0;
    bool ended = false;
    for (const std::string_view line : linesOf(text)) {
        ++number;
        if (trim(line).empty())
            continue;
        json parsed = json::parse(line.begin(), line.end(), nullptr, false);
        if (parsed.is_discarded()) {
            ++dataLines;
            shard.problems.emplace_back(number, "is not JSON");
            continue;
        }
        if (ended) {
            shard.problems.emplace_back(number, "comes after the shard's trailer");
            continue;
        }
        const bool first = firstLine == 0;
        firstLine = firstLine ? firstLine : number;
        if (parsed.is_object() && parsed.contains(headerKey)) {
            if (first)
                headerOf(parsed[headerKey], shard);
            else
                shard.problems.emplace_back(number, "is a second header");
            continue;
        }
        if (parsed.is_object() && parsed.contains(trailerKey)) {
            ended = true;
            const json& trailer = parsed[trailerKey];
            if (trailer.is_object() && trailer.contains("data_sets") &&
                trailer["data_sets"].is_number_unsigned())
                shard.counted = trailer["data_sets"].get<std::size_t>();
            else
                shard.problems.emplace_back(number, "is a damaged trailer");
            continue;
        }
        ++dataLines;
        DataSetDecision decision;
        const std::string problem = decisionOf(parsed, decision);
        if (!problem.empty()) {
            shard.problems.emplace_back(number, problem);
            continue;
        }
        decision.line = number;
        ++shard.held;
        take(std::move(decision));
    }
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
    std::set<std::string> seen;
    for (const auto& [name, value] : values) {
        if (value)
            seen.insert(text(*value));
    }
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
    const auto valueIn = [](const ShardMaking& making, const std::string& option) {
        for (const auto& entry : making) {
            if (entry.first == option)
                return std::optional<std::string>(entry.second);
        }
        return std::optional<std::string>();
    };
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
        refused_ = true;
        problems_.push_back({name, 0, "was made with other options than " + firstName_ + " (" +
                                          differingOptions(*first_, shard.making) +
                                          "): shards of one study are made alike"});
    }
    alphas_.emplace_back(name, shard.alpha);
    rules_.emplace_back(name, shard.excluded);
    trueKs_.emplace_back(name, shard.trueK);
}

ShardSettling ShardSettler::settled(const MergeGiven& merge) const
{
    ShardSettling settling;
    settling.options = merge.options;
    settling.problems = problems_;
    settling.notes = notes_;
    settling.refused = refused_;
    settle("--alpha", alphas_, merge.alpha, settling.options.alpha, alphaText, settling);
    settle("--exclude", rules_, merge.excluded, settling.options.excluded, exclusionsText, settling);
    settle("--true-k", trueKs_, merge.trueK, settling.options.trueK, trueKText, settling);
    return settling;
}

ShardSettling settleShards(const std::vector<std::pair<std::string, const ShardReading*>>& shards,
                           const MergeGiven& merge)
{
    ShardSettler settler;
    for (const auto& [name, shard] : shards)
        settler.add(name, *shard);
    return settler.settled(merge);
}
