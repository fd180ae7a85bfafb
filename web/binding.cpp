// The page's way into the core: the same calculation, reader, comparison,
// plot data and exports as the desktop program and tarnex-cli, called from
// JavaScript. Models cross packed in one string (candidatesOf); results come
// back as JSON text.
#include "axis.h"
#include "columns.h"
#include "comparison.h"
#include "criterion.h"
#include "fittable.h"
#include "helptext.h"
#include "jsontext.h"
#include "keyfilter.h"
#include "methodstext.h"
#include "plotdata.h"
#include "posteriors.h"
#include "report.h"
#include "reportcheck.h"
#include "sessionformat.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using emscripten::val;

namespace {

// The keys of a model's texts, as session files store them.
struct Field
{
    const char* key;
    std::string Candidate::*member;
};

std::vector<Field> fields()
{
    std::vector<Field> all;
    for (const ModelColumnInfo& column : typedColumns())
        all.push_back({column.key, column.field});
    all.push_back({"source", &Candidate::source});
    return all;
}

std::string textOf(const val& object, const char* key)
{
    const val value = object[key];
    return value.isString() ? value.as<std::string>() : std::string();
}

// A stored classification as session files hold it (storedClassQuality);
// none when it is not whole.
std::optional<ClassQuality> classificationOf(const val& stored, std::string& source)
{
    if (stored.isUndefined() || stored.isNull() || !stored["source"].isString())
        return std::nullopt;
    source = stored["source"].as<std::string>();
    StoredValues values;
    values.number = [&](const char* key) -> std::optional<double> {
        const val value = stored[key];
        return value.isNumber() ? std::optional<double>(value.as<double>()) : std::nullopt;
    };
    values.list = [&](const char* key) -> std::optional<std::vector<std::optional<double>>> {
        const val array = stored[key];
        if (!array.isArray())
            return std::nullopt;
        std::vector<std::optional<double>> list;
        const std::size_t count = std::min<std::size_t>(array["length"].as<std::size_t>(), 100001);
        for (std::size_t i = 0; i < count; ++i) {
            const val entry = array[i];
            list.push_back(entry.isNull()     ? std::nullopt
                           : entry.isNumber() ? std::optional<double>(entry.as<double>())
                                              : std::optional<double>(std::nan("")));
        }
        return list;
    };
    values.flag = [&](const char* key) { return stored[key].isTrue(); };
    return storedClassQuality(values);
}

// The models as the page packs them, one string for the lot (reading a
// JavaScript object field by field costs far more): each model's texts in the
// order of fields() and then its conversions, separated by U+001F, the
// conversions by U+001D, the models by U+001E. Classifications, which few
// models have, come apart as [index, object] pairs.
std::vector<Candidate> candidatesOf(const std::string& packed, const val& classified)
{
    static const std::vector<Field> keys = fields();
    std::vector<Candidate> candidates;
    std::size_t start = 0;
    while (start < packed.size()) {
        std::size_t end = packed.find('\x1e', start);
        if (end == std::string::npos)
            end = packed.size();
        const std::string_view model(packed.data() + start, end - start);
        Candidate candidate;
        std::size_t at = 0;
        for (std::size_t f = 0; f <= keys.size(); ++f) {
            std::size_t next = model.find('\x1f', at);
            if (next == std::string_view::npos)
                next = model.size();
            const std::string_view text = at <= model.size() ? model.substr(at, next - at) : "";
            if (f < keys.size()) {
                candidate.*keys[f].member = std::string(text);
            } else {
                for (std::size_t c = 0; c < text.size();) {
                    std::size_t stop = text.find('\x1d', c);
                    if (stop == std::string_view::npos)
                        stop = text.size();
                    candidate.conversions.emplace_back(text.substr(c, stop - c));
                    c = stop + 1;
                }
            }
            at = next + 1;
        }
        candidates.push_back(std::move(candidate));
        start = end + 1;
    }
    const std::size_t count = classified.isArray() ? classified["length"].as<std::size_t>() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const val pair = classified[i];
        const std::size_t index = pair[0].as<std::size_t>();
        if (index < candidates.size())
            candidates[index].classification =
                classificationOf(pair[1], candidates[index].classificationSource);
    }
    return candidates;
}

std::vector<Criterion> criteriaOf(const val& keys)
{
    std::vector<Criterion> asked;
    const std::size_t count = keys.isArray() ? keys["length"].as<std::size_t>() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (keys[i].isString()) {
            if (const auto criterion = criterionOnRequest(keys[i].as<std::string>()))
                asked.push_back(*criterion);
        }
    }
    return asked;
}

