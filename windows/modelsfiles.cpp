/*
 * Moves models between the table and files or the clipboard: sessions both ways, reports, the plot
 * and the methods text outwards only. For sessions and tables a dialog method asks for a path,
 * empty when the user cancels, and a second method does the work for any path it is given. Reading
 * and writing report trouble as a text, empty on success, which ends up in a message box. The
 * table's saved mark ties opening and saving together: both set it, and opening asks before
 * replacing models that lack it.
 */
#include "modelsfiles.h"

#include "application.h"
#include "elbowplot.h"
#include "methodstext.h"
#include "modelstable.h"
#include "report.h"
#include "savefile.h"
#include "sessionfile.h"
#include "system.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The program and its version, as a paper cites it: "Tarnex 1.1".
std::string program()
{
    // Without an application object the name stands alone, with no space after it.
    const auto* app = framework::Application::instance();
    return "Tarnex" + (app ? " " + app->versionData().ShortVersion.toStdString() : std::string());
}

} // namespace

bool roomFor(const ModelsTable* table, std::size_t adding, QWidget* window)
{
    // The refusal is itself the text shown to the user; an empty one means there is room. On false
    // the user has already been told, so a caller only has to stop.
    const QString refused = table->refusal(adding);
    if (refused.isEmpty())
        return true;
    framework::MsgBox(refused, window);
    return false;
}

ModelsFiles::ModelsFiles(ModelsTable* table, QWidget* window) : table_(table), window_(window) {}

void ModelsFiles::openSession()
{
    const QString path =
        QFileDialog::getOpenFileName(window_, QStringLiteral("Open session"), {},
                                     QStringLiteral("Tarnex sessions (*.json);;All files (*)"));
    if (!path.isEmpty())
        openSessionFile(path);
}

void ModelsFiles::openSessionFile(const QString& path)
{
    const SessionContents contents = readSession(path);
    // The file is read and checked before the table is touched, so one that cannot be read leaves
    // the models as they were.
    if (!contents.problem.isEmpty()) {
        framework::MsgBox(contents.problem);
        return;
    }
    // Models in no saved file are never replaced without a question.
    bool add = false;
    if (!table_->isSaved()) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Open session"),
                        QStringLiteral("The table holds models that are in no saved file. Replace "
                                       "them with the %1 model(s) of %2, or add those to the "
                                       "table?")
                            .arg(contents.candidates.size())
                            .arg(QFileInfo(path).fileName()),
                        QMessageBox::Cancel, window_);
        QPushButton* replace =
            ask.addButton(QStringLiteral("&Replace"), QMessageBox::DestructiveRole);
        QPushButton* addThem =
            ask.addButton(QStringLiteral("&Add to the table"), QMessageBox::AcceptRole);
        // Pressing Enter adds, which loses no models; replacing takes a deliberate choice.
        ask.setDefaultButton(addThem);
        ask.setTextFormat(Qt::PlainText); // the file's name as it stands
        ask.exec();
        // Cancel, Escape or closing the box is neither of the two buttons, and leaves the table
        // unchanged.
        if (ask.clickedButton() != replace && ask.clickedButton() != addThem)
            return;
        add = ask.clickedButton() == addThem;
    }
    // Added models go after the last row, so the rows before them keep their places. The table is
    // not marked as saved here, because the mixture is in no file.
    if (add) {
        if (roomFor(table_, contents.candidates.size(), window_))
            table_->insertCandidates(table_->rowCount(), contents.candidates,
                                     QStringLiteral("Add session"));
        return;
    }
    // One undoable step: Undo brings the table back, and the autosave follows.
    table_->replaceRows(contents.candidates, QStringLiteral("Open session"));
    // Comes after the replacement, so that the mark speaks of the new rows, which are the ones in
    // the file.
    table_->markSaved();
}

void ModelsFiles::saveSessionAs()
{
    const QString path = QFileDialog::getSaveFileName(window_, QStringLiteral("Save session"),
                                                      QStringLiteral("models.json"),
                                                      QStringLiteral("Tarnex sessions (*.json)"));
    if (!path.isEmpty())
        saveSessionFile(path);
}

void ModelsFiles::saveSessionFile(const QString& chosen)
{
    // A name without an ending gets the one Open lists, so the file is found again.
    const QString path =
        QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".json") : chosen;
    const QString problem = writeSession(path, table_->candidates());
    // Only a write without trouble sets the mark. After a failure the models still count as
    // unsaved, and opening another session asks first.
    if (problem.isEmpty())
        table_->markSaved();
    else
        framework::MsgBox(QStringLiteral("The session could not be saved to %1: %2.")
                              .arg(QDir::toNativeSeparators(path), problem));
}

void ModelsFiles::exportTable()
{
    const QString path = QFileDialog::getSaveFileName(
        window_, QStringLiteral("Export table"), QStringLiteral("models.md"),
        QStringLiteral("Markdown (*.md);;LaTeX, booktabs (*.tex);;CSV (*.csv);;HTML (*.html)"));
    if (!path.isEmpty())
        exportTableFile(path);
}

void ModelsFiles::exportTableFile(const QString& path)
{
    // suffix() gives what follows the last dot, without the dot, so the dot is put back; lower
    // case makes "Run.2.MD" give ".md". The ending alone decides the format, not the filter picked
    // in the dialog.
    const std::optional<ReportFormat> format =
        reportFormatOfEnding(("." + QFileInfo(path).suffix().toLower()).toStdString());
    if (!format) {
        framework::MsgBox(QStringLiteral("Tarnex exports .md, .tex, .csv, .html, .tsv, .txt and "
                                         ".json files; %1 has none of these endings.")
                              .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The whole comparison, as the grid shows it: a paper reports every model compared.
    const std::string text = report(table_->candidates(), table_->comparison(), *format);
    // The length is passed along, so the file gets the whole text whatever characters it holds.
    if (const QString problem =
            saveFileAtomically(path, QByteArray(text.data(), qsizetype(text.size())));
        !problem.isEmpty())
        framework::MsgBox(QStringLiteral("The table could not be saved to %1: %2.")
                              .arg(QDir::toNativeSeparators(path), problem));
}

void ModelsFiles::copyMethodsText()
{
    QApplication::clipboard()->setText(
        QString::fromStdString(methodsText(table_->candidates(), table_->comparison(), program())));
}

void ModelsFiles::exportPlot(ElbowPlot* plot)
{
    const QString path = QFileDialog::getSaveFileName(
        window_, QStringLiteral("Export plot"), QStringLiteral("criteria.svg"),
        QStringLiteral("SVG pictures (*.svg);;PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    // savePicture() goes by the ending as well: .svg in any case gives SVG, and any other name,
    // even one without an ending, gives PNG data.
    if (const QString problem = plot->savePicture(path); !problem.isEmpty())
        framework::MsgBox(QStringLiteral("The plot could not be saved to %1: %2.")
                              .arg(QDir::toNativeSeparators(path), problem));
}
