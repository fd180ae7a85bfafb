// libFuzzer harness for the fit-table reader: any bytes give models and
// problems, never a crash, and what it offers holds (checks.h). The same bytes
// typed into a model's cells, as in the grid, are compared too.
#include "checks.h"
#include "fittable.h"

#include <cstdint>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const unsigned char choice = choiceOf(text);
    TableOptions options; // the decimal mark found, or a comma insisted on
    options.decimalMark = choice & 0x80 ? DecimalMark::comma : DecimalMark::automatic;
    const std::vector<Candidate> rows = readFitTable(text, options).rows;
    for (const Candidate& row : rows)
        requireNumbers(row, "the table reader");
    requireWritable(rows, choice);
    // Typed as a grid row (N, K, BIC, entropy, LL, p and the smallest class, one
    // per line), for one input in four: the table is the harness's main work.
    if (choice % 4 != 1)
        return 0;
    Candidate typed;
    std::string* fields[] = {&typed.n,  &typed.k,          &typed.bic,          &typed.entropy,
                             &typed.ll, &typed.parameters, &typed.smallestClass};
    std::size_t field = 0;
    for (std::size_t start = 0; start <= text.size() && field < std::size(fields); ++field) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        fields[field]->assign(text.substr(start, end - start));
        start = end + 1;
    }
    requireWritable({typed, typed, Candidate{}}, choice / 2);
    return 0;
}
