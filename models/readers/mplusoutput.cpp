#include "mplusoutput.h"

#include "classcount.h"
#include "number.h"
#include "posteriormatch.h"
#include "textlines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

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

// A block of class counts: one row per class, "1   297   0.34941".
struct ClassRows
{
    std::vector<double> counts, shares;
    std::vector<std::string_view> shareTexts; // as printed

    void add(std::string_view line)
    {
        const std::vector<std::string_view> row = wordsOf(line);
        if (row.size() != 3)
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

MplusReading readMplusOutput(std::string_view text, std::string_view fileName)
{
    MplusReading reading;
    Candidate model; // filled in as the output is read; given only when it is whole
    const std::vector<std::string_view> all = linesOf(text);
    bool mplus = false, fitSeen = false, inInput = false, inFit = false, inTech11 = false,
         inTech11Adjusted = false, inTech14 = false;
    std::string lastHeading;
    std::string vlmrP;
    bool titleSeen = false, inTitle = false, notReplicated = false, abnormalEnd = false;
    bool bootstrapNotReplicated = false;
    ReplicationMessage message;
    std::string title, abnormalText;
    // The class tables, and the save file's description.
    ClassRows estimated, posterior, modal;
    ClassRows* counts = nullptr;
    bool inAverage = false, inSaveData = false;
    std::vector<std::optional<double>> avePP;
    std::vector<std::string_view> saveData;

    for (const std::string_view raw : all) {
        const std::string_view line = trim(raw);
        const std::string upperLine = upper(line);
        const bool heading = !raw.empty() && raw.front() != ' ' && raw.front() != '\t' &&
                             upperLine == std::string(line) && !line.empty();
        if (startsWith(upperLine, "MPLUS VERSION") || upperLine == "INPUT INSTRUCTIONS")
            mplus = true;
        if (heading) {
            inInput = upperLine == "INPUT INSTRUCTIONS";
            inFit = upperLine == "MODEL FIT INFORMATION";
            fitSeen = fitSeen || inFit;
            // The blocks of class counts: based on the estimated model, on the
            // posterior probabilities, and on the most likely class.
            const bool finalCounts =
                lastHeading == "FINAL CLASS COUNTS AND PROPORTIONS FOR THE LATENT CLASSES";
            counts = finalCounts && upperLine == "BASED ON THE ESTIMATED MODEL" ? &estimated
                     : finalCounts && upperLine == "BASED ON ESTIMATED POSTERIOR PROBABILITIES"
                         ? &posterior
                     : upperLine.ends_with("BASED ON THEIR MOST LIKELY LATENT CLASS MEMBERSHIP")
                         ? &modal
                         : nullptr;
            inAverage = false;
            inSaveData = upperLine == "SAVEDATA INFORMATION";
            inTech11 = upperLine == "TECHNICAL 11 OUTPUT";
            inTech14 = upperLine == "TECHNICAL 14 OUTPUT";
            inTech11Adjusted = false;
            lastHeading = upperLine;
        }
        if (startsWith(upperLine, "*** ERROR") && reading.problem.empty())
            reading.problem = "holds an error instead of results";

        if (inInput && !heading) {
            const std::string_view input = trim(withoutComment(line));
            const std::string upperInput = upper(input);
            // A TITLE runs to the next command: on its own line, or on the lines after it.
            if (inTitle && startsCommand(input))
                inTitle = false;
            if (startsWith(upperInput, "TITLE:") && !titleSeen) {
                titleSeen = inTitle = true;
                title = std::string(trim(input.substr(6)));
            } else if (inTitle && !input.empty() && title.size() < 1000) {
                title += (title.empty() ? "" : " ") + std::string(input);
            }
            if (upperInput.find("CLASSES") != std::string::npos &&
                upperInput.find('=') != std::string::npos && model.k.empty()) {
                std::string problem;
                if (const auto k = classesOf(input, problem))
                    model.k = *k;
                if (!problem.empty())
                    reading.problem = problem;
            }
        }
        // A count is whole: "8396.164" on that line is no number of observations.
        if (const auto n = valueAfter(line, "Number of observations");
            n && readWholeCount(*n).value)
            model.n = *n;
        if (!inTech14 &&
            upperLine.find("THE BEST LOGLIKELIHOOD VALUE HAS BEEN REPLICATED") != std::string::npos)
            reading.replicated = true;
        if (line.empty() || heading)
            message.judge(notReplicated, bootstrapNotReplicated);
        else
            message.add(upperLine, inTech14);
        if (upperLine.find("THE MODEL ESTIMATION TERMINATED NORMALLY") != std::string::npos)
            reading.terminatedNormally = true;
        // The reason Mplus gives runs on until the next empty line.
        if (abnormalEnd && abnormalText.size() < 400 && !line.empty() && !heading)
            abnormalText += " " + std::string(line);
        else
            abnormalEnd = false;
        if (upperLine.find("THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY") !=
                std::string::npos &&
            abnormalText.empty()) {
            abnormalEnd = true;
            abnormalText = line;
        }

        if (inFit) {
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
        }
        if (counts && !heading)
            counts->add(line);
        if (inSaveData && !heading && saveData.size() < 100000)
            saveData.push_back(raw);
        // "Average Latent Class Probabilities for Most Likely Latent Class
        // Membership (Row) by Latent Class (Column)": row k's k-th value.
        if (upperLine.find("AVERAGE LATENT CLASS PROBABILITIES FOR MOST LIKELY LATENT CLASS "
                           "MEMBERSHIP") != std::string::npos) {
            inAverage = true;
            avePP.clear();
        } else if (inAverage) {
            const std::vector<std::string_view> row = wordsOf(line);
            const auto k = readWholeCount(model.k).value;
            // A row of the table: its class, then one value per class.
            const bool tableRow = k && row.size() == std::size_t(*k) + 1 &&
                                  readWholeCount(row[0]).value == std::int64_t(avePP.size() + 1);
            if (tableRow) {
                const auto value = parseNumber(row[avePP.size() + 1]);
                avePP.push_back(value && *value >= 0 && *value <= 1 ? value : std::nullopt);
                inAverage = avePP.size() < std::size_t(*k);
            }
        }
        if (const auto entropy = valueAfter(line, "Entropy"))
            model.entropy = *entropy;
        if (inTech11) {
            if (upperLine.find("LO-MENDELL-RUBIN ADJUSTED LRT TEST") != std::string::npos)
                inTech11Adjusted = true;
            if (const auto p = valueAfter(line, "P-Value")) {
                if (inTech11Adjusted)
                    model.lmrP = *p;
                else if (vlmrP.empty())
                    vlmrP = *p;
            }
        }
        if (inTech14) {
            if (const auto p = valueAfter(line, "Approximate P-Value"))
                model.blrtP = *p;
        }
    }

    message.judge(notReplicated, bootstrapNotReplicated);
    const std::string name(fileName);
    reading.mplus = mplus;
    if (!mplus)
        reading.problem = "is not an Mplus output file";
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
    // The smallest class of the estimated model.
    model.smallestClass = estimated.smallestShare();
    if (!vlmrP.empty())
        model.notes = "VLMR p = " + vlmrP;
    if (!reading.terminatedNormally)
        reading.warnings.push_back("the model estimation did not terminate normally");
    if (notReplicated)
        reading.warnings.push_back("the best log-likelihood was not replicated");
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

bool saveFileWanting(MplusReading& reading, const std::string& missing)
{
    if (!reading.read())
        return true;
    if (!reading.saveFileProblem.empty()) {
        reading.warnings.push_back(reading.saveFileProblem);
        return true;
    }
    if (!reading.saveFile)
        return true;
    if (saveFileName(reading).empty() || !missing.empty()) {
        reading.warnings.push_back("the save file " + saveFileName(reading) + " " + missing +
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
