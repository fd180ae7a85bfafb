// libFuzzer harness for the Mplus-output reader and the save file it
// describes: any bytes give a model or a problem, never a crash nor an
// allocation sized from a count in the file (run with -malloc_limit_mb), and
// the model holds (checks.h). The same bytes are read as the save file too.
#include "checks.h"
#include "mplusoutput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MplusReading mplus = readMplusOutput(text, "fuzzed.out");
    if (mplus.read()) {
        requireNumbers(*mplus.model, "the Mplus reader");
        requireWritable({*mplus.model}, choiceOf(text));
    } else if (mplus.problem.empty()) {
        std::fprintf(stderr, "the Mplus reader gave no model and no reason\n");
        std::abort();
    }
    if (mplus.saveFile) {
        PosteriorReader saved(mplus.saveFile->columns);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
            saved.addLine(text.substr(start, end - start));
        saved.addLine(text.substr(start));
        saved.finish();
    }
    return 0;
}
