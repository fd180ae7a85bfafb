/*
 * Each edit runs both ways: apply makes its change on the ModelRows passed in, and revert puts
 * back what was there. Edits remember rows by index, so they fit only the row order they were made
 * for; ModelSet keeps to this by applying and reverting its history strictly in order. Storing the
 * rows and telling the observer are left to ModelRows.
 */
#include "modeledits.h"

#include "columns.h"

SetText::SetText(std::size_t row, ModelColumn column, std::string before, std::string after)
    : ModelEdit("Edit " + std::string(columnInfo(column).name)), row_(row), column_(column),
      before_(std::move(before)), after_(std::move(after))
{
}

void SetText::apply(ModelRows& rows) const
{
    rows.setText(row_, column_, after_);
}

void SetText::revert(ModelRows& rows) const
{
    rows.setText(row_, column_, before_);
}

InsertRows::InsertRows(std::string what, std::size_t at, std::vector<Candidate> rows)
    : ModelEdit(std::move(what)), at_(at), rows_(std::move(rows))
{
}

void InsertRows::apply(ModelRows& rows) const
{
    rows.insert(at_, rows_);
}

void InsertRows::revert(ModelRows& rows) const
{
    // The rows went in as one block: at_ 4 with three rows gives 4, 5, 6, ascending as remove
    // needs.
    std::vector<std::size_t> inserted(rows_.size());
    for (std::size_t i = 0; i < inserted.size(); ++i)
        inserted[i] = at_ + i;
    rows.remove(inserted);
}

// The base is initialised first, so rows.size() is read before rows is moved from.
RemoveRows::RemoveRows(std::vector<std::size_t> rows, std::vector<Candidate> removed)
    : ModelEdit(rows.size() == 1 ? "Delete row" : "Delete rows"), rows_(std::move(rows)),
      removed_(std::move(removed))
{
}

void RemoveRows::apply(ModelRows& rows) const
{
    rows.remove(rows_);
}

void RemoveRows::revert(ModelRows& rows) const
{
    rows.insertAt(rows_, removed_);
}

SwapRows::SwapRows(std::size_t a, std::size_t b) : ModelEdit("Move row"), a_(a), b_(b) {}

void SwapRows::apply(ModelRows& rows) const
{
    rows.swap(a_, b_);
}

void SwapRows::revert(ModelRows& rows) const
{
    rows.swap(a_, b_);
}

RenameAll::RenameAll(std::string what, ModelColumn column, std::vector<std::size_t> rows,
                     std::string from, std::string to)
    : ModelEdit(std::move(what)), column_(column), rows_(std::move(rows)), from_(std::move(from)),
      to_(std::move(to))
{
}

void RenameAll::apply(ModelRows& rows) const
{
    rows.setTexts(rows_, column_, to_);
}

void RenameAll::revert(ModelRows& rows) const
{
    // With labels A, B, A and A renamed to B, rows_ is 0 and 2, so row 1 keeps its own B.
    rows.setTexts(rows_, column_, from_);
}

ReplaceRow::ReplaceRow(std::string what, std::size_t row, Candidate before, Candidate after)
    : ModelEdit(std::move(what)), row_(row), before_(std::move(before)), after_(std::move(after))
{
}

void ReplaceRow::apply(ModelRows& rows) const
{
    rows.setRow(row_, after_);
}

void ReplaceRow::revert(ModelRows& rows) const
{
    rows.setRow(row_, before_);
}

ReplaceAllRows::ReplaceAllRows(std::string what, std::vector<Candidate> after)
    : ModelEdit(std::move(what)), other_(std::move(after))
{
}

void ReplaceAllRows::apply(ModelRows& rows) const
{
    // The outgoing rows land in other_, so apply and revert are the same exchange and must
    // alternate.
    rows.swapAll(other_);
}

void ReplaceAllRows::revert(ModelRows& rows) const
{
    rows.swapAll(other_);
}
