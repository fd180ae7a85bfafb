/*
 * Brings posterior probability files and Mplus outputs into the models table. Both kinds take the
 * same path: a file dialog hands its paths to a load method, which starts the reading on the
 * readers_ pool behind a progress dialog, and the watcher's finished handler then changes the
 * table on the GUI thread. loading_ is shared by both kinds, so a load asked for while another
 * runs is ignored, not queued. readingOutputs_ and reading_ exist for the destructor, which still
 * has to deliver outputs when the window closes early.
 */
#include "modelsinputs.h"

#include "backgroundwait.h"
#include "classtable.h"
#include "modelsfiles.h"
#include "modelstable.h"
#include "pooled.h"
#include "plaintext.h"
#include "posteriormatch.h"
#include "system.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QWidget>

ModelsInputs::ModelsInputs(ModelsTable* table, QWidget* window, std::function<void(int)> showRow)
    : table_(table), window_(window), showRow_(std::move(showRow))
{
}

// Posterior files under way are dropped here, since matching them to a model may need a question
// to the user; outputs need none.
ModelsInputs::~ModelsInputs()
{
    // Closed while outputs were read: those already read still reach the table,
    // which outlives the window; the rest are not waited for.
    if (readingOutputs_ && table_) {
        // Cancelling must come before the wait, or closing the window would last until the whole
        // list is read.
        reading_.cancel();
        readers_.waitForDone(); // one file at most per thread, each bounded and regular
        // modelsOf needs a list to fill, but with the window closing nothing shows it.
        QStringList problems;
        const std::vector<Candidate> models = modelsOf(reading_, problems);
        if (!models.empty())
            table_->insertCandidates(table_->rowCount(), models,
                                     QStringLiteral("Add models from Mplus outputs"));
    }
}

void ModelsInputs::loadingDone(QProgressDialog* progress, QObject* watcher)
{
    // The activation the dialog held goes back to this window.
    const bool shown = progress->isVisible();
    // Visibility is read before this delete. A reading too short for the dialog to appear took no
    // activation, so none is claimed back.
    delete progress;
    if (shown)
        window_->activateWindow();
    // This runs inside the watcher's own finished signal, and the posterior handler still asks the
    // watcher for its future afterwards, so deletion has to wait for the event loop.
    watcher->deleteLater();
    loading_ = false;
}

void ModelsInputs::openPosteriors()
{
    const QStringList paths = QFileDialog::getOpenFileNames(
        window_, QStringLiteral("Open posterior probabilities"), {},
        QStringLiteral("Tables (*.csv *.tsv *.txt *.dat);;All files (*)"));
    loadPosteriorFiles(paths);
}

void ModelsInputs::loadPosteriorFiles(const QStringList& paths)
{
    if (paths.isEmpty() || loading_)
        return;
    loading_ = true;
    // One file's steps cannot be counted; several files count as theirs.
    QProgressDialog* progress =
        backgroundProgress(window_, QStringLiteral("Reading posterior probabilities\u2026"),
                           paths.size() > 1 ? int(paths.size()) : 0);
    auto* watcher = new QFutureWatcher<PosteriorFile>(this);
    connect(watcher, &QFutureWatcher<PosteriorFile>::progressValueChanged, progress,
            &QProgressDialog::setValue);
    connect(progress, &QProgressDialog::canceled, watcher, &QFutureWatcher<PosteriorFile>::cancel);
    connect(watcher, &QFutureWatcher<PosteriorFile>::finished, this,
            [this, watcher, progress, paths] {
                // Read first, because loadingDone deletes the dialog.
                const bool cancelled = progress->wasCanceled();
                loadingDone(progress, watcher);
                const QFuture<PosteriorFile> future = watcher->future();
                // A cancelled reading attaches nothing, even from files already read, whereas
                // cancelled outputs keep what was read. Result i belongs to paths[i].
                QStringList problems;
                // Each file to its model in turn; a question which model comes file by file.
                for (int i = 0; !cancelled && i < future.resultCount() && i < paths.size(); ++i)
                    problems << posteriorsRead(paths[i], future.resultAt(i));
                if (cancelled)
                    problems << QStringLiteral("Reading was cancelled; nothing was attached.");
                if (!problems.isEmpty())
                    framework::MsgBox(problems.join(QLatin1Char('\n')), window_);
            });
    // The future is set after the connections, so that a reading that ends at once is not missed.
    // The paths are captured by value because the pool threads outlast this call.
    watcher->setFuture(framework::mapPooled<PosteriorFile>(
        &readers_, paths.size(), [paths](qsizetype i, const std::function<bool()>& cancelled) {
            return readPosteriorFile(paths[i], cancelled);
        }));
}

