#include "posteriors.h"

#include "candidate.h"
#include "number.h"
#include "textlines.h"
#include "vectorstate.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace {

std::string_view unquoted(std::string_view cell)
{
    // Most cells have neither spaces nor quotes around them.
    const auto plain = [](char c) { return c != ' ' && (c < '\t' || c > '\r') && c != '"'; };
    if (!cell.empty() && plain(cell.front()) && plain(cell.back()))
        return cell;
    cell = trim(cell);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    return cell;
}

// The cells of a line, into a vector kept from line to line: no allocation a row.
void cellsOf(std::string_view line, char delimiter, std::vector<std::string_view>& cells)
{
    cells.clear();
    if (delimiter == ' ') {
        for (std::size_t at = 0; at < line.size();) {
            while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
                ++at;
            const std::size_t start = at;
            while (at < line.size() && line[at] != ' ' && line[at] != '\t')
                ++at;
            if (at > start)
                cells.push_back(line.substr(start, at - start));
        }
        return;
    }
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(delimiter, start);
        cells.push_back(unquoted(line.substr(start, end - start)));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    // std::tolower is undefined for negative values, which a plain char of UTF-8 text can have,
    // hence the cast.
    for (char& c : result)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The least and the most -t ln t takes for t within [a, b] of [0, 1]: it rises
// to its top at 1/e and falls after, so the least is at an end.
std::pair<double, double> plogpRange(double a, double b)
{
    const double fa = plogp(a), fb = plogp(b);
    const double top = 1 / std::exp(1.0);
    // When 1/e, about 0.368, lies inside the interval, the top is there and not at an end: [0.3,
    // 0.4] gives about 0.361 and 0.366 at its ends but 0.368 as its high.
    const double high = a <= top && top <= b ? plogp(top) : std::max(fa, fb);
    return {std::min(fa, fb), high};
}

using Printed = PosteriorReader::Printed;

// A cell printed as plain decimals ("0.007570", "1", ".5"), the shape nearly
// every file of posteriors has, read in one pass with how it was printed;
// false for any other shape, which the general reading then takes.
bool plainDecimal(std::string_view cell, double& value, Printed& printed)
{
    // fast_float's fixed notation takes digits with one point, or stops short;
    // a sign, "inf" and "nan" begin with what no such number does.
    if (cell.empty() || !((cell.front() >= '0' && cell.front() <= '9') || cell.front() == '.'))
        return false;
    const char* const first = cell.data();
    const char* const last = first + cell.size();
    const auto [end, error] = fast_float::from_chars(first, last, value, fast_float::chars_format::fixed);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return false;
    const char* const point = static_cast<const char*>(std::memchr(first, '.', cell.size()));
    printed.decimals = point ? int(last - point - 1) : 0;
    const char* digit = first;
    while (digit < last && (*digit == '0' || *digit == '.'))
        ++digit;
    printed.significant = int(last - digit) - (point && point > digit ? 1 : 0);
    // Digits a double cannot hold (a zero from digits that are not) go the general way.
    return value != 0 || printed.significant == 0;
}

// How a number was printed, in one pass: its decimals ("0.000123" 6, "6.06e-35"
// 37) and significant digits ("0.000123" 3, "1.0" 2).
Printed printedAs(std::string_view text)
{
    Printed printed;
    bool point = false, leading = true;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            printed.decimals += point;
            leading = leading && c == '0';
            // Zeros before the first other digit only place the number, so "0.000" has 3 decimals
            // and no significant digit.
            printed.significant += !leading;
        } else if (c == 'e' || c == 'E') {
            break;
        }
    }
    // The loop stops early only at an exponent, which shifts the decimals counted so far; the
    // significant digits of the part before it stand.
    if (i < text.size()) // the exponent
        printed.decimals = printedDecimals(text);
    return printed;
}

// What a column is taken for, from its header. Only weight and posterior columns enter the sums;
// the other roles just word the list of columns shown to the user.
enum class Role { ignored, rowName, weight, modalClass, posterior };

