#pragma once

#include "modelset.h"

// The kinds of edit of a ModelSet, one small class each, each holding only
// what it changes.

class SetText : public ModelEdit
{
public:
    SetText(std::size_t row, ModelColumn column, std::string before, std::string after);
    void apply(ModelRows& rows) const override;
    void revert(ModelRows& rows) const override;

private:
    std::size_t row_;
    ModelColumn column_;
    std::string before_, after_;
};

class InsertRows : public ModelEdit
{
public:
    InsertRows(std::string what, std::size_t at, std::vector<Candidate> rows);
    void apply(ModelRows& rows) const override;
    void revert(ModelRows& rows) const override;

private:
    std::size_t at_;
    std::vector<Candidate> rows_;
};

class RemoveRows : public ModelEdit
{
public:
    // rows ascending, removed the candidates they hold
    RemoveRows(std::vector<std::size_t> rows, std::vector<Candidate> removed);
    void apply(ModelRows& rows) const override;
    void revert(ModelRows& rows) const override;

private:
    std::vector<std::size_t> rows_;
    std::vector<Candidate> removed_;
};

class SwapRows : public ModelEdit
{
public:
    SwapRows(std::size_t a, std::size_t b);
    void apply(ModelRows& rows) const override;
    void revert(ModelRows& rows) const override;

private:
    std::size_t a_, b_;
};

// One text given another in every row that has it: a series' label, a data set.
class RenameAll : public ModelEdit
{
public:
    RenameAll(std::string what, ModelColumn column, std::vector<std::size_t> rows,
              std::string from, std::string to);
    void apply(ModelRows& rows) const override;
    void revert(ModelRows& rows) const override;

private:
    ModelColumn column_;
    std::vector<std::size_t> rows_;
    std::string from_, to_;
};

class ReplaceRow : public ModelEdit
{
public:
    ReplaceRow(std::string what, std::size_t row, Candidate before, Candidate after);
    void apply(ModelRows& rows) const override;
    void revert(ModelRows& rows) const override;

private:
    std::size_t row_;
    Candidate before_, after_;
};

// Opening a session changes every row: the one edit that keeps a whole table,
// the one not in the table at the time (so a large session is held once, not
// twice).
class ReplaceAllRows : public ModelEdit
{
public:
    ReplaceAllRows(std::string what, std::vector<Candidate> after);
    void apply(ModelRows& rows) const override;
    void revert(ModelRows& rows) const override;

private:
    mutable std::vector<Candidate> other_; // after when not applied, before when applied
};
