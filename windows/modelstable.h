#pragma once

#include "candidate.h"
#include "columns.h"
#include "comparison.h"
#include "modelset.h"

#include <QAbstractTableModel>

#include <vector>

// The candidate models of the Models window as a Qt table model over the
// core's ModelSet: the columns the user types, then the columns the comparison
// computes. Every change is an undoable step of the set; the rows' own signals
// keep the views' selection and current row. The window and the main window's
// Calculate share the one table of their workspace (workspace.h).
class ModelsTable : public QAbstractTableModel, private ModelSetObserver
{
    Q_OBJECT

public:
    // The grid shows the columns of columns.h, in their order.
    static constexpr int section(ModelColumn column) { return int(column); }
    static constexpr int columnTotal = modelColumnCount;
    // A cell's number at full precision, as read or computed, for sorting (Qt::UserRole).
    static constexpr int numberRole = Qt::UserRole;

    explicit ModelsTable(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The core's table this model shows; a change made to it directly is shown too.
    ModelSet& models() { return set_; }
    const std::vector<Candidate>& candidates() const { return set_.candidates(); }
    const Comparison& comparison() const { return set_.comparison(); }
    std::vector<ModelColumn> shownColumns() const { return set_.shownColumns(); }
    // The criteria on request that are computed (criteriaOnRequest()); the
    // choice is kept in the settings.
    const std::vector<Criterion>& askedCriteria() const { return set_.askedCriteria(); }
    void setAskedCriteria(std::vector<Criterion> asked);

    bool canUndo() const { return set_.canUndo(); }
    void undo() { set_.undo(); }
    void redo() { set_.redo(); }

    // A successful calculation of the main window; the same four texts again add nothing.
    void addCalculated(const QString& n, const QString& k, const QString& bic,
                       const QString& entropy);
    // Undoable edits of the whole rows. Adding more than the table holds adds
    // nothing and says why.
    QString insertCandidates(int at, const std::vector<Candidate>& candidates, const QString& what);
    void removeRowsAt(const std::vector<int>& rows);
    void moveRowBy(int row, int by);
    // Gives every row labelled `from` the label `to`, as one undoable step:
    // the outputs of one enumeration are one series.
    void renameSeries(const std::string& from, const QString& to);
    void renameDataSet(const std::string& from, const QString& to);
    // Replaces every row, as bringing back the last session does; not undoable.
    void replaceAll(std::vector<Candidate> candidates);
    // Replaces every row as one undoable step, as opening a session file does.
    void replaceRows(std::vector<Candidate> candidates, const QString& what);
    // Why these many more rows cannot be added, as the user is told, or nothing
    // (ModelSet::refusal).
    QString refusal(std::size_t adding) const;
    // True when every model is in the session file last saved or opened (or
    // there is none); false once the table changes after it.
    bool isSaved() const { return set_.size() == 0 || (inFile_ && set_.isClean()); }
    // Gives the model of a row its posterior figures (and, where they know it more
    // narrowly, its entropy), as one undoable step. Returns a warning when the
    // posteriors cannot be of that model.
    QString attachPosteriors(int row, const ClassQuality& quality, const QString& source);
    void markSaved();

    // The text of a column's header without its notes, for exports.
    static QString columnName(int column);

signals:
    // After every change of the rows, for saving and redrawing.
    void changed();

private:
    void rowsAboutToBeInserted(std::size_t first, std::size_t last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(std::size_t first, std::size_t last) override;
    void rowsRemoved() override;
    void rowAboutToMove(std::size_t from, std::size_t before) override;
    void rowMoved() override;
    void cellsChanged(std::size_t row, ModelColumn first, ModelColumn last) override;
    void aboutToReset() override;
    void reset() override;
    void compared() override;

    QString typedText(int row, int column) const;
    QVariant computed(int row, int column) const;

    ModelSet set_;
    bool inFile_ = false; // the rows were last saved to or opened from a file
};
