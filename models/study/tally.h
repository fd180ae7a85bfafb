#pragma once

#include "selection.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The data sets of a study as the selection table counts them, a fixed few
// bytes each: a merge of a million data sets holds this and nothing of the
// shards' text. The selection table is always counted from it.

struct DataSetTally
{
    std::uint32_t condition = 0; // its place among the book's conditions
    std::uint16_t trueK = 0;     // 0: none
    std::uint16_t lowK = 0, highK = 0, countK = 0; // the K it has models of; countK 0: none
    std::uint8_t flags = 0;      // its reasons but incomplete, as bits in allExclusions' order
};

// A data set's identity and decisions as digests, and where it was read,
// for finding a data set met twice.
struct DataSetDigest
{
    std::array<std::uint64_t, 2> identity{};
    std::uint64_t decision = 0;
    std::uint32_t source = 0, line = 0; // the caller's number of its file, and its line
};

class TallyBook
{
public:
    // keys: the criteria and tests counted, as the comparison keys them, in
    // the order of the comparison's criteria, the tests last.
    TallyBook(std::vector<std::string> keys, double alpha);

    // Whether the data set's choices are among the keys; the key that is not, if any.
    std::string unknownKey(const DataSetDecision& dataSet) const;
    // Folds a data set in; its digest goes with it when kept.
    void add(const DataSetDecision& dataSet, std::uint32_t source = 0);
    // Takes in every data set of another book of the same keys and alpha.
    void absorb(const TallyBook& other);
    // Room for this many data sets, where the count is known beforehand.
    void reserve(std::size_t dataSets);

    // Every data set once: of those met twice alike one is kept, of those met
    // twice with other decisions none; each repeat is said by its digest.
    struct Repeat
    {
        DataSetDigest again, first;
        bool alike = true;
    };
    std::vector<Repeat> keepEachOnce();

    SelectionTable table(const SelectionOptions& options) const;
    // The reasons each data set may be left out for, in the order added.
    std::vector<std::vector<Exclusion>> reasons() const;

    std::size_t size() const { return tallies_.size(); }
    const std::vector<std::string>& keys() const { return keys_; }

    // A kept choice: the K, none chosen, or the criterion absent from the data set.
    static constexpr std::uint16_t noChoice = 0xFFFE, absent = 0xFFFF;

private:
    std::uint32_t conditionIndex(const Condition& condition);
    // Each condition's smallest and largest K.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges() const;
    // A data set's reasons as bits, in the order of allExclusions.
    static std::uint8_t reasonsOf(const DataSetTally& tally,
                                  const std::vector<std::pair<std::uint16_t, std::uint16_t>>& ranges);

    std::vector<std::string> keys_;
    std::size_t firstTest_ = 0; // keys from here on are tests, decided at alpha
    double alpha_;
    std::vector<Condition> conditions_;
    std::vector<DataSetTally> tallies_;
    std::vector<std::uint16_t> chosen_; // keys_.size() a data set
    std::vector<DataSetDigest> digests_;
};

// The keys a book counts for these data sets: those any of them has.
std::vector<std::string> keysOf(const std::vector<DataSetDecision>& dataSets);
// The keys a merge of shards counts: the criteria every run decides, those
// the shards asked for, and the tests.
std::vector<std::string> mergeKeys(const std::vector<std::string>& asked);
