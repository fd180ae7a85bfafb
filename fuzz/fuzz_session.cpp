// libFuzzer harness for the session reader: any bytes give either models or a
// problem, never a crash; what was read is written back and read again to the
// same models, every text exactly as it stood.
#include "sessionfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SessionContents read = readSessionData(bytes, QStringLiteral("fuzzed.json"));
    if (!read.problem.isEmpty()) {
        if (!read.candidates.empty() || !read.problem.startsWith(QLatin1String("fuzzed.json: "))) {
            std::fprintf(stderr, "a problem came with models, or without the file's name\n");
            std::abort();
        }
        return 0;
    }
    const SessionContents again =
        readSessionData(sessionData(read.candidates), QStringLiteral("again.json"));
    if (!again.problem.isEmpty() || again.candidates.size() != read.candidates.size()) {
        std::fprintf(stderr, "a session written back could not be read again\n");
        std::abort();
    }
    for (std::size_t i = 0; i < read.candidates.size(); ++i) {
        const Candidate& a = read.candidates[i];
        const Candidate& b = again.candidates[i];
        if (a.label != b.label || a.n != b.n || a.k != b.k || a.bic != b.bic ||
            a.entropy != b.entropy || a.ll != b.ll || a.parameters != b.parameters ||
            a.sabic != b.sabic || a.aic != b.aic || a.smallestClass != b.smallestClass ||
            a.lmrP != b.lmrP || a.blrtP != b.blrtP || a.notes != b.notes || a.source != b.source) {
            std::fprintf(stderr, "model %zu changed on its way through a session file\n", i);
            std::abort();
        }
    }
    return 0;
}
