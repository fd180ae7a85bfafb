#pragma once

#include "cellview.h"
#include "controls.h"
#include "inputfiles.h"
#include "menuitems.h"
#include "modelsfiles.h"
#include "modelsinputs.h"
#include "report.h"
#include "window.h"

#include <QFuture>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThreadPool>

#include <map>

class QProgressDialog;

class ElbowPlot;
class ModelsTable;

// The Models window: every candidate model in a grid, the comparison's
// decision in a summary line, and the criteria plotted by K. One modeless,
// resizable window, built on first use through the workspace's showModelsWindow() and
// reached by Window > Models; it remembers its size and place between runs.
class CriteriaMenu;
class QHBoxLayout;
class Workspace;
class QSplitter;
class QVBoxLayout;

class ModelsWnd : public framework::Window, public MenuItemAccessors<ModelsWnd>
{
public:
    explicit ModelsWnd(Workspace& workspace);
    ~ModelsWnd() override;

    QTableView* grid() const { return control<QTableView>(QStringLiteral("grid")); }
    QLabel* summaryText() const { return control<QLabel>(QStringLiteral("summaryText")); }
    ElbowPlot* plot() const;
    QPushButton* button(const char* name) const
    {
        return control<QPushButton>(QString::fromLatin1(name));
    }
    ModelsTable* table() const { return table_; }

    // The rows of the table that are selected, in the table's order; all when none are.
    std::vector<int> chosenRows() const;
    // The chosen rows as an HTML table and as tab-separated text with a header row.
    QString copied(const std::vector<int>& rows, ReportFormat format) const;
    QString rowsAsHtml(const std::vector<int>& rows) const;
    QString rowsAsTabSeparated(const std::vector<int>& rows) const;
    // The columns on view, in the grid's order: what Copy writes.
    std::vector<int> shownColumnsInOrder() const;
    QString summary() const;
    // What Export… does once the user has named the file: every model, in the
    // format the file's ending names (.md, .tex, .csv, .html, .tsv, .txt,
    // .json); a file that cannot be written is reported by a message box.
    void exportTableFile(const QString& path) { files_.exportTableFile(path); }
    // What Open… and Save as… do once the user has named the file: a file that
    // cannot be read is reported by a message box and changes nothing.
    void openSessionFile(const QString& path) { files_.openSessionFile(path); }
    void saveSessionFile(const QString& path) { files_.saveSessionFile(path); }
    // Reads Mplus output files (or the .out files of folders) off the GUI
    // thread, with a progress bar that can be cancelled when it takes a while;
    // each model becomes a row, and the files that cannot be used are named.
    void loadOutputFiles(const QStringList& paths) { inputs_.loadOutputFiles(paths); }
    // Reads files of posterior probabilities off the GUI thread and gives each to
    // the model of the same N and K (asking which, when several have them).
    void loadPosteriorFiles(const QStringList& paths) { inputs_.loadPosteriorFiles(paths); }
    // Shows the preview of a pasted fit table and adds its models if confirmed.
    void pasteTable(const QString& text);
    // True while a cell's editor has the focus: the editing commands are then the text's.
    bool cellBeingEdited() const;
    // True while files are being read.
    bool isLoading() const { return inputs_.isLoading(); }

    bool _ControlItem_Action();
    bool _InfoItem_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void AddMenuHandlers() override;
    void Event_Close() override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _CreateControls0();
    void addButtons(QVBoxLayout* layout);
    QTableView* addGrid(QWidget* upper);
    void addUnderGrid(QWidget* upper, QVBoxLayout* upperLayout, QTableView* view);
    void addPlot(QSplitter* splitter, QTableView* view);
    void followTable();
    // True when the grid itself, not a cell being edited, has the focus.
    bool gridHasFocus() const;
    void copyRows();
    void deleteRows();
    void moveRow(int by);
    void renameSeries();
    void renameDataSet();
    void renameAll(ModelColumn column, const QString& title, const QString& question);
    void openSession() { files_.openSession(); }
    void saveSessionAs() { files_.saveSessionAs(); }
    void exportTable() { files_.exportTable(); }
    void copyMethodsText() { files_.copyMethodsText(); }
    void exportPlot() { files_.exportPlot(plot()); }
    void openOutputs() { inputs_.openOutputs(); }
    void openPosteriors() { inputs_.openPosteriors(); }
    void showClasses();
    void refreshSummary();
    // Shows the columns the rule or the user asks for (header's menu).
    void refreshColumns();
    void addCriteriaChoice(QHBoxLayout* buttons);
    void fitColumns();
    void widenColumns();
    void rememberPlace();

    Workspace& workspace_;
    ModelsTable* table_;
    ModelsFiles files_;
    CriteriaMenu* criteriaMenu_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    ModelsInputs inputs_; // after the table's disconnection from the window, it goes
    ColumnChoices askedFor_; // columns shown or hidden by the user, over the rule
};
