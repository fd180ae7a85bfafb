#include "cliinputs.h"

#include "inputfiles.h"
#include "mplusoutput.h"
#include "number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

InputFile readStandardInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {{}, "cannot be read"};
    return readWhole(in);
}

// The table's columns as the window's preview would show them: stops where the
// user would have to choose.
void checkColumns(const std::string& name, const TableReading& reading, CliInputs& inputs)
{
    for (const Unsettled& question : reading.unsettled()) {
        switch (question.kind) {
        case Unsettled::columnMeaning: {
            const ColumnReading& column = reading.columns[question.column];
            const auto option = [&](Meaning meaning) {
                return "--column \"" + column.header + "=" + meaningName(meaning) + "\"";
            };
            inputs.ambiguities.push_back(name + ": column \u201c" + column.header + "\u201d " +
                                         column.why + "; settle it with " +
                                         option(column.meaning) + " or " +
                                         option(column.alternative));
            break;
        }
        case Unsettled::decimalMark:
            inputs.ambiguities.push_back(name + ": " + reading.decimalMarkReadings +
                                         "; say which with --decimal-comma or --decimal-point");
            break;
        case Unsettled::bicScale:
            inputs.ambiguities.push_back(
                name + ": every row's BIC equals 2 LL \u2212 p ln N, mclust's larger-is-better "
                       "scale, and none equals \u22122 LL + p ln N; say which with --bic-scale "
                       "mclust (or --bic-scale usual to insist)");
            break;
        }
    }
}

void readTableText(const std::string& name, std::string_view text, TableOptions options,
                   bool posteriorsGiven, CliInputs& inputs)
{
    options.source = name;
    TableReading reading = readFitTable(text, options);
    // Posterior probabilities give the entropy that the table lacks.
    if (posteriorsGiven)
        std::erase(reading.missing, std::string(meaningName(ModelColumn::entropy)));
    const std::size_t ambiguities = inputs.ambiguities.size();
    checkColumns(name, reading, inputs);
    if (inputs.ambiguities.size() > ambiguities)
        return;
    if (!reading.missing.empty()) {
        std::string missing;
        for (const std::string& quantity : reading.missing)
            missing += (missing.empty() ? "" : ", ") + quantity;
        inputs.problems.push_back(name + ": no column gives " + missing +
                                  (missing.find('N') != std::string::npos && options.n.empty()
                                       ? " (give N with --n, or name columns with --column)"
                                       : " (name columns with --column HEADER=quantity)"));
        return;
    }
    for (const RowProblem& problem : reading.problems)
        inputs.problems.push_back(name + ":" + std::to_string(problem.line) + ": " +
                                  problem.reason);
    for (const ColumnReading& column : reading.columns) {
        if (column.meaning == Meaning::ignored)
            inputs.leftOut.push_back({name, column.header, column.why});
    }
    inputs.models.insert(inputs.models.end(), reading.rows.begin(), reading.rows.end());
}

void readOne(const QString& path, const TableOptions& options, bool posteriorsGiven,
             CliInputs& inputs)
{
    const bool standardInput = path == QLatin1String("-");
    const std::string name = standardInput ? "standard input" : path.toStdString();
    const InputFile input = standardInput ? readStandardInput() : readInputFile(path);
    if (!input.problem.empty()) {
        inputs.problems.push_back(name + ": " + input.problem);
        return;
    }
    const std::string_view text(input.bytes.constData(), std::size_t(input.bytes.size()));
    const std::string fileName = standardInput ? name : QFileInfo(path).fileName().toStdString();
    MplusReading mplus = readMplusOutput(text, fileName);
    if (!standardInput)
        readSaveFileOf(path, mplus);
    // A file named as an output is one, or it is named as none: never a table.
    const bool output =
        mplus.read() || mplus.mplus ||
        QFileInfo(path).suffix().compare(QLatin1String("out"), Qt::CaseInsensitive) == 0;
    if (mplus.read())
        inputs.models.push_back(*mplus.model);
    if (output) {
        auto& lines = mplus.read() ? inputs.warnings : inputs.problems;
        for (const std::string& line : outputFileLines(name, mplus))
            lines.push_back(line);
        return;
    }
    readTableText(name, text, options, posteriorsGiven, inputs);
}

} // namespace

