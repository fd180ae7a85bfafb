// tarnex_compare() and what follows from a comparison: its exports, the
// methods paragraph, the plot's data. The models are read and compared by the
// core; R is handed the core's JSON as R's vectors.
#include "methodstext.h"
#include "plotdata.h"
#include "plotpicture.h"
#include "plotstyle.h"
#include "posteriormatch.h"
#include "posteriors.h"
#include "report.h"
#include "reportjson.h"
#include "axis.h"
#include "rchecks.h"
#include "rfiles.h"
#include "rframe.h"
#include "rsettings.h"
#include "rvalues.h"
#include "sessionformat.h"
#include "number.h"

#include <cpp11/declarations.hpp>
#include <cpp11/doubles.hpp>
#include <cpp11/integers.hpp>
#include <cpp11/list.hpp>
#include <cpp11/strings.hpp>

#include <map>
#include <utility>

namespace {

using json = nlohmann::ordered_json;

// The key of a fit among the models: its source's place and its own, from 1.
using FitKey = std::pair<int, int>;
// Holds each fit's number in `fit_names`, counted from 1. The reader is asked to keep the column's
// text, which is how a model finds its way back to its fit.
constexpr const char* fitColumn = ".fit";

int integerOf(SEXP value)
{
    return Rf_asInteger(value);
}

// "z, row 7: ..." for a row's problem, "z: ..." for the matrix's.
std::vector<std::string> matrixProblemLines(const std::string& name, const PosteriorReading& reading)
{
    std::vector<std::string> lines;
    for (const PosteriorProblem& problem : reading.problems) {
        // A line of 0 means the problem lies with the matrix as a whole. With an empty name, as
        // tarnex_posteriors_ passes, a line begins at the row: "row 7: ...".
        const std::string where =
            problem.line > 0 ? "row " + std::to_string(problem.line) : std::string();
        lines.push_back(name.empty() ? (where.empty() ? problem.reason : where + ": " + problem.reason)
                                     : name + (where.empty() ? "" : ", " + where) + ": " +
                                           problem.reason);
    }
    return lines;
}

// A data.frame of a source: a fit table as given, or the rows R made of fits,
// whose `.fit` column numbers them and whose names say where each came from.
void readFrame(SEXP source, int place, bool posteriorsGiven, InputsRead& inputs,
               std::map<FitKey, std::size_t>& fitRows)
{
    const std::string name = firstText(element(source, "name"), "x");
    // Compared with TRUE because Rf_asLogical can give NA_LOGICAL, a nonzero int that would
    // otherwise count as yes.
    const bool fits = Rf_asLogical(element(source, "fits")) == TRUE;
    const FrameText table = frameText(element(source, "frame"));
    // Leaves before fitRows is filled, so posteriors meant for these fits find no row later and
    // are passed over.
    if (!table.problem.empty())
        return inputs.problems.push_back(name + ": " + table.problem);
    TableOptions options = tableOptionsOf(source);
    options.source = name;
    if (fits) {
        options.keptColumns = {fitColumn};
        options.bicFromLikelihood = true;
    }
    TableReading reading = readFitTable(table.text, options);
    // Copied out because the reading is moved into takeTable below, after which its own `kept` can
    // no longer be relied on.
    const std::vector<std::vector<std::string>> kept = reading.kept;
    // Earlier sources have already added to both lists; what lies beyond these counts afterwards
    // came from this frame.
    const std::size_t before = inputs.models.size(), leftOut = inputs.leftOut.size();
    takeTable(name, std::move(reading), posteriorsGiven, argumentNames(), inputs);
    if (!fits)
        return;
    inputs.leftOut.resize(leftOut); // a table R made has no column of the user's to leave out
    const SEXP fitNames = element(source, "fit_names");
    // Pairs models with kept cells by order alone: with 4 models before, model 6 belongs to
    // kept[2]. That holds as long as takeTable appends one model for each row kept, in the same
    // order.
    for (std::size_t row = before; row < inputs.models.size(); ++row) {
        // A cell that is no count becomes 0 and is passed over: the model stays in the comparison
        // under the source it has, but no posteriors can be attached to it.
        const int fit = int(parseCount(kept[row - before].front()).value_or(0));
        if (fit < 1 || fit > Rf_xlength(fitNames))
            continue;
        // The fit number counts from 1 and STRING_ELT from 0, so fit 1 takes the first name.
        inputs.models[row].source = utf8(STRING_ELT(fitNames, fit - 1));
        fitRows[{place, fit}] = row;
    }
}

// Gives a fit's model its posterior probabilities, read from R's memory as they lie.
void attachPosteriors(SEXP entry, const std::map<FitKey, std::size_t>& fitRows, InputsRead& inputs)
{
    const std::string name = firstText(element(entry, "name"), "z");
    // A matrix of the wrong type or shape stops the whole call here, whereas problems found in its
    // contents are collected below and the other models go on.
    const PosteriorMatrix z = posteriorMatrixOf(element(entry, "z"), name);
    // Owns the weights where R holds them as integers, so it has to outlive the reading of the
    // matrix.
    std::vector<double> copied;
    const double* weights = weightsOf(element(entry, "weights"), z.rows, name, copied);
    const PosteriorReading reading = posteriorsOfMatrix(z.values, z.rows, z.classes, weights);
    for (const std::string& problem : matrixProblemLines(name, reading))
        inputs.problems.push_back(problem);
    // The entry names its fit by the pair readFrame stored: the source's place and the fit's
    // number, both from 1. The row found is an index into `inputs.models`, so no model may be
    // removed or moved between the two steps.
    const auto row = fitRows.find({integerOf(element(entry, "source")), integerOf(element(entry, "fit"))});
    if (!reading.quality || row == fitRows.end())
        return; // the fit's own row was refused, and said so
    const PosteriorTarget target = modelsForPosteriors(inputs.models, *reading.quality, row->second);
    if (!target.note.empty())
        return; // a one-class fit's posteriors: nothing to judge, and nothing wrong
    if (!target.problem.empty())
        return inputs.problems.push_back(name + ": " + target.problem);
    const std::string warning =
        attachClassQuality(inputs.models[row->second], *reading.quality, name);
    if (!warning.empty())
        inputs.warnings.push_back(name + ": " + warning);
}

// Works in three passes: note which sources have posteriors, read the sources in their order, then
// attach the posteriors. The first has to precede the reading because takeTable must know whether
// an entropy column can be done without; the last has to follow it because it looks up the rows
// entered in fitRows.
InputsRead readSources(SEXP sources, SEXP posteriors)
{
    InputsRead inputs;
    std::map<int, bool> withPosteriors;
    for (R_xlen_t p = 0; p < Rf_xlength(posteriors); ++p)
        withPosteriors[integerOf(element(VECTOR_ELT(posteriors, p), "source"))] = true;
    std::map<FitKey, std::size_t> fitRows;
    for (R_xlen_t s = 0; s < Rf_xlength(sources); ++s) {
        const SEXP source = VECTOR_ELT(sources, s);
        // Counted from 1 to match the `source` number of a posteriors entry: the first source in
        // the list is 1, not 0.
        const int place = int(s + 1);
        if (firstText(element(source, "kind")) == "paths") {
            std::vector<std::string> paths;
            const SEXP given = element(source, "paths");
            for (R_xlen_t i = 0; i < Rf_xlength(given); ++i)
                paths.push_back(utf8(STRING_ELT(given, i)));
            // Models read from paths get no entry in fitRows, so an entry of `posteriors` cannot
            // reach them.
            readPaths(paths, tableOptionsOf(source), false, argumentNames(), inputs);
        } else {
            // A place without posteriors is not in the map yet, and operator[] then adds it as
            // false.
            readFrame(source, place, withPosteriors[place], inputs, fitRows);
        }
    }
    for (R_xlen_t p = 0; p < Rf_xlength(posteriors); ++p)
        attachPosteriors(VECTOR_ELT(posteriors, p), fitRows, inputs);
    return inputs;
}

double alphaOf(SEXP alpha)
{
    return Rf_asReal(alpha);
}

// A comparison as R holds it between calls: its session and the settings.
struct Held
{
    // The models `comparison` was made from. The exports take the two together, so one must not be
    // changed without the other.
    std::vector<Candidate> models;
    Comparison comparison;
};

// Makes the comparison anew on each call: the session text gives the models back, and compare()
// runs on them with the criteria and alpha passed. R can so ask for other settings without reading
// its inputs again. A session that cannot be read stops the call.
Held heldOf(SEXP session, SEXP criteria, SEXP alpha)
{
    SessionRead read = readSessionText(firstText(session), "the comparison");
    if (!read.problem.empty())
        cpp11::stop("%s", read.problem.c_str());
    // The move leaves `read.candidates` without its models, so the comparison on the next line has
    // to be made from held.models.
    Held held{std::move(read.candidates), {}};
    held.comparison = compare(held.models, criteriaOf(criteria), alphaOf(alpha));
    return held;
}

// Gets the figures by way of the JSON export, parsed again and turned into R values key by key, so
// R and the JSON file cannot differ in what they say. A key fetched with at() must be in the
// report, or an exception ends the call; `preferred` is tested for first.
cpp11::writable::list comparisonValue(const std::vector<Candidate>& models,
                                      const Comparison& comparison, const InputsRead& inputs)
{
    const json report = json::parse(jsonReport(models, comparison, inputs.leftOut));
    // What went wrong in reading comes first, then the cells the comparison refused.
    std::vector<std::string> problems = inputs.problems;
    for (const std::string& problem : cellProblems(models, comparison))
        problems.push_back(problem);
    using namespace cpp11::literals;
    // The `session` text is what heldOf reads back for the exports, the methods paragraph and the
    // plot. It is made from the models alone, so R has to pass the criteria and alpha again with
    // each of those calls.
    return cpp11::writable::list({
        "models"_nm = columnsOf(report.at("models")),
        // None where several data sets are compared: the decisions say it by data set.
        "preferred"_nm = report.contains("preferred") ? valueOf(report.at("preferred"))
                                                      : R_NilValue,
        "decisions"_nm = valueOf(report.at("decisions")),
        "warnings"_nm = valueOf(report.at("warnings")),
        "report_check"_nm = valueOf(report.at("report_check")),
        "columns_left_out"_nm = columnsOf(report.at("columns_left_out")),
        "summary"_nm = textsOf(summaryLines(comparison)),
        "problems"_nm = textsOf(problems),
        "ambiguities"_nm = textsOf(inputs.ambiguities),
        "reading_warnings"_nm = textsOf(inputs.warnings),
        "session"_nm = textsOf({sessionText(models)}),
    });
}

} // namespace