// "V1", "CPROB2", "prob_3", "0": a class's posterior, by the names packages give.
bool namesAClass(std::string_view name)
{
    // The first match ends the search, so a longer prefix must stand before a shorter one that
    // begins it. With "p" ahead of "prob", "prob1" would leave "rob1" and fail the digit test.
    for (const std::string_view prefix :
         {"posterior", "cprob", "pprob", "class", "prob", "post", "v", "x", "p", "z"}) {
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (!name.empty() && (name.front() == '_' || name.front() == '.' || name.front() == ' '))
        name.remove_prefix(1);
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

Role roleOfHeader(std::string_view header, bool first)
{
    const std::string name = lowered(unquoted(header));
    // Tested before the fixed names: "class1" is a posterior, while a bare "class" has no digits
    // left after its prefix and goes on to be the modal class.
    if (namesAClass(name))
        return Role::posterior;
    if (name == "freq" || name == "frequency" || name == "count" || name == "weight" ||
        name == "w" || name == "n")
        return Role::weight;
    if (name == "class" || name == "c" || name == "mlcjoint" || name == "cluster" ||
        name == "pred" || name == "predclass" || name == "modal" || name == "classification")
        return Role::modalClass;
    // These names count as row names in the first column alone; further along the same name is
    // ignored.
    if (first && (name.empty() || name == "id" || name == "row" || name == "rownames" ||
                  name == "index" || name == "case" || name == "obs"))
        return Role::rowName;
    return Role::ignored;
}

// A header: some cell is no number (R's row-name header is empty), or the
// cells are the class numbers pandas writes, 0 to K - 1 (or 1 to K).
bool isHeader(const std::vector<std::string_view>& cells)
{
    bool counting = cells.size() >= 2;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const auto value = parseNumber(cells[c]);
        if (!value)
            return true;
        const bool zeroBased = *value == double(c), oneBased = *value == double(c + 1);
        // Digits alone make a class number. "0,1" is therefore a header, while "0.0,1.0" has equal
        // values but is a row of data.
        counting = counting && (zeroBased || oneBased) &&
                   cells[c].find_first_of(".eE") == std::string_view::npos;
    }
    return counting;
}

} // namespace

// Settles from the first line with text which cells are classes and which is the weight, and fixes
// how many cells later rows must have. False means a problem was recorded and the file has no
// usable columns. With no header the line is itself data and is added here, so the caller must not
// add it again.
bool PosteriorReader::decideColumns(const std::vector<std::string_view>& cells)
{
    width_ = cells.size();
    if (isHeader(cells)) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Role role = roleOfHeader(cells[c], c == 0);
            const std::string name(unquoted(cells[c]));
            if (role == Role::posterior) {
                classColumns_.push_back(c);
                roles_.push_back("\u201c" + name + "\u201d: class " +
                                 std::to_string(classColumns_.size()));
            } else if (role == Role::weight && !weightColumn_) {
                // The first frequency column weighs the rows; a second falls to the branch below
                // and is listed as not a class.
                weightColumn_ = c;
                roles_.push_back("\u201c" + name + "\u201d: the frequency of each row");
            } else {
                roles_.push_back("\u201c" + name + "\u201d: not a class (" +
                                 (role == Role::rowName      ? "row names"
                                  : role == Role::modalClass ? "the most likely class"
                                                             : "not a posterior probability") +
                                 ")");
            }
        }
        if (classColumns_.size() < 1) {
            refuse("the header names no class column (V1, CPROB1, prob1, 0, ...)");
            return false;
        }
        return true;
    }
    // No header: the posteriors are the cells that sum to 1, after a row number
    // and a most likely class if the row starts with them (lcmm's pprob).
    // An Mplus save file has no header either, and data before its posteriors:
    // its output says where they stand.
    const std::string saveFileHint =
        "; an Mplus save file is read with its output, which says where its posteriors stand";
    std::vector<double> values;
    for (const std::string_view cell : cells) {
        const auto value = parseNumber(cell);
        if (!value) {
            refuse("\u201c" + std::string(cell) + "\u201d is not a number" + saveFileHint);
            return false;
        }
        values.push_back(*value);
    }
    // Tries the whole row, then leaves out one cell, then two. For "7 2 0.1 0.9" the sums are 10,
    // 3 and 1, so skip ends at 2 and the last two cells become classes 1 and 2.
    for (std::size_t skip = 0; skip < std::min<std::size_t>(3, values.size()); ++skip) {
        double sum = 0;
        for (std::size_t c = skip; c < values.size(); ++c)
            sum += values[c];
        // This tolerance, 0.04 for four cells, only finds where the classes start; addRow then
        // holds the row to the rounding of its own printing.
        if (values.size() - skip >= 1 && std::abs(sum - 1) <= 0.01 * double(values.size())) {
            for (std::size_t c = 0; c < skip; ++c)
                roles_.push_back("column " + std::to_string(c + 1) + ": not a class (" +
                                 (c == 0 ? "row names" : "the most likely class") + ")");
            for (std::size_t c = skip; c < values.size(); ++c) {
                classColumns_.push_back(c);
                roles_.push_back("column " + std::to_string(c + 1) + ": class " +
                                 std::to_string(c - skip + 1));
            }
            addRow(cells);
            return true;
        }
    }
    refuse("no header, and no run of the cells sums to 1" + saveFileHint);
    return false;
}

