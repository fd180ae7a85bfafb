/*
 * Tests the criterion calculation from input texts to result text, with the number parser, the
 * number formatters and the key filter each tested on its own as well. QtTest runs a test once for
 * each row that its partner ending in _data adds, and QFETCH finds the columns by name, so the
 * names in both must agree. No test depends on another, but the locale test changes state of the
 * whole process and has to put it back.
 */
#include "criterion.h"
#include "keyfilter.h"
#include "number.h"
#include "stdtext.h"

#include <QTest>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>

// Table columns and QFETCH need InputField to be a metatype. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(InputField)

namespace {

// A locale whose decimal point is a comma, as in much of Europe.
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

// Gives one string for either outcome, so a rejected input shows up in a failed comparison as
// "rejected" rather than as an empty result.
QString resultOf(const char* n, const char* k, const char* bic, const char* entropy)
{
    const CriterionOutcome outcome = calcCriterion(n, k, bic, entropy);
    return outcome.rejected ? QStringLiteral("rejected")
                            : QString::fromStdString(outcome.resultText);
}

} // namespace

class TestCalc : public QObject
{
    Q_OBJECT

private slots:
    void results_data();
    void results();
    void formulaIsEvaluatedStepByStep();
    void independentOfLocale();
    void firstUnusableInputIsReported_data();
    void firstUnusableInputIsReported();
    void parseNumber_data();
    void parseNumber();
    void formatOneDecimal_data();
    void formatOneDecimal();
    void numberTextIsExact();
    void keyFilterVerdict_data();
    void keyFilterVerdict();
};

// The expected texts follow BIC + 2 * (1 - entropy) * N * ln K, shown with one decimal. For K=3
// that is 31892 + 2 * 0.226 * 1377 * 1.0986 = 32575.78, shown as 32575.8.
void TestCalc::results_data()
{
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("entropy");
    QTest::addColumn<QString>("shown");

    QTest::newRow("example K=1") << "1377"
                                 << "1"
                                 << "32374"
                                 << "1.00"
                                 << "32374.0";
    QTest::newRow("example K=2") << "1377"
                                 << "2"
                                 << "32062"
                                 << ".747"
                                 << "32545.0";
    QTest::newRow("example K=3") << "1377"
                                 << "3"
                                 << "31892"
                                 << ".774"
                                 << "32575.8";
    QTest::newRow("example K=4") << "1377"
                                 << "4"
                                 << "31832"
                                 << ".794"
                                 << "32618.5";
    // ln 1 is 0, so the added term vanishes whatever N and the entropy are.
    QTest::newRow("K=1 gives the BIC") << "500"
                                       << "1"
                                       << "32374"
                                       << "0.3"
                                       << "32374.0";
    QTest::newRow("N=0 gives the BIC") << "0"
                                       << "5"
                                       << "1000"
                                       << "0.3"
                                       << "1000.0";
    // An entropy above 1 is not rejected: it turns the added term negative, here 2 * -0.5 * 100 *
    // ln 2 = -69.3, and the result falls below the BIC.
    QTest::newRow("entropy above 1") << "100"
                                     << "2"
                                     << "1000"
                                     << "1.5"
                                     << "930.7";
    // N counts as 12: 2 * 12 * ln 2 = 16.6. Used as 12.7 it would give 17.6, so the row tells the
    // two apart.
    QTest::newRow("fractional N truncated") << "12.7"
                                            << "2"
                                            << "0"
                                            << "0"
                                            << "16.6";
    QTest::newRow("negative N truncated toward zero") << "-3.9"
                                                      << "2"
                                                      << "0"
                                                      << "0"
                                                      << "-4.2"; // -3 * 2 * ln 2
    // ln 0 is minus infinity, and the positive factor 2 * 0.5 * 100 keeps its sign. K=0 is
    // therefore calculated, not rejected.
    QTest::newRow("K=0 gives minus infinity") << "100"
                                              << "0"
                                              << "1000"
                                              << "0.5"
                                              << "-Infinity";
    // With entropy 1 the factor before the logarithm is 0, and 0 times minus infinity is NaN in
    // floating-point arithmetic.
    QTest::newRow("K=0, entropy 1 is NaN") << "100"
                                           << "0"
                                           << "1000"
                                           << "1"
                                           << "NaN";
    QTest::newRow("spaces around numbers") << " 1377 "
                                           << "2 "
                                           << " 32062"
                                           << ".747"
                                           << "32545.0";
}

