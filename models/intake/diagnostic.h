#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What reading found, as data: each surface phrases it, shows it or sorts it.
struct Diagnostic
{
    std::string source;   // the file or folder, as the user named or reached it
    std::size_t line = 0; // 0 where the problem is of the whole file
    std::string text;     // "cannot be listed (Permission denied)"
};

// "study/a.csv:12: K ..." or "study/b: ...".
std::string diagnosticLine(const Diagnostic& diagnostic);
// By source, then line, then text: two runs over the same files say the same.
void sortDiagnostics(std::vector<Diagnostic>& diagnostics);
