#pragma once

#include "candidate.h"
#include "comparison.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Told of every change of a ModelSet's rows, before and after, so that a view
// (the desktop's grid, the page) can keep its selection and redraw only what
// changed. Indices are those of the rows at the moment of the call.
class ModelSetObserver
{
public:
    virtual ~ModelSetObserver() = default;
    virtual void rowsAboutToBeInserted(std::size_t first, std::size_t last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowsAboutToBeRemoved(std::size_t first, std::size_t last) = 0;
    virtual void rowsRemoved() = 0;
    // Row `from` moves to stand before the row now at `before` (as Qt counts it).
    virtual void rowAboutToMove(std::size_t from, std::size_t before) = 0;
    virtual void rowMoved() = 0;
    virtual void cellsChanged(std::size_t row, ModelColumn first, ModelColumn last) = 0;
    virtual void aboutToReset() = 0;
    virtual void reset() = 0;
    // After every change: the comparison is new, and any computed cell may differ.
    virtual void compared() = 0;
};

// The rows as they are, with edits that tell the observer: what the commands
// of ModelSet are made of. Not undoable by itself.
class ModelRows
{
public:
    const std::vector<Candidate>& rows() const { return rows_; }
    void setObserver(ModelSetObserver* observer) { observer_ = observer; }

    void insert(std::size_t at, const std::vector<Candidate>& rows);
    void remove(const std::vector<std::size_t>& rows); // ascending
    void insertAt(const std::vector<std::size_t>& rows,
                  const std::vector<Candidate>& candidates); // ascending, as removed
    void swap(std::size_t a, std::size_t b);
    void setText(std::size_t row, ModelColumn column, const std::string& text);
    // The same text in a text column (label, data set) of each of the rows.
    void setTexts(const std::vector<std::size_t>& rows, ModelColumn column, const std::string& text);
    void setRow(std::size_t row, const Candidate& candidate);
    void setAll(std::vector<Candidate> rows);
    void swapAll(std::vector<Candidate>& rows); // the rows and these trade places

    // The rows whose texts changed since the last call, or nothing when rows
    // were added, removed or moved (then every row counts as changed).
    std::optional<std::vector<std::size_t>> takeChanged();

private:
    void changed(std::size_t row);
    void reordered() { changed_.reset(); }

    std::vector<Candidate> rows_;
    ModelSetObserver* observer_ = nullptr;
    std::optional<std::vector<std::size_t>> changed_; // none: the rows were reordered
};

// One undoable edit of the rows, holding only what it changes.
class ModelEdit
{
public:
    explicit ModelEdit(std::string text) : text_(std::move(text)) {}
    virtual ~ModelEdit() = default;
    virtual void apply(ModelRows& rows) const = 0;
    virtual void revert(ModelRows& rows) const = 0;
    // "Edit BIC", "Delete rows", ...: what Undo and Redo name.
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The table of candidate models that every surface shows: the rows, every edit
// as an undoable step, the limit of mostModels, and the comparison, recomputed
// after each change. Qt-free, so the desktop and the page drive the same one.
class ModelSet
{
public:
    ModelSet() = default;
    ModelSet(const ModelSet&) = delete;
    ModelSet& operator=(const ModelSet&) = delete;

    const std::vector<Candidate>& candidates() const { return rows_.rows(); }
    std::size_t size() const { return rows_.rows().size(); }
    const Comparison& comparison() const { return comparing_.result(); }
    // The columns the grid shows (shownColumns of report.h), without looking
    // through the rows.
    std::vector<ModelColumn> shownColumns() const;
    const std::vector<Criterion>& askedCriteria() const { return asked_; }
    void setAskedCriteria(std::vector<Criterion> asked);
    void setObserver(ModelSetObserver* observer);

    // Each edit below is one undoable step, and does nothing (returning false)
    // where it would change nothing or names no row.
    bool setText(std::size_t row, ModelColumn column, const std::string& text);
    // Refused, with the reason, when the table would hold more than mostModels.
    std::string insert(std::size_t at, std::vector<Candidate> rows, const std::string& what);
    bool remove(std::vector<std::size_t> rows);
    bool moveBy(std::size_t row, int by);
    // Gives every row labelled `from` the label `to`: the outputs of one
    // enumeration are one series.
    bool renameSeries(const std::string& from, const std::string& to);
    // Every model of one data set given another data set's name, in one step.
    bool renameDataSet(const std::string& from, const std::string& to);
    // Gives the model of a row its posterior figures; returns the warning of
    // attachClassQuality when they cannot be of that model.
    std::string attachPosteriors(std::size_t row, const ClassQuality& quality,
                                 const std::string& source);
    // Every row at once, as opening a session does.
    bool replaceRows(std::vector<Candidate> rows, const std::string& what);
    // A calculation of the main window; the same four texts again add nothing.
    bool addCalculated(const std::string& n, const std::string& k, const std::string& bic,
                       const std::string& entropy);
    // Every row, as bringing back the last session does: not undoable, and the
    // history is forgotten.
    void replaceAll(std::vector<Candidate> rows);

    // Which of these candidates the table already holds (alreadyHeld).
    std::vector<bool> held(const std::vector<Candidate>& candidates) const;
    // Why these many more rows cannot be added (tooManyModels), or nothing.
    std::string roomFor(std::size_t adding) const { return tooManyModels(size(), adding); }
    // The same as the user is told it when models are refused, or nothing.
    std::string refusal(std::size_t adding) const
    {
        const std::string full = roomFor(adding);
        return full.empty() ? full : full + ", so none of these were added.";
    }

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < history_.size(); }
    std::string undoText() const { return canUndo() ? history_[done_ - 1]->text() : ""; }
    std::string redoText() const { return canRedo() ? history_[done_]->text() : ""; }
    void undo();
    void redo();
    void clearHistory();
    // Whether the rows are as they were when setClean was last called.
    bool isClean() const { return clean_ && *clean_ == done_; }
    void setClean() { clean_ = done_; }

private:
    void push(std::unique_ptr<ModelEdit> edit);
    bool renameAll(ModelColumn column, const char* what, const std::string& from,
                   const std::string& to);
    // The comparison after a change: of the rows that changed, or whole.
    void recompute(bool whole = false);

    ModelRows rows_;
    ModelSetObserver* observer_ = nullptr;
    LiveComparison comparing_;
    std::vector<Criterion> asked_;
    std::vector<std::unique_ptr<ModelEdit>> history_;
    std::size_t done_ = 0;              // the edits of history_ in effect
    std::optional<std::size_t> clean_ = 0; // none once the clean state was undone past and lost
};
