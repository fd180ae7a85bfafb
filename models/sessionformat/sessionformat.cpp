/*
 * Turns candidate models into session JSON and back. Both read functions end in readSessionFrom,
 * which parses with a ModelCollector as callback: each model is converted by candidateOf the
 * moment it is complete and then discarded. The checks of format, version, count and damage follow
 * once the parse has ended, so the collector only records what it meets. Writing goes the other
 * way in sessionText, with the same table of fields giving the keys. candidatesNotIn uses the
 * written text of a model as its identity.
 */
#include "sessionformat.h"

#include "number.h"
#include "classquality.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <set>

using json = nlohmann::json;

namespace {

constexpr auto formatName = "Tarnex session";
constexpr int formatVersion = 1;

// The keys of a model's texts. The file keeps its own list, so that a column
// renamed for the exports cannot change stored files.
struct Field
{
    const char* key;
    std::string Candidate::*member;
};

// Reading and writing both walk this table. A changed key would leave that text of stored files
// unread without an error, since unknown keys are ignored. The size must match the number of
// entries: a missing one would be filled with a null key.
const std::array<Field, 15> fields{{
    {"label", &Candidate::label},
    {"data_set", &Candidate::dataSet},
    {"N", &Candidate::n},
    {"K", &Candidate::k},
    {"BIC", &Candidate::bic},
    {"entropy", &Candidate::entropy},
    {"LL", &Candidate::ll},
    {"parameters", &Candidate::parameters},
    {"SABIC", &Candidate::sabic},
    {"AIC", &Candidate::aic},
    {"smallest_class", &Candidate::smallestClass},
    {"LMR_p", &Candidate::lmrP},
    {"BLRT_p", &Candidate::blrtP},
    {"notes", &Candidate::notes},
    {"source", &Candidate::source},
}};

std::string megabytes(std::size_t bytes)
{
    return formatOneDecimal(double(bytes) / (1024 * 1024));
}

// A number as the file stores it: whole numbers without a decimal point.
json stored(double value)
{
    // Below 9.0e15, which is under 2^53, a double holds whole numbers exactly and the cast to 64
    // bits cannot overflow. So 120.0 is stored as 120, while 0.25 stays as it is.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
        return json(std::int64_t(value));
    // NaN and infinities also end here; the library writes them as null.
    return json(value);
}

// How a model classifies, as stored: what was read from its posteriors; the
// figures that follow from these are worked out again when it is read.
json classificationObject(const Candidate& candidate)
{
    // The classification must be there, as it is dereferenced unchecked; sessionText tests for it
    // before the call.
    const ClassQuality& q = *candidate.classification;
    // Serves lists of doubles and lists of optionals. The choice is made at compile time because a
    // double cannot be dereferenced. An empty optional becomes null instead of being skipped, so
    // each entry keeps the place of its class.
    const auto numbers = [](const auto& values) {
        json array = json::array();
        for (const auto& value : values) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>)
                array.push_back(stored(value));
            else
                array.push_back(value ? stored(*value) : json());
        }
        return array;
    };
    return {{"source", candidate.classificationSource},
            {"cases", stored(q.cases)},
            {"classes", stored(double(q.classes))},
            {"entropy_nats", stored(q.entropyNats)},
            {"entropy_low", stored(q.entropyLow)},
            {"entropy_high", stored(q.entropyHigh)},
            {"classification_error", stored(q.classificationError)},
            {"decimals", stored(q.decimals)},
            {"full_precision", q.fullPrecision},
            {"from_output_tables", q.fromOutputTables},
            {"proportions", numbers(q.proportions)},
            {"modal_counts", numbers(q.modalCounts)},
            {"avepp", numbers(q.avePP)}};
}

// The stored classification, if it is whole (storedClassQuality).
std::optional<ClassQuality> classificationOf(const json& object, std::string& source)
{
    if (!object.is_object())
        return std::nullopt;
    // Gives a pointer into the object, or null for a missing key, so that a missing value and one
    // of the wrong type can be refused by one test.
    const auto found = [&](const char* key) -> const json* {
        const auto at = object.find(key);
        return at == object.end() ? nullptr : &*at;
    };
    const json* name = found("source");
    if (!name || !name->is_string())
        return std::nullopt;
    // The source is set before the numbers are checked, so it may be filled although nothing is
    // returned. The caller then gives up the whole candidate.
    source = name->get<std::string>();
    StoredValues values;
    // The three callbacks refer to locals of this function, so they must be used before it
    // returns.
    values.number = [&](const char* key) -> std::optional<double> {
        const json* value = found(key);
        return value && value->is_number() ? std::optional<double>(value->get<double>())
                                           : std::nullopt;
    };
    values.list = [&](const char* key) -> std::optional<std::vector<std::optional<double>>> {
        const json* value = found(key);
        if (!value || !value->is_array())
            return std::nullopt;
        std::vector<std::optional<double>> list;
        // A null is a value that is not there; any other entry that is no number becomes NaN, so
        // the two stay distinct and the list keeps its length. [0.9, null, "x"] gives 0.9,
        // nothing, NaN.
        for (const json& entry : *value)
            list.push_back(entry.is_null()     ? std::nullopt
                           : entry.is_number() ? std::optional<double>(entry.get<double>())
                                               : std::optional<double>(std::nan("")));
        return list;
    };
    // A flag that is missing or not a boolean reads as false.
    values.flag = [&](const char* key) {
        const json* value = found(key);
        return value && value->is_boolean() && value->get<bool>();
    };
    return storedClassQuality(values);
}

