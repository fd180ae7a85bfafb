/*
 * Shows a ModelSet to Qt's views and passes their edits back to it. Reads go through data(), which
 * takes typed cells from the candidates and computed ones from the comparison, both indexed by the
 * same row. An edit only calls the set; the set answers through the observer methods, which turn
 * its steps into the model's begin, end and dataChanged signals. compared() refreshes the computed
 * cells and emits changed(), which the window around the table listens to. isSaved() rests on
 * inFile_ together with the set's own clean mark.
 */
#include "modelstable.h"

#include "cellview.h"
#include "columns.h"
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

// Stored keys that name no criterion on request are passed over. The observer is set last, so
// filling in the criteria calls nothing back on a model still being built.
ModelsTable::ModelsTable(QObject* parent) : QAbstractTableModel(parent)
{
    std::vector<Criterion> asked;
    for (const QString& key : QSettings().value(criteriaKey).toStringList()) {
        if (const auto criterion = criterionOnRequest(key.toStdString()))
            asked.push_back(*criterion);
    }
    set_.setAskedCriteria(std::move(asked));
    set_.setObserver(this);
}

void ModelsTable::setAskedCriteria(std::vector<Criterion> asked)
{
    // Keys are stored rather than the enum's numbers, so a saved choice holds when the enum's
    // order changes. They are read before asked is moved from below.
    QStringList keys;
    for (const Criterion criterion : asked)
        keys << QString::fromUtf8(columnInfo(criterion).key);
    QSettings().setValue(criteriaKey, keys);
    set_.setAskedCriteria(std::move(asked));
}

int ModelsTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(set_.size());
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
    return QString::fromStdString(candidates()[std::size_t(row)].*info(column).field);
}

QVariant ModelsTable::computed(int row, int column) const
{
    const std::optional<double> value =
        computedValue(comparison().rows[std::size_t(row)], ModelColumn(column));
    // No value gives an invalid QVariant, so that it cannot pass for a 0.
    return value ? QVariant(*value) : QVariant();
}

QVariant ModelsTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    const ModelResult& result = comparison().rows[std::size_t(row)];
    // The first problem recorded for the cell wins; tooltip, colour and accessible description all
    // draw on it.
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
        // A data set by its short name; the whole of it edited.
        if (column == section(ModelColumn::dataSet) && role == Qt::DisplayRole)
            return QString::fromStdString(shownDataSet(comparison(), candidates()[std::size_t(row)]));
        if (!isComputed(ModelColumn(column)))
            return typedText(row, column);
        if (role == Qt::EditRole) {
            const QVariant value = computed(row, column);
            return value.isValid() ? value : QVariant(QString());
        }
        return QString::fromStdString(
            shownText(candidates()[std::size_t(row)], result, ModelColumn(column)));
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
            const std::string tip = labelTip(candidates()[std::size_t(row)]);
            if (!tip.empty())
                return framework::plainToolTip(QString::fromStdString(tip));
        }
        if (column == section(ModelColumn::dataSet) && !candidates()[std::size_t(row)].dataSet.empty())
            return framework::plainToolTip(typedText(row, column));
        return {};
    // A problem goes before the preferred row's green, so a bad cell in the preferred model stays
    // red; the accessible description below keeps the same order.
    case Qt::BackgroundRole:
        if (problem)
            return QBrush(QColor(255, 205, 205));
        if (result.preferred)
            return QBrush(QColor(214, 240, 214));
        return {};
    case Qt::FontRole: {
        // The best value of each criterion within its N is bold.
        if (!isBest(comparison(), std::size_t(row), ModelColumn(column)))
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
    // Takes the space nearest the middle, the earlier one on a tie. "One two three" has 13
    // characters and its middle at 6: the space at 3 is 3 away, the one at 7 only 1, so the line
    // breaks before "three".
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
    // A criterion's second line is taken by the note on its direction, so its name is not split.
    if (role == Qt::DisplayRole)
        return isCriterion(ModelColumn(section))
                   ? columnName(section) + QLatin1Char('\n') + QLatin1String(smallerIsBetter)
                   : onTwoLines(columnName(section));
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(columnTip(ModelColumn(section))) +
               QStringLiteral("\nClick to sort: \u25b2 smallest first, \u25bc largest first.");
    return {};
}

