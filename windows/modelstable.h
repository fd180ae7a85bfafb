#pragma once

#include "candidate.h"
#include "columns.h"
#include "comparison.h"

#include <QAbstractTableModel>
#include <QUndoStack>

#include <functional>
#include <vector>

// The candidate models of the Models window as a table: the columns the user
// types, then the columns the comparison computes. Every change goes through the
// undo stack and recomputes the comparison; the window and the main window's
// Calculate share the one table of the process (modelsTable(), autosave.h).
class ModelsTable : public QAbstractTableModel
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

    const std::vector<Candidate>& candidates() const { return rows_; }
    const Comparison& comparison() const { return comparison_; }
    // The criteria on request that are computed (criteriaOnRequest()); the
    // choice is kept in the settings.
    const std::vector<Criterion>& askedCriteria() const { return asked_; }
    void setAskedCriteria(std::vector<Criterion> asked);
    QUndoStack* undoStack() { return &undo_; }

    // A successful calculation of the main window; the same four texts again add nothing.
    void addCalculated(const QString& n, const QString& k, const QString& bic,
                       const QString& entropy);
    // Undoable edits of the whole rows.
    void insertCandidates(int at, const std::vector<Candidate>& candidates, const QString& what);
    void removeRowsAt(std::vector<int> rows);
    void moveRowBy(int row, int by);
    // Gives every row labelled `from` the label `to`, as one undoable step:
    // the outputs of one enumeration are one series.
    void renameSeries(const std::string& from, const QString& to);
    // Replaces every row, as bringing back the last session does; not undoable.
    void replaceAll(std::vector<Candidate> candidates);
    // Replaces every row as one undoable step, as opening a session file does.
    void replaceRows(std::vector<Candidate> candidates, const QString& what);
    // True when every model is in the session file last saved or opened (or
    // there is none); false once the table changes after it.
    bool isSaved() const { return rows_.empty() || (inFile_ && undo_.isClean()); }
    // Gives the model of a row its posterior figures (and, where they know it more
    // narrowly, its entropy), as one step of the undo stack. Returns a warning
    // when the posteriors cannot be of that model.
    QString attachPosteriors(int row, const ClassQuality& quality, const QString& source);
    void markSaved();

    // The text of a column's header without its notes, for exports.
    static QString columnName(int column);

signals:
    // After every change of the rows, for saving and redrawing.
    void changed();

private:
    // The edits the undo commands make, each with the model's own signals, so
    // that the views keep their selection and current row.
    void insertRowsNow(std::size_t at, const std::vector<Candidate>& rows);
    void removeRowsNow(const std::vector<std::size_t>& rows); // ascending
    void insertRowsAtNow(const std::vector<std::size_t>& rows,
                         const std::vector<Candidate>& candidates); // ascending, as removed
    void swapRowsNow(std::size_t a, std::size_t b);
    void setLabelsNow(const std::vector<std::size_t>& rows, const std::string& label);
    void setRowNow(std::size_t row, const Candidate& candidate);
    void setRows(std::vector<Candidate> rows);
    void setCell(int row, int column, const QString& text);
    QString typedText(int row, int column) const;
    QVariant computed(int row, int column) const;
    void recompute();

    std::vector<Candidate> rows_;
    Comparison comparison_;
    std::vector<Criterion> asked_;
    QUndoStack undo_;
    bool inFile_ = false; // the rows were last saved to or opened from a file
};
