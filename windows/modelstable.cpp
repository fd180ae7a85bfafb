#include "modelstable.h"

#include "columns.h"
#include "modelscommands.h"
#include "plaintext.h"

#include <QBrush>
#include <QFont>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const ModelColumnInfo& info(int column)
{
    return columnInfo(ModelColumn(column));
}

} // namespace

namespace {

// The criteria on request the user chose, by their keys: kept between sessions.
const QString criteriaKey = QStringLiteral("Models/criteria");

} // namespace

ModelsTable::ModelsTable(QObject* parent) : QAbstractTableModel(parent)
{
    for (const QString& key : QSettings().value(criteriaKey).toStringList()) {
        if (const auto criterion = criterionOnRequest(key.toStdString()))
            asked_.push_back(*criterion);
    }
}

void ModelsTable::setAskedCriteria(std::vector<Criterion> asked)
{
    asked_ = std::move(asked);
    QStringList keys;
    for (const Criterion criterion : asked_)
        keys << QString::fromUtf8(columnInfo(criterion).key);
    QSettings().setValue(criteriaKey, keys);
    recompute();
}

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

QString ModelsTable::typedText(int row, int column) const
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
        if (!isComputed(ModelColumn(column)))
            return typedText(row, column);
        const QVariant value = computed(row, column);
        if (!value.isValid() || role == Qt::EditRole)
            return value.isValid() ? value : QVariant(QString());
        if (column == section(ModelColumn::rank) && result.preferred)
            return QStringLiteral("1 \u2605 preferred");
        return QString::fromStdString(printedValue(ModelColumn(column), value.toDouble()));
    }
    case numberRole:
        // The number as the comparison read it; text where there is none.
        if (isComputed(ModelColumn(column)))
            return computed(row, column);
        if (const std::optional<double> number = result.numbers[ModelColumn(column)])
            return *number;
        return typedText(row, column);
    case Qt::ToolTipRole:
        if (problem)
            return framework::plainToolTip(QString::fromStdString(problem->reason));
        if (column == section(ModelColumn::label)) {
            const Candidate& candidate = rows_[std::size_t(row)];
            QStringList lines;
            if (!candidate.source.empty())
                lines << QStringLiteral("From: %1").arg(QString::fromStdString(candidate.source));
            for (const std::string& conversion : candidate.conversions)
                lines << QStringLiteral("Converted: %1").arg(QString::fromStdString(conversion));
            if (!lines.isEmpty())
                return framework::plainToolTip(lines.join(QLatin1Char('\n')));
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

namespace {

// A long header on two lines ("Min\nAvePP", "E\n(posteriors)"): the header is
// two lines high for the criteria anyway, and the columns stay narrow.
QString onTwoLines(const QString& name)
{
    if (name.size() <= 8)
        return name;
    qsizetype best = -1;
    for (qsizetype at = name.indexOf(QLatin1Char(' ')); at >= 0;
         at = name.indexOf(QLatin1Char(' '), at + 1)) {
        if (best < 0 || std::abs(name.size() / 2 - at) < std::abs(name.size() / 2 - best))
            best = at;
    }
    return best < 0 ? name : name.left(best) + QLatin1Char('\n') + name.mid(best + 1);
}

} // namespace

QVariant ModelsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnTotal)
        return {};
    if (role == Qt::DisplayRole)
        return isCriterion(ModelColumn(section)) ? columnName(section) + QStringLiteral("\nsmaller is better")
                                                 : onTwoLines(columnName(section));
    if (role == Qt::ToolTipRole) {
        QString tip = QString::fromUtf8(info(section).description) + QLatin1Char('.');
        if (isCriterion(ModelColumn(section)))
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
    if (!isComputed(ModelColumn(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ModelsTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || isComputed(ModelColumn(index.column())))
        return false;
    const QString before = typedText(index.row(), index.column());
    const QString after = value.toString();
    if (before == after)
        return false;
    const int row = index.row(), column = index.column();
    undo_.push(new EditCommand(
        this, QStringLiteral("Edit %1").arg(columnName(column)),
        [this, row, column, after] { setCell(row, column, after); },
        [this, row, column, before] { setCell(row, column, before); }));
    return true;
}

void ModelsTable::setCell(int row, int column, const QString& text)
{
    if (row >= rowCount())
        return;
    rows_[std::size_t(row)].*info(column).field = text.toStdString();
    emit dataChanged(index(row, column), index(row, column));
    recompute();
}

void ModelsTable::insertRowsNow(std::size_t at, const std::vector<Candidate>& rows)
{
    if (rows.empty())
        return;
    beginInsertRows({}, int(at), int(at + rows.size()) - 1);
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), rows.begin(), rows.end());
    endInsertRows();
    recompute();
}