// Answers in one of two shapes: a list with nothing but `ambiguities` where an input left a
// question open, or the full list of comparisonValue, in which `ambiguities` is then empty. No
// comparison is made in the first case, as the models may be incomplete until the user has settled
// the reading.
extern "C" SEXP tarnex_compare_(SEXP sources, SEXP posteriors, SEXP criteria, SEXP alpha)
{
    // The pair of macros turns a C++ exception, cpp11::stop's among them, into an R error once the
    // C++ objects have been destroyed. An exception must not leave a function that R calls as C,
    // so the whole body stands between them.
    BEGIN_CPP11
    const std::vector<Criterion> asked = criteriaOf(criteria);
    InputsRead inputs = readSources(sources, posteriors);
    if (!inputs.ambiguities.empty()) {
        using namespace cpp11::literals;
        return cpp11::writable::list({"ambiguities"_nm = textsOf(inputs.ambiguities)});
    }
    const Comparison comparison = compare(inputs.models, asked, alphaOf(alpha));
    return comparisonValue(inputs.models, comparison, inputs);
    END_CPP11
}

// Gives the text frameText makes of a data.frame, the same that readFrame hands to the table
// reader. A problem stops the call here, since the answer is a bare text with no place for a list
// of problems.
extern "C" SEXP tarnex_table_text_(SEXP frame)
{
    BEGIN_CPP11
    const FrameText table = frameText(frame);
    if (!table.problem.empty())
        cpp11::stop("x %s", table.problem.c_str());
    return textsOf({table.text});
    END_CPP11
}