std::string candidateJson(const Candidate& candidate)
{
    static const std::vector<Field> keys = fields();
    std::string out = "{";
    bool first = true;
    for (const Field& field : keys) {
        if ((candidate.*field.member).empty())
            continue;
        out += (first ? "" : ",") + jsonString(field.key) + ":" + jsonString(candidate.*field.member);
        first = false;
    }
    if (!candidate.conversions.empty())
        out += std::string(first ? "" : ",") + "\"conversions\":" + jsonTexts(candidate.conversions);
    return out + "}";
}

// What the page's grid, summary and plot show, as the Models window shows it.
std::string comparisonText(const std::string& models, const val& classified,
                           const val& askedKeys, const val& plotN)
{
    const std::vector<Candidate> candidates = candidatesOf(models, classified);
    const std::vector<Criterion> asked = criteriaOf(askedKeys);
    const Comparison comparison = compare(candidates, asked);
    std::string out = "{\"columns\":[";
    for (const ModelColumnInfo& column : modelColumns()) {
        std::string tip = std::string(column.description) + ".";
        if (column.criterion)
            tip += " Smaller is better.";
        out += std::string(column.column == ModelColumn::label ? "" : ",") + "{\"name\":" +
               jsonString(column.name) + ",\"key\":" + jsonString(column.key) +
               ",\"tip\":" + jsonString(tip) + ",\"computed\":" +
               (isComputed(column.column) ? "true" : "false") + ",\"criterion\":" +
               (column.criterion ? "true" : "false") + ",\"onRequest\":" +
               (column.onRequest ? "true" : "false") + ",\"text\":" +
               (column.kind == ColumnKind::text ? "true" : "false") + "}";
    }
    out += "],\"shown\":[";
    // As in the Models window: a criterion asked for has its column even while
    // no model can have it (the exports show it only where one does).
    std::vector<ModelColumn> shown = shownColumns(candidates, comparison);
    for (const Criterion criterion : asked) {
        if (std::find(shown.begin(), shown.end(), criterion) == shown.end())
            shown.insert(std::find_if(shown.begin(), shown.end(),
                                      [&](ModelColumn c) {
                                          return c == ModelColumn::notes ||
                                                 (isComputed(c) && c > criterion);
                                      }),
                         criterion);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        out += (i ? "," : "") + std::to_string(int(shown[i]));
    // The bold best values, from the preferences once (isBest per cell would
    // look through all of them for each).
    std::vector<std::vector<int>> best(candidates.size());
    for (const Preference& preference : comparison.preferences)
        best[preference.row].push_back(int(preference.criterion));
    out += "],\"rows\":[";
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        const ModelResult& result = comparison.rows[row];
        out += row ? ",{" : "{";
        // The computed cells of the shown columns, in their order.
        out += "\"cells\":[";
        bool firstCell = true;
        for (const ModelColumn column : shown) {
            if (!isComputed(column))
                continue;
            std::string text = cellText(candidates[row], result, column);
            if (column == ModelColumn::rank && result.preferred)
                text = "1 \u2605 preferred";
            out += (firstCell ? "" : ",") + jsonString(text);
            firstCell = false;
        }
        out += "],\"best\":[";
        for (std::size_t b = 0; b < best[row].size(); ++b)
            out += (b ? "," : "") + std::to_string(best[row][b]);
        out += "],\"problems\":[";
        for (std::size_t p = 0; p < result.problems.size(); ++p)
            out += (p ? "," : "") + std::string("[") + std::to_string(int(result.problems[p].column)) +
                   "," + jsonString(result.problems[p].reason) + "]";
        out += std::string("],\"preferred\":") + (result.preferred ? "true" : "false") + "}";
    }
    out += "],\"summary\":" + jsonTexts(summaryLines(comparison)) +
           ",\"reportCheck\":" + jsonTexts(reportCheck(candidates, comparison));

    // The plot: its series and axes, drawn by the page as the window paints them.
    const std::optional<std::int64_t> wanted =
        plotN.isNumber() ? std::optional<std::int64_t>(plotN.as<double>()) : std::nullopt;
    const PlotData plot = plotData(comparison, candidates, wanted);
    out += ",\"plot\":{\"n\":" + (plot.n ? std::to_string(*plot.n) : std::string("null")) +
           ",\"severalN\":" + (plot.severalN ? "true" : "false") +
           ",\"low\":" + jsonNumber(plot.low) + ",\"high\":" + jsonNumber(plot.high) +
           ",\"firstK\":" + std::to_string(plot.firstK) + ",\"lastK\":" + std::to_string(plot.lastK) +
           ",\"yTicks\":[";
    const std::vector<double> yTicks = axisTicks(plot.low, plot.high, 8);
    for (std::size_t i = 0; i < yTicks.size(); ++i)
        out += (i ? "," : "") + jsonNumber(yTicks[i]);
    out += "],\"kTicks\":[";
    const std::vector<double> kTicks = axisTicks(double(plot.firstK), double(plot.lastK), 12, true);
    for (std::size_t i = 0; i < kTicks.size(); ++i)
        out += (i ? "," : "") + jsonNumber(kTicks[i]);
    out += "],\"series\":[";
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        const PlotSeries& series = plot.series[s];
        out += std::string(s ? "," : "") + "{\"label\":" + jsonString(series.label) +
               ",\"criterion\":" + jsonString(criterionName(series.criterion)) +
               ",\"colour\":" + std::to_string(series.criterionIndex) +
               ",\"dashes\":" + std::to_string(series.labelIndex) +
               ",\"minimum\":" + std::to_string(series.minimum) + ",\"points\":[";
        for (std::size_t p = 0; p < series.points.size(); ++p) {
            const PlotPoint& point = series.points[p];
            out += std::string(p ? "," : "") + "[" + std::to_string(point.k) + "," +
                   jsonNumber(point.value) + "," + jsonNumber(point.band) + "," +
                   std::to_string(point.row) + ",\"" + printedValue(series.criterion, point.value) +
                   "\"]";
        }
        out += "]}";
    }
    return out + "]}}";
}

