/*
 * Turns the text of one Mplus output into a candidate model for the comparison, or into a reason
 * why it cannot be used. One pass over the lines tracks the block each line stands in, and flags
 * for these blocks decide which labelled figures are taken there. Figures are tested for being
 * numbers but kept as the text that was printed, so their decimals survive. The verdict waits
 * until the pass is over, since what it depends on may stand on different lines.
 */
#include "mplusoutput.h"

#include "number.h"
#include "textlines.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// Changes byte for byte, so an offset found in the result also holds in the original:
// readMplusOutput finds "TITLE:" in upperLine and cuts it from line. The cast is needed because
// std::toupper is undefined for a negative char.
std::string upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The value after a label, when the whole of it is a number.
std::optional<std::string> valueAfter(std::string_view line, std::string_view label)
{
    line = trim(line);
    // The label must open the line in this very case, so "Approximate P-Value 0.03" gives nothing
    // for "P-Value".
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
    // A search from npos finds nothing, so a line without CLASSES needs no test before this.
    const std::size_t equals = text.find('=', at);
    if (at == std::string::npos || equals == std::string::npos)
        return std::nullopt;
    std::string_view rest = trim(std::string_view(text).substr(equals + 1));
    // Cut at the semicolon, or brackets in a later statement on the same line would count as
    // another latent variable.
    if (const std::size_t semicolon = rest.find(';'); semicolon != std::string_view::npos)
        rest = trim(rest.substr(0, semicolon));
    std::vector<std::string> counts;
    std::size_t open = rest.find('(');
    // Each pair of brackets gives one count: "C(3)" gives "3", while "C1(2) C2(3)" gives two and
    // so a problem. A bracket left open ends the search with the counts found so far.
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
    if (counts.size() == 1 && parseCount(counts[0]))
        return counts[0];
    // No problem is set here, so K stays empty and a later input line can still give it.
    return std::nullopt;
}

} // namespace

