#include "modelswnd.h"

#include "autosave.h"
#include "cellview.h"
#include "classtable.h"
#include "criteriamenu.h"
#include "editing.h"
#include "elbowplot.h"
#include "inputfiles.h"
#include "modelstable.h"
#include "pastetabledlg.h"
#include "plaintext.h"
#include "report.h"
#include "reportcheck.h"
#include "sortheader.h"
#include "system.h"
#include "workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const framework::WindowSettings settings{
    .title = QStringLiteral("Models"),
    .size = {980, 640},
    .resizeable = true,
    .type = framework::WindowType::document,
    .hasCloseButton = true,
    .hasMinimizeButton = true,
    .hasMaximizeButton = true,
    .location = framework::DefaultLocation::centredOnParentScreen,
    .backgroundColor = std::nullopt,
};

const QString placeKey = QStringLiteral("ModelsWindow/geometry");
const QString formula = QString::fromStdString(formulaNote());

// Sorts the rows as the core's rule does (sortsBefore), as the page does.
class CoreSort : public QSortFilterProxyModel
{
public:
    CoreSort(const ModelsTable* table, QObject* parent)
        : QSortFilterProxyModel(parent), table_(table)
    {
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const auto a = std::size_t(left.row()), b = std::size_t(right.row());
        const std::vector<Candidate>& rows = table_->candidates();
        const Comparison& comparison = table_->comparison();
        return sortsBefore(rows[a], comparison.rows[a], rows[b], comparison.rows[b],
                           ModelColumn(left.column()));
    }

private:
    const ModelsTable* table_;
};

} // namespace

ModelsWnd::ModelsWnd(Workspace& workspace)
    : workspace_(workspace), table_(workspace.table()), files_(table_, this),
      inputs_(table_, this,
              [this](int row) {
                  grid()->setCurrentIndex(sorted_->mapFromSource(table_->index(row, 0)));
              })
{
}

ModelsWnd::~ModelsWnd()
{
    // The table outlives the window (outputs read by the time it closes still
    // reach it, as the inputs go after this); a cell still being edited is
    // committed while the widgets go, and must not reach this half-destroyed window.
    if (table_)
        disconnect(table_, nullptr, this, nullptr);
}

ElbowPlot* ModelsWnd::plot() const
{
    return control<ElbowPlot>(QStringLiteral("plot"));
}

void ModelsWnd::Layout()
{
    attachApplicationMenuBar();
    applySettings(settings);
    const QByteArray place = QSettings().value(placeKey).toByteArray();
    if (!place.isEmpty())
        restoreGeometry(place);
}

void ModelsWnd::CreateControls()
{
    _CreateControls0();
}

void ModelsWnd::_CreateControls0()
{
    auto* layout = new QVBoxLayout(content());
    addButtons(layout);

    auto* splitter = new QSplitter(Qt::Vertical, content());
    auto* upper = new QWidget(splitter);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    QTableView* view = addGrid(upper);
    upperLayout->addWidget(view, 1); // the grid takes the room first
    addUnderGrid(upper, upperLayout, view);
    addPlot(splitter, view);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    followTable();
    grid()->installEventFilter(this);
}

