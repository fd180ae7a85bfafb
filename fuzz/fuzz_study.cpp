// libFuzzer harness for a study's long table: any bytes read with condition
// columns, a data set column and a true K give data sets, each decided, and a
// selection table that adds up in every format (checks of study.h), never a
// crash and never an allocation sized by a K past the limit.
#include "fittable.h"
#include "selection.h"
#include "study.h"

#include <cstdint>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const unsigned char choice = size ? static_cast<unsigned char>(text.back()) : 0;
    const std::vector<std::string> conditions{"n", "sep"};
    TableOptions options;
    options.keptColumns = conditions;
    options.keptColumns.push_back("true_k");
    options.n = choice & 1 ? "500" : "";
    const TableReading reading = readFitTable(text, options);
    const bool trueKColumn = reading.keptMissing.empty() || reading.keptMissing.back() != "true_k";
    std::map<std::pair<Condition, std::string>, std::pair<StudyPlace, std::vector<Candidate>>> sets;
    for (std::size_t row = 0; row < reading.rows.size(); ++row) {
        StudyPlace place = studyPlaceOf(reading.rows[row], reading.kept[row], conditions, {},
                                        "table", std::nullopt, trueKColumn);
        if (place.refused)
            continue;
        auto& [at, models] = sets[{place.condition, place.dataSet}];
        at = place;
        models.push_back(reading.rows[row]);
    }
    std::vector<DataSetDecision> decisions;
    for (const auto& [key, dataSet] : sets) {
        DataSetDecision decision = decideDataSet(dataSet.first.condition, dataSet.first.dataSet,
                                                 dataSet.first.trueK, dataSet.second, {});
        decision.notReplicated = choice & 2;
        decision.cutShort = choice & 4;
        requireBounded(decision);
        decisions.push_back(std::move(decision));
    }
    SelectionOptions selection;
    if (choice & 8)
        selection.trueK = 1 + choice % 5;
    if (choice & 16)
        selection.excluded.clear();
    requireTableAddsUp(decisions, selection);
    return 0;
}
