/*
 * Keeps the rows, their undo history and their comparison in step. A ModelSet method checks its
 * input and wraps the change in a ModelEdit; push applies it through ModelRows, which tells the
 * observer and notes which rows changed, and recompute then uses that note to compare a few rows
 * or all. Undo and redo take the same path with edits already in the history. The history counts
 * on the rows changing through its edits alone, so replaceAll, which goes round it, clears it
 * first.
 */
#include "modelset.h"

#include "columns.h"
#include "modeledits.h"
#include "report.h"

#include <algorithm>
#include <utility>

void ModelRows::insert(std::size_t at, const std::vector<Candidate>& rows)
{
    // Without this, the last index reported below would come before the first.
    if (rows.empty())
        return;
    if (observer_)
        observer_->rowsAboutToBeInserted(at, at + rows.size() - 1);
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), rows.begin(), rows.end());
    reordered();
    if (observer_)
        observer_->rowsInserted();
}

void ModelRows::remove(const std::vector<std::size_t>& rows)
{
    // From the last run of adjacent rows to the first, so that each index holds.
    for (std::size_t end = rows.size(); end > 0;) {
        // Rows 1, 2, 5 go as two runs: 5 first, then 1 to 2, whose indices the first erase left
        // alone. A duplicate would break a run and erase a wrong row.
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin])
            --begin;
        if (observer_)
            observer_->rowsAboutToBeRemoved(rows[begin], rows[end - 1]);
        rows_.erase(rows_.begin() + std::ptrdiff_t(rows[begin]),
                    rows_.begin() + std::ptrdiff_t(rows[end - 1]) + 1);
        reordered();
        if (observer_)
            observer_->rowsRemoved();
        end = begin;
    }
}

void ModelRows::insertAt(const std::vector<std::size_t>& rows,
                         const std::vector<Candidate>& candidates)
{
    // Each index is the row's final place, so lower ones must be in first: for 1, 2, 5, the insert
    // at 5 counts on 1 and 2 being back.
    for (std::size_t i = 0; i < rows.size(); ++i)
        insert(rows[i], {candidates[i]});
}

void ModelRows::swap(std::size_t a, std::size_t b)
{
    if (a > b)
        std::swap(a, b);
    reordered();
    // Row a goes below row b, and b up to where a was: a view's selection follows each.
    if (observer_)
        observer_->rowAboutToMove(a, b + 1);
    std::rotate(rows_.begin() + std::ptrdiff_t(a), rows_.begin() + std::ptrdiff_t(a) + 1,
                rows_.begin() + std::ptrdiff_t(b) + 1);
    if (observer_)
        observer_->rowMoved();
    // With p q r s and rows 1 and 3, the first move gives p r s q, and this one lifts s from 2 to
    // 1: p s r q. Neighbours are already exchanged by the first move.
    if (b > a + 1) {
        if (observer_)
            observer_->rowAboutToMove(b - 1, a);
        std::rotate(rows_.begin() + std::ptrdiff_t(a), rows_.begin() + std::ptrdiff_t(b) - 1,
                    rows_.begin() + std::ptrdiff_t(b));
        if (observer_)
            observer_->rowMoved();
    }
}

void ModelRows::setText(std::size_t row, ModelColumn column, const std::string& text)
{
    rows_[row].*columnInfo(column).field = text;
    changed(row);
    if (observer_)
        observer_->cellsChanged(row, column, column);
}

void ModelRows::setTexts(const std::vector<std::size_t>& rows, ModelColumn column,
                         const std::string& text)
{
    for (const std::size_t row : rows) {
        rows_[row].*columnInfo(column).field = text;
        changed(row);
        if (observer_)
            observer_->cellsChanged(row, column, column);
    }
}

void ModelRows::setRow(std::size_t row, const Candidate& candidate)
{
    rows_[row] = candidate;
    changed(row);
    if (observer_)
        observer_->cellsChanged(row, ModelColumn::label, ModelColumn::notes);
}

void ModelRows::swapAll(std::vector<Candidate>& rows)
{
    if (observer_)
        observer_->aboutToReset();
    rows_.swap(rows);
    reordered();
    if (observer_)
        observer_->reset();
}

void ModelRows::setAll(std::vector<Candidate> rows)
{
    swapAll(rows);
}

void ModelRows::changed(std::size_t row)
{
    // After a reorder there is no list to add to, and none is needed, as every row will be
    // compared.
    if (changed_)
        changed_->push_back(row);
}

std::optional<std::vector<std::size_t>> ModelRows::takeChanged()
{
    // Leaves an empty list behind, so that tracking of single rows starts afresh after each
    // comparison.
    return std::exchange(changed_, std::vector<std::size_t>{});
}

std::vector<ModelColumn> ModelSet::shownColumns() const
{
    // Asks the comparison, so the answer is as of the last recompute.
    return ::shownColumns([this](ModelColumn column) { return comparing_.anyHas(column); });
}

void ModelSet::setObserver(ModelSetObserver* observer)
{
    // The rows report their own changes, and this class reports compared(). The pointer is not
    // owned.
    observer_ = observer;
    rows_.setObserver(observer);
}

void ModelSet::setAskedCriteria(std::vector<Criterion> asked)
{
    asked_ = std::move(asked);
    // Whole, because only compareAll is given the asked criteria; no row has changed.
    recompute(true);
}