// Two rows of buttons: the rows of the table, then files and the clipboard.
void ModelsWnd::addButtons(QVBoxLayout* layout)
{
    const struct
    {
        const char* name;
        const char* text;
        void (ModelsWnd::*action)();
        const char* description;
    } rows[] = {
        {"addBtn", "&Add row", nullptr, "Adds an empty row for a model"},
        {"deleteBtn", "&Delete rows", &ModelsWnd::deleteRows, "Deletes the selected rows"},
        {"upBtn", "Move &up", nullptr, "Moves the current row up"},
        {"downBtn", "Move do&wn", nullptr, "Moves the current row down"},
        {"copyBtn", "Cop&y", &ModelsWnd::copyRows,
         "Copies the selected rows, or all, as a table and as tab-separated text"},
        {"copyMethodsBtn", "Copy &methods text", &ModelsWnd::copyMethodsText,
         "Copies a paragraph for a paper's methods section: the formula, the models compared, "
         "the K each criterion prefers and the references"},
        {"pasteBtn", "&Paste table\u2026", nullptr,
         "Adds the models of a fit table on the clipboard, after a preview"},
        {"openOutputsBtn", "Open ou&tputs\u2026", &ModelsWnd::openOutputs,
         "Reads Mplus output files, one model each"},
        {"openPosteriorsBtn", "Open poste&riors\u2026", &ModelsWnd::openPosteriors,
         "Reads a model's posterior class probabilities: its entropy and how well it "
         "classifies"},
        {"openBtn", "&Open\u2026", &ModelsWnd::openSession, "Opens a session file"},
        {"saveAsBtn", "&Save as\u2026", &ModelsWnd::saveSessionAs,
         "Saves the models as a session file"},
        {"exportBtn", "E&xport\u2026", &ModelsWnd::exportTable,
         "Saves the comparison as Markdown, LaTeX, CSV or HTML"},
        {"exportPlotBtn", "Export p&lot\u2026", &ModelsWnd::exportPlot,
         "Saves the plot as PNG or SVG"},
    };
    constexpr std::size_t firstOfSecondRow = 6;
    QHBoxLayout* buttons = nullptr;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (i == 0 || i == firstOfSecondRow) {
            if (buttons)
                buttons->addStretch();
            buttons = new QHBoxLayout;
            layout->addLayout(buttons);
        }
        const auto& row = rows[i];
        auto* button = new QPushButton(QString::fromUtf8(row.text), content());
        add(QString::fromLatin1(row.name), button);
        button->setAutoDefault(false);
        button->setAccessibleDescription(QString::fromUtf8(row.description));
        if (row.action)
            connect(button, &QPushButton::clicked, this, row.action);
        buttons->addWidget(button);
    }
    addCriteriaChoice(buttons);
    buttons->addStretch();
    connect(button("addBtn"), &QPushButton::clicked, this, [this] {
        Candidate empty;
        empty.source = "typed";
        table_->insertCandidates(table_->rowCount(), {empty}, QStringLiteral("Add row"));
        grid()->setCurrentIndex(sorted_->mapFromSource(table_->index(table_->rowCount() - 1, 0)));
        grid()->setFocus();
    });
    connect(button("pasteBtn"), &QPushButton::clicked, this,
            [this] { pasteTable(QApplication::clipboard()->text()); });
    connect(button("upBtn"), &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(button("downBtn"), &QPushButton::clicked, this, [this] { moveRow(1); });
}

