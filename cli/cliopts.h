#pragma once

#include "comparison.h"
#include "fittable.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The options tarnex-cli's comparison and its selection table share: how a
// fit table is read, and the criteria on request.
struct TableOptionSet
{
    QCommandLineOption bicScale, column, decimalComma, decimalPoint, sampleSize, criteria;
};
TableOptionSet tableOptionSet();
void addTableOptions(QCommandLineParser& parser, const TableOptionSet& set);
// The options given, into the table's options and the criteria asked; what is
// wrong with them, or an empty text.
QString readTableOptions(const QCommandLineParser& parser, const TableOptionSet& set,
                         TableOptions& options, std::vector<Criterion>& asked);

// --alpha, the level of the likelihood-ratio tests' decisions; what is wrong
// with the value given, or an empty text.
QCommandLineOption alphaOption();
QString readAlpha(const QCommandLineParser& parser, const QCommandLineOption& option, double& alpha);

// Parses the command line, and answers --help and --version: the exit status
// when that is all there is to do (or the usage is wrong), else none.
std::optional<int> parsedOrDone(QCommandLineParser& parser);

// A line on a stream, its control characters shown rather than run.
void printLine(std::FILE* stream, const std::string& text);
// Says what was wrong with the command line; the exit status of wrong usage.
int usageError(const QString& message);
inline constexpr int wrongUsage = 2;