// Files the reason under the current line_, so a caller must advance line_ before it refuses.
void PosteriorReader::refuse(std::string reason)
{
    problems_.push_back({line_, std::move(reason)});
}

// The columns are taken as given: decided_ starts true, so the first line is read as data and not
// searched for a header. The space delimiter matters only when there are no widths.
PosteriorReader::PosteriorReader(KnownColumns known)
    : widths_(std::move(known.widths)), delimiter_(' '), decided_(true),
      classColumns_(std::move(known.classes)), weightColumn_(known.weight), width_(known.fields),
      roles_(std::move(known.roles))
{
}

PosteriorReader PosteriorReader::ofClasses(std::size_t classes)
{
    KnownColumns known;
    known.fields = classes;
    for (std::size_t c = 0; c < classes; ++c) {
        known.classes.push_back(c);
        known.roles.push_back("class " + std::to_string(c + 1));
    }
    return PosteriorReader(std::move(known));
}

void PosteriorReader::addLine(std::string_view line)
{
    if (line_ == 0) {
        if (isUtf16(line)) {
            ++line_;
            classColumns_.clear();
            decided_ = true;
            widths_.clear();
            return refuse("is UTF-16 text, which Tarnex does not read: save it as UTF-8");
        }
        line = withoutByteOrderMark(line);
    }
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    ++line_;
    if (trim(line).empty())
        return;
    if (!widths_.empty()) {
        // Fixed fields may touch: "0.9120.088" is two of width 5.
        std::vector<std::string_view> cells;
        std::size_t at = 0;
        for (const std::size_t width : widths_) {
            if (at >= line.size())
                break;
            cells.push_back(trim(line.substr(at, width)));
            at += width;
        }
        if (at < line.size() && !trim(line.substr(at)).empty())
            return refuse("is longer than the record the output describes");
        return addRow(cells);
    }
    if (!delimiter_)
        delimiter_ = line.find('\t') != std::string_view::npos   ? '\t'
                     : line.find(',') != std::string_view::npos ? ','
                     : line.find(';') != std::string_view::npos ? ';'
                                                                 : ' ';
    std::vector<std::string_view>& cells = cells_;
    cellsOf(line, delimiter_, cells);
    if (!decided_) {
        decided_ = true;
        if (!decideColumns(cells))
            classColumns_.clear();
        return;
    }
    if (classColumns_.empty())
        return;
    addRow(cells);
}