// The grid of models, sorted by a click on a header, with its menus.
QTableView* ModelsWnd::addGrid(QWidget* upper)
{
    sorted_ = new CoreSort(table_, this);
    sorted_->setSourceModel(table_);
    auto* view = new QTableView(upper);
    add(QStringLiteral("grid"), view);
    view->setHorizontalHeader(new SortHeader(view));
    view->setModel(sorted_);
    view->setSortingEnabled(true);
    view->sortByColumn(-1, Qt::AscendingOrder);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // The decision first: the computed columns right after the four inputs.
    QHeaderView* header = view->horizontalHeader();
    for (int column = ModelsTable::section(ModelColumn::tarnex); column < ModelsTable::columnTotal;
         ++column)
        header->moveSection(header->visualIndex(column),
                            header->visualIndex(ModelsTable::section(ModelColumn::entropy)) + 1 +
                                (column - ModelsTable::section(ModelColumn::tarnex)));
    view->verticalHeader()->setDefaultSectionSize(22);
    // Columns are sized by the rows on view: a long table costs no more per edit.
    view->verticalHeader()->setResizeContentsPrecision(0);
    view->horizontalHeader()->setResizeContentsPrecision(0);
    // Tab leaves the grid (the arrow keys move within it), and the grid always
    // shows where it is when it takes the focus.
    view->setTabKeyNavigation(false);
    auto* remove = new QAction(QStringLiteral("Delete rows"), view);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut); // never while a cell is edited
    connect(remove, &QAction::triggered, this, &ModelsWnd::deleteRows);
    view->addAction(remove);
    // The grid's own menu: what acts on the row in hand.
    auto* rename = new QAction(QStringLiteral("Rename series\u2026"), view);
    rename->setObjectName(QStringLiteral("renameSeriesAction"));
    rename->setToolTip(QStringLiteral("Gives every model with this row's label a new label"));
    connect(rename, &QAction::triggered, this, &ModelsWnd::renameSeries);
    view->addAction(rename);
    auto* renameData = new QAction(QStringLiteral("Rename data set\u2026"), view);
    renameData->setObjectName(QStringLiteral("renameDataSetAction"));
    renameData->setToolTip(QStringLiteral("Gives every model of this row's data set another name"));
    connect(renameData, &QAction::triggered, this, &ModelsWnd::renameDataSet);
    view->addAction(renameData);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->setAccessibleName(QStringLiteral("Candidate models"));
    // The header's own menu shows or hides the optional columns; unasked, one
    // shows only while some model has a value in it, as in the exports.
    header->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (int column = 0; column < ModelsTable::columnTotal; ++column) {
        if (alwaysInGrid(ModelColumn(column)) || columnInfo(ModelColumn(column)).onRequest)
            continue;
        auto* show =
            new QAction(QStringLiteral("Show %1").arg(ModelsTable::columnName(column)), header);
        show->setObjectName(QStringLiteral("showColumn%1").arg(column));
        show->setCheckable(true);
        connect(show, &QAction::triggered, this, [this, column](bool on) {
            askedFor_[ModelColumn(column)] = on;
            refreshColumns();
        });
        header->addAction(show);
    }
    header->addActions(button("criteriaBtn")->menu()->actions());
    view->setAccessibleDescription(formula);
    return view;
}

// Under the grid: the lines of text on the left, the class panel beside them,
// so that the panel takes no rows from the grid.
void ModelsWnd::addUnderGrid(QWidget* upper, QVBoxLayout* upperLayout, QTableView* view)
{
    auto* underGrid = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    underGrid->addLayout(texts, 1);
    upperLayout->addLayout(underGrid);
    // Lines of text under the grid, to be read and selected.
    const auto addText = [&](const QString& name, const QString& accessibleName) {
        auto* text = new QLabel(upper);
        add(name, text);
        text->setTextFormat(Qt::PlainText); // labels from files and users are never markup
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setAccessibleName(accessibleName);
        texts->addWidget(text);
    };
    addText(QStringLiteral("summaryText"), QStringLiteral("Summary"));
    // What a reviewer will ask that the table does not hold yet.
    addText(QStringLiteral("reportCheckText"), QStringLiteral("Before reporting"));

    // How well the model in hand classifies, class by class, when it has posteriors.
    auto* classes = new QTableWidget(0, 6, upper);
    add(QStringLiteral("classesTable"), classes);
    QStringList headers;
    for (const char* header : classTableHeaders)
        headers << QString::fromUtf8(header);
    classes->setHorizontalHeaderLabels(headers);
    classes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    classes->verticalHeader()->hide();
    classes->verticalHeader()->setDefaultSectionSize(20);
    classes->setMaximumHeight(150);
    classes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    classes->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    classes->setAccessibleName(QStringLiteral("Classes of the model in hand"));
    classes->hide();
    texts->addStretch();
    underGrid->addWidget(classes, 0, Qt::AlignTop);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ModelsWnd::showClasses);
    connect(table_, &ModelsTable::changed, this, &ModelsWnd::showClasses);
}

void ModelsWnd::addPlot(QSplitter* splitter, QTableView* view)
{
    auto* elbow = new ElbowPlot(table_, splitter);
    add(QStringLiteral("plot"), elbow);
    // The plot follows the data set and sample size of the row in hand.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, elbow,
            [this, elbow](const QModelIndex& current) {
                const QModelIndex row = sorted_->mapToSource(current);
                const auto at = std::size_t(row.row());
                elbow->showGroup(row.isValid() ? groupOf(table_->candidates()[at],
                                                         table_->comparison().rows[at])
                                               : std::nullopt);
            });
}

