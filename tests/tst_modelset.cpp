/*
 * Exercises an editable table of models through its public calls: an edit can be undone and
 * redone, an observer hears what changed, the clean state and the size limit hold, and the
 * comparison kept with the rows equals one computed afresh. A shared list of six rows is loaded
 * with replaceAll, which also empties the undo history, so later checks see only the edit under
 * test. Two tests are data driven, with the edit itself carried as a std::function from the data
 * table into a new set. The last one applies 600 pseudo-random edits and undos to a single set and
 * checks it after each step.
 */
#include "modelset.h"
#include "posteriors.h"
#include "report.h"

#include <QTest>

#include <functional>

namespace {

// N and entropy are fixed, so rows built here differ only in label, k and bic unless a test
// changes them. dataSet is left unset, which the case that names the unnamed data set depends on.
Candidate model(const std::string& label, const std::string& k, const std::string& bic)
{
    Candidate c;
    c.label = label;
    c.n = "1377";
    c.k = k;
    c.bic = bic;
    c.entropy = ".8";
    c.source = "typed";
    return c;
}

// Positions matter: "free" sits at rows 2 and 4, "equal" at 0, 1, 3 and 5, and the cases below
// give rows by index. Adding or reordering rows here changes expected notifications, such as
// "insert 6-7" for two rows appended to these six.
std::vector<Candidate> enumeration()
{
    return {model("equal", "1", "32374"), model("equal", "2", "32062"),
            model("free", "2", "32100"),  model("equal", "3", "31892"),
            model("free", "3", "31990"),  model("equal", "4", "31832")};
}

// What the rows hold, for comparing tables whole.
std::vector<std::string> texts(const ModelSet& set)
{
    std::vector<std::string> out;
    // Posteriors show up only as a "z". N, notes and LL are left out, so an edit to those alone
    // would fail the after != before check in everyEditUndoesAndRedoes.
    for (const Candidate& c : set.candidates())
        out.push_back(c.label + "|" + c.dataSet + "|" + c.k + "|" + c.bic + "|" + c.entropy + "|" +
                      (c.classification ? "z" : ""));
    return out;
}

// Every notification, in order, as a view would receive it.
class Recorder : public ModelSetObserver
{
public:
    std::vector<std::string> heard;

private:
    // Ranges are inclusive, so two rows added after six read "insert 6-7". For inserts, removals,
    // moves and resets the entry is made by the call that announces the change; the closing call
    // adds none.
    void rowsAboutToBeInserted(std::size_t first, std::size_t last) override
    {
        heard.push_back("insert " + std::to_string(first) + "-" + std::to_string(last));
    }
    void rowsInserted() override {}
    void rowsAboutToBeRemoved(std::size_t first, std::size_t last) override
    {
        heard.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
    }
    void rowsRemoved() override {}
    void rowAboutToMove(std::size_t from, std::size_t before) override
    {
        heard.push_back("move " + std::to_string(from) + " before " + std::to_string(before));
    }
    void rowMoved() override {}
    void cellsChanged(std::size_t row, ModelColumn first, ModelColumn last) override
    {
        heard.push_back("cells " + std::to_string(row) + " " + std::to_string(int(first)) + "-" +
                        std::to_string(int(last)));
    }
    void aboutToReset() override { heard.push_back("reset"); }
    void reset() override {}
    void compared() override { heard.push_back("compared"); }
};

using Edit = std::function<bool(ModelSet&)>;

// A missing value becomes "-", which stays distinct from zero, "0.000000". std::to_string keeps
// six decimals, so smaller differences between two numbers do not count.
std::string shown(const std::optional<double>& value)
{
    return value ? std::to_string(*value) : "-";
}

// Where two comparisons differ, said for the failure message; empty when they do not.
std::string differenceOf(const Comparison& a, const Comparison& b)
{
    // Sizes are compared before each loop because the loops index both sides by the same position.
    // The first difference found is returned.
    if (a.rows.size() != b.rows.size())
        return "row count";
    for (std::size_t row = 0; row < a.rows.size(); ++row) {
        const ModelResult &x = a.rows[row], &y = b.rows[row];
        std::string left, right;
        // One loop builds both strings, so the two sides are always made of the same fields in the
        // same order; the address of the result decides which string is filled.
        for (const ModelResult* result : {&x, &y}) {
            std::string& out = result == &x ? left : right;
            for (const ModelColumnInfo& column : typedColumns())
                out += shown(result->numbers[column.column]) + ",";
            for (const CellProblem& problem : result->problems)
                out += problem.reason + ";";
            for (const ModelColumnInfo& column : modelColumns()) {
                if (isComputed(column.column))
                    out += shown(computedValue(*result, column.column)) + ",";
            }
            out += std::to_string(result->preferred) + shown(result->bayesFactor) +
                   shown(result->roundingBand) +
                   (result->repeats ? std::to_string(*result->repeats) : "-");
        }
        // Rows are numbered from 1 in this message, while the preference and warning messages
        // below count from 0.
        if (left != right)
            return "row " + std::to_string(row + 1) + ": " + left + " against " + right;
    }
    if (a.preferences.size() != b.preferences.size())
        return "preference count";
    for (std::size_t i = 0; i < a.preferences.size(); ++i) {
        const Preference &x = a.preferences[i], &y = b.preferences[i];
        if (x.n != y.n || x.dataSet != y.dataSet || x.criterion != y.criterion || x.k != y.k ||
            x.row != y.row || x.model != y.model)
            return "preference " + std::to_string(i) + ": " + x.model + " against " + y.model;
    }
    if (a.dataSets != b.dataSets)
        return "data sets";
    if (a.warnings.size() != b.warnings.size())
        return "warning count " + std::to_string(a.warnings.size()) + " against " +
               std::to_string(b.warnings.size());
    for (std::size_t i = 0; i < a.warnings.size(); ++i) {
        if (a.warnings[i].kind != b.warnings[i].kind || a.warnings[i].rows != b.warnings[i].rows ||
            a.warnings[i].text != b.warnings[i].text)
            return "warning " + std::to_string(i) + ": " + a.warnings[i].text + " against " +
                   b.warnings[i].text;
    }
    return {};
}

} // namespace

