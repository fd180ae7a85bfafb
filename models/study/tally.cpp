/*
 * Condenses per-data-set decisions into small fixed-size records and counts them per condition
 * into a selection table. Data flows from add, or absorb for another book's records, through
 * keepEachOnce, which drops repeats, to reasons and table. Three arrays run in step, tallies_,
 * digests_ and chosen_, the last holding one row of keys_.size() entries per data set, so whatever
 * adds or removes a record must change all three. What makes a data set incomplete depends on the
 * others of its condition, so it is worked out from the records present at the time of the call,
 * not stored.
 */
#include "tally.h"

#include "columns.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <set>

namespace {

// Each value is one bit, and their order is tied to allExclusions: reasonsOf shifts them up by
// one, so cutShortFlag, 8, becomes 16, the bit of allExclusions[4]. Reordering one without the
// other would report the wrong reasons.
enum Flag : std::uint8_t {
    notReplicatedFlag = 1,
    notTerminatedFlag = 2,
    conflictingFlag = 4,
    cutShortFlag = 8,
};

// A 64-bit digest of a text (two seeds give a 128-bit identity): eight bytes
// at a time, each mixed in by a multiply and a shift.
std::uint64_t digestOf(std::string_view text, std::uint64_t seed)
{
    // The length goes into the start value because the last word is padded with zero bytes:
    // without it, a text and the same text with a zero byte added could digest alike.
    std::uint64_t h = seed ^ (text.size() * 0x9E3779B97F4A7C15ULL);
    const auto mix = [&](std::uint64_t word) {
        h ^= word;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    };
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        mix(word);
    }
    // The zero to seven bytes left over: a text of 11 bytes gives one full word and then these
    // three. A length divisible by eight still mixes one last word, of zero bytes.
    std::uint64_t last = 0;
    std::memcpy(&last, text.data() + at, text.size() - at);
    mix(last ^ 0xFF);
    h *= 0x94D049BB133111EBULL;
    return h ^ (h >> 29);
}

// Puts the keys in the fixed order of criteria() and then the tests, whatever order they came in;
// a key in neither list is dropped. TallyBook relies on the tests coming last.
std::vector<std::string> orderedKeys(const std::set<std::string>& wanted)
{
    std::vector<std::string> keys;
    for (const Criterion criterion : criteria()) {
        if (wanted.count(preferenceKey(criterion)))
            keys.emplace_back(preferenceKey(criterion));
    }
    for (const Criterion test : likelihoodRatioTests) {
        if (wanted.count(preferenceKey(test)))
            keys.emplace_back(preferenceKey(test));
    }
    return keys;
}

bool isTest(const std::string& key)
{
    return std::any_of(likelihoodRatioTests.begin(), likelihoodRatioTests.end(),
                       [&](Criterion test) { return key == preferenceKey(test); });
}

} // namespace

// Gathers the keys that at least one data set has, whether as a choice or as a test.
std::vector<std::string> keysOf(const std::vector<DataSetDecision>& dataSets)
{
    std::set<std::string> wanted;
    for (const DataSetDecision& dataSet : dataSets) {
        for (const auto& [key, k] : dataSet.chosen)
            wanted.insert(key);
        for (const auto& [key, steps] : dataSet.tests)
            wanted.insert(key);
    }
    return orderedKeys(wanted);
}

// Settles the keys without seeing a data set: those asked for, the criteria that need no request,
// and the tests. A key that no data set turns out to have costs a column of absent entries but
// gives no line in the table.
std::vector<std::string> mergeKeys(const std::vector<std::string>& asked)
{
    std::set<std::string> wanted(asked.begin(), asked.end());
    for (const Criterion criterion : criteria()) {
        if (!columnInfo(criterion).onRequest)
            wanted.insert(preferenceKey(criterion));
    }
    for (const Criterion test : likelihoodRatioTests)
        wanted.insert(preferenceKey(test));
    return orderedKeys(wanted);
}

TallyBook::TallyBook(std::vector<std::string> keys, double alpha)
    : keys_(std::move(keys)), alpha_(alpha)
{
    // Searches keys_, since the parameter has been moved from. With no test among the keys this is
    // keys_.size(), and add then looks up every key among the chosen criteria.
    firstTest_ = std::size_t(std::find_if(keys_.begin(), keys_.end(), isTest) - keys_.begin());
}

