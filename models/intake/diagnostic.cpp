/*
 * Turns a reading problem into one printable line and puts lists of them in a repeatable order.
 */
#include "diagnostic.h"

#include <algorithm>
#include <tuple>

std::string diagnosticLine(const Diagnostic& diagnostic)
{
    std::string line = diagnostic.source;
    if (diagnostic.line > 0)
        line += ':' + std::to_string(diagnostic.line);
    return line + ": " + diagnostic.text;
}

void sortDiagnostics(std::vector<Diagnostic>& diagnostics)
{
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         return std::tie(a.source, a.line, a.text) <
                                std::tie(b.source, b.line, b.text);
                     });
}