// The comparison's text as bytes in the module's memory, valid until the next
// call: the page decodes them at once with the browser's own decoder, far
// faster than a conversion byte by byte for the large texts of long tables.
val comparisonView(const std::string& models, const val& classified, const val& askedKeys,
                   const val& plotN)
{
    static std::string text;
    text = comparisonText(models, classified, askedKeys, plotN);
    return val(emscripten::typed_memory_view(text.size(), reinterpret_cast<const unsigned char*>(text.data())));
}

// A pasted table read as the desktop's preview reads it.
std::string readTable(const std::string& text, const val& options)
{
    TableOptions settings;
    const std::string mark = textOf(options, "decimalMark");
    settings.decimalMark = mark == "point"   ? DecimalMark::point
                           : mark == "comma" ? DecimalMark::comma
                                             : DecimalMark::automatic;
    const std::string scale = textOf(options, "bicScale");
    settings.bicScale = scale == "mclust"  ? BicScale::mclust
                        : scale == "usual" ? BicScale::usual
                                           : BicScale::automatic;
    settings.n = textOf(options, "n");
    const val meanings = options["meanings"];
    if (meanings.isArray()) {
        const std::size_t count = meanings["length"].as<std::size_t>();
        for (std::size_t i = 0; i < count; ++i) {
            const val pair = meanings[i];
            const auto meaning = meaningFromName(textOf(pair, "meaning"));
            if (meaning)
                settings.meaningOf[textOf(pair, "header")] = *meaning;
        }
    }
    const TableReading reading = readFitTable(text, settings);
    std::string out = "{\"columns\":[";
    for (std::size_t c = 0; c < reading.columns.size(); ++c) {
        const ColumnReading& column = reading.columns[c];
        out += std::string(c ? "," : "") + "{\"header\":" + jsonString(column.header) +
               ",\"meaning\":" + jsonString(meaningName(column.meaning)) +
               ",\"why\":" + jsonString(column.why) +
               ",\"unclear\":" + (column.unclear ? "true" : "false") + "}";
    }
    out += "],\"rows\":[";
    for (std::size_t r = 0; r < reading.rows.size(); ++r)
        out += (r ? "," : "") + candidateJson(reading.rows[r]);
    out += "],\"problems\":[";
    for (std::size_t p = 0; p < reading.problems.size(); ++p)
        out += std::string(p ? "," : "") + "{\"line\":" + std::to_string(reading.problems[p].line) +
               ",\"reason\":" + jsonString(reading.problems[p].reason) + "}";
    out += "],\"missing\":" + jsonTexts(reading.missing) +
           ",\"decimalMarkAmbiguous\":" + (reading.decimalMarkAmbiguous ? "true" : "false") +
           ",\"decimalMarkReadings\":" + jsonString(reading.decimalMarkReadings) +
           ",\"mclust\":" + (reading.bicScale == BicScale::mclust ? "true" : "false") +
           ",\"bicScaleEvidence\":" + jsonString(reading.bicScaleEvidence) +
           ",\"transposed\":" + (reading.transposed ? "true" : "false") +
           ",\"kFromLabels\":" + (reading.kFromLabels ? "true" : "false") + ",\"meaningNames\":[";
    bool first = true;
    for (const Meaning meaning : allMeanings()) {
        out += (first ? "" : ",") + jsonString(meaningName(meaning));
        first = false;
    }
    return out + "]}";
}

