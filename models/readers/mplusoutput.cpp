#include "mplusoutput.h"

#include "classcount.h"
#include "number.h"
#include "posteriormatch.h"
#include "textlines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Mplus writes ASCII: its letters in upper case, whatever the user's locale.
constexpr char upperCase(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = upperCase(c);
    return result;
}

// The value after a label, when the whole of it is a number (the line trimmed).
std::optional<std::string> valueAfter(std::string_view line, std::string_view label)
{
    if (!startsWith(line, label))
        return std::nullopt;
    const std::string_view value = trim(line.substr(label.size()));
    if (value.empty() || value.find_first_of(" \t") != std::string_view::npos ||
        !parseNumber(value))
        return std::nullopt;
    return std::string(value);
}

// "CLASSES = c(3);" and "classes = c (3)": the number of classes of the one
// categorical latent variable, or the reason there is none.
std::optional<std::string> classesOf(std::string_view line, std::string& problem)
{
    const std::string text = upper(line);
    const std::size_t at = text.find("CLASSES");
    const std::size_t equals = text.find('=', at);
    if (at == std::string::npos || equals == std::string::npos)
        return std::nullopt;
    std::string_view rest = trim(std::string_view(text).substr(equals + 1));
    if (const std::size_t semicolon = rest.find(';'); semicolon != std::string_view::npos)
        rest = trim(rest.substr(0, semicolon));
    std::vector<std::string> counts;
    std::size_t open = rest.find('(');
    while (open != std::string_view::npos) {
        const std::size_t close = rest.find(')', open);
        if (close == std::string_view::npos)
            break;
        counts.emplace_back(trim(rest.substr(open + 1, close - open - 1)));
        open = rest.find('(', close);
    }
    if (counts.size() > 1) {
        problem = "has more than one categorical latent variable, so K is not one number";
        return std::nullopt;
    }
    if (counts.size() == 1 && readWholeCount(counts[0]).value)
        return counts[0];
    return std::nullopt;
}

// A line of the input echo without its comment: "!" starts one.
std::string_view withoutComment(std::string_view line)
{
    return line.substr(0, line.find('!'));
}

// "DATA:", "VARIABLE:", ...: the line starts the next command of the input.
bool startsCommand(std::string_view line)
{
    static const std::vector<std::string> commands{"TITLE",    "DATA",      "VARIABLE", "DEFINE",
                                                   "ANALYSIS", "MODEL",     "OUTPUT",   "SAVEDATA",
                                                   "PLOT",     "MONTECARLO"};
    const std::string text = upper(trim(line));
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string_view name = trim(std::string_view(text).substr(0, colon));
    return std::any_of(commands.begin(), commands.end(),
                       [&](const std::string& command) { return startsWith(name, command); });
}

// "HAS NOT BEEN REPLICATED", "WAS NOT REPLICATED": only what the file says. A
// message runs on to the next empty line and is judged whole; one of the
// bootstrap test (in TECH14, or naming its draws) is about the BLRT's p-value,
// not about the model's own best log-likelihood.
struct ReplicationMessage
{
    bool loglikelihood = false, no = false, replicated = false, bootstrap = false,
         inTech14 = false, any = false;

    // A line of the message, in upper case.
    void add(std::string_view line, bool tech14)
    {
        if (!any)
            inTech14 = tech14;
        any = true;
        const auto has = [&](std::string_view word) { return line.find(word) != std::string_view::npos; };
        loglikelihood = loglikelihood || has("LOGLIKELIHOOD");
        replicated = replicated || has("REPLICATED");
        bootstrap = bootstrap || has("BOOTSTRAP") || has("DRAWS");
        for (std::size_t at = line.find("NOT"); !no && at != std::string_view::npos;
             at = line.find("NOT", at + 1))
            no = (at == 0 || line[at - 1] == ' ') && (at + 3 == line.size() || line[at + 3] == ' ');
    }

    // At the message's end: what it said, and ready for the next.
    void judge(bool& notReplicated, bool& bootstrapNotReplicated)
    {
        if (loglikelihood && no && replicated)
            (inTech14 || bootstrap ? bootstrapNotReplicated : notReplicated) = true;
        *this = {};
    }
};