// The summary, the columns and the plot follow the table; the keys that act on it.
void ModelsWnd::followTable()
{
    setAcceptDrops(true); // Mplus output files and folders
    connect(table_, &ModelsTable::changed, this, &ModelsWnd::refreshSummary);
    connect(table_, &ModelsTable::changed, this, &ModelsWnd::refreshColumns);
    refreshColumns();
    if (Autosave* autosave = autosaveOf(table_))
        connect(autosave, &Autosave::problemsChanged, this, &ModelsWnd::refreshSummary);
    refreshSummary();
    fitColumns();
    // Rows added or edited later widen the columns their figures need, once the grid has them.
    connect(table_, &ModelsTable::changed, this, [this] {
        QMetaObject::invokeMethod(this, &ModelsWnd::widenColumns, Qt::QueuedConnection);
    });
    onOpen([this] { grid()->setFocus(); });
    // Redo of the table, as Edit > Undo, wherever the focus is but in a cell's editor.
    auto* redo = new QAction(this);
    redo->setShortcuts(QKeySequence::Redo);
    redo->setShortcutContext(Qt::WindowShortcut);
    connect(redo, &QAction::triggered, this, [this] {
        if (!cellBeingEdited())
            table_->redo();
    });
    addAction(redo);
    // The platform's keys for Open and Save as, which the menu bar does not use.
    const std::pair<const char*, QKeySequence::StandardKey> keys[] = {
        {"openBtn", QKeySequence::Open}, {"saveAsBtn", QKeySequence::SaveAs}};
    for (const auto& [name, key] : keys) {
        auto* action = new QAction(this);
        action->setShortcuts(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, button(name), &QPushButton::click);
        addAction(action);
    }
}

void ModelsWnd::AddMenuHandlers()
{
    _AddMenuHandler(QStringLiteral("ControlItem"), [this] { return _ControlItem_Action(); });
    _AddMenuHandler(QStringLiteral("InfoItem"), [this] { return _InfoItem_Action(); });
    // The editing commands act on the grid while it has the focus; in a cell
    // being edited, they are the text field's own.
    _AddMenuHandler(QStringLiteral("EditCopy"), [this] {
        if (!gridHasFocus())
            return false;
        copyRows();
        return true;
    });
    _AddMenuHandler(QStringLiteral("EditPaste"), [this] {
        if (!gridHasFocus())
            return false;
        pasteTable(QApplication::clipboard()->text());
        return true;
    });
    // The table's undo whatever widget of the window has the focus; in a cell
    // being edited, the text's own.
    _AddMenuHandler(
        QStringLiteral("EditUndo"),
        [this] {
            if (cellBeingEdited())
                return false;
            table_->undo();
            return true;
        },
        [this] {
            return cellBeingEdited() ? framework::editingCommandAvailable(
                                           QStringLiteral("EditUndo"), editingTarget())
                                     : table_->canUndo();
        });
    _AddMenuHandler(QStringLiteral("EditClear"), [this] {
        if (!gridHasFocus())
            return false;
        deleteRows();
        return true;
    });
    _AddMenuHandler(QStringLiteral("EditSelectAll"), [this] {
        if (!gridHasFocus())
            return false;
        grid()->selectAll();
        return true;
    });
}

bool ModelsWnd::_ControlItem_Action()
{
    workspace_.showMainWindow();
    return true;
}

bool ModelsWnd::_InfoItem_Action()
{
    workspace_.showHelpWindow();
    return true;
}

bool ModelsWnd::gridHasFocus() const
{
    return editingTarget() == grid();
}

bool ModelsWnd::cellBeingEdited() const
{
    const QWidget* target = editingTarget();
    return target && target != grid() && grid()->isAncestorOf(target);
}

void ModelsWnd::Event_Close()
{
    rememberPlace();
}

