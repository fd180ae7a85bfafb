/*
 * Turns the paths of the command line into models, warnings and problems gathered in one
 * CliInputs, then joins posterior files to those models. A path is tested in a fixed order: a
 * session by its ending, a session by its leading brace, an Mplus output, and last a fit table.
 * What goes wrong with one path becomes a line in the problems, and the next path is still read.
 * The posteriors have to come second, because they are matched by N and K against the models
 * already gathered, and the number in FILE=MODEL is a place in that list.
 */
#include "cliinputs.h"

#include "inputfiles.h"
#include "mplusoutput.h"
#include "number.h"
#include "posteriormatch.h"
#include "sessionfile.h"
#include "textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

InputFile readStandardInput()
{
    QFile in;
    // On failure the result holds no bytes and a problem, so a caller has to test the problem
    // before it looks at the bytes.
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {{}, "cannot be read"};
    return readWhole(in);
}

// tarnex-cli's options, as the reading names what settles a table.
const SettingNames& optionNames()
{
    // Built once and handed out by reference. The entries are positional: their order must follow
    // the fields of SettingNames.
    static const SettingNames names{
        [](const std::string& header, Meaning meaning) {
            return "--column \"" + header + "=" + meaningName(meaning) + "\"";
        },
        "--decimal-comma or --decimal-point",
        "give N with --n",
        "--column",
        "--column HEADER=quantity",
        "--bic-scale",
        "--posteriors gives a model its entropy"};
    return names;
}

// The options are taken by value, so the source named here does not carry over to the next file.
void readTableText(const std::string& name, std::string_view text, TableOptions options,
                   bool posteriorsGiven, CliInputs& inputs)
{
    options.source = name;
    takeTable(name, readFitTable(text, options), posteriorsGiven, optionNames(), inputs);
}

void addSession(const SessionContents& session, CliInputs& inputs)
{
    // A session with a problem adds none of its models. Otherwise they follow the models of
    // earlier paths in the session's own order, which fixes the numbers that FILE=MODEL refers to.
    if (!session.problem.isEmpty())
        return inputs.problems.push_back(session.problem.toStdString());
    inputs.models.insert(inputs.models.end(), session.candidates.begin(),
                         session.candidates.end());
}

// Each branch returns once it has recognized its input, so what reaches the last line is read as a
// table. Exceptions are left to readOne.
void readOneOrThrow(const QString& path, const TableOptions& options, bool posteriorsGiven,
                    CliInputs& inputs)
{
    const bool standardInput = path == QLatin1String("-");
    const std::string name = standardInput ? "standard input" : path.toStdString();
    // A session file, as the window saves it: by its ending, larger than any table may be.
    if (!standardInput && QFileInfo(path).suffix().compare(QLatin1String("json"),
                                                           Qt::CaseInsensitive) == 0) {
        if (const std::string problem = notARegularFile(path); !problem.empty())
            return inputs.problems.push_back(name + ": " + problem);
        addSession(readSession(path), inputs);
        return;
    }
    const InputFile input = standardInput ? readStandardInput() : readInputFile(path);
    if (!input.problem.empty()) {
        inputs.problems.push_back(name + ": " + input.problem);
        return;
    }
    // A view into input.bytes: it holds only while input lives and its bytes stay unchanged.
    const std::string_view text(input.bytes.constData(), std::size_t(input.bytes.size()));
    // No fit table begins with a brace: standard input that does is a session.
    const std::string_view body = withoutByteOrderMark(text);
    // For blank input find_first_not_of gives npos, and substr throws when its start lies past the
    // end. The min turns that case into an empty view, which starts with no brace. With two spaces
    // before the brace the start is 2.
    if (standardInput && body.substr(std::min(body.size(), body.find_first_not_of(" \t\r\n")))
                             .starts_with('{')) {
        addSession(readSessionData(input.bytes, QString::fromStdString(name)), inputs);
        return;
    }
    const std::string fileName = standardInput ? name : QFileInfo(path).fileName().toStdString();
    MplusReading mplus = readMplusOutput(
        text, fileName, standardInput ? std::string() : QFileInfo(path).absolutePath().toStdString());
    if (!standardInput)
        readSaveFileOf(path, mplus);
    // A file named as an output is one, or it is named as none: never a table.
    const bool output =
        mplus.read() || mplus.mplus ||
        QFileInfo(path).suffix().compare(QLatin1String("out"), Qt::CaseInsensitive) == 0;
    if (mplus.read())
        inputs.models.push_back(*mplus.model);
    if (output) {
        // The same lines are warnings when the output gave a model, and problems, which make the
        // exit status 1, when it gave none.
        auto& lines = mplus.read() ? inputs.warnings : inputs.problems;
        for (const std::string& line : outputFileLines(name, mplus))
            lines.push_back(line);
        return;
    }
    readTableText(name, text, options, posteriorsGiven, inputs);
}