void ModelSet::recompute(bool whole)
{
    // An edit of some cells compares only the models of their N again.
    if (const std::optional<std::vector<std::size_t>> changed = rows_.takeChanged();
        changed && !whole)
        comparing_.rowsChanged(rows_.rows(), *changed);
    else
        comparing_.compareAll(rows_.rows(), asked_);
    if (observer_)
        observer_->compared();
}

void ModelSet::push(std::unique_ptr<ModelEdit> edit)
{
    // A new edit after an undo drops the undone ones. With three edits, clean at 3 and two undone,
    // done_ is 1, so the clean state goes too.
    history_.resize(done_);
    if (clean_ && *clean_ > done_)
        clean_.reset(); // the clean rows were undone and are now out of reach
    edit->apply(rows_);
    history_.push_back(std::move(edit));
    ++done_;
    recompute();
}

void ModelSet::undo()
{
    if (!canUndo())
        return;
    history_[--done_]->revert(rows_);
    recompute();
}

void ModelSet::redo()
{
    if (!canRedo())
        return;
    history_[done_++]->apply(rows_);
    recompute();
}

void ModelSet::clearHistory()
{
    history_.clear();
    done_ = 0;
    // The rows as they stand now count as clean.
    clean_ = 0;
}

bool ModelSet::setText(std::size_t row, ModelColumn column, const std::string& text)
{
    if (row >= size() || isComputed(column))
        return false;
    const std::string& before = candidates()[row].*columnInfo(column).field;
    if (before == text)
        return false;
    // The edit takes its own copy of before, which refers to the very text that apply overwrites.
    push(std::make_unique<SetText>(row, column, before, text));
    return true;
}

std::string ModelSet::insert(std::size_t at, std::vector<Candidate> rows, const std::string& what)
{
    if (std::string full = roomFor(rows.size()); !full.empty())
        return full;
    // A position past the end appends. An empty batch succeeds without leaving an undo step.
    if (!rows.empty())
        push(std::make_unique<InsertRows>(what, std::min(at, size()), std::move(rows)));
    return {};
}

bool ModelSet::remove(std::vector<std::size_t> rows)
{
    // ModelRows::remove needs ascending, distinct, existing rows: of six rows, a request for 5, 2,
    // 2, 9 becomes 2, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](std::size_t row) { return row >= size(); });
    if (rows.empty())
        return false;
    std::vector<Candidate> removed;
    for (const std::size_t row : rows)
        removed.push_back(candidates()[row]);
    push(std::make_unique<RemoveRows>(std::move(rows), std::move(removed)));
    return true;
}

bool ModelSet::moveBy(std::size_t row, int by)
{
    // Signed, so that row 0 moved by -1 gives -1 and is refused before the cast. The two rows
    // trade places; with by 2, the row between them stays.
    const auto to = std::ptrdiff_t(row) + by;
    if (row >= size() || to < 0 || std::size_t(to) >= size() || by == 0)
        return false;
    push(std::make_unique<SwapRows>(row, std::size_t(to)));
    return true;
}

bool ModelSet::renameSeries(const std::string& from, const std::string& to)
{
    return renameAll(ModelColumn::label, "Rename series", from, to);
}

bool ModelSet::renameDataSet(const std::string& from, const std::string& to)
{
    return renameAll(ModelColumn::dataSet, "Rename data set", from, to);
}

bool ModelSet::renameAll(ModelColumn column, const char* what, const std::string& from,
                         const std::string& to)
{
    std::vector<std::size_t> members;
    for (std::size_t row = 0; row < size(); ++row) {
        if (candidates()[row].*columnInfo(column).field == from)
            members.push_back(row);
    }
    if (members.empty() || from == to)
        return false;
    push(std::make_unique<RenameAll>(what, column, std::move(members), from, to));
    return true;
}

std::string ModelSet::attachPosteriors(std::size_t row, const ClassQuality& quality,
                                       const std::string& source)
{
    if (row >= size())
        return {};
    // Works on a copy, so the row changes only through the undoable edit, which is pushed whatever
    // the warning says.
    Candidate after = candidates()[row];
    std::string warning = attachClassQuality(after, quality, source);
    push(std::make_unique<ReplaceRow>("Add posterior probabilities", row, candidates()[row],
                                      std::move(after)));
    return warning;
}

bool ModelSet::replaceRows(std::vector<Candidate> rows, const std::string& what)
{
    if (rows.size() > mostModels)
        return false;
    push(std::make_unique<ReplaceAllRows>(what, std::move(rows)));
    return true;
}

bool ModelSet::addCalculated(const std::string& n, const std::string& k, const std::string& bic,
                             const std::string& entropy)
{
    // Compared as texts, so "100" and "100.0" count as different.
    const bool known = std::any_of(candidates().begin(), candidates().end(), [&](const Candidate& c) {
        return c.n == n && c.k == k && c.bic == bic && c.entropy == entropy;
    });
    if (known)
        return false;
    Candidate row;
    row.n = n;
    row.k = k;
    row.bic = bic;
    row.entropy = entropy;
    row.source = "calculated";
    // False also when the table is full, since insert then returns its reason.
    return insert(size(), {row}, "Add calculated model").empty();
}

void ModelSet::replaceAll(std::vector<Candidate> rows)
{
    clearHistory();
    rows_.setAll(std::move(rows));
    // setAll counts as a reorder, so this compares every row without being told to.
    recompute();
}

std::vector<bool> ModelSet::held(const std::vector<Candidate>& candidates) const
{
    return alreadyHeld(this->candidates(), candidates);
}