void PosteriorReader::addRow(const std::vector<std::string_view>& cells)
{
    clearUpperVectorState(); // after the line's memchr, before its arithmetic
    const std::size_t k = classColumns_.size();
    if (posteriorSums_.size() != k) {
        posteriorSums_.assign(k, 0);
        modalCounts_.assign(k, 0);
        modalPosteriorSums_.assign(k, 0);
    }
    if (cells.size() != width_)
        return refuse("has " + std::to_string(cells.size()) + " cells where the first row has " +
                      std::to_string(width_));
    double weight = 1;
    if (weightColumn_) {
        const auto w = parseNumber(cells[*weightColumn_]);
        if (!w || !(*w > 0) || !std::isfinite(*w))
            return refuse("the frequency \u201c" + std::string(cells[*weightColumn_]) +
                          "\u201d is not a positive number");
        weight = *w;
        // A frequency printed with decimals is a weight rounded to them.
        if (const int decimals = printedAs(cells[*weightColumn_]).decimals; decimals > 0)
            weightRounding_ += unitOfDecimals(decimals) / 2;
    }
    // Read the row whole before any of it counts.
    // Buffers kept from row to row: a row allocates and clears nothing.
    rowValues_.resize(k);
    double* values = rowValues_.data();
    double sum = 0, slack = 1e-12;
    rowPrinted_.resize(k);
    Printed* printed = rowPrinted_.data();
    int unitOf = std::numeric_limits<int>::min(); // a row's cells mostly share their decimals
    double unit = 0;
    for (std::size_t c = 0; c < k; ++c) {
        const std::string_view cell = cells[classColumns_[c]];
        if (plainDecimal(cell, values[c], printed[c]) && values[c] <= 1) {
            sum += values[c];
            if (printed[c].decimals != unitOf) {
                unitOf = printed[c].decimals;
                unit = unitOfDecimals(unitOf) / 2;
            }
            slack += unit;
            continue;
        }
        const auto value = parseNumber(cell);
        if (!value)
            return refuse("\u201c" + std::string(cell) + "\u201d in class " + std::to_string(c + 1) +
                          " is not a number (a missing value?)");
        if (*value < 0 || *value > 1)
            return refuse("the posterior " + std::string(cell) + " of class " +
                          std::to_string(c + 1) + " lies outside 0 to 1");
        values[c] = *value;
        sum += *value;
        printed[c] = printedAs(cell);
        slack += unitOfDecimals(printed[c].decimals) / 2;
    }
    // However coarse the printing, the row must sum nearer to 1 than to 0 or 2.
    if (std::abs(sum - 1) > std::min(slack, 0.5))
        return refuse("the posteriors sum to " + formatShortest(sum) +
                      ", not 1 within their rounding");
    accumulate(values, printed, weight);
}

void PosteriorReader::addNumbers(const double* values, double weight)
{
    ++line_;
    const std::size_t k = classColumns_.size();
    if (std::isnan(weight))
        return refuse("the weight is missing (NA or NaN), not a positive number");
    if (!(weight > 0) || !std::isfinite(weight))
        return refuse("the weight " +
                      (std::isinf(weight) ? std::string(weight > 0 ? "Inf" : "-Inf")
                                          : formatShortest(weight)) +
                      " is not a positive number");
    double sum = 0;
    for (std::size_t c = 0; c < k; ++c) {
        if (!std::isfinite(values[c]))
            return refuse("the posterior of class " + std::to_string(c + 1) +
                          " is missing (NA or not finite)");
        if (values[c] < 0 || values[c] > 1)
            return refuse("the posterior " + formatShortest(values[c]) + " of class " +
                          std::to_string(c + 1) + " lies outside 0 to 1");
        sum += values[c];
    }
    if (std::abs(sum - 1) > 1e-9 * double(k))
        return refuse("the posteriors sum to " + formatShortest(sum) + ", not 1");
    accumulate(values, nullptr, weight);
}