void TestCalc::results()
{
    QFETCH(QString, n);
    QFETCH(QString, k);
    QFETCH(QString, bic);
    QFETCH(QString, entropy);
    QFETCH(QString, shown);
    QCOMPARE(resultOf(n.toUtf8().constData(), k.toUtf8().constData(), bic.toUtf8().constData(),
                      entropy.toUtf8().constData()),
             shown);
}

void TestCalc::formulaIsEvaluatedStepByStep()
{
    // The unrounded values of the worked example, to the last bit a double holds.
    QCOMPARE(criterionValue(1377, 2, 32062, 0.747),
             32062.0 + (2.0 * (1.0 - 0.747) * 1377) * std::log(2.0));
    // The reference values are given to nine decimals, so their own rounding is at most 5e-10,
    // well inside the tolerance of 1e-8.
    QVERIFY(std::abs(criterionValue(1377, 2, 32062, 0.747) - 32544.958615821) < 1e-8);
    QVERIFY(std::abs(criterionValue(1377, 3, 31892, 0.774) - 32575.780682916) < 1e-8);
    QVERIFY(std::abs(criterionValue(1377, 4, 31832, 0.794) - 32618.478062127) < 1e-8);
}

void TestCalc::independentOfLocale()
{
    // The locale owns the facet and deletes it. A locale built with an added facet has no name, so
    // making it global does not choose a C locale to match; setlocale does that separately below.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Both results are taken while the comma locales are in force, and compared only after the old
    // ones are back: a failing QCOMPARE returns at once and would leave the changed locale to the
    // tests that follow.
    const QString shown = resultOf("1377", "3", "31892", ".774");
    const auto parsed = ::parseNumber("0.5");
    std::setlocale(LC_ALL, "C");
    std::locale::global(previous);

    QCOMPARE(shown, QStringLiteral("32575.8"));
    QCOMPARE(parsed, std::optional<double>(0.5));
    // setlocale gives null when the locale is not installed. The test still counts then, since the
    // C++ locale was switched in any case.
    if (!german)
        qInfo("de_DE.UTF-8 is not installed; checked with a comma-point C++ locale only");
}

// Fields are checked in the order N, K, BIC, entropy, and the first unusable one is reported,
// whether it is empty or malformed. With only N filled in, K is named although BIC and entropy are
// empty too.
void TestCalc::firstUnusableInputIsReported_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<InputField>("field");
    QTest::addColumn<QString>("message");

    QTest::newRow("all empty") << QStringList{"", "", "", ""} << InputField::nFld
                               << "Please enter the number of subjects.";
    QTest::newRow("only N") << QStringList{"1377", "", "", ""} << InputField::clasFld
                            << "Please enter the number of classes/profiles.";
    QTest::newRow("N and K") << QStringList{"1377", "2", "", "0.7"} << InputField::bicFld
                             << "Please enter the BIC value.";
    QTest::newRow("no entropy") << QStringList{"1377", "2", "32062", ""} << InputField::entropyFld
                                << "Please enter the entropy value.";
    QTest::newRow("thousands separator in N")
        << QStringList{"1,377", "2", "32062", ".747"} << InputField::nFld
        << "Please enter a valid number of subjects.";
    QTest::newRow("letters in K") << QStringList{"1377", "abc", "", ""} << InputField::clasFld
                                  << "Please enter a valid number of classes/profiles.";
    QTest::newRow("second point in BIC") << QStringList{"1377", "2", "1.2.3", ".747"}
                                         << InputField::bicFld << "Please enter a valid BIC value.";
    QTest::newRow("lone point entropy")
        << QStringList{"1377", "2", "32062", "."} << InputField::entropyFld
        << "Please enter a valid entropy value.";
    // 1e300 fits a double but not a count, so N has a limit beyond that of being a number.
    QTest::newRow("N too large for a count")
        << QStringList{"1e300", "2", "1", "1"} << InputField::nFld
        << "Please enter a valid number of subjects.";
    QTest::newRow("empty before invalid") << QStringList{"x", "", "", ""} << InputField::nFld
                                          << "Please enter a valid number of subjects.";
}

void TestCalc::firstUnusableInputIsReported()
{
    QFETCH(QStringList, texts);
    QFETCH(InputField, field);
    QFETCH(QString, message);
    const auto outcome = calcCriterion(stdText(texts[0]), stdText(texts[1]),
                                       stdText(texts[2]), stdText(texts[3]));
    QVERIFY(outcome.rejected);
    QCOMPARE(outcome.rejected->field, field);
    QCOMPARE(QString::fromStdString(outcome.rejected->message), message);
    // A rejection must not carry a result text as well.
    QVERIFY(outcome.resultText.empty());
}