CliInputs readCliInputs(const QStringList& paths, const TableOptions& options,
                        bool posteriorsGiven)
{
    CliInputs inputs;
    for (const QString& path : paths.isEmpty() ? QStringList{QStringLiteral("-")} : paths) {
        if (path != QLatin1String("-") && QFileInfo(path).isDir()) {
            const QStringList files = outputFilesAmong({path});
            if (files.isEmpty())
                inputs.problems.push_back(path.toStdString() + ": holds no .out files");
            for (const QString& file : files)
                readOne(file, options, posteriorsGiven, inputs);
        } else {
            readOne(path, options, posteriorsGiven, inputs);
        }
    }
    return inputs;
}

void attachPosteriorFiles(const QStringList& files, CliInputs& inputs)
{
    for (const QString& given : files) {
        // "FILE=3": the third model. A file whose own name ends so is taken whole.
        QString path = given;
        std::optional<std::size_t> chosen;
        const qsizetype equals = given.lastIndexOf(QLatin1Char('='));
        bool isNumber = false;
        const int row = equals > 0 ? given.mid(equals + 1).toInt(&isNumber) : 0;
        if (equals > 0 && isNumber && !QFileInfo::exists(given)) {
            path = given.left(equals);
            if (row < 1 || std::size_t(row) > inputs.models.size()) {
                inputs.problems.push_back(given.toStdString() + ": there is no model " +
                                          std::to_string(row));
                continue;
            }
            chosen = std::size_t(row - 1);
        }
        const std::string name = path.toStdString();
        const PosteriorFile file = readPosteriorFile(path);
        if (!file.problem.empty()) {
            inputs.problems.push_back(name + ": " + file.problem);
            continue;
        }
        for (const PosteriorProblem& problem : file.reading.problems)
            inputs.problems.push_back(name + ":" + std::to_string(problem.line) + ": " +
                                      problem.reason);
        if (!file.reading.quality)
            continue;
        const ClassQuality& quality = *file.reading.quality;
        std::vector<std::size_t> matching;
        for (std::size_t m = 0; m < inputs.models.size(); ++m) {
            const auto n = readWholeCount(inputs.models[m].n).value;
            const auto k = readWholeCount(inputs.models[m].k).value;
            if (n && k && double(*n) == quality.cases && std::size_t(*k) == quality.classes)
                matching.push_back(m);
        }
        const std::string model = "N = " + casesText(quality.cases) + " and K = " +
                                  std::to_string(quality.classes);
        if (!chosen && matching.size() > 1) {
            std::string rows;
            for (const std::size_t m : matching)
                rows += (rows.empty() ? "" : ", ") + std::to_string(m + 1);
            inputs.ambiguities.push_back(name + ": models " + rows + " all have " + model +
                                         "; say which with --posteriors \"" + name + "=" +
                                         std::to_string(matching.front() + 1) + "\"");
            continue;
        }
        if (!chosen && matching.empty()) {
            inputs.problems.push_back(name + ": no model has " + model +
                                      ", the cases and classes of these posteriors");
            continue;
        }
        const std::size_t target = chosen ? *chosen : matching.front();
        const std::string warning = attachClassQuality(inputs.models[target], quality,
                                                       QFileInfo(path).fileName().toStdString());
        if (!warning.empty())
            inputs.warnings.push_back(name + ": " + warning);
    }
}

std::vector<std::string> cellProblems(const std::vector<Candidate>& models,
                                      const Comparison& comparison)
{
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < models.size(); ++row) {
        for (const CellProblem& problem : comparison.rows[row].problems)
            lines.push_back(models[row].source + ": model " + std::to_string(row + 1) +
                            " is left out: " + problem.reason);
    }
    return lines;
}