// QFETCH and addColumn pass values through QVariant, which needs the type registered. The macro
// specializes a Qt template, so it has to stand outside the unnamed namespace and before the first
// addColumn<Edit>.
Q_DECLARE_METATYPE(Edit)

// The table every surface shows: its edits, their undo and redo, and what a
// view is told of each.
class TestModelSet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first to fill the table, then runs the slot of
    // the same name once for each row of it.
    void everyEditUndoesAndRedoes_data();
    void everyEditUndoesAndRedoes();
    void viewsHearOnlyWhatChanged_data();
    void viewsHearOnlyWhatChanged();
    void cleanStateAndHistory();
    void limitsAndRepeats();
    void editsCompareAsTheWholeTable();
};

void TestModelSet::everyEditUndoesAndRedoes_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("a cell") << Edit([](ModelSet& s) {
        return s.setText(3, ModelColumn::bic, "31900");
    }) << "Edit BIC";
    QTest::newRow("rows inserted") << Edit([](ModelSet& s) {
        return s.insert(2, {model("x", "5", "1"), model("x", "6", "2")}, "Paste").empty();
    }) << "Paste";
    QTest::newRow("rows apart removed") << Edit([](ModelSet& s) {
        // The indexes are unsorted, name row 1 twice and include 9, past the end of six rows. The
        // edit must still succeed, and a single undo must bring all the removed rows back.
        return s.remove({5, 0, 1, 9, 1});
    }) << "Delete rows";
    QTest::newRow("a row moved past two") << Edit([](ModelSet& s) { return s.moveBy(1, 3); })
                                          << "Move row";
    QTest::newRow("a series renamed") << Edit([](ModelSet& s) {
        return s.renameSeries("equal", "equal variances");
    }) << "Rename series";
    QTest::newRow("the unnamed data set named") << Edit([](ModelSet& s) {
        return s.renameDataSet("", "boys.dat") && s.candidates()[4].dataSet == "boys.dat";
    }) << "Rename data set";
    QTest::newRow("posteriors attached") << Edit([](ModelSet& s) {
        // The two probability columns match row 1, whose k is 2. quality is dereferenced directly,
        // so this text has to parse.
        s.attachPosteriors(1, *readPosteriors("p1,p2\n0.9,0.1\n0.2,0.8\n").quality, "z.csv");
        return true;
    }) << "Add posterior probabilities";
    QTest::newRow("every row replaced") << Edit([](ModelSet& s) {
        // Unlike replaceAll, replaceRows is an edit with its own undo text.
        return s.replaceRows({model("opened", "2", "100")}, "Open session");
    }) << "Open session";
    QTest::newRow("a calculation") << Edit([](ModelSet& s) {
        return s.addCalculated("500", "2", "9000", ".9");
    }) << "Add calculated model";
}