// Decimal texts with an optional sign, point or exponent are numbers, and spaces may stand around
// them but not inside. Words and hexadecimal, which strtod would accept, are not.
void TestCalc::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "1377" << true << 1377.0;
    QTest::newRow("leading point") << ".747" << true << 0.747;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("signs") << "-3.9" << true << -3.9;
    QTest::newRow("plus") << "+2" << true << 2.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("spaces") << "  12  " << true << 12.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("lone point") << "." << false << 0.0;
    QTest::newRow("lone sign") << "-" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("comma") << "1,377" << false << 0.0;
    QTest::newRow("inner space") << "1 377" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("bare exponent") << "1e" << false << 0.0;
    QTest::newRow("out of range") << "1e999" << false << 0.0;
    QTest::newRow("double sign") << "--1" << false << 0.0;
    // A nonzero text that would become 0 is refused rather than silently changed, just as one that
    // would become infinity is.
    QTest::newRow("below the smallest double") << "1e-400" << false << 0.0;
    // The smallest double is about 4.94e-324. This text is less than half of it and rounds to 0,
    // while 4.9e-324 in the next row rounds to the smallest double itself.
    QTest::newRow("rounds to zero") << "2.4e-324" << false << 0.0;
    QTest::newRow("smallest double") << "4.9e-324" << true << 4.9406564584124654e-324;
    // The digits are all zero, so the exponent, which is out of range for any other number, does
    // not matter.
    QTest::newRow("zero with a large exponent") << "0e999" << true << 0.0;
    // The largest double is 1.7976931348623157e308; this text lies more than half a step above it
    // and would round to infinity.
    QTest::newRow("just beyond the largest") << "1.7976931348623159e308" << false << 0.0;
}

void TestCalc::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    // The leading :: is needed because the test slot of the same name hides the function under
    // test. The other tests named after their function do the same.
    const auto parsed = ::parseNumber(stdText(text));
    QCOMPARE(parsed.has_value(), isNumber);
    // Rows that are no number have nothing to compare, and reading an empty optional would be
    // undefined.
    if (isNumber)
        QCOMPARE(*parsed, value);
}

void TestCalc::formatOneDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("rounds up") << 32544.958615821 << "32545.0";
    QTest::newRow("rounds down") << 32618.44 << "32618.4";
    QTest::newRow("no thousands separator") << 1234567.89 << "1234567.9";
    QTest::newRow("zero integer part") << 0.46 << "0.5";
    QTest::newRow("negative") << -69.3147 << "-69.3";
    // -0.04 rounds to zero, and the minus sign must go with the digits: "0.0", not "-0.0".
    QTest::newRow("negative zero") << -0.04 << "0.0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Infinity";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    // The largest double has 309 digits before the point, so a buffer sized for everyday numbers
    // would not hold it. Qt's own formatting supplies the expected text.
    QTest::newRow("largest double") << std::numeric_limits<double>::max()
                                    << QString::number(std::numeric_limits<double>::max(), 'f', 1);
}

void TestCalc::formatOneDecimal()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    const QString shown = QString::fromStdString(::formatOneDecimal(value));
    QCOMPARE(shown, text);
    // The point is the last character but one, so exactly one digit follows it. Infinity and NaN
    // have no point and are left out.
    if (std::isfinite(value))
        QCOMPARE(shown.indexOf(QChar('.')), shown.size() - 2);
}