// Gives the first key of the data set that the book has no column for, or an empty string. add
// looks up only the book's own keys, so a key found here would leave no trace in the record.
std::string TallyBook::unknownKey(const DataSetDecision& dataSet) const
{
    const auto known = [&](const std::string& key) {
        return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
    };
    for (const auto& [key, k] : dataSet.chosen) {
        if (!known(key))
            return key;
    }
    for (const auto& [key, steps] : dataSet.tests) {
        if (!known(key))
            return key;
    }
    return {};
}

std::uint32_t TallyBook::conditionIndex(const Condition& condition)
{
    // Studies have few conditions: a look from the last one found is quick.
    for (std::size_t i = conditions_.size(); i-- > 0;) {
        if (conditions_[i] == condition)
            return std::uint32_t(i);
    }
    conditions_.push_back(condition);
    return std::uint32_t(conditions_.size() - 1);
}

void TallyBook::add(const DataSetDecision& dataSet, std::uint32_t source)
{
    DataSetTally tally;
    tally.condition = conditionIndex(dataSet.condition);
    // Zero stands for no true K; table turns it back into an empty optional.
    tally.trueK = std::uint16_t(dataSet.trueK.value_or(0));
    // Front and back serve as the lowest and highest K, so ks must be in ascending order. Without
    // any K, countK stays the mark that lowK and highK mean nothing.
    if (!dataSet.ks.empty()) {
        tally.lowK = std::uint16_t(dataSet.ks.front());
        tally.highK = std::uint16_t(dataSet.ks.back());
        tally.countK = std::uint16_t(dataSet.ks.size());
    }
    tally.flags = std::uint8_t((dataSet.notReplicated ? notReplicatedFlag : 0) |
                               (dataSet.notTerminated ? notTerminatedFlag : 0) |
                               (dataSet.conflicting ? conflictingFlag : 0) |
                               (dataSet.cutShort ? cutShortFlag : 0));
    tallies_.push_back(tally);
    for (std::size_t key = 0; key < keys_.size(); ++key) {
        // Every key gets an entry, even one the data set lacks, because rows are found by
        // multiplying the record's index by keys_.size(). absent means the data set does not have
        // the key; noChoice means it has it but settled on no K.
        std::uint16_t kept = absent;
        if (key < firstTest_) {
            if (const auto chosen = dataSet.chosen.find(keys_[key]); chosen != dataSet.chosen.end())
                kept = chosen->second ? std::uint16_t(*chosen->second) : noChoice;
        } else if (const auto steps = dataSet.tests.find(keys_[key]); steps != dataSet.tests.end()) {
            // Tests are decided here with the book's alpha and only the resulting K is kept, so
            // another alpha needs a new book.
            const auto k = testDecision(steps->second, alpha_);
            kept = k ? std::uint16_t(*k) : noChoice;
        }
        chosen_.push_back(kept);
    }
    const std::string identity = identityOf(dataSet);
    // Two seeds over the identity tell whether two records are the same data set; the separate
    // digest of the decision tells whether they agree. Source and line let a repeat be traced to
    // where it was read.
    digests_.push_back({{digestOf(identity, 0x243F6A8885A308D3ULL), digestOf(identity, 0x13198A2E03707344ULL)},
                        digestOf(decisionText(dataSet), 0xA4093822299F31D0ULL),
                        source,
                        std::uint32_t(dataSet.line)});
}

void TallyBook::reserve(std::size_t dataSets)
{
    tallies_.reserve(dataSets);
    chosen_.reserve(dataSets * keys_.size());
    digests_.reserve(dataSets);
}

// Both books must have the same keys in the same order, as the rows are appended unchanged, and
// the same alpha for their tests to be comparable.
void TallyBook::absorb(const TallyBook& other)
{
    // Maps the other book's condition indexes to this one's: if its condition 0 is already number
    // 2 here, placeOf[0] is 2 and its records are rewritten to match.
    std::vector<std::uint32_t> placeOf;
    for (const Condition& condition : other.conditions_)
        placeOf.push_back(conditionIndex(condition));
    for (DataSetTally tally : other.tallies_) {
        tally.condition = placeOf[tally.condition];
        tallies_.push_back(tally);
    }
    chosen_.insert(chosen_.end(), other.chosen_.begin(), other.chosen_.end());
    digests_.insert(digests_.end(), other.digests_.begin(), other.digests_.end());
}