MplusReading readMplusOutput(std::string_view text, std::string_view fileName)
{
    MplusReading reading;
    const std::vector<std::string_view> all = linesOf(text);
    bool mplus = false, fitSeen = false, inInput = false, inFit = false, inCounts = false,
         inTech11 = false, inTech11Adjusted = false, inTech14 = false;
    std::string lastHeading;
    std::optional<double> smallestShare;
    std::string share, vlmrP;

    for (const std::string_view raw : all) {
        const std::string_view line = trim(raw);
        const std::string upperLine = upper(line);
        const bool heading = !raw.empty() && raw.front() != ' ' && raw.front() != '\t' &&
                             upperLine == std::string(line) && !line.empty();
        if (startsWith(upperLine, "MPLUS VERSION") || upperLine == "INPUT INSTRUCTIONS")
            mplus = true;
        // A heading starts in the first column and has no lower-case letter. It sets every block
        // flag anew, which is how the block before it ends.
        if (heading) {
            inInput = upperLine == "INPUT INSTRUCTIONS";
            inFit = upperLine == "MODEL FIT INFORMATION";
            // Unlike the block flags this one stays set, for the check after the loop.
            fitSeen = fitSeen || inFit;
            // Of the three blocks of class counts, the one based on the estimated model.
            inCounts = upperLine == "BASED ON THE ESTIMATED MODEL" &&
                       lastHeading == "FINAL CLASS COUNTS AND PROPORTIONS FOR THE LATENT CLASSES";
            inTech11 = upperLine == "TECHNICAL 11 OUTPUT";
            inTech14 = upperLine == "TECHNICAL 14 OUTPUT";
            inTech11Adjusted = false;
            // Stored last, because inCounts above compares it with the heading before this one.
            lastHeading = upperLine;
        }
        if (startsWith(upperLine, "*** ERROR") && reading.problem.empty())
            reading.problem = "holds an error instead of results";

        if (inInput) {
            if (startsWith(upperLine, "TITLE:") && reading.model.label.empty())
                reading.model.label = std::string(trim(line.substr(6)));
            if (upperLine.find("CLASSES") != std::string::npos &&
                upperLine.find('=') != std::string::npos && reading.model.k.empty()) {
                std::string problem;
                if (const auto k = classesOf(line, problem))
                    reading.model.k = *k;
                if (!problem.empty())
                    reading.problem = problem;
            }
        }
        // Taken in any block; a later match replaces an earlier one.
        if (const auto n = valueAfter(line, "Number of observations"); n && parseCount(*n))
            reading.model.n = *n;
        if (upperLine.find("THE BEST LOGLIKELIHOOD VALUE HAS BEEN REPLICATED") != std::string::npos)
            reading.replicated = true;
        if (upperLine.find("THE MODEL ESTIMATION TERMINATED NORMALLY") != std::string::npos)
            reading.terminatedNormally = true;

        if (inFit) {
            if (const auto p = valueAfter(line, "Number of Free Parameters"))
                reading.model.parameters = *p;
            // The first H0 Value stays, while the other figures of this block take their last
            // match.
            if (const auto ll = valueAfter(line, "H0 Value"); ll && reading.model.ll.empty())
                reading.model.ll = *ll;
            if (const auto aic = valueAfter(line, "Akaike (AIC)"))
                reading.model.aic = *aic;
            if (const auto bic = valueAfter(line, "Bayesian (BIC)"))
                reading.model.bic = *bic;
            if (const auto sabic = valueAfter(line, "Sample-Size Adjusted BIC"))
                reading.model.sabic = *sabic;
        }
        if (inCounts) {
            // A class's row: its number, its count and its share.
            const std::vector<std::string_view> row = wordsOf(line);
            if (row.size() == 3 && parseCount(row[0]) && parseNumber(row[1])) {
                const auto value = parseNumber(row[2]);
                // Compared as numbers, kept as text: shares of 0.420, 0.270 and 0.310 leave
                // "0.270".
                if (value && (!smallestShare || *value < *smallestShare)) {
                    smallestShare = value;
                    share = std::string(row[2]);
                }
            }
        }
        if (const auto entropy = valueAfter(line, "Entropy"))
            reading.model.entropy = *entropy;
        if (inTech11) {
            if (upperLine.find("LO-MENDELL-RUBIN ADJUSTED LRT TEST") != std::string::npos)
                inTech11Adjusted = true;
            // The same label serves two tests, told apart by the adjusted test's title. With 0.012
            // before that title and 0.014 after it, vlmrP is "0.012" and lmrP "0.014".
            if (const auto p = valueAfter(line, "P-Value")) {
                if (inTech11Adjusted)
                    reading.model.lmrP = *p;
                else if (vlmrP.empty())
                    vlmrP = *p;
            }
        }
        if (inTech14) {
            if (const auto p = valueAfter(line, "Approximate P-Value"))
                reading.model.blrtP = *p;
        }
    }

    const std::string name(fileName);
    reading.mplus = mplus;
    // Text that is no Mplus output overrides any problem found in the pass; the other checks only
    // fill an empty one, so the earlier reason is kept.
    if (!mplus)
        reading.problem = "is not an Mplus output file";
    else if (reading.problem.empty() && !fitSeen)
        reading.problem = "has no MODEL FIT INFORMATION";
    else if (reading.problem.empty() && (reading.model.k.empty() || reading.model.n.empty()))
        reading.problem = "names no number of classes or of observations";
    if (!reading.problem.empty()) {
        // A refused file hands on no half-filled model, though the flags in reading keep what was
        // seen.
        reading.model = {};
        return reading;
    }

    reading.read = true;
    if (reading.model.label.empty())
        reading.model.label = name;
    reading.model.smallestClass = share;
    if (!vlmrP.empty())
        reading.model.notes = "VLMR p = " + vlmrP;
    if (!reading.terminatedNormally)
        reading.warnings.push_back("the model estimation did not terminate normally");
    if (!reading.replicated)
        reading.warnings.push_back("the best log-likelihood was not replicated");
    // Built after the warnings, which it repeats behind the file name, as in "a.out; the best
    // log-likelihood was not replicated".
    reading.model.source = name;
    for (const std::string& warning : reading.warnings)
        reading.model.source += "; " + warning;
    return reading;
}