Qt::ItemFlags ModelsTable::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag views open no editor, which keeps the computed cells read-only in the
    // grid.
    if (!isComputed(ModelColumn(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ModelsTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // No dataChanged here: the set reports the change through cellsChanged() and compared().
    return set_.setText(std::size_t(index.row()), ModelColumn(index.column()),
                        value.toString().toStdString());
}

// The set's changes as the model's own signals, so that the views keep their
// selection and current row.
void ModelsTable::rowsAboutToBeInserted(std::size_t first, std::size_t last)
{
    // Both ends are inclusive, as Qt counts them: three rows put in at 5 are 5 to 7. The call must
    // come before the set changes its rows, and rowsInserted() after.
    beginInsertRows({}, int(first), int(last));
}

void ModelsTable::rowsInserted()
{
    endInsertRows();
}

void ModelsTable::rowsAboutToBeRemoved(std::size_t first, std::size_t last)
{
    beginRemoveRows({}, int(first), int(last));
}

void ModelsTable::rowsRemoved()
{
    endRemoveRows();
}

void ModelsTable::rowAboutToMove(std::size_t from, std::size_t before)
{
    // Qt counts the destination in the rows as they are before the move. Row 2 goes down one place
    // with before = 4 and up one with before = 1; 2 or 3 would leave it where it is, and Qt
    // refuses that.
    beginMoveRows({}, int(from), int(from), {}, int(before));
}

void ModelsTable::rowMoved()
{
    endMoveRows();
}

void ModelsTable::cellsChanged(std::size_t row, ModelColumn first, ModelColumn last)
{
    emit dataChanged(index(int(row), section(first)), index(int(row), section(last)));
}

void ModelsTable::aboutToReset()
{
    // Unlike the row signals, a reset makes views drop their selection and current row.
    beginResetModel();
}

void ModelsTable::reset()
{
    endResetModel();
}

// Any cell can change every computed cell of the rows of its N; the typed
// cells are as they were.
void ModelsTable::compared()
{
    // With no rows the last index would be invalid, so only changed() goes out, which listeners
    // need to clear what they show.
    if (rowCount() > 0)
        emit dataChanged(index(0, section(ModelColumn::tarnex)),
                         index(rowCount() - 1, columnTotal - 1));
    emit changed();
}

void ModelsTable::addCalculated(const QString& n, const QString& k, const QString& bic,
                                const QString& entropy)
{
    set_.addCalculated(n.toStdString(), k.toStdString(), bic.toStdString(),
                       entropy.toStdString());
}

QString ModelsTable::insertCandidates(int at, const std::vector<Candidate>& candidates,
                                      const QString& what)
{
    // A negative place means the start; cast as it is, it would become a huge index.
    return QString::fromStdString(
        set_.insert(std::size_t(std::max(at, 0)), candidates, what.toStdString()));
}

QString ModelsTable::refusal(std::size_t adding) const
{
    return QString::fromStdString(set_.refusal(adding));
}

void ModelsTable::removeRowsAt(const std::vector<int>& rows)
{
    // Negative rows, as an invalid index gives, are left out before the cast to unsigned.
    std::vector<std::size_t> at;
    for (const int row : rows) {
        if (row >= 0)
            at.push_back(std::size_t(row));
    }
    set_.remove(std::move(at));
}

void ModelsTable::moveRowBy(int row, int by)
{
    if (row >= 0)
        set_.moveBy(std::size_t(row), by);
}

void ModelsTable::renameSeries(const std::string& from, const QString& to)
{
    set_.renameSeries(from, to.toStdString());
}

void ModelsTable::renameDataSet(const std::string& from, const QString& to)
{
    set_.renameDataSet(from, to.toStdString());
}

void ModelsTable::replaceRows(std::vector<Candidate> candidates, const QString& what)
{
    set_.replaceRows(std::move(candidates), what.toStdString());
}

QString ModelsTable::attachPosteriors(int row, const ClassQuality& quality, const QString& source)
{
    if (row < 0)
        return {};
    return QString::fromStdString(
        set_.attachPosteriors(std::size_t(row), quality, source.toStdString()));
}

void ModelsTable::markSaved()
{
    // isSaved() needs both marks: this one says the rows went to or came from a file, the clean
    // mark that nothing has changed since.
    inFile_ = true;
    set_.setClean();
}

void ModelsTable::replaceAll(std::vector<Candidate> candidates)
{
    // Cleared first, so that a listener asking isSaved() during the replacement is not told that
    // the new rows are in the old rows' file.
    inFile_ = false;
    set_.replaceAll(std::move(candidates));
}
