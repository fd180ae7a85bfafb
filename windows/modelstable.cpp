#include "modelstable.h"

#include "columns.h"

#include <QBrush>
#include <QFont>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const ModelColumnInfo& info(int column)
{
    return columnInfo(ModelColumn(column));
}

} // namespace

// An edit of the rows as one undoable step, holding only what it changes: the
// rows it inserts or removes, the two it swaps. Undo and redo apply it to the
// table as it then is.
class EditCommand : public QUndoCommand
{
public:
    using Edit = std::function<void(std::vector<Candidate>&)>;
    EditCommand(ModelsTable* table, const QString& text, Edit redo, Edit undo)
        : QUndoCommand(text), table_(table), redo_(std::move(redo)), undo_(std::move(undo))
    {
    }
    void redo() override
    {
        if (table_)
            table_->editRows(redo_);
    }
    void undo() override
    {
        if (table_)
            table_->editRows(undo_);
    }

private:
    QPointer<ModelsTable> table_;
    Edit redo_, undo_;
};

class CellCommand : public QUndoCommand
{
public:
    CellCommand(ModelsTable* table, int row, int column, QString before, QString after)
        : QUndoCommand(QStringLiteral("Edit %1").arg(ModelsTable::columnName(column))),
          table_(table), row_(row), column_(column), before_(std::move(before)),
          after_(std::move(after))
    {
    }
    void redo() override
    {
        if (table_)
            table_->setCell(row_, column_, after_);
    }
    void undo() override
    {
        if (table_)
            table_->setCell(row_, column_, before_);
    }

private:
    QPointer<ModelsTable> table_;
    int row_, column_;
    QString before_, after_;
};

ModelsTable::ModelsTable(QObject* parent) : QAbstractTableModel(parent) {}

int ModelsTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ModelsTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnTotal);
}

QString ModelsTable::columnName(int column)
{
    return QString::fromUtf8(info(column).name);
}

QString ModelsTable::cellText(int row, int column) const
{
    return QString::fromStdString(rows_[std::size_t(row)].*info(column).field);
}

QVariant ModelsTable::computed(int row, int column) const
{
    const std::optional<double> value =
        computedValue(comparison_.rows[std::size_t(row)], ModelColumn(column));
    return value ? QVariant(*value) : QVariant();
}

QVariant ModelsTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    const ModelResult& result = comparison_.rows[std::size_t(row)];
    const auto problem = [&]() -> const CellProblem* {
        for (const CellProblem& p : result.problems) {
            if (section(p.column) == column)
                return &p;
        }
        return nullptr;
    }();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (!isComputed(column))
            return cellText(row, column);
        const QVariant value = computed(row, column);
        if (!value.isValid() || role == Qt::EditRole)
            return value.isValid() ? value : QVariant(QString());
        if (column == section(ModelColumn::rank) && result.preferred)
            return QStringLiteral("1 \u2605 preferred");
        return QString::fromStdString(printedValue(ModelColumn(column), value.toDouble()));
    }
    case numberRole:
        return isComputed(column) ? computed(row, column) : QVariant(cellText(row, column));
    case Qt::ToolTipRole:
        if (problem)
            return QString::fromStdString(problem->reason);
        if (column == section(ModelColumn::label)) {
            const Candidate& candidate = rows_[std::size_t(row)];
            QStringList lines;
            if (!candidate.source.empty())
                lines << QStringLiteral("From: %1").arg(QString::fromStdString(candidate.source));
            for (const std::string& conversion : candidate.conversions)
                lines << QStringLiteral("Converted: %1").arg(QString::fromStdString(conversion));
            if (!lines.isEmpty())
                return lines.join(QLatin1Char('\n'));
        }
        return {};
    case Qt::BackgroundRole:
        if (problem)
            return QBrush(QColor(255, 205, 205));
        if (result.preferred)
            return QBrush(QColor(214, 240, 214));
        return {};
    case Qt::FontRole: {
        // The best value of each criterion within its N is bold.
        if (!isBest(comparison_, std::size_t(row), ModelColumn(column)))
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::TextAlignmentRole:
        return columnInfo(ModelColumn(column)).kind == ColumnKind::text ? QVariant()
                                                  : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::AccessibleDescriptionRole:
        if (problem)
            return QString::fromStdString(problem->reason);
        return result.preferred ? QStringLiteral("preferred model") : QVariant();
    }
    return {};
}

QVariant ModelsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnTotal)
        return {};
    if (role == Qt::DisplayRole)
        return isCriterion(section) ? columnName(section) + QStringLiteral("\nsmaller is better")
                                    : columnName(section);
    if (role == Qt::ToolTipRole) {
        QString tip = QString::fromUtf8(info(section).description) + QLatin1Char('.');
        if (isCriterion(section))
            tip += QStringLiteral(" Smaller is better.");
        return tip +
               QStringLiteral("\nClick to sort: \u25b2 smallest first, \u25bc largest first.");
    }
    return {};
}