void TestModelSet::everyEditUndoesAndRedoes()
{
    QFETCH(Edit, edit);
    QFETCH(QString, undoText);
    ModelSet set;
    set.replaceAll(enumeration());
    const auto before = texts(set);
    QVERIFY(edit(set));
    const auto after = texts(set);
    QVERIFY(after != before);
    QCOMPARE(QString::fromStdString(set.undoText()), undoText);
    QCOMPARE(set.comparison().rows.size(), set.size());
    set.undo();
    QCOMPARE(texts(set), before);
    // replaceAll left no history, so an empty undo stack after one undo shows that the whole edit
    // was a single step, however many rows it touched.
    QVERIFY(!set.canUndo());
    QCOMPARE(QString::fromStdString(set.redoText()), undoText);
    set.redo();
    QCOMPARE(texts(set), after);
    // The comparison follows the rows both ways.
    QCOMPARE(set.comparison().rows.size(), set.size());
}

void TestModelSet::viewsHearOnlyWhatChanged_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("a cell") << Edit([](ModelSet& s) {
        // arg() fills both %1 markers, giving the same column as first and last. Only the typed
        // cell is reported this way; "compared" follows once for the results.
        return s.setText(2, ModelColumn::entropy, ".9");
    }) << QStringList{QStringLiteral("cells 2 %1-%1").arg(int(ModelColumn::entropy)), "compared"};
    // Runs of adjacent rows go at once, the last run first, so each index holds.
    QTest::newRow("rows removed") << Edit([](ModelSet& s) { return s.remove({1, 2, 4}); })
                                  << QStringList{"remove 4-4", "remove 1-2", "compared"};
    QTest::newRow("rows inserted") << Edit([](ModelSet& s) {
        // Position 99 is beyond the end, and the rows are expected at 6 and 7, after the existing
        // six.
        return s.insert(99, {model("x", "5", "1"), model("x", "6", "2")}, "Paste").empty();
    }) << QStringList{"insert 6-7", "compared"};
    // Writing the rows as ABCDEF, moving 1 before 4 gives ACDBEF, then moving 2 before 1 gives
    // ADCBEF: B and D have changed places. "before" counts positions as they are before that move.
    QTest::newRow("rows swapped") << Edit([](ModelSet& s) { return s.moveBy(3, -2); })
                                  << QStringList{"move 1 before 4", "move 2 before 1", "compared"};
    QTest::newRow("a series renamed") << Edit([](ModelSet& s) {
        return s.renameSeries("free", "free variances");
    }) << QStringList{"cells 2 0-0", "cells 4 0-0", "compared"};
    QTest::newRow("nothing changes") << Edit([](ModelSet& s) {
        // The calls are the same text again, a move off the top, a row that does not exist, an
        // unknown series and a column that refuses text. Each must return false for the lambda to
        // return true, and none may notify.
        return !s.setText(0, ModelColumn::bic, "32374") && !s.moveBy(0, -1) &&
               !s.remove({42}) && !s.renameSeries("none", "x") &&
               !s.setText(0, ModelColumn::tarnex, "1");
    }) << QStringList{};
}

void TestModelSet::viewsHearOnlyWhatChanged()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, heard);
    ModelSet set;
    set.replaceAll(enumeration());
    Recorder recorder;
    // Attached after the rows are loaded, so that loading adds nothing to what is heard.
    set.setObserver(&recorder);
    QVERIFY(edit(set));
    QStringList got;
    for (const std::string& line : recorder.heard)
        got << QString::fromStdString(line);
    QCOMPARE(got, heard);
}

// Saved, edited, undone back to the saved rows: clean again. Undone past the
// saved rows and edited anew: the saved rows are out of reach.
void TestModelSet::cleanStateAndHistory()
{
    ModelSet set;
    QVERIFY(set.isClean());
    set.replaceAll(enumeration());
    set.setText(0, ModelColumn::notes, "a");
    set.setClean();
    set.setText(0, ModelColumn::notes, "b");
    QVERIFY(!set.isClean());
    set.undo();
    QVERIFY(set.isClean());
    set.undo();
    QVERIFY(!set.isClean());
    // This edit discards the redo step that led to the saved rows. The history is again one step
    // deep, as it was at setClean, but holds "c" instead of "a", so depth alone cannot decide
    // whether the set is clean.
    set.setText(0, ModelColumn::notes, "c");
    QVERIFY(!set.isClean());
    set.undo();
    QVERIFY(!set.isClean());
    QCOMPARE(set.redoText(), std::string("Edit Notes"));
    // Bringing back the last session forgets the history.
    set.replaceAll(enumeration());
    QVERIFY(!set.canUndo() && !set.canRedo() && set.isClean());
}