void ModelsWnd::hideEvent(QHideEvent* event)
{
    rememberPlace();
    framework::Window::hideEvent(event);
}

void ModelsWnd::rememberPlace()
{
    QSettings().setValue(placeKey, saveGeometry());
}

std::vector<int> ModelsWnd::chosenRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : grid()->selectionModel()->selectedRows())
        rows.push_back(sorted_->mapToSource(index).row());
    if (rows.empty()) {
        for (int row = 0; row < table_->rowCount(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> ModelsWnd::shownColumnsInOrder() const
{
    const QHeaderView* header = grid()->horizontalHeader();
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back(column);
    }
    return columns;
}

// The rows chosen, in the columns on view in the grid's order, as the exports
// write them: HTML as printed (the best values bold), tab-separated at full
// precision for a spreadsheet to compute with.
QString ModelsWnd::copied(const std::vector<int>& rows, ReportFormat format) const
{
    ReportSelection selection;
    for (const int row : rows)
        selection.rows.push_back(std::size_t(row));
    for (const int column : shownColumnsInOrder())
        selection.columns.push_back(ModelColumn(column));
    if (format == ReportFormat::tsv)
        selection.figures = Figures::plain;
    return QString::fromStdString(
        report(table_->candidates(), table_->comparison(), format, selection));
}

QString ModelsWnd::rowsAsHtml(const std::vector<int>& rows) const
{
    return copied(rows, ReportFormat::html);
}

QString ModelsWnd::rowsAsTabSeparated(const std::vector<int>& rows) const
{
    return copied(rows, ReportFormat::tsv);
}

void ModelsWnd::copyRows()
{
    const std::vector<int> rows = chosenRows();
    auto* data = new QMimeData;
    data->setHtml(rowsAsHtml(rows));
    data->setText(rowsAsTabSeparated(rows));
    QApplication::clipboard()->setMimeData(data);
}

void ModelsWnd::deleteRows()
{
    std::vector<int> rows;
    for (const QModelIndex& index : grid()->selectionModel()->selectedRows())
        rows.push_back(sorted_->mapToSource(index).row());
    if (rows.empty() && grid()->currentIndex().isValid())
        rows.push_back(sorted_->mapToSource(grid()->currentIndex()).row());
    // The row that takes the place of the first one deleted becomes current, so
    // that Delete again deletes the next row.
    const QModelIndex current = grid()->currentIndex();
    int place = current.row();
    for (const int row : rows)
        place = std::min(place, sorted_->mapFromSource(table_->index(row, 0)).row());
    table_->removeRowsAt(rows);
    if (current.isValid() && sorted_->rowCount() > 0) {
        const QModelIndex next =
            sorted_->index(std::min(place, sorted_->rowCount() - 1), current.column());
        grid()->setCurrentIndex(next);
        grid()->selectionModel()->select(next, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    }
}

void ModelsWnd::moveRow(int by)
{
    const QModelIndex current = sorted_->mapToSource(grid()->currentIndex());
    if (!current.isValid())
        return;
    // Moving means the table's own order: sorting by a column would undo it.
    grid()->sortByColumn(-1, Qt::AscendingOrder);
    sorted_->sort(-1);
    const int to = current.row() + by;
    table_->moveRowBy(current.row(), by);
    if (to >= 0 && to < table_->rowCount())
        grid()->setCurrentIndex(sorted_->mapFromSource(table_->index(to, current.column())));
}

void ModelsWnd::renameSeries()
{
    renameAll(ModelColumn::label, QStringLiteral("Rename series"),
              QStringLiteral("New label for the %1 model(s) labelled \u201c%2\u201d:"));
}

void ModelsWnd::renameDataSet()
{
    renameAll(ModelColumn::dataSet, QStringLiteral("Rename data set"),
              QStringLiteral("New name for the data set of the %1 model(s) of \u201c%2\u201d:"));
}

// The text of the row in hand in a text column, given to every row that has it.
void ModelsWnd::renameAll(ModelColumn column, const QString& title, const QString& question)
{
    const QModelIndex current = sorted_->mapToSource(grid()->currentIndex());
    if (!current.isValid())
        return;
    const std::string Candidate::*field = columnInfo(column).field;
    const std::string text = table_->candidates()[std::size_t(current.row())].*field;
    const auto members = std::count_if(table_->candidates().begin(), table_->candidates().end(),
                                       [&](const Candidate& c) { return c.*field == text; });
    bool accepted = false;
    const QString renamed = framework::askText(
        this, title, question.arg(members).arg(QString::fromStdString(text)),
        QString::fromStdString(text), &accepted);
    if (!accepted)
        return;
    if (column == ModelColumn::label)
        table_->renameSeries(text, renamed.trimmed());
    else
        table_->renameDataSet(text, renamed.trimmed());
}

void ModelsWnd::pasteTable(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        framework::MsgBox(QStringLiteral("The clipboard holds no text to read as a table."));
        return;
    }
    // Far beyond any fit table; the same bound as a file's.
    if (text.size() > largestInput) {
        framework::MsgBox(QStringLiteral("The clipboard holds %1 million characters of text, more "
                                         "than a fit table could hold; nothing was read.")
                              .arg(double(text.size()) / 1e6, 0, 'f', 1));
        return;
    }
    PasteTableDlg preview(text, table_->candidates(), this);
    if (!preview.cancelled() && preview.exec() == QDialog::Accepted && !preview.rows().empty())
        table_->insertCandidates(table_->rowCount(), preview.rows(),
                                 QStringLiteral("Paste models"));
}

void ModelsWnd::showClasses()
{
    auto* classes = control<QTableWidget>(QStringLiteral("classesTable"));
    const QModelIndex current = sorted_->mapToSource(grid()->currentIndex());
    const std::optional<ClassTable> table =
        current.isValid() ? classTable(table_->candidates()[std::size_t(current.row())])
                          : std::nullopt;
    if (!table) {
        classes->hide();
        return;
    }
    const QBrush flagged(QColor(255, 225, 170));
    classes->setRowCount(int(table->rows.size()));
    for (std::size_t c = 0; c < table->rows.size(); ++c) {
        for (std::size_t column = 0; column < classTableHeaders.size(); ++column) {
            const ClassCell& cell = table->rows[c][column];
            auto* item = new QTableWidgetItem(QString::fromStdString(cell.text));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!cell.flag.empty()) {
                item->setBackground(flagged);
                item->setToolTip(QString::fromStdString(cell.flag));
            }
            classes->setItem(int(c), int(column), item);
        }
    }
    classes->setToolTip(framework::plainToolTip(QString::fromStdString(table->summary)));
    classes->show();
}

void ModelsWnd::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

// Files are only ever copied from: the answer given while hovering is the one a
// file manager acts on, and a Move would have it delete the file.
void ModelsWnd::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls() && !isLoading() &&
        (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool ModelsWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Reached by Tab, the grid shows a current cell to act on (a click sets its own).
    if (watched == grid() && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
        !grid()->currentIndex().isValid() && sorted_->rowCount() > 0)
        grid()->selectionModel()->setCurrentIndex(sorted_->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
    return framework::Window::eventFilter(watched, event);
}

void ModelsWnd::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty() || isLoading())
        return;
    // Copied, never moved: the files stay where they are.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Tables dropped hold posterior probabilities; outputs are read all together.
    const bool tables = std::all_of(paths.begin(), paths.end(), [](const QString& path) {
        return isTableFile(path) && QFileInfo(path).isFile();
    });
    if (tables)
        loadPosteriorFiles(paths);
    else
        loadOutputFiles(paths);
}