void readOne(const QString& path, const TableOptions& options, bool posteriorsGiven,
             CliInputs& inputs)
{
    // Keeps an exception within the path that raised it: the models of earlier paths stay, and the
    // caller's loop goes on.
    try {
        readOneOrThrow(path, options, posteriorsGiven, inputs);
    } catch (const std::exception& failure) {
        const std::string name = path == QLatin1String("-") ? "standard input" : path.toStdString();
        inputs.problems.push_back(name + ": " + readingFailure(failure));
    }
}

} // namespace

CliInputs readCliInputs(const QStringList& paths, const TableOptions& options,
                        bool posteriorsGiven)
{
    CliInputs inputs;
    for (const QString& path : paths.isEmpty() ? QStringList{QStringLiteral("-")} : paths) {
        // "-" is ruled out first, so a folder of that name is not taken for standard input.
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
        // "FILE=3": the third model, as the output numbers them. A file whose own
        // name ends so is taken whole.
        QString path = given;
        std::optional<std::size_t> chosen;
        // The last equals sign splits, so "a=b.csv=3" means the file "a=b.csv" and model 3. A sign
        // at position 0 leaves no file name and does not split.
        const qsizetype equals = given.lastIndexOf(QLatin1Char('='));
        const bool named = equals > 0 && !QFileInfo::exists(given);
        const CountReading row =
            named ? readWholeCount(given.mid(equals + 1).toStdString()) : CountReading{};
        // Either half is enough to split: a whole number after the sign, or an existing file
        // before it. "fit.csv=x" beside a file fit.csv is therefore reported as a wrong MODEL,
        // while a text where neither holds goes on whole as a file name.
        if (named && (row.value || QFileInfo::exists(given.left(equals)))) {
            path = given.left(equals);
            if (!row.value || *row.value < 1) {
                inputs.problems.push_back(
                    given.toStdString() + ": MODEL in FILE=MODEL is the model's number in the "
                                          "output, counted from 1, not \u201c" +
                    given.mid(equals + 1).toStdString() + "\u201d");
                continue;
            }
            // From the user's count to an index: "=3" chooses index 2.
            chosen = std::size_t(*row.value - 1);
        }
        const bool standardInput = path == QLatin1String("-");
        const std::string name = standardInput ? "standard input" : path.toStdString();
        const PosteriorFile file = readPosteriorFile(path);
        if (!file.problem.empty()) {
            inputs.problems.push_back(name + ": " + file.problem);
            continue;
        }
        // A problem in a row does not end the use of the file; only a reading without a quality
        // does.
        for (const PosteriorProblem& problem : file.reading.problems)
            inputs.problems.push_back(name + ":" + std::to_string(problem.line) + ": " +
                                      problem.reason);
        if (!file.reading.quality)
            continue;
        const ClassQuality& quality = *file.reading.quality;
        // The note and the problem are tested before the rows. Once both are empty, rows.front()
        // below relies on at least one row being there.
        const PosteriorTarget target = modelsForPosteriors(inputs.models, quality, chosen);
        if (!target.note.empty()) {
            inputs.warnings.push_back(name + ": note: " + target.note);
            continue;
        }
        if (!target.problem.empty()) {
            inputs.problems.push_back(name + ": " + target.problem);
            continue;
        }
        if (target.rows.size() > 1) {
            std::string rows;
            for (const std::size_t m : target.rows)
                rows += (rows.empty() ? "" : ", ") + std::to_string(m + 1);
            // Rows 1 and 4 are printed as "models 2, 5", and the first of them makes the suggested
            // option end in "=2".
            inputs.ambiguities.push_back(name + ": models " + rows + " all have " +
                                         casesAndClasses(quality) +
                                         "; say which with --posteriors \"" + name + "=" +
                                         std::to_string(target.rows.front() + 1) + "\"");
            continue;
        }
        // Changes the model inside inputs, so a later posterior file is matched against models
        // that earlier ones have already filled.
        const std::string warning = attachClassQuality(inputs.models[target.rows.front()],
                                                       quality,
                                                       standardInput
                                                           ? name
                                                           : QFileInfo(path).fileName().toStdString());
        if (!warning.empty())
            inputs.warnings.push_back(name + ": " + warning);
    }
}