// Every text reads back as the double it came from, and where the standard
// library has <charconv> for doubles the texts are the very same as its own.
void TestCalc::numberTextIsExact()
{
    // Hand-picked edges: the smallest subnormal and smallest normal double, the largest, and sizes
    // near a change to exponent form. 0.125 with one decimal in scientific form is an exact tie,
    // 1.25e-1. 9007199254740993 is 2^53 + 1, which no double holds, so it is stored as
    // 9007199254740992.
    std::vector<double> values = {0.1, 0.3, 1.0, 100000.0, 123456.0, 1e15, 1e16, 1e21, 1e-5,
                                  0.0125, 5e-324, 2.2250738585072014e-308, 0.125, 2.5, 0.05,
                                  1.7976931348623157e308, 32544.95861582131, 9007199254740993.0};
    // A xorshift generator with a fixed start, so that each run tests the same numbers and a
    // failure can be repeated. The start must not be 0, because the shifts and xors would then
    // give 0 forever.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = 0;
        // The 64 random bits are taken as a double, which spreads the values over the whole range
        // of exponents instead of crowding them near one size. Patterns that mean infinity or NaN
        // are skipped.
        std::memcpy(&value, &state, sizeof value);
        if (std::isfinite(value))
            values.push_back(value);
        // Gives 0 to 9999.999 in steps of a thousandth.
        values.push_back(double(state % 10'000'000) / 1000.0); // the numbers tables hold
    }
    // Loops over a copy, since push_back may move the vector's storage and would invalidate the
    // loop's iterators. Each value adds its negative and itself divided by 2^40, which takes the
    // tiniest ones down to 0.
    for (const double v : std::vector<double>(values)) {
        values.push_back(-v);
        values.push_back(std::ldexp(v, -40));
    }
    for (const double value : values) {
        const std::string shortest = formatShortest(value);
        // Optionals are compared with plain ==, so a difference in the last bit fails; QCOMPARE on
        // two bare doubles would let a small relative difference pass.
        QCOMPARE(::parseNumber(shortest), std::optional<double>(value));
#if defined(__GLIBCXX__)
        // Called without a format, to_chars gives the shortest text that reads back as the same
        // double; with one, it rounds to the precision given. The longest text here, the largest
        // double with three decimals and a minus sign, takes 314 characters, so 400 are enough.
        const auto expected = [value](auto... format) {
            std::array<char, 400> buffer{};
            const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                           format...).ptr;
            return QString::fromLatin1(buffer.data(), end - buffer.data());
        };
        const auto q = [](const std::string& text) { return QString::fromStdString(text); };
        QCOMPARE(q(shortest), expected());
        QCOMPARE(q(formatFixed(value, 3)), expected(std::chars_format::fixed, 3));
        QCOMPARE(q(formatScientific(value, 1)), expected(std::chars_format::scientific, 1));
        QCOMPARE(q(formatSignificant(value, 3)), expected(std::chars_format::general, 3));
#endif
    }
}

// Twenty keys are crossed with the four fields, making 80 rows. Only the point is judged
// differently: BIC and entropy accept it, N and K do not.
void TestCalc::keyFilterVerdict_data()
{
    QTest::addColumn<InputField>("field");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("accepted");

    // Codes 47 and 58 are the neighbours of the digits 48 to 57 and catch a range that is off by
    // one. Minus, plus and e are refused as keys although parseNumber reads them in a text, so the
    // filter is stricter than the parser. The Arabic zero is a digit in Unicode, but only the
    // ASCII digits count.
    const struct
    {
        int code;
        const char* key;
        bool whole;
        bool decimal;
    } keys[] = {
        {48, "0", true, true},        {57, "9", true, true},
        {47, "/", false, false},      {58, ":", false, false},
        {46, ".", false, true},       {8, "Backspace", true, true},
        {9, "Tab", true, true},       {127, "Delete", true, true},
        {28, "Left", true, true},     {29, "Right", true, true},
        {30, "Up", false, false},     {31, "Down", false, false},
        {13, "Return", false, false}, {45, "minus", false, false},
        {43, "plus", false, false},   {44, "comma", false, false},
        {32, "space", false, false},  {101, "e", false, false},
        {0, "no text", false, false}, {0x0660, "Arabic zero", false, false},
    };
    for (const auto& key : keys) {
        for (const InputField field :
             {InputField::nFld, InputField::clasFld, InputField::bicFld, InputField::entropyFld}) {
            const bool decimal = field == InputField::bicFld || field == InputField::entropyFld;
            // The name joins key and field, such as "Tab in" and the field's name, so that a
            // failure tells which pair went wrong.
            QTest::addRow("%s in %s", key.key, fieldName(field).data())
                << field << key.code << (decimal ? key.decimal : key.whole);
        }
    }
}

void TestCalc::keyFilterVerdict()
{
    QFETCH(InputField, field);
    QFETCH(int, code);
    QFETCH(bool, accepted);
    // Compared as a bool, so a refused key only has to give some verdict other than accept.
    QCOMPARE(::keyFilterVerdict(field, code) == KeyVerdict::accept, accepted);
}

// Runs without an application object: the functions tested here need no event loop and no window.
QTEST_APPLESS_MAIN(TestCalc)
#include "tst_calc.moc"