void TestModelSet::limitsAndRepeats()
{
    ModelSet set;
    set.replaceAll(std::vector<Candidate>(mostModels - 1));
    // 99999 rows plus 2 would make 100001. The insert is refused whole: the size stays as it was
    // and no undo step appears. One row then fits, since the limit itself is allowed.
    QCOMPARE(set.insert(0, std::vector<Candidate>(2), "Paste"),
             std::string("The table would hold 100001 models; Tarnex keeps at most 100000 models"));
    QCOMPARE(set.size(), mostModels - 1);
    QVERIFY(!set.canUndo());
    QVERIFY(set.insert(0, std::vector<Candidate>(1), "Paste").empty());
    QCOMPARE(set.size(), mostModels);

    set.replaceAll(enumeration());
    QVERIFY(set.addCalculated("500", "2", "9000", ".9"));
    QVERIFY(!set.addCalculated("500", "2", "9000", ".9")); // the same calculation again
    // The second model differs from a row in the table only in its BIC, 31000 against 31892, which
    // is enough for it not to count as held.
    const std::vector<bool> held =
        set.held({model("equal", "3", "31892"), model("equal", "3", "31000")});
    QCOMPARE(held, (std::vector<bool>{true, false}));
}

// An edit compares only the models of the N it touches; whatever the edits,
// the table's comparison is the one of the whole table compared afresh.
void TestModelSet::editsCompareAsTheWholeTable()
{
    ModelSet set;
    std::vector<Candidate> rows = enumeration();
    for (Candidate c : enumeration()) { // another sample, with LL for the criteria on request
        c.n = "500";
        // LL falls by 10 for each class: -15010 for k 1, -15030 for k 3. The latter is also among
        // the texts tried below, so edits can produce equal values.
        c.ll = std::to_string(-15000 - 10 * std::stoi(c.k));
        rows.push_back(c);
    }
    rows.push_back(rows[1]); // the same model twice
    set.replaceAll(rows);
    set.setAskedCriteria({ModelColumn::caic, ModelColumn::nec});
    // Texts that move a row to another N, make it a repeat, a problem, or tie it.
    const std::vector<std::pair<ModelColumn, std::vector<std::string>>> pool = {
        {ModelColumn::n, {"1377", "500", "800", "x", ""}},
        {ModelColumn::k, {"1", "2", "3", "5", "2.5"}},
        {ModelColumn::bic, {"32062", "31892", "32374", "-900", "abc", ""}},
        {ModelColumn::entropy, {".8", ".747", "1.3", ""}},
        {ModelColumn::ll, {"-15000", "-15030", "-14990", ""}},
        {ModelColumn::label, {"equal", "free", ""}},
        {ModelColumn::notes, {"", "rerun"}},
        {ModelColumn::smallestClass, {"", ".04", "0"}},
        {ModelColumn::dataSet, {"", "", "rep1/d.dat", "rep2/d.dat"}},
        {ModelColumn::lmrP, {"", "0.001", "0.3", "<.001"}},
    };
    // The fixed seed makes a failing step come back when the test is run again. Unsigned
    // arithmetic wraps, and the low eight bits are dropped because they repeat soonest in a
    // generator of this kind. below must not be zero.
    std::uint32_t seed = 12345;
    const auto next = [&](std::size_t below) {
        seed = seed * 1664525u + 1013904223u;
        return std::size_t(seed >> 8) % below;
    };
    for (int step = 0; step < 600; ++step) {
        // Every seventh step, from step 6 on, undoes instead of editing, so the comparison is also
        // checked after going back.
        if (step % 7 == 6 && set.canUndo()) {
            set.undo();
        } else {
            const auto& [column, texts] = pool[next(pool.size())];
            // The result is ignored on purpose: a text equal to the present one changes nothing,
            // and the comparison must hold then too. Neither this nor its undo changes the number
            // of rows, so size() stays at 13.
            set.setText(next(set.size()), column, texts[next(texts.size())]);
        }
        // The asked criteria go into the fresh comparison as well; without them the two sides
        // would be computed from different requests.
        const std::string difference =
            differenceOf(set.comparison(), compare(set.candidates(), set.askedCriteria()));
        QVERIFY2(difference.empty(), ("step " + std::to_string(step) + ", " + difference).c_str());
        QVERIFY(set.shownColumns() == shownColumns(set.candidates(), set.comparison()));
    }
}

// No application object is created, so tests added here cannot rely on one. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp.
QTEST_APPLESS_MAIN(TestModelSet)
#include "tst_modelset.moc"