std::string fileStem(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? fileName
                                                                 : fileName.substr(0, dot));
}

} // namespace

namespace {

// The words of a line into a buffer, with no allocation; how many there are,
// also beyond the buffer's size.
template <std::size_t size>
std::size_t splitWords(std::string_view line, std::array<std::string_view, size>& words)
{
    std::size_t count = 0;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at == line.size())
            return count;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (count < size)
            words[count] = line.substr(at, end - at);
        ++count;
        at = end;
    }
}

// A block of class counts: one row per class, "1   297   0.34941".
struct ClassRows
{
    std::vector<double> counts, shares;
    std::vector<std::string_view> shareTexts; // as printed

    void add(std::string_view line)
    {
        std::array<std::string_view, 3> row;
        if (splitWords(line, row) != 3)
            return;
        const auto index = readWholeCount(row[0]).value;
        const auto count = parseNumber(row[1]), share = parseNumber(row[2]);
        if (index && count && share && std::size_t(*index) == counts.size() + 1) {
            counts.push_back(*count);
            shares.push_back(*share);
            shareTexts.push_back(row[2]);
        }
    }

    // The smallest share as printed; empty without a row.
    std::string smallestShare() const
    {
        if (shares.empty())
            return {};
        const auto least = std::min_element(shares.begin(), shares.end()) - shares.begin();
        return std::string(shareTexts[std::size_t(least)]);
    }
};

// The classification as the output's own tables print it: the shares by the
// posterior probabilities (else by the estimated model), the counts by most
// likely class, the average posterior of each class's modal cases (the
// diagonal), and EN from the printed entropy.
std::optional<ClassQuality> qualityFromTables(const Candidate& model, const ClassRows& estimated,
                                              const ClassRows& posterior, const ClassRows& modal,
                                              const std::vector<std::optional<double>>& avePP)
{
    const auto n = readWholeCount(model.n).value, k = readWholeCount(model.k).value;
    const auto entropy = parseNumber(model.entropy);
    const ClassRows& shares = posterior.shares.empty() ? estimated : posterior;
    if (!n || !k || *k < 2 || !entropy || !(*entropy >= 0 && *entropy <= 1))
        return std::nullopt;
    const std::size_t classes = std::size_t(*k);
    if (shares.shares.size() != classes || modal.counts.size() != classes ||
        avePP.size() != classes)
        return std::nullopt;
    ClassQuality q;
    q.cases = double(*n);
    q.classes = classes;
    q.fromOutputTables = true;
    const double unit = unitOfLastDigit(model.entropy);
    q.entropyNats = (1 - *entropy) * q.cases * std::log(double(classes));
    q.entropyLow = std::max(0.0, *entropy - unit / 2);
    q.entropyHigh = std::min(1.0, *entropy + unit / 2);
    q.decimals = printedDecimals(model.entropy);
    q.proportions = shares.shares;
    q.modalCounts = modal.counts;
    q.avePP = avePP;
    double correct = 0;
    for (std::size_t c = 0; c < classes; ++c)
        correct += modal.counts[c] * avePP[c].value_or(0);
    q.classificationError = std::clamp(1 - correct / q.cases, 0.0, 1.0);
    completeClassQuality(q);
    return q;
}

} // namespace