// One model of the file, or why it is damaged (counted from 1).
std::string candidateOf(const json& model, std::size_t number, Candidate& candidate)
{
    // An empty return means success. After a failure the candidate may be partly filled and must
    // not be used.
    const std::string which = "model " + std::to_string(number);
    if (!model.is_object())
        return which + " is damaged.";
    // A key that is absent leaves its text empty, which matches the writer leaving out empty
    // cells.
    for (const Field& field : fields) {
        const auto value = model.find(field.key);
        if (value == model.end())
            continue;
        // Numbers are kept as typed: a session holds them as text.
        if (!value->is_string())
            return which + ": " + field.key + " is not a text.";
        candidate.*field.member = value->get<std::string>();
    }
    if (const auto conversions = model.find("conversions"); conversions != model.end()) {
        const std::string damaged = which + ": conversions is not a list of texts.";
        if (!conversions->is_array())
            return damaged;
        for (const json& conversion : *conversions) {
            if (!conversion.is_string())
                return damaged;
            candidate.conversions.push_back(conversion.get<std::string>());
        }
    }
    if (const auto classification = model.find("classification");
        classification != model.end()) {
        candidate.classification =
            classificationOf(*classification, candidate.classificationSource);
        if (!candidate.classification)
            return which + ": classification is damaged.";
    }
    return {};
}

// What the parser's message says after its position ("unexpected end of input;
// expected string literal"), without the file's own bytes it quotes.
std::string parseReason(const json::parse_error& error)
{
    std::string reason = error.what();
    // The library puts its reason behind the last " - ". Three characters go with it, the
    // separator itself.
    if (const std::size_t dash = reason.rfind(" - "); dash != std::string::npos)
        reason.erase(0, dash + 3);
    // The search for the next "; " starts two characters on, past the one that opens the
    // quotation. "a; last read: 'x'; b" becomes "a; b"; with nothing after the quotation, the rest
    // is cut.
    if (const std::size_t quoted = reason.find("; last read:"); quoted != std::string::npos)
        reason.erase(quoted, reason.find("; ", quoted + 2) == std::string::npos
                                 ? std::string::npos
                                 : reason.find("; ", quoted + 2) - quoted);
    return reason;
}

// Reads the models one at a time as the parser finishes each, and drops it
// from the document: only the file's few other keys are kept whole.
class ModelCollector
{
public:
    // The parser calls this for each event. The root has depth 0, its keys and their arrays depth
    // 1, a model depth 2, and a list inside a model depth 3, which therefore cannot switch
    // inModels_.
    bool operator()(int depth, json::parse_event_t event, json& parsed)
    {
        using Event = json::parse_event_t;
        if (depth == 0 && event == Event::object_start)
            rootIsObject_ = true;
        // A key is announced before its value, so key_ names the array that starts next.
        if (depth == 1 && event == Event::key)
            key_ = parsed.is_string() ? parsed.get<std::string>() : std::string();
        if (depth == 1 && event == Event::array_start)
            inModels_ = rootIsObject_ && key_ == "models";
        if (depth == 1 && event == Event::array_end)
            inModels_ = false;
        // An element counts when it is finished: at its closing bracket or, for a plain value, at
        // once. A bare number in the list is thus counted too, and candidateOf calls it damaged.
        const bool model = depth == 2 && inModels_ &&
                           (event == Event::object_end || event == Event::array_end ||
                            event == Event::value);
        if (!model)
            return true;
        // Counting goes on past the limit and past a damaged model, so that the message can give
        // the full number, while converting stops at either.
        ++count_;
        if (count_ <= mostModels && problem_.empty()) {
            Candidate candidate;
            problem_ = candidateOf(parsed, count_, candidate);
            if (problem_.empty())
                candidates_.push_back(std::move(candidate));
        }
        // False tells the parser to discard the element.
        return false;
    }

    std::vector<Candidate> candidates_;
    std::string problem_; // of the first damaged model
    std::size_t count_ = 0;

private:
    bool rootIsObject_ = false;
    bool inModels_ = false;
    std::string key_;
};

