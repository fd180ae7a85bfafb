// The floor for reading posterior probabilities: a plain loop over a file of
// them that parses each value with fast_float and takes one logarithm of it,
// and nothing else (no checks, no rounding band). tarnex-cli --posteriors is
// timed beside it on the same bytes.
//   posterior_loop FILE       prints the entropy in nats and the values read
#include <fast_float/fast_float.h>

#include <cmath>
#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file)
        return 1;
    std::string rest;
    char piece[1 << 20];
    double nats = 0;
    long long values = 0;
    bool header = true;
    const auto line = [&](const char* at, const char* end) {
        if (header) {
            header = false;
            return;
        }
        while (at < end) {
            double z = 0;
            const auto result = fast_float::from_chars(at, end, z);
            if (z > 0)
                nats -= z * std::log(z);
            ++values;
            at = result.ptr + 1; // past the delimiter
        }
    };
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) {
        rest.append(piece, got);
        std::size_t start = 0;
        for (std::size_t end; (end = rest.find('\n', start)) != std::string::npos; start = end + 1)
            line(rest.data() + start, rest.data() + end);
        rest.erase(0, start);
    }
    if (!rest.empty())
        line(rest.data(), rest.data() + rest.size());
    std::fclose(file);
    std::printf("%.10f nats from %lld values\n", nats, values);
    return 0;
}