// Matches one file to a model and attaches its figures. A file may yield both problem lines and
// usable figures, so the lines are gathered first and do not stop the attaching. The candidates
// are looked up anew for each file and so include what earlier files attached.
QStringList ModelsInputs::posteriorsRead(const QString& path, const PosteriorFile& file)
{
    const QString name = QFileInfo(path).fileName();
    QStringList problems;
    if (!file.problem.empty())
        problems << QStringLiteral("%1: %2.").arg(name, QString::fromStdString(file.problem));
    for (const std::string& line : posteriorFileLines(name.toStdString(), file.reading))
        problems << QString::fromStdString(line);
    if (const auto& quality = file.reading.quality) {
        const PosteriorTarget target = modelsForPosteriors(table_->candidates(), *quality);
        QStringList choices;
        for (const std::size_t row : target.rows)
            choices << QString::fromStdString(modelChoiceText(row, table_->candidates()[row]));
        // Negative means no row: -1 when no model fits, -2 when the user declines the question.
        // Both skip the attaching below.
        int row = target.rows.empty() ? -1 : int(target.rows.front());
        if (target.rows.size() > 1) {
            bool chosen = false;
            const QString choice =
                framework::askItem(window_, QStringLiteral("Posterior probabilities"),
                                   QString::fromStdString(posteriorsQuestion(
                                       target.rows.size(), *quality, name.toStdString())),
                                   choices, &chosen);
            window_->activateWindow(); // the activation the question held comes back here
            // The answer comes back as text and is mapped to a row by its place in the list: with
            // rows 2 and 5, picking the second text gives index 1, thus row 5. This needs the
            // choice texts to differ.
            row = chosen ? int(target.rows[std::size_t(choices.indexOf(choice))]) : -2;
        }
        if (!target.note.empty())
            problems << QStringLiteral("Note: %1 %2.").arg(name, QString::fromStdString(target.note));
        if (!target.problem.empty())
            problems << QStringLiteral("%1: %2.").arg(name, QString::fromStdString(target.problem));
        if (row >= 0) {
            const QString warning = table_->attachPosteriors(row, *quality, name);
            if (!warning.isEmpty())
                problems << warning + QLatin1Char('.');
            showRow_(row);
        }
    }
    return problems;
}

void ModelsInputs::openOutputs()
{
    const QStringList paths =
        QFileDialog::getOpenFileNames(window_, QStringLiteral("Open Mplus outputs"), {},
                                      QStringLiteral("Mplus outputs (*.out);;All files (*)"));
    if (!paths.isEmpty())
        loadOutputFiles(paths);
}

void ModelsInputs::loadOutputFiles(const QStringList& paths)
{
    // Folders are expanded first, so the progress counts files, not the paths given.
    const QStringList files = outputFilesAmong(paths);
    if (files.isEmpty() || loading_)
        return;
    loading_ = true;
    QProgressDialog* progress =
        backgroundProgress(window_, QStringLiteral("Reading Mplus outputs\u2026"), int(files.size()));
    auto* watcher = new QFutureWatcher<OutputFile>(this);
    connect(watcher, &QFutureWatcher<OutputFile>::progressValueChanged, progress,
            &QProgressDialog::setValue);
    connect(progress, &QProgressDialog::canceled, watcher, &QFutureWatcher<OutputFile>::cancel);
    connect(watcher, &QFutureWatcher<OutputFile>::finished, this, [this, watcher, progress] {
        // Cleared before anything else, so the destructor will not insert the same models a second
        // time.
        readingOutputs_ = false;
        QStringList problems;
        const QFuture<OutputFile> future = watcher->future();
        const std::vector<Candidate> models = modelsOf(future, problems);
        // Only the user cancels: a reading that failed is named among the problems.
        if (progress->wasCanceled())
            problems << QStringLiteral("Reading was cancelled; %1 file(s) were read.")
                            .arg(future.resultCount());
        // The progress dialog goes before roomFor or the problem list can open a message box.
        loadingDone(progress, watcher);
        // Room is asked for all the models together, so they are added as one undoable step or not
        // at all.
        if (!models.empty() && roomFor(table_, models.size(), window_))
            table_->insertCandidates(table_->rowCount(), models,
                                     QStringLiteral("Add models from Mplus outputs"));
        if (!problems.isEmpty()) {
            // With 25 problems the box shows the first 20 and then "and 5 more".
            constexpr int listed = 20;
            if (problems.size() > listed) {
                const qsizetype more = problems.size() - listed;
                problems.resize(listed);
                problems << QStringLiteral("\u2026 and %1 more.").arg(more);
            }
            framework::MsgBox(problems.join(QLatin1Char('\n')), window_);
        }
    });
    readingOutputs_ = true;
    reading_ = framework::mapPooled<OutputFile>(
        &readers_, files.size(),
        [files](qsizetype i, const std::function<bool()>&) { return readOutputFile(files[i]); });
    watcher->setFuture(reading_);
}

// Collects the models in file order, for both the finished handler and the destructor.
// resultCount() covers the unbroken run of results from the first file, so no resultAt() here has
// to wait.
std::vector<Candidate> ModelsInputs::modelsOf(const QFuture<OutputFile>& reading,
                                           QStringList& problems)
{
    std::vector<Candidate> models;
    for (int i = 0; i < reading.resultCount(); ++i) {
        const OutputFile file = reading.resultAt(i);
        if (file.reading.read())
            models.push_back(*file.reading.model);
        for (const std::string& line :
             outputFileLines(QFileInfo(file.path).fileName().toStdString(), file.reading))
            problems << QString::fromStdString(line) + QLatin1Char('.');
    }
    return models;
}