Qt::ItemFlags ModelsTable::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isComputed(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ModelsTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || isComputed(index.column()))
        return false;
    const QString before = cellText(index.row(), index.column());
    const QString after = value.toString();
    if (before == after)
        return false;
    undo_.push(new CellCommand(this, index.row(), index.column(), before, after));
    return true;
}

void ModelsTable::setCell(int row, int column, const QString& text)
{
    if (row >= rowCount())
        return;
    rows_[std::size_t(row)].*info(column).field = text.toStdString();
    recompute();
    // Any cell can change every computed cell of the rows of its N.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnTotal - 1));
    emit changed();
}

void ModelsTable::editRows(const std::function<void(std::vector<Candidate>&)>& edit)
{
    beginResetModel();
    edit(rows_);
    recompute();
    endResetModel();
    emit changed();
}

void ModelsTable::setRows(std::vector<Candidate> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    recompute();
    endResetModel();
    emit changed();
}

void ModelsTable::recompute()
{
    comparison_ = compare(rows_);
}

void ModelsTable::addCalculated(const QString& n, const QString& k, const QString& bic,
                                const QString& entropy)
{
    Candidate row;
    row.n = n.toStdString();
    row.k = k.toStdString();
    row.bic = bic.toStdString();
    row.entropy = entropy.toStdString();
    row.source = "calculated";
    const bool known = std::any_of(rows_.begin(), rows_.end(), [&](const Candidate& c) {
        return c.n == row.n && c.k == row.k && c.bic == row.bic && c.entropy == row.entropy;
    });
    if (!known)
        insertCandidates(rowCount(), {row}, QStringLiteral("Add calculated model"));
}

void ModelsTable::insertCandidates(int at, const std::vector<Candidate>& candidates,
                                   const QString& what)
{
    at = std::clamp(at, 0, rowCount());
    const auto first = std::ptrdiff_t(at);
    const auto count = std::ptrdiff_t(candidates.size());
    undo_.push(new EditCommand(
        this, what,
        [first, candidates](std::vector<Candidate>& rows) {
            rows.insert(rows.begin() + first, candidates.begin(), candidates.end());
        },
        [first, count](std::vector<Candidate>& rows) {
            rows.erase(rows.begin() + first, rows.begin() + first + count);
        }));
}

void ModelsTable::removeRowsAt(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= rowCount(); }),
               rows.end());
    if (rows.empty())
        return;
    std::vector<Candidate> removed;
    for (const int row : rows)
        removed.push_back(rows_[std::size_t(row)]);
    undo_.push(new EditCommand(
        this, rows.size() == 1 ? QStringLiteral("Delete row") : QStringLiteral("Delete rows"),
        [rows](std::vector<Candidate>& table) {
            for (auto row = rows.rbegin(); row != rows.rend(); ++row)
                table.erase(table.begin() + *row);
        },
        [rows, removed](std::vector<Candidate>& table) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                table.insert(table.begin() + rows[i], removed[i]);
        }));
}

void ModelsTable::moveRowBy(int row, int by)
{
    const int to = row + by;
    if (row < 0 || row >= rowCount() || to < 0 || to >= rowCount())
        return;
    const auto swap = [row, to](std::vector<Candidate>& rows) {
        std::swap(rows[std::size_t(row)], rows[std::size_t(to)]);
    };
    undo_.push(new EditCommand(this, QStringLiteral("Move row"), swap, swap));
}

void ModelsTable::renameSeries(const std::string& from, const QString& to)
{
    std::vector<std::size_t> members;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].label == from)
            members.push_back(row);
    }
    const std::string renamed = to.toStdString();
    if (members.empty() || from == renamed)
        return;
    const auto label = [members](const std::string& text) {
        return [members, text](std::vector<Candidate>& rows) {
            for (const std::size_t row : members)
                rows[row].label = text;
        };
    };
    undo_.push(new EditCommand(this, QStringLiteral("Rename series"), label(renamed), label(from)));
}

void ModelsTable::replaceRows(std::vector<Candidate> candidates, const QString& what)
{
    // Opening a session changes every row: the one edit that keeps both tables.
    undo_.push(new EditCommand(
        this, what, [after = std::move(candidates)](std::vector<Candidate>& rows) { rows = after; },
        [before = rows_](std::vector<Candidate>& rows) { rows = before; }));
}

void ModelsTable::markSaved()
{
    inFile_ = true;
    undo_.setClean();
}

void ModelsTable::replaceAll(std::vector<Candidate> candidates)
{
    inFile_ = false;
    undo_.clear();
    setRows(std::move(candidates));
}