void PosteriorReader::accumulate(const double* values, const Printed* printed, double weight)
{
    // Numbers given as numbers are at full precision: no printing's rounding.
    constexpr Printed whole{99, 17};
    const std::size_t k = classColumns_.size();
    if (posteriorSums_.size() != k) {
        posteriorSums_.assign(k, 0);
        modalCounts_.assign(k, 0);
        modalPosteriorSums_.assign(k, 0);
    }
    std::size_t modal = 0;
    int halfOf = std::numeric_limits<int>::min();
    double half = 0;
    for (std::size_t c = 0; c < k; ++c) {
        const double z = values[c];
        const Printed& as = printed ? printed[c] : whole;
        fullPrecision_ = fullPrecision_ || as.significant >= 15;
        decimals_ = std::min(decimals_, as.decimals);
        // Two bounds, for the file's two ways of printing: fixed decimals (each
        // value within half its last digit), or the shortest text that reads
        // back as the double: within e = 1e-15 z, where -t ln t moves by at
        // most e (|ln z| + 1) and a little.
        if (as.decimals != halfOf) { // a row's cells mostly share their decimals
            halfOf = as.decimals;
            half = unitOfDecimals(halfOf) / 2;
        }
        const double logZ = z > 0 ? std::log(z) : 0;
        const double a = std::max(0.0, z - half), b = std::min(1.0, z + half);
        // Numbers given whole have no band to search: -z ln z is both ends.
        double low, high;
        if (a == z && b == z) {
            low = high = z > 0 ? -z * logZ : 0.0;
        } else if (z == 0) {
            // A printed zero's band is [0, half] whatever the row: computed once a width.
            if (zeroBandOf_ != half) {
                zeroBandOf_ = half;
                zeroBand_ = plogpRange(a, b);
            }
            std::tie(low, high) = zeroBand_;
        } else {
            std::tie(low, high) = plogpRange(a, b);
        }
        entropyNats_ -= weight * z * logZ;
        entropyLow_ += weight * low;
        entropyHigh_ += weight * high;
        exactSlack_ += weight * 1e-15 * z * (std::abs(logZ) + 1 + 1e-12);
        posteriorSums_[c] += weight * values[c];
        if (values[c] > values[modal])
            modal = c;
    }
    modalCounts_[modal] += weight;
    modalPosteriorSums_[modal] += weight * values[modal];
    largest_ += weight * values[modal];
    weight_ += weight;
    ++rowsRead_;
}