std::vector<TallyBook::Repeat> TallyBook::keepEachOnce()
{
    std::vector<std::uint32_t> order(tallies_.size());
    std::iota(order.begin(), order.end(), 0u);
    // Stable, so within a run of equal identities the record added first comes first and is the
    // one kept.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return digests_[a].identity < digests_[b].identity;
    });
    std::vector<bool> kept(tallies_.size(), true);
    std::vector<Repeat> repeats;
    for (std::size_t i = 0; i < order.size();) {
        std::size_t end = i + 1;
        while (end < order.size() && digests_[order[end]].identity == digests_[order[i]].identity)
            ++end;
        bool alike = true;
        for (std::size_t j = i + 1; j < end; ++j)
            alike = alike && digests_[order[j]].decision == digests_[order[i]].decision;
        for (std::size_t j = i + 1; j < end; ++j) {
            kept[order[j]] = false;
            repeats.push_back({digests_[order[j]], digests_[order[i]], alike});
        }
        if (!alike)
            kept[order[i]] = false;
        i = end;
    }
    // Closes the gaps in place, in all three arrays alike. The write position never passes the
    // read position, so no record is overwritten before it has been moved.
    std::size_t to = 0;
    for (std::size_t from = 0; from < tallies_.size(); ++from) {
        if (!kept[from])
            continue;
        tallies_[to] = tallies_[from];
        digests_[to] = digests_[from];
        std::copy_n(chosen_.begin() + std::ptrdiff_t(from * keys_.size()), keys_.size(),
                    chosen_.begin() + std::ptrdiff_t(to * keys_.size()));
        ++to;
    }
    tallies_.resize(to);
    digests_.resize(to);
    chosen_.resize(to * keys_.size());
    std::sort(repeats.begin(), repeats.end(), [](const Repeat& a, const Repeat& b) {
        return std::tie(a.again.source, a.again.line) < std::tie(b.again.source, b.again.line);
    });
    return repeats;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> TallyBook::ranges() const
{
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges(conditions_.size(), {0, 0});
    // Tells a condition not yet met from one whose range is set; otherwise the initial 0 would win
    // every minimum. A condition without any K keeps 0 and 0.
    std::vector<bool> seen(conditions_.size(), false);
    for (const DataSetTally& tally : tallies_) {
        if (tally.countK == 0)
            continue;
        auto& [low, high] = ranges[tally.condition];
        low = seen[tally.condition] ? std::min(low, tally.lowK) : tally.lowK;
        high = seen[tally.condition] ? std::max(high, tally.highK) : tally.highK;
        seen[tally.condition] = true;
    }
    return ranges;
}

std::uint8_t TallyBook::reasonsOf(
    const DataSetTally& tally, const std::vector<std::pair<std::uint16_t, std::uint16_t>>& ranges)
{
    const auto& [low, high] = ranges[tally.condition];
    // Complete means every K from the condition's lowest to its highest. In a range of 1 to 5, a
    // data set with 1, 2, 3 and 5 has the right lowest K but a count of 4 instead of 5, so it is
    // incomplete.
    const bool incomplete = tally.countK == 0 || tally.lowK != low || tally.countK != high - low + 1;
    // The flags' bits are the reasons' after incomplete.
    return std::uint8_t((incomplete ? 1 : 0) | (tally.flags << 1));
}

std::vector<std::vector<Exclusion>> TallyBook::reasons() const
{
    const auto ranges = this->ranges();
    std::vector<std::vector<Exclusion>> reasons;
    reasons.reserve(tallies_.size());
    for (const DataSetTally& tally : tallies_) {
        std::vector<Exclusion>& of = reasons.emplace_back();
        const std::uint8_t bits = reasonsOf(tally, ranges);
        for (std::size_t r = 0; r < allExclusions.size(); ++r) {
            if (bits & (1u << r))
                of.push_back(allExclusions[r]);
        }
    }
    return reasons;
}