QString ModelsWnd::summary() const
{
    std::vector<std::string> saving; // what went wrong keeping the models between runs
    if (const Autosave* autosave = autosaveOf(table_)) {
        for (const QString& problem : {autosave->restoreProblem(), autosave->saveProblem()}) {
            if (!problem.isEmpty())
                saving.push_back(problem.toStdString());
        }
    }
    QStringList parts;
    for (const std::string& line : summaryLines(table_->comparison(), saving))
        parts << QString::fromStdString(line);
    return parts.join(QLatin1Char('\n'));
}

// The criteria on request, one checkable item each: the table computes the
// ones checked, and they show as columns, in the summary and on the plot.
void ModelsWnd::addCriteriaChoice(QHBoxLayout* buttons)
{
    auto* choose = new QPushButton(QStringLiteral("Cr&iteria"), content());
    add(QStringLiteral("criteriaBtn"), choose);
    choose->setAutoDefault(false);
    choose->setAccessibleDescription(QStringLiteral("Chooses further criteria to compute: ") +
                                     QString::fromStdString(criteriaOnRequestNames()));
    criteriaMenu_ = new CriteriaMenu(table_, choose);
    choose->setMenu(criteriaMenu_);
    buttons->addWidget(choose);
}

void ModelsWnd::refreshColumns()
{
    const std::vector<ModelColumn> shown =
        gridColumns(table_->shownColumns(), table_->askedCriteria(), askedFor_);
    QHeaderView* header = grid()->horizontalHeader();
    criteriaMenu_->showAsked();
    for (int column = 0; column < ModelsTable::columnTotal; ++column) {
        const bool visible =
            std::find(shown.begin(), shown.end(), ModelColumn(column)) != shown.end();
        grid()->setColumnHidden(column, !visible);
        if (auto* show = header->findChild<QAction*>(QStringLiteral("showColumn%1").arg(column)))
            show->setChecked(visible);
    }
}