namespace {

// What part of an output a line belongs to: the parts the comparison reads,
// and the rest, of which only the lines at the margin are looked at.
enum class Part {
    other,
    input,
    summary,
    fit,
    counts,         // a block of class counts
    classification, // CLASSIFICATION QUALITY, CLASSIFICATION OF INDIVIDUALS ...
    tech11,
    tech14,
    saveData,
};

// A heading: a line at the margin without a lower-case letter.
bool isHeading(std::string_view raw, std::string_view line)
{
    if (raw.empty() || raw.front() == ' ' || raw.front() == '\t' || line.empty())
        return false;
    return std::none_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Whether the text begins with the prefix, whatever the case of its letters.
bool startsWithAnyCase(std::string_view text, std::string_view upperPrefix)
{
    if (text.size() < upperPrefix.size())
        return false;
    for (std::size_t i = 0; i < upperPrefix.size(); ++i) {
        if (upperCase(text[i]) != upperPrefix[i])
            return false;
    }
    return true;
}

// The text with lines ended by "\n" alone: the rare file whose lines end in a
// lone "\r" is turned; "\r\n" ends are stripped line by line.
std::string_view withNewlines(std::string_view text, std::string& turned)
{
    const std::size_t cr = text.find('\r');
    if (cr == std::string_view::npos || (cr + 1 < text.size() && text[cr + 1] == '\n' &&
                                         text.find('\n') == cr + 1))
        return text;
    turned.assign(text);
    for (std::size_t i = 0; i < turned.size(); ++i) {
        if (turned[i] == '\r' && (i + 1 == turned.size() || turned[i + 1] != '\n'))
            turned[i] = '\n';
    }
    return turned;
}

// Where the pattern next occurs from a position: by the C library's vectorised
// search where it has one (glibc, Apple's), else by the standard library's.
std::size_t nextOccurrence(std::string_view text, std::string_view pattern, std::size_t from)
{
#if defined(__GLIBC__) || defined(__APPLE__)
    const void* found =
        memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    return found ? std::size_t(static_cast<const char*>(found) - text.data())
                 : std::string_view::npos;
#else
    return text.find(pattern, from);
#endif
}

// Each place the pattern occurs in the parts of the text, each [begin, end).
template <class Visit>
void eachOccurrence(std::string_view text, std::string_view pattern,
                    const std::vector<std::pair<std::size_t, std::size_t>>& parts, Visit visit)
{
    for (const auto& [begin, end] : parts) {
        const std::string_view part = text.substr(0, end);
        for (std::size_t at = nextOccurrence(part, pattern, begin); at != std::string_view::npos;
             at = nextOccurrence(part, pattern, at + pattern.size()))
            visit(at);
    }
}

// The line around a position, without its line end.
struct Located
{
    std::size_t begin, end;
};

Located lineAround(std::string_view text, std::size_t at)
{
    const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
        end = text.size();
    return {begin, end};
}

std::string_view rawLine(std::string_view text, Located line)
{
    std::string_view raw = text.substr(line.begin, line.end - line.begin);
    if (!raw.empty() && raw.back() == '\r')
        raw.remove_suffix(1);
    return raw;
}

// The data file the DATA command names ("FILE IS name;", "FILE = \"name\";"),
// as written; and whether it describes the replications of a Monte Carlo study.
struct DataCommand
{
    std::string text; // the command's lines, comments left out
    std::string file;
    bool monteCarlo = false;

    void read()
    {
        const std::string upperText = upper(text);
        monteCarlo = monteCarlo || upperText.find("MONTECARLO") != std::string::npos;
        for (std::size_t at = upperText.find("FILE"); at != std::string::npos;
             at = upperText.find("FILE", at + 4)) {
            const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(upperText[at - 1]));
            std::size_t rest = at + 4;
            if (!wordStart || (rest < upperText.size() && std::isalnum(static_cast<unsigned char>(upperText[rest]))))
                continue;
            while (rest < text.size() && (text[rest] == ' ' || text[rest] == '\t'))
                ++rest;
            if (startsWith(std::string_view(upperText).substr(rest), "IS ") ||
                startsWith(std::string_view(upperText).substr(rest), "ARE "))
                rest = upperText.find(' ', rest);
            else if (rest < text.size() && text[rest] == '=')
                ++rest;
            else
                continue;
            std::string_view value = trim(std::string_view(text).substr(rest));
            if (!value.empty() && value.front() == '"') {
                const std::size_t close = value.find('"', 1);
                value = value.substr(1, close == std::string_view::npos ? value.size() - 1 : close - 1);
            } else {
                value = trim(value.substr(0, value.find(';')));
            }
            file = std::string(value);
            return;
        }
    }
};

// A path an output names, as the data set it stands for: absolute paths as
// written (also "C:\..."), others resolved against the output's folder.
std::string resolvedPath(std::string_view folder, std::string_view path)
{
    const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\' ||
                                            (path.size() > 1 && path[1] == ':'));
    if (absolute || folder.empty())
        return std::string(path);
    std::string joined(folder);
    std::vector<std::string> parts;
    std::string piece;
    const auto flush = [&] {
        if (piece == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(piece);
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        piece.clear();
    };
    for (const char c : path) {
        if (c == '/' || c == '\\')
            flush();
        else
            piece += c;
    }
    flush();
    while (!joined.empty() && (joined.back() == '/' || joined.back() == '\\'))
        joined.pop_back();
    // ".." past the folder's own end walks up the folder.
    std::size_t up = 0;
    while (up < parts.size() && parts[up] == "..") {
        const std::size_t slash = joined.find_last_of("/\\");
        if (slash == std::string::npos || slash == 0)
            break;
        joined.resize(slash);
        ++up;
    }
    for (std::size_t i = up; i < parts.size(); ++i)
        joined += "/" + parts[i];
    return joined;
}

constexpr const char* cutShortReason = "the output ends before Mplus finished writing it";

// Every output Mplus finished ends in its times and its address, well within
// the last few kilobytes; an output copied while Mplus still wrote it does not.
bool finishedWriting(std::string_view text)
{
    const std::string_view tail = text.substr(text.size() - std::min<std::size_t>(text.size(), 4096));
    return tail.find("Beginning Time") != std::string_view::npos &&
           tail.find("Ending Time") != std::string_view::npos &&
           tail.find("Elapsed Time") != std::string_view::npos &&
           tail.find("MUTHEN & MUTHEN") != std::string_view::npos;
}

} // namespace