SelectionTable TallyBook::table(const SelectionOptions& options) const
{
    SelectionTable table;
    table.options = options;
    const auto ranges = this->ranges();
    std::vector<std::uint32_t> conditionOrder(conditions_.size());
    std::iota(conditionOrder.begin(), conditionOrder.end(), 0u);
    std::stable_sort(conditionOrder.begin(), conditionOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        return naturallyBefore(conditions_[a], conditions_[b]);
    });
    // Conditions that sort as one are counted as one, as a map of them would.
    std::vector<std::uint32_t> placeOf(conditions_.size());
    std::vector<ConditionCounts> counted;
    std::vector<std::map<std::size_t, CriterionCounts>> byKey;
    std::vector<std::set<std::optional<std::int64_t>>> conditionTrueKs;
    for (std::size_t i = 0; i < conditionOrder.size(); ++i) {
        const std::uint32_t c = conditionOrder[i];
        // Neighbours in the sorted order that neither comes before the other share a place, under
        // the first one's condition. conditionIndex compares by equality instead, so such
        // conditions can have separate indexes.
        if (i > 0 && !naturallyBefore(conditions_[conditionOrder[i - 1]], conditions_[c])) {
            placeOf[c] = placeOf[conditionOrder[i - 1]];
            continue;
        }
        placeOf[c] = std::uint32_t(counted.size());
        ConditionCounts& counts = counted.emplace_back();
        counts.condition = conditions_[c];
        for (const Exclusion reason : allExclusions)
            counts.excluded[reason] = 0;
        byKey.emplace_back();
        conditionTrueKs.emplace_back();
    }
    std::set<std::optional<std::int64_t>> trueKs;
    const auto isExcluded = [&](Exclusion reason) {
        return std::find(options.excluded.begin(), options.excluded.end(), reason) !=
               options.excluded.end();
    };
    for (std::size_t member = 0; member < tallies_.size(); ++member) {
        const DataSetTally& tally = tallies_[member];
        const std::uint32_t place = placeOf[tally.condition];
        ConditionCounts& counts = counted[place];
        ++counts.dataSets;
        if (tally.countK > 0)
            counts.largestK = std::max<std::int64_t>(counts.largestK, tally.highK);
        // A true K given in the options overrides the one recorded with the data set.
        const std::optional<std::int64_t> trueK =
            options.trueK ? options.trueK
                          : tally.trueK ? std::optional<std::int64_t>(tally.trueK) : std::nullopt;
        conditionTrueKs[place].insert(trueK);
        trueKs.insert(trueK);
        bool takesPart = true;
        const std::uint8_t bits = reasonsOf(tally, ranges);
        for (std::size_t r = 0; r < allExclusions.size(); ++r) {
            if (!(bits & (1u << r)))
                continue;
            // Counted for every reason that applies, even one the options do not exclude; a data
            // set with two reasons counts under both, so these numbers can add up to more than the
            // data sets.
            ++counts.excluded[allExclusions[r]];
            takesPart = takesPart && !isExcluded(allExclusions[r]);
        }
        const std::uint16_t* chosen = chosen_.data() + member * keys_.size();
        // A criterion the condition's data sets have is listed, whether or not they count.
        for (std::size_t key = 0; key < keys_.size(); ++key) {
            if (chosen[key] == absent)
                continue;
            CriterionCounts& c = byKey[place][key];
            c.key = keys_[key];
            if (!takesPart || chosen[key] == noChoice)
                continue;
            const std::int64_t k = chosen[key];
            ++c.chosen[k];
            ++c.counted;
            if (trueK) {
                ++c.withTrueK;
                (k == *trueK ? c.correct : k < *trueK ? c.under : c.over) += 1;
            }
        }
    }
    for (std::size_t place = 0; place < counted.size(); ++place) {
        ConditionCounts& counts = counted[place];
        // An empty optional is a member of the set too: data sets with a true K of 3 mixed with
        // some that have none make two members, and the condition then states no true K.
        counts.trueK = conditionTrueKs[place].size() == 1 ? *conditionTrueKs[place].begin()
                                                          : std::nullopt;
        // The map is ordered by key index, so the criteria come out in the order of keys_.
        for (auto& [key, criterion] : byKey[place])
            counts.criteria.push_back(std::move(criterion));
        table.conditions.push_back(std::move(counts));
    }
    table.trueK = trueKs.size() == 1 ? *trueKs.begin() : std::nullopt;
    return table;
}