void ModelsWnd::fitColumns()
{
    // Sized by the header and the rows on view, so a long table costs no more.
    grid()->resizeColumnsToContents();
    QHeaderView* header = grid()->horizontalHeader();
    header->resizeSection(
        ModelsTable::section(ModelColumn::label),
        std::max(header->sectionSize(ModelsTable::section(ModelColumn::label)), 110));
    header->resizeSection(
        ModelsTable::section(ModelColumn::notes),
        std::max(header->sectionSize(ModelsTable::section(ModelColumn::notes)), 110));
}

void ModelsWnd::widenColumns()
{
    // Never narrower than the user or the first fit made a column; never wider
    // than a text column needs to be read.
    constexpr int widestText = 300;
    QHeaderView* header = grid()->horizontalHeader();
    const QAbstractItemView* view = grid(); // where the size hint is public
    for (int column = 0; column < ModelsTable::columnTotal; ++column) {
        // A column shown later is at least as wide as its header.
        int wanted = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (column == ModelsTable::section(ModelColumn::label) ||
            column == ModelsTable::section(ModelColumn::notes))
            wanted = std::min(wanted, widestText);
        if (wanted > header->sectionSize(column))
            header->resizeSection(column, wanted);
    }
}

void ModelsWnd::refreshSummary()
{
    // A long list of warnings is cut short on screen; the tooltip and screen
    // readers have all of it.
    constexpr int shownLines = 8;
    const QString whole = summary();
    QStringList lines = whole.split(QLatin1Char('\n'));
    if (lines.size() > shownLines) {
        const qsizetype more = lines.size() - (shownLines - 1);
        lines.resize(shownLines - 1);
        lines << QStringLiteral("\u2026 and %1 more (all of them in the tooltip)").arg(more);
    }
    summaryText()->setText(lines.join(QLatin1Char('\n')));
    summaryText()->setToolTip(lines.size() < whole.count(QLatin1Char('\n')) + 1
                                  ? framework::plainToolTip(whole)
                                  : QString());
    summaryText()->setAccessibleDescription(whole);

    QStringList check;
    for (const std::string& line : reportCheck(table_->candidates(), table_->comparison()))
        check << QStringLiteral("\u2610 ") + QString::fromStdString(line);
    auto* checkText = control<QLabel>(QStringLiteral("reportCheckText"));
    checkText->setText(check.isEmpty()
                           ? QString()
                           : QStringLiteral("Before reporting:\n") + check.join(QLatin1Char('\n')));
    checkText->setVisible(!check.isEmpty());
}