template <typename Input>
SessionRead readSessionFrom(Input&& input, const std::string& name)
{
    // A failure carries no models, even if some were collected before it.
    const auto unreadable = [&](const std::string& problem) {
        return SessionRead{{}, name + ": " + problem};
    };
    ModelCollector collector;
    json root;
    try {
        // The parser takes its callback by value. Without std::ref a copy would gather the models
        // and the collector here would stay empty.
        root = json::parse(std::forward<Input>(input), std::ref(collector));
    } catch (const json::parse_error& error) {
        // The parser's own error has to be caught before the general one, which is its base class
        // and would take it too.
        return unreadable("is not a Tarnex session, or is damaged (" + parseReason(error) +
                          " at byte " + std::to_string(error.byte) + ").");
    } catch (const std::exception& error) {
        return unreadable("is not a Tarnex session, or is damaged (" + std::string(error.what()) +
                          ").");
    }
    // The file's own questions first: a newer version may hold what this one
    // would call damage.
    if (!root.is_object() || root.value("format", json()) != formatName)
        return unreadable("is not a Tarnex session.");
    // An absent version becomes null and fails the number test. Compared as a double, 0 and "1"
    // are not valid, 1 is read, and 2 is newer.
    const json version = root.value("version", json());
    if (!version.is_number() || version.get<double>() < 1)
        return unreadable("has no valid format version.");
    if (version.get<double>() > formatVersion)
        return unreadable("was written by a newer Tarnex (format version " +
                          formatShortest(version.get<double>()) + "); this one reads version " +
                          std::to_string(formatVersion) + ".");
    // By now the list has been emptied by the collector, so only its type is tested and the copy
    // costs little.
    if (!root.value("models", json()).is_array())
        return unreadable("holds no list of models.");
    // Asked before damage: in a file with too many models the count is the problem reported.
    if (collector.count_ > mostModels)
        return unreadable("holds " + std::to_string(collector.count_) +
                          " models; Tarnex keeps at most " + std::to_string(mostModels) + ".");
    if (!collector.problem_.empty())
        return unreadable(collector.problem_);
    return {std::move(collector.candidates_), {}};
}

} // namespace

// The size is checked before parsing, so no work or memory goes into a text over the limit.
SessionRead readSessionText(std::string_view bytes, const std::string& name)
{
    if (const std::string large = sessionTooLarge(bytes.size()); !large.empty())
        return {{}, name + ": " + large};
    return readSessionFrom(bytes, name);
}

SessionRead readSessionStream(std::istream& in, const std::string& name)
{
    return readSessionFrom(in, name);
}

// The limit itself is allowed: 268435456 bytes pass, one more does not. The text lacks the
// session's name, which readSessionText puts before it.
std::string sessionTooLarge(std::size_t bytes)
{
    if (bytes <= largestSession)
        return {};
    return "is too large to be a Tarnex session (" + megabytes(bytes) + " MB).";
}

// sessionText does not ask this itself, so a caller has to before it writes.
std::string sessionTooLargeToWrite(std::size_t bytes)
{
    if (bytes <= largestSession)
        return {};
    return "the models take " + megabytes(bytes) + " MB, more than a session can hold (" +
           std::to_string(largestSession / (1024 * 1024)) + " MB), so nothing was written";
}

// The outer object is put together by hand and only the models go through the library. Its keys
// stand in alphabetical order, as the library sorts those of a model. Bytes that are not valid
// UTF-8 are replaced in the output instead of making the dump throw.
std::string sessionText(const std::vector<Candidate>& candidates)
{
    // Written a model at a time: a hundred thousand models are never one document.
    std::string text = "{\n    \"format\": \"" + std::string(formatName) + "\",\n    \"models\": [";
    // The comma goes before each model but the first, so none trails the last and an empty list is
    // still valid JSON.
    const char* separator = "\n";
    for (const Candidate& candidate : candidates) {
        json model = json::object();
        // Empty cells are left out: a thousand empty models take no more than they hold.
        for (const Field& field : fields) {
            if (!(candidate.*field.member).empty())
                model[field.key] = candidate.*field.member;
        }
        if (candidate.classification)
            model["classification"] = classificationObject(candidate);
        if (!candidate.conversions.empty())
            model["conversions"] = candidate.conversions;
        // Texts never hold a raw line end in JSON, so the model's lines can be indented.
        std::string lines = model.dump(4, ' ', false, json::error_handler_t::replace);
        text += separator;
        text += "        ";
        // The dump indents from the left edge; eight more spaces after each line end set it inside
        // the list. The first line got its own above.
        for (const char c : lines) {
            text += c;
            if (c == '\n')
                text += "        ";
        }
        separator = ",\n";
    }
    text += "\n    ],\n";
    text += "    \"version\": " + std::to_string(formatVersion) + "\n}\n";
    return text;
}

std::vector<Candidate> candidatesNotIn(const std::vector<Candidate>& shown,
                                       const std::vector<Candidate>& kept)
{
    // Models are compared by their stored text, so a difference in something the file does not
    // hold makes no difference here.
    std::multiset<std::string> held;
    for (const Candidate& candidate : kept)
        held.insert(sessionText({candidate}));
    std::vector<Candidate> missing;
    for (const Candidate& candidate : shown) {
        // A model shown twice and kept once is unkept once.
        const auto at = held.find(sessionText({candidate}));
        // Erasing by iterator removes one copy; erasing by value would remove all equal ones.
        if (at != held.end())
            held.erase(at);
        else
            missing.push_back(candidate);
    }
    return missing;
}