// An export of the comparison, or (format "aligned") its table alone, of the
// first `rows` models where rows > 0.
extern "C" SEXP tarnex_report_(SEXP session, SEXP criteria, SEXP alpha, SEXP format, SEXP rows)
{
    BEGIN_CPP11
    const Held held = heldOf(session, criteria, alpha);
    const std::string name = firstText(format);
    ReportSelection selection;
    // NA_INTEGER is negative, so an NA leaves the selection empty just as 0 does. With 5 models, 3
    // selects rows 0, 1 and 2, and 9 selects all five.
    const int first = Rf_asInteger(rows);
    if (first > 0) {
        for (std::size_t row = 0; row < std::min(std::size_t(first), held.models.size()); ++row)
            selection.rows.push_back(row);
    }
    // Has to return before the lookups below: alignedTable needs no ReportFormat, and a name that
    // neither lookup knows stops the call.
    if (name == "aligned")
        return textsOf({alignedTable(held.models, held.comparison, selection)});
    // A format's name, or a file's ending that names one (".md").
    std::optional<ReportFormat> chosen = reportFormatFromName(name);
    if (!chosen)
        chosen = reportFormatOfEnding(name);
    if (!chosen)
        cpp11::stop("format: \u201c%s\u201d is no format of the exports; give md, tex, csv, tsv, "
                    "html, json or table, or a file ending in .md, .tex, .csv, .tsv, .html, "
                    ".json or .txt",
                    name.c_str());
    return textsOf({report(held.models, held.comparison, *chosen, selection)});
    END_CPP11
}