// Which of the new models the table holds already (the same label, N, K and numbers).
std::string alreadyHeldRows(const std::string& table, const std::string& models)
{
    const std::vector<bool> held =
        alreadyHeld(candidatesOf(table, val::null()), candidatesOf(models, val::null()));
    std::string out = "[";
    for (std::size_t i = 0; i < held.size(); ++i)
        out += std::string(i ? "," : "") + (held[i] ? "true" : "false");
    return out + "]";
}

std::string exportTable(const std::string& models, const val& classified, const val& askedKeys,
                        const std::string& format, const val& plain)
{
    const std::vector<Candidate> candidates = candidatesOf(models, classified);
    const Comparison comparison = compare(candidates, criteriaOf(askedKeys));
    const std::optional<ReportFormat> chosen = reportFormatFromName(format);
    if (!chosen)
        return {};
    ReportSelection selection;
    selection.figures = plain.isTrue() ? Figures::plain : Figures::printed;
    return report(candidates, comparison, *chosen, selection);
}

std::string methodsParagraph(const std::string& models, const val& classified,
                             const val& askedKeys, const std::string& program)
{
    const std::vector<Candidate> candidates = candidatesOf(models, classified);
    return methodsText(candidates, compare(candidates, criteriaOf(askedKeys)), program);
}

// The main window's Calculate: the result text, or the first field that
// cannot be used and its message.
std::string calculate(const std::string& n, const std::string& k, const std::string& bic,
                      const std::string& entropy)
{
    const CriterionOutcome outcome = calcCriterion(n, k, bic, entropy);
    if (outcome.rejected)
        return "{\"field\":" + jsonString(fieldName(outcome.rejected->field)) +
               ",\"message\":" + jsonString(outcome.rejected->message) + "}";
    return "{\"result\":" + jsonString(outcome.resultText) + "}";
}

// Whether a key typed into a field of the calculator is taken, as the main
// window's fields take it.
bool keyAccepted(int field, int code)
{
    if (field < 0 || field > 3)
        return false;
    return keyFilterVerdict(InputField(field), code) == KeyVerdict::accept;
}

std::string criteriaList()
{
    std::string out = "[";
    bool first = true;
    for (const Criterion criterion : criteriaOnRequest()) {
        const ModelColumnInfo& info = columnInfo(criterion);
        out += std::string(first ? "" : ",") + "{\"name\":" + jsonString(info.name) +
               ",\"key\":" + jsonString(info.key) + ",\"tip\":" + jsonString(info.description) + "}";
        first = false;
    }
    return out + "]";
}

// The keys of a model's texts in the order the packed models give them.
std::string modelKeys()
{
    std::vector<std::string> keys;
    for (const Field& field : fields())
        keys.emplace_back(field.key);
    return jsonTexts(keys);
}

std::string help()
{
    return helpText();
}

// A session file's bytes (a Uint8Array, so that bytes that are no UTF-8 are
// judged as the desktop judges them) or the text kept in the browser: the
// session as the core writes it again, or {"problem": ...} naming the file.
std::string readSession(const val& contents, const std::string& name)
{
    std::string bytes;
    if (contents.isString()) {
        bytes = contents.as<std::string>();
    } else {
        bytes.resize(contents["length"].as<std::size_t>());
        val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(
                                                            bytes.data())))
            .call<void>("set", contents);
    }
    const SessionRead read = readSessionText(bytes, name);
    if (!read.problem.empty())
        return "{\"problem\":" + jsonString(read.problem) + "}";
    return sessionText(read.candidates);
}

std::string sessionOf(const std::string& models, const val& classified)
{
    return sessionText(candidatesOf(models, classified));
}

} // namespace

EMSCRIPTEN_BINDINGS(tarnex)
{
    emscripten::function("calculate", &calculate);
    emscripten::function("keyAccepted", &keyAccepted);
    emscripten::function("comparisonView", &comparisonView);
    emscripten::function("readTable", &readTable);
    emscripten::function("alreadyHeld", &alreadyHeldRows);
    emscripten::function("exportTable", &exportTable);
    emscripten::function("methodsText", &methodsParagraph);
    emscripten::function("criteria", &criteriaList);
    emscripten::function("helpText", &help);
    emscripten::function("modelKeys", &modelKeys);
    emscripten::function("readSession", &readSession);
    emscripten::function("sessionText", &sessionOf);
}
