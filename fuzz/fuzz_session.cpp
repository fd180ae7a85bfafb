// libFuzzer harness for the session reader: any bytes give either models or a
// problem, never a crash; what was read is written back and read again to the
// same models, every text exactly as it stood.
#include "sessionformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SessionRead read = readSessionText(bytes, "fuzzed.json");
    if (!read.problem.empty()) {
        if (!read.candidates.empty() || !read.problem.starts_with("fuzzed.json: ")) {
            std::fprintf(stderr, "a problem came with models, or without the file's name\n");
            std::abort();
        }
        return 0;
    }
    const SessionRead again = readSessionText(sessionText(read.candidates), "again.json");
    if (!again.problem.empty() || again.candidates.size() != read.candidates.size()) {
        std::fprintf(stderr, "a session written back could not be read again\n");
        std::abort();
    }
    for (std::size_t i = 0; i < read.candidates.size(); ++i) {
        const Candidate& a = read.candidates[i];
        const Candidate& b = again.candidates[i];
        if (a.label != b.label || a.n != b.n || a.k != b.k || a.bic != b.bic ||
            a.entropy != b.entropy || a.ll != b.ll || a.parameters != b.parameters ||
            a.sabic != b.sabic || a.aic != b.aic || a.smallestClass != b.smallestClass ||
            a.lmrP != b.lmrP || a.blrtP != b.blrtP || a.notes != b.notes || a.source != b.source ||
            a.conversions != b.conversions || a.classification.has_value() !=
                                                  b.classification.has_value()) {
            std::fprintf(stderr, "model %zu changed on its way through a session file\n", i);
            std::abort();
        }
    }
    return 0;
}
