// libFuzzer harness for a study's shards: any bytes read as a shard give data
// sets and problems, never a crash; what it read writes back as a shard that
// reads the same; the shard merged with itself counts each data set once; and
// the merge's table adds up (checks of study.h).
#include "selectionreport.h"
#include "shards.h"
#include "study.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ShardReading shard = readShard(text);
    if (shard.dataSets.size() != shard.held)
        fail("a shard counted other data sets than it gave");
    for (const DataSetDecision& dataSet : shard.dataSets)
        requireBounded(dataSet);
    // Written and read back: the same data sets.
    const ShardReading again =
        readShard(dataSetLines(shard.dataSets, SelectionOptions{}, {}, shard.making));
    if (!again.refusal.empty() || !again.problems.empty() ||
        again.dataSets.size() != shard.dataSets.size())
        fail("a shard written from what was read does not read back whole");
    for (std::size_t i = 0; i < again.dataSets.size(); ++i) {
        if (identityOf(again.dataSets[i]) != identityOf(shard.dataSets[i]) ||
            !decidedAlike(again.dataSets[i], shard.dataSets[i]))
            fail("a data set written to a shard reads back as another");
    }
    // Merged with itself: each data set once, and the options settle.
    std::vector<DataSetDecision> twice = shard.dataSets;
    twice.insert(twice.end(), shard.dataSets.begin(), shard.dataSets.end());
    std::vector<DataSetRepeat> repeats;
    const std::vector<DataSetDecision> once = eachDataSetOnce(std::move(twice), repeats);
    std::vector<DataSetRepeat> within;
    const std::size_t distinct = eachDataSetOnce(shard.dataSets, within).size();
    if (once.size() != distinct)
        fail("a shard merged with itself counts a data set twice");
    MergeGiven given;
    given.alpha = size % 2 == 0;
    const ShardSettling settled = settleShards({{"a", &shard}, {"b", &shard}}, given);
    if (settled.refused && shard.version > 0 && shard.refusal.empty())
        fail("two copies of one shard were refused as made differently");
    requireTableAddsUp(once, settled.options);
    return 0;
}
