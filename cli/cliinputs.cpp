#include "cliinputs.h"

#include "inputfiles.h"
#include "mplusoutput.h"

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
    for (const ColumnReading& column : reading.columns) {
        if (!column.unclear)
            continue;
        const std::string header = "\u201c" + column.header + "\u201d";
        if (column.meaning == Meaning::k)
            inputs.ambiguities.push_back(name + ": column " + header +
                                         " holds small whole numbers, as numbers of classes do, "
                                         "not sample sizes; say which with --column \"" +
                                         column.header + "=K\" or --column \"" + column.header +
                                         "=N\"");
        else
            inputs.ambiguities.push_back(name + ": column " + header +
                                         " may be the number of "
                                         "parameters or residual "
                                         "degrees of freedom; say "
                                         "which with --column \"" +
                                         column.header + "=parameters\" or --column \"" +
                                         column.header + "=ignored\"");
    }
    if (reading.decimalMarkAmbiguous)
        inputs.ambiguities.push_back(name + ": a comma before three digits may be a thousands "
                                            "separator or a decimal comma; say which with "
                                            "--decimal-comma or --decimal-point");
}

void readTable(const std::string& name, std::string_view text, TableOptions options,
               CliInputs& inputs)
{
    options.source = name;
    const TableReading reading = readFitTable(text, options);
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
    inputs.models.insert(inputs.models.end(), reading.rows.begin(), reading.rows.end());
}

void readOne(const QString& path, const TableOptions& options, CliInputs& inputs)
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
    const MplusReading mplus = readMplusOutput(text, fileName);
    if (mplus.read) {
        inputs.models.push_back(mplus.model);
        for (const std::string& warning : mplus.warnings)
            inputs.warnings.push_back(name + ": warning: " + warning);
        return;
    }
    if (mplus.mplus) {
        inputs.problems.push_back(name + ": " + mplus.problem);
        return;
    }
    readTable(name, text, options, inputs);
}

} // namespace

CliInputs readCliInputs(const QStringList& paths, const TableOptions& options)
{
    CliInputs inputs;
    for (const QString& path : paths.isEmpty() ? QStringList{QStringLiteral("-")} : paths) {
        if (path != QLatin1String("-") && QFileInfo(path).isDir()) {
            const QStringList files = outputFilesAmong({path});
            if (files.isEmpty())
                inputs.problems.push_back(path.toStdString() + ": holds no .out files");
            for (const QString& file : files)
                readOne(file, options, inputs);
        } else {
            readOne(path, options, inputs);
        }
    }
    return inputs;
}