PosteriorReading PosteriorReader::finish()
{
    PosteriorReading reading;
    reading.problems = std::move(problems_);
    reading.columns = std::move(roles_);
    const std::size_t k = classColumns_.size();
    // Guards the divisions by weight_ below. The general message is added only when no refused row
    // already explains the empty result.
    if (rowsRead_ == 0 || k == 0 || !(weight_ > 0)) {
        if (reading.problems.empty())
            reading.problems.push_back({line_, "holds no row of posterior probabilities"});
        return reading;
    }
    // Each weight was finite, but their sum can still overflow, and the quotients below would then
    // mean nothing.
    if (!std::isfinite(weight_)) {
        reading.problems.push_back(
            {line_, "the frequencies sum to more than a number can hold: no number of cases"});
        return reading;
    }
    ClassQuality q;
    q.fullPrecision = fullPrecision_;
    q.cases = weight_;
    // To the rounding of printed frequencies comes that of the summing, which grows with the rows:
    // 1000 cases in 1000 rows add 1.2e-10.
    q.casesRounding = weightRounding_ + weight_ * double(rowsRead_) * 1.2e-16;
    q.classes = k;
    q.entropyNats = entropyNats_;
    q.decimals = decimals_;
    // The sum of each case's largest posterior is the number expected to be classed rightly. Rows
    // "0.9 0.1" and "0.6 0.4" give 1.5 of 2, an error of 0.25.
    q.classificationError = 1 - largest_ / weight_;
    for (std::size_t c = 0; c < k; ++c) {
        q.proportions.push_back(posteriorSums_[c] / weight_);
        q.modalCounts.push_back(modalCounts_[c]);
        // A class that is modal for no row has no average, and the empty optional avoids 0 / 0.
        q.avePP.push_back(modalCounts_[c] > 0
                              ? std::optional<double>(modalPosteriorSums_[c] / modalCounts_[c])
                              : std::nullopt);
    }
    // The sums' own rounding: each addition may be off by half a unit in the last place.
    const double summing = (std::abs(entropyNats_) + std::abs(entropyHigh_)) *
                           double(rowsRead_ * k) * 1.2e-16;
    const double mostNats = (fullPrecision_ ? entropyNats_ + exactSlack_ : entropyHigh_) + summing;
    const double leastNats = (fullPrecision_ ? entropyNats_ - exactSlack_ : entropyLow_) - summing;
    // The entropy if each case were spread evenly over the classes, the most it can be. With 100
    // cases, K = 2 and 20 nats the scale is 69.3 and the relative entropy 1 - 20 / 69.3 = 0.71.
    // More nats mean a lower figure, so mostNats gives the low end.
    const double scale = weight_ * std::log(double(k));
    // A relative entropy lies within 0 to 1 whatever the slack of the sums.
    q.entropyLow = k > 1 ? std::clamp(1 - mostNats / scale, 0.0, 1.0) : 1;
    // With one class ln K is 0 and so is the scale; the result is set to 1 instead of dividing.
    q.entropyHigh = k > 1 ? std::clamp(1 - leastNats / scale, 0.0, 1.0) : 1;
    completeClassQuality(q);
    reading.quality = std::move(q);
    return reading;
}

PosteriorReading readPosteriors(std::string_view text, const std::optional<KnownColumns>& known)
{
    PosteriorReader reader = known ? PosteriorReader(*known) : PosteriorReader();
    for (const std::string_view line : linesOf(text))
        reader.addLine(line);
    return reader.finish();
}


PosteriorReading posteriorsOfMatrix(const double* columnMajor, std::size_t rows,
                                    std::size_t classes, const double* weights)
{
    if (classes == 0) {
        PosteriorReading reading;
        reading.problems.push_back({0, "has no column of posterior probabilities"});
        return reading;
    }
    PosteriorReader reader = PosteriorReader::ofClasses(classes);
    std::vector<double> row(classes);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < classes; ++c)
            row[c] = columnMajor[c * rows + r];
        reader.addNumbers(row.data(), weights ? weights[r] : 1.0);
    }
    return reader.finish();
}

// Hands over the lines that are complete and keeps the unfinished end in rest_. A piece ending in
// "0.9 0." waits there until the next one brings "1" and the line end. After a problem, further
// pieces are turned away.
bool PosteriorPieces::add(std::string_view piece)
{
    if (!problem_.empty())
        return false;
    rest_.append(piece);
    // Lines end in "\n" (the reader drops a "\r" before it), or in "\r"
    // alone in a file whose first piece has no "\n".
    if (!lineEnd_)
        lineEnd_ = lineEndOf(rest_);
    std::size_t start = 0;
    for (std::size_t end; (end = rest_.find(lineEnd_, start)) != std::string::npos; start = end + 1)
        reader_.addLine(std::string_view(rest_).substr(start, end - start));
    // Erased once, after the loop: the views given to the reader point into rest_, and erasing
    // line by line would move the remainder each time.
    rest_.erase(0, start);
    // Only an unfinished line is left here, so this limits the memory that text without line ends
    // can take.
    if (rest_.size() > 4 * pieceSize) {
        problem_ = "has a line of more than 4 MB: no table of posterior probabilities";
        return false;
    }
    return true;
}

PosteriorReading PosteriorPieces::finish()
{
    // The last line may have no line end, and add would have left it here unread.
    if (!rest_.empty())
        reader_.addLine(rest_);
    rest_.clear();
    return reader_.finish();
}