void ModelsTable::removeRowsNow(const std::vector<std::size_t>& rows)
{
    // From the last run of adjacent rows to the first, so that each index holds.
    for (std::size_t end = rows.size(); end > 0;) {
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin])
            --begin;
        beginRemoveRows({}, int(rows[begin]), int(rows[end - 1]));
        rows_.erase(rows_.begin() + std::ptrdiff_t(rows[begin]),
                    rows_.begin() + std::ptrdiff_t(rows[end - 1]) + 1);
        endRemoveRows();
        end = begin;
    }
    recompute();
}

void ModelsTable::insertRowsAtNow(const std::vector<std::size_t>& rows,
                                  const std::vector<Candidate>& candidates)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        beginInsertRows({}, int(rows[i]), int(rows[i]));
        rows_.insert(rows_.begin() + std::ptrdiff_t(rows[i]), candidates[i]);
        endInsertRows();
    }
    recompute();
}

void ModelsTable::swapRowsNow(std::size_t a, std::size_t b)
{
    if (a > b)
        std::swap(a, b);
    // Row a goes below row b, and b up to where a was: the selection follows each.
    beginMoveRows({}, int(a), int(a), {}, int(b) + 1);
    std::rotate(rows_.begin() + std::ptrdiff_t(a), rows_.begin() + std::ptrdiff_t(a) + 1,
                rows_.begin() + std::ptrdiff_t(b) + 1);
    endMoveRows();
    if (b > a + 1) {
        beginMoveRows({}, int(b) - 1, int(b) - 1, {}, int(a));
        std::rotate(rows_.begin() + std::ptrdiff_t(a), rows_.begin() + std::ptrdiff_t(b) - 1,
                    rows_.begin() + std::ptrdiff_t(b));
        endMoveRows();
    }
    recompute();
}

void ModelsTable::setLabelsNow(const std::vector<std::size_t>& rows, const std::string& label)
{
    const int column = section(ModelColumn::label);
    for (const std::size_t row : rows) {
        rows_[row].label = label;
        emit dataChanged(index(int(row), column), index(int(row), column));
    }
    recompute();
}

void ModelsTable::setRowNow(std::size_t row, const Candidate& candidate)
{
    rows_[row] = candidate;
    emit dataChanged(index(int(row), 0), index(int(row), section(ModelColumn::notes)));
    recompute();
}

void ModelsTable::setRows(std::vector<Candidate> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    comparison_ = compare(rows_, asked_);
    endResetModel();
    emit changed();
}

// Any cell can change every computed cell of the rows of its N; the typed
// cells are as they were.
void ModelsTable::recompute()
{
    comparison_ = compare(rows_, asked_);
    if (!rows_.empty())
        emit dataChanged(index(0, section(ModelColumn::tarnex)),
                         index(rowCount() - 1, columnTotal - 1));
    emit changed();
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
    const auto first = std::size_t(std::clamp(at, 0, rowCount()));
    std::vector<std::size_t> rows(candidates.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = first + i;
    undo_.push(new EditCommand(
        this, what, [this, first, candidates] { insertRowsNow(first, candidates); },
        [this, rows] { removeRowsNow(rows); }));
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
    const std::vector<std::size_t> removedRows(rows.begin(), rows.end());
    std::vector<Candidate> removed;
    for (const std::size_t row : removedRows)
        removed.push_back(rows_[row]);
    undo_.push(new EditCommand(
        this, rows.size() == 1 ? QStringLiteral("Delete row") : QStringLiteral("Delete rows"),
        [this, removedRows] { removeRowsNow(removedRows); },
        [this, removedRows, removed] { insertRowsAtNow(removedRows, removed); }));
}

void ModelsTable::moveRowBy(int row, int by)
{
    const int to = row + by;
    if (row < 0 || row >= rowCount() || to < 0 || to >= rowCount() || by == 0)
        return;
    const auto swap = [this, row, to] { swapRowsNow(std::size_t(row), std::size_t(to)); };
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
    const auto label = [this, members](const std::string& text) {
        return [this, members, text] { setLabelsNow(members, text); };
    };
    undo_.push(new EditCommand(this, QStringLiteral("Rename series"), label(renamed), label(from)));
}

void ModelsTable::replaceRows(std::vector<Candidate> candidates, const QString& what)
{
    // Opening a session changes every row: the one edit that keeps both tables.
    undo_.push(new EditCommand(
        this, what, [this, after = std::move(candidates)] { setRows(after); },
        [this, before = rows_] { setRows(before); }));
}

QString ModelsTable::attachPosteriors(int row, const ClassQuality& quality, const QString& source)
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto at = std::size_t(row);
    Candidate after = rows_[at];
    const std::string warning = attachClassQuality(after, quality, source.toStdString());
    undo_.push(new EditCommand(
        this, QStringLiteral("Add posterior probabilities"),
        [this, at, after] { setRowNow(at, after); },
        [this, at, before = rows_[at]] { setRowNow(at, before); }));
    return QString::fromStdString(warning);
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