// The paragraph describes the comparison heldOf makes here, so it matches an export only where R
// passes the same criteria and alpha to both.
extern "C" SEXP tarnex_methods_text_(SEXP session, SEXP criteria, SEXP alpha, SEXP program)
{
    BEGIN_CPP11
    const Held held = heldOf(session, criteria, alpha);
    return textsOf({methodsText(held.models, held.comparison, firstText(program, "Tarnex"))});
    END_CPP11
}

namespace {

const char* markerName(PlotMarker marker)
{
    // Without a default case, a compiler can warn when a marker is added to PlotMarker and not
    // named here; until it is, the last return gives it the disc.
    switch (marker) {
    case PlotMarker::disc: return "disc";
    case PlotMarker::square: return "square";
    case PlotMarker::triangle: return "triangle";
    case PlotMarker::diamond: return "diamond";
    case PlotMarker::cross: return "cross";
    case PlotMarker::plus: return "plus";
    case PlotMarker::ring: return "ring";
    }
    return "disc";
}

// Labels are made from the ticks one by one in the same order, so R can pair `at` and `labels` by
// position.
cpp11::writable::list ticksOf(double low, double high, int most, bool whole)
{
    const std::vector<double> at = axisTicks(low, high, most, whole);
    std::vector<std::string> texts;
    for (const double tick : at)
        texts.push_back(axisValueText(tick));
    using namespace cpp11::literals;
    return cpp11::writable::list({"at"_nm = cpp11::writable::doubles(at.begin(), at.end()),
                                  "labels"_nm = textsOf(texts)});
}

} // namespace