MplusReading readMplusOutput(std::string_view original, std::string_view fileName,
                             std::string_view folder)
{
    MplusReading reading;
    Candidate model; // filled in as the output is read; given only when it is whole
    std::string turned;
    const std::string_view text = withNewlines(withoutByteOrderMark(original), turned);
    bool mplus = false, fitSeen = false, inTech11Adjusted = false, inAverage = false;
    bool titleSeen = false, inTitle = false, inData = false;
    Part part = Part::other;
    std::string lastHeading, vlmrP, title;
    // The class tables, and the save file's description.
    ClassRows estimated, posterior, modal;
    ClassRows* counts = nullptr;
    std::vector<std::optional<double>> avePP;
    std::vector<std::string_view> saveData;
    DataCommand data;
    // Where each heading starts, with its part: the messages found by search
    // below are placed by them.
    std::vector<std::pair<std::size_t, Part>> parts;

    for (std::size_t at = 0; at < text.size();) {
        const char* newline = static_cast<const char*>(std::memchr(text.data() + at, '\n', text.size() - at));
        const std::size_t end = newline ? std::size_t(newline - text.data()) : text.size();
        std::string_view raw = text.substr(at, end - at);
        const std::size_t lineStart = at;
        at = end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        const bool margin = !raw.empty() && raw.front() != ' ' && raw.front() != '\t';
        if (!margin && part == Part::other && !inAverage)
            continue; // the bulk of an output: results the comparison does not read
        const std::string_view line = trim(raw);
        if (isHeading(raw, line)) {
            const std::string_view heading = line;
            if (startsWith(heading, "MPLUS VERSION") || heading == "INPUT INSTRUCTIONS")
                mplus = true;
            // The blocks of class counts: based on the estimated model, on the
            // posterior probabilities, and on the most likely class.
            const bool finalCounts =
                lastHeading == "FINAL CLASS COUNTS AND PROPORTIONS FOR THE LATENT CLASSES";
            counts = finalCounts && heading == "BASED ON THE ESTIMATED MODEL" ? &estimated
                     : finalCounts && heading == "BASED ON ESTIMATED POSTERIOR PROBABILITIES"
                         ? &posterior
                     : heading.ends_with("BASED ON THEIR MOST LIKELY LATENT CLASS MEMBERSHIP")
                         ? &modal
                         : nullptr;
            part = heading == "INPUT INSTRUCTIONS"       ? Part::input
                   : heading == "SUMMARY OF ANALYSIS"    ? Part::summary
                   : heading == "MODEL FIT INFORMATION"  ? Part::fit
                   : heading == "TECHNICAL 11 OUTPUT"    ? Part::tech11
                   : heading == "TECHNICAL 14 OUTPUT"    ? Part::tech14
                   : heading == "SAVEDATA INFORMATION"   ? Part::saveData
                   : startsWith(heading, "CLASSIFICATION") ? Part::classification
                   : counts || startsWith(heading, "FINAL CLASS COUNTS") ? Part::counts
                                                                          : Part::other;
            fitSeen = fitSeen || part == Part::fit;
            inAverage = inTech11Adjusted = inTitle = inData = false;
            lastHeading = heading;
            parts.emplace_back(lineStart, part);
            if (startsWith(heading, "*** ERROR") && reading.problem.empty())
                reading.problem = "holds an error instead of results";
            continue;
        }
        if (margin) {
            if (startsWithAnyCase(line, "MPLUS VERSION"))
                mplus = true;
            if (startsWithAnyCase(line, "*** ERROR") && reading.problem.empty())
                reading.problem = "holds an error instead of results";
        }
        if (part == Part::input) {
            const std::string_view input = trim(withoutComment(line));
            const std::string upperInput = upper(input);
            // A TITLE runs to the next command: on its own line, or on the lines after it.
            if ((inTitle || inData) && startsCommand(input))
                inTitle = inData = false;
            if (startsWith(upperInput, "TITLE:") && !titleSeen) {
                titleSeen = inTitle = true;
                title = std::string(trim(input.substr(6)));
            } else if (inTitle && !input.empty() && title.size() < 1000) {
                title += (title.empty() ? "" : " ") + std::string(input);
            }
            if (startsWith(upperInput, "DATA:")) {
                inData = true;
                data.text += std::string(input.substr(5)) + " ";
            } else if (inData && data.text.size() < 4000) {
                data.text += std::string(input) + " ";
            }
            if (startsWith(upperInput, "MONTECARLO:"))
                data.monteCarlo = true;
            if (upperInput.find("CLASSES") != std::string::npos &&
                upperInput.find('=') != std::string::npos && model.k.empty()) {
                std::string problem;
                if (const auto k = classesOf(input, problem))
                    model.k = *k;
                if (!problem.empty())
                    reading.problem = problem;
            }
            continue;
        }
        // A count is whole: "8396.164" on that line is no number of observations.
        if (margin || part == Part::summary) {
            if (const auto n = valueAfter(line, "Number of observations");
                n && readWholeCount(*n).value)
                model.n = *n;
        }
        switch (part) {
        case Part::fit:
            if (const auto p = valueAfter(line, "Number of Free Parameters"))
                model.parameters = *p;
            if (const auto ll = valueAfter(line, "H0 Value"); ll && model.ll.empty())
                model.ll = *ll;
            if (const auto aic = valueAfter(line, "Akaike (AIC)"))
                model.aic = *aic;
            if (const auto bic = valueAfter(line, "Bayesian (BIC)"))
                model.bic = *bic;
            if (const auto sabic = valueAfter(line, "Sample-Size Adjusted BIC"))
                model.sabic = *sabic;
            break;
        case Part::tech11:
            if (line.find("LO-MENDELL-RUBIN ADJUSTED LRT TEST") != std::string_view::npos)
                inTech11Adjusted = true;
            if (const auto p = valueAfter(line, "P-Value")) {
                if (inTech11Adjusted)
                    model.lmrP = *p;
                else if (vlmrP.empty())
                    vlmrP = *p;
            }
            break;
        case Part::tech14:
            if (const auto p = valueAfter(line, "Approximate P-Value"))
                model.blrtP = *p;
            break;
        case Part::saveData:
            if (saveData.size() < 100000)
                saveData.push_back(raw);
            break;
        default:
            break;
        }
        if (counts && !line.empty() && line.front() >= '0' && line.front() <= '9')
            counts->add(line);
        if (margin || part == Part::classification || part == Part::counts) {
            if (const auto entropy = valueAfter(line, "Entropy"))
                model.entropy = *entropy;
        }
        // "Average Latent Class Probabilities for Most Likely Latent Class
        // Membership (Row) by Latent Class (Column)": row k's k-th value.
        const bool classParts = margin || part == Part::classification || part == Part::counts;
        if (classParts && startsWithAnyCase(line, "AVERAGE LATENT CLASS PROBABILITIES FOR MOST LIKELY "
                                              "LATENT CLASS MEMBERSHIP")) {
            inAverage = true;
            avePP.clear();
        } else if (inAverage && !line.empty() && line.front() >= '0' && line.front() <= '9') {
            std::array<std::string_view, 64> row;
            const std::size_t words = splitWords(line, row);
            const auto k = readWholeCount(model.k).value;
            // A row of the table: its class, then one value per class.
            const bool tableRow = k && words == std::size_t(*k) + 1 &&
                                  avePP.size() + 1 < row.size() &&
                                  readWholeCount(row[0]).value == std::int64_t(avePP.size() + 1);
            if (tableRow) {
                const auto value = parseNumber(row[avePP.size() + 1]);
                avePP.push_back(value && *value >= 0 && *value <= 1 ? value : std::nullopt);
                inAverage = avePP.size() < std::size_t(*k);
            }
        }
    }

    // The part a position lies in, from the headings before it.
    const auto partAt = [&](std::size_t at) {
        const auto after = std::upper_bound(parts.begin(), parts.end(), at,
                                            [](std::size_t x, const auto& p) { return x < p.first; });
        return after == parts.begin() ? Part::other : std::prev(after)->second;
    };
    const auto blankOrHeading = [&](Located located) {
        const std::string_view raw = rawLine(text, located);
        return trim(raw).empty() || isHeading(raw, trim(raw));
    };
    // Mplus says how the estimation went, and whether the best log-likelihood
    // was replicated, before the fit information and in the tests' output:
    // the results between them are not searched.
    std::size_t fitAt = text.size(), testsAt = text.size();
    for (const auto& [at, kind] : parts) {
        if (kind == Part::fit)
            fitAt = std::min(fitAt, at);
        if (kind == Part::tech11 || kind == Part::tech14)
            testsAt = std::min(testsAt, at);
    }
    std::vector<std::pair<std::size_t, std::size_t>> searched{{0, text.size()}};
    if (fitAt < testsAt)
        searched = {{0, fitAt}, {testsAt, text.size()}};
    // What the output says of replication: each message (a paragraph, up to the
    // next empty line or heading) that names it, judged whole; and the line
    // that says the model's best log-likelihood was.
    bool notReplicated = false, bootstrapNotReplicated = false;
    std::size_t judgedUpTo = 0;
    eachOccurrence(text, "REPLICATED", searched, [&](std::size_t at) {
        const Located line = lineAround(text, at);
        if (partAt(at) != Part::tech14 &&
            rawLine(text, line).find("THE BEST LOGLIKELIHOOD VALUE HAS BEEN REPLICATED") !=
                std::string_view::npos)
            reading.replicated = true;
        if (line.begin < judgedUpTo || blankOrHeading(line))
            return;
        Located first = line, last = line;
        while (first.begin > 0) {
            const Located before = lineAround(text, first.begin - 1);
            if (blankOrHeading(before))
                break;
            first = before;
        }
        while (last.end < text.size()) {
            const Located after = lineAround(text, last.end + 1);
            if (blankOrHeading(after))
                break;
            last = after;
        }
        ReplicationMessage message;
        const bool tech14 = partAt(first.begin) == Part::tech14;
        for (Located l = first;; l = lineAround(text, l.end + 1)) {
            message.add(upper(trim(rawLine(text, l))), tech14);
            if (l.end >= last.end)
                break;
        }
        message.judge(notReplicated, bootstrapNotReplicated);
        judgedUpTo = last.end + 1;
    });
    // What Mplus warns of the estimation, before the fit information, in its
    // words shortened: each once, in the order met.
    std::vector<std::string> estimation;
    const auto warnOnce = [&](std::string said) {
        if (std::find(estimation.begin(), estimation.end(), said) == estimation.end())
            estimation.push_back(std::move(said));
    };
    // How the estimation ended; the reason Mplus gives runs on to the next empty line.
    // Mplus prints its warnings of the estimation in the kilobyte or two before that
    // line: only there are they searched.
    std::string abnormalText;
    std::size_t estimationAt = fitAt;
    eachOccurrence(text, "THE MODEL ESTIMATION", {{0, fitAt}}, [&](std::size_t at) {
        estimationAt = std::min(estimationAt, at);
        const Located line = lineAround(text, at);
        const std::string_view said = rawLine(text, line);
        if (said.find("THE MODEL ESTIMATION TERMINATED NORMALLY") != std::string_view::npos)
            reading.terminatedNormally = true;
        if (said.find("THE MODEL ESTIMATION HAS REACHED A SADDLE POINT") != std::string_view::npos)
            warnOnce(estimationWarnings[2]);
        if (said.find("THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY") ==
                std::string_view::npos ||
            !abnormalText.empty())
            return;
        abnormalText = trim(said);
        for (Located next = line; next.end < text.size() && abnormalText.size() < 400;) {
            next = lineAround(text, next.end + 1);
            if (blankOrHeading(next))
                break;
            abnormalText += " " + std::string(trim(rawLine(text, next)));
        }
    });
    const std::size_t warningsFrom = estimationAt - std::min<std::size_t>(estimationAt, 4096);
    const std::size_t warningsTo = std::min(fitAt, estimationAt + 256);
    eachOccurrence(text, "SINGULARITY", {{warningsFrom, warningsTo}}, [&](std::size_t at) {
        if (rawLine(text, lineAround(text, at)).find("FIXED TO AVOID SINGULARITY") !=
            std::string_view::npos)
            warnOnce(estimationWarnings[0]);
    });
    eachOccurrence(text, "POSITIVE DEFINITE", {{warningsFrom, warningsTo}}, [&](std::size_t at) {
        const Located line = lineAround(text, at);
        const Located before = line.begin > 0 ? lineAround(text, line.begin - 1) : line;
        const bool standardErrors =
            rawLine(text, before).find("STANDARD ERRORS OF THE MODEL PARAMETER ESTIMATES") !=
                std::string_view::npos ||
            rawLine(text, line).find("STANDARD ERRORS") != std::string_view::npos;
        warnOnce(standardErrors ? std::string(estimationWarnings[1])
                                : std::string(estimationWarnings[3]) + ": " +
                                      folded(rawLine(text, line)));
    });

    data.read();
    const std::string name(fileName);
    reading.mplus = mplus;
    reading.cutShort = mplus && !finishedWriting(text);
    reading.notReplicated = notReplicated;
    reading.classes = model.k;
    if (!data.file.empty())
        reading.dataSet = resolvedPath(folder, data.file);
    if (!mplus)
        reading.problem = "is not an Mplus output file";
    else if (reading.problem.empty() && data.monteCarlo)
        reading.problem = "is the summary of a Monte Carlo study (TYPE = MONTECARLO), not one "
                          "model: give the outputs of the replications, each fitted as its own run";
    else if (reading.problem.empty() && !fitSeen && !abnormalText.empty())
        reading.problem = "did not terminate normally (" + std::string(trim(abnormalText)) + ")";
    else if (reading.problem.empty() && !fitSeen)
        reading.problem = "has no MODEL FIT INFORMATION";
    else if (reading.problem.empty() && model.k.empty())
        reading.problem = "is no mixture model: its input names no CLASSES";
    else if (reading.problem.empty() && model.n.empty())
        reading.problem = "names no number of observations";
    if (!reading.problem.empty())
        return reading;

    // The outputs of one enumeration differ only in K: their label leaves K out.
    model.label = withoutClassCount(title);
    if (model.label.empty())
        model.label = withoutClassCount(fileStem(name));
    model.dataSet = reading.dataSet;
    // The smallest class of the estimated model.
    model.smallestClass = estimated.smallestShare();
    if (!vlmrP.empty())
        model.notes = "VLMR p = " + vlmrP;
    if (reading.cutShort)
        reading.warnings.push_back(cutShortReason);
    if (!reading.terminatedNormally)
        reading.warnings.push_back("the model estimation did not terminate normally");
    if (notReplicated)
        reading.warnings.push_back("the best log-likelihood was not replicated");
    for (const std::string& said : estimation) {
        reading.warnings.push_back(said);
        model.notes += (model.notes.empty() ? "" : "; ") + said;
    }
    if (bootstrapNotReplicated && !model.blrtP.empty()) {
        const std::string note = "BLRT p may be untrustworthy: bootstrap draws did not replicate "
                                 "the best log-likelihood; increase LRTSTARTS";
        reading.warnings.push_back(note);
        model.notes += (model.notes.empty() ? "" : "; ") + note;
    }
    if (auto quality = qualityFromTables(model, estimated, posterior, modal, avePP)) {
        model.classification = std::move(quality);
        model.classificationSource = name + " (its class tables)";
    }
    if (!saveData.empty()) {
        const auto k = readWholeCount(model.k).value;
        SaveDataReading save = readSaveDataInformation(saveData, std::size_t(k.value_or(0)));
        reading.saveFile = std::move(save.layout);
        reading.saveFileProblem = std::move(save.problem);
    }
    model.source = name;
    if (!title.empty())
        model.source += "; TITLE: " + title;
    for (const std::string& warning : reading.warnings)
        model.source += "; " + warning;
    reading.model = std::move(model);
    return reading;
}