// The elbow plot of one group (a data set and N; the largest where none is
// asked for), as the picture every surface draws shows it.
extern "C" SEXP tarnex_plot_(SEXP session, SEXP criteria, SEXP alpha, SEXP dataSet, SEXP n)
{
    BEGIN_CPP11
    const Held held = heldOf(session, criteria, alpha);
    std::optional<ModelGroup> wanted;
    // `n` alone decides whether a group is asked for: with NULL there, a data set that was named
    // is not looked at.
    if (n != R_NilValue)
        wanted = ModelGroup{firstText(dataSet), std::int64_t(Rf_asReal(n))};
    const PlotData plot = plotData(held.comparison, held.models, wanted);
    cpp11::writable::list series(R_xlen_t(plot.series.size()));
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        const PlotSeries& line = plot.series[s];
        const SeriesStyle style = seriesStyle(line);
        // One place for each point in all three, so that R can draw the line and its bands by a
        // common index.
        std::vector<double> k, value, band;
        for (const PlotPoint& point : line.points) {
            k.push_back(double(point.k));
            value.push_back(point.value);
            band.push_back(point.band);
        }
        using namespace cpp11::literals;
        // `minimum` counts the line's points from 0, and R counts from 1: 2 goes over as 3, the
        // third point.
        series[R_xlen_t(s)] = cpp11::writable::list({
            "name"_nm = textsOf({seriesName(line)}),
            "colour"_nm = textsOf({style.colour}),
            "dashes"_nm = cpp11::writable::doubles(style.dashes.begin(), style.dashes.end()),
            "marker"_nm = textsOf({markerName(style.marker)}),
            "K"_nm = cpp11::writable::doubles(k.begin(), k.end()),
            "value"_nm = cpp11::writable::doubles(value.begin(), value.end()),
            "band"_nm = cpp11::writable::doubles(band.begin(), band.end()),
            "minimum"_nm = cpp11::as_sexp(double(line.minimum + 1)),
        });
    }
    using namespace cpp11::literals;
    // `drawn` is false where the plot has no N or no lines. The limits and ticks are filled in
    // even then, so R has to look at `drawn` before using them. The K axis asks for whole ticks,
    // as there is no fraction of a class; the value axis does not.
    return cpp11::writable::list({
        "title"_nm = textsOf({plot.title}),
        "description"_nm = textsOf({plotDescription(plot)}),
        "drawn"_nm = cpp11::as_sexp(plot.n.has_value() && !plot.series.empty()),
        "series"_nm = series,
        "low"_nm = cpp11::as_sexp(plot.low),
        "high"_nm = cpp11::as_sexp(plot.high),
        "first_k"_nm = cpp11::as_sexp(double(plot.firstK)),
        "last_k"_nm = cpp11::as_sexp(double(plot.lastK)),
        "y_ticks"_nm = ticksOf(plot.low, plot.high, 8, false),
        "k_ticks"_nm = ticksOf(double(plot.firstK), double(plot.lastK), 12, true),
        "legend_lines"_nm = cpp11::as_sexp(double(plotLegendLines)),
    });
    END_CPP11
}

// The classification quality of one matrix of posteriors (rows of cases,
// columns of classes), with frequency weights where given.
extern "C" SEXP tarnex_posteriors_(SEXP z, SEXP weights)
{
    BEGIN_CPP11
    const PosteriorMatrix matrix = posteriorMatrixOf(z, "z");
    // Declared outside the call below because weightsOf may return a pointer into it, which has to
    // last until the matrix has been read.
    std::vector<double> copied;
    const PosteriorReading reading = posteriorsOfMatrix(
        matrix.values, matrix.rows, matrix.classes, weightsOf(weights, matrix.rows, "z", copied));
    const std::vector<std::string> problems = matrixProblemLines({}, reading);
    using namespace cpp11::literals;
    // A matrix whose contents give no quality yields NULL for `classification`, with the reasons
    // in `problems`; one of the wrong type or shape has already stopped the call.
    return cpp11::writable::list({
        "classification"_nm = reading.quality
                                  ? valueOf(json::parse(jsonClassification(*reading.quality, "z")))
                                  : R_NilValue,
        "problems"_nm = textsOf(problems),
    });
    END_CPP11
}