std::string saveFileName(const MplusReading& reading)
{
    if (!reading.read() || !reading.saveFile)
        return {};
    std::string name = reading.saveFile->file;
    const std::size_t folder = name.find_last_of("/\\");
    return folder == std::string::npos ? name : name.substr(folder + 1);
}

bool saveFileWanting(MplusReading& reading, const std::string& unread)
{
    if (!reading.read())
        return true;
    if (!reading.saveFileProblem.empty()) {
        reading.warnings.push_back(reading.saveFileProblem);
        return true;
    }
    if (!reading.saveFile)
        return true;
    if (saveFileName(reading).empty() || !unread.empty()) {
        reading.warnings.push_back("the save file " + saveFileName(reading) + " " + unread +
                                   "; the output's class tables are used");
        return true;
    }
    return false;
}

void useSaveFile(MplusReading& reading, const std::string& name, const PosteriorReading& file)
{
    const std::string shown = "the save file " + name;
    Candidate& model = *reading.model;
    if (!file.problems.empty()) {
        const PosteriorProblem& first = file.problems.front();
        const std::size_t more = file.problems.size() - 1;
        reading.warnings.push_back(
            shown + ": line " + std::to_string(first.line) + " " + first.reason +
            (more ? " (and " + std::to_string(more) + " more rows refused)" : std::string()) +
            (file.quality ? "" : "; the output's class tables are used"));
    }
    if (!file.quality)
        return;
    const ClassQuality& quality = *file.quality;
    if (!posteriorsFit(model, quality)) {
        reading.warnings.push_back(shown + " holds " + casesText(quality.cases) + " cases of " +
                                   std::to_string(quality.classes) +
                                   " classes, not the model's N and K; it is not used");
        return;
    }
    // The posteriors' figures take the place of the tables'.
    const std::string warning = attachClassQuality(model, quality, name);
    if (!warning.empty())
        reading.warnings.push_back(warning);
}

std::vector<std::string> outputFileLines(const std::string& name, const MplusReading& reading)
{
    if (!reading.read())
        return {name + ": " + reading.problem};
    std::vector<std::string> lines;
    for (const std::string& warning : reading.warnings)
        lines.push_back(name + ": loaded, but " + warning);
    return lines;
}
