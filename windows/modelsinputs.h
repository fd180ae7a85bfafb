#pragma once

#include "inputfiles.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <vector>

class ModelsTable;
class QProgressDialog;
class QWidget;

// What the Models window reads into the table: Mplus outputs (each model a
// row) and files of posterior probabilities (each given to the model of its N
// and K, asking which when several have them). Files are read off the GUI
// thread, with a progress bar over the window that can be cancelled when it
// takes a while; the files that cannot be used are named in a message box.
class ModelsInputs : public QObject
{
public:
    // showRow makes a row of the table the grid's current one.
    ModelsInputs(ModelsTable* table, QWidget* window, std::function<void(int row)> showRow);
    ~ModelsInputs() override;

    void openOutputs();
    void openPosteriors();
    // Mplus output files, or the .out files of folders.
    void loadOutputFiles(const QStringList& paths);
    void loadPosteriorFiles(const QStringList& paths);
    // True while files are being read.
    bool isLoading() const { return loading_; }

private:
    // A reading off the GUI thread is over: its dialog goes, its watcher after it.
    void loadingDone(QProgressDialog* progress, QObject* watcher);
    QStringList posteriorsRead(const QString& path, const PosteriorFile& file); // the problems
    static std::vector<Candidate> modelsOf(const QFuture<OutputFile>& reading,
                                           QStringList& problems);

    QPointer<ModelsTable> table_; // outlives the window, but not always the process's end
    QWidget* window_;
    std::function<void(int)> showRow_;
    bool loading_ = false;
    bool readingOutputs_ = false;
    // Outputs are read on threads of the window's own, never on the pool Qt
    // paints and lays out with, so the window stays responsive.
    QThreadPool readers_;
    QFuture<OutputFile> reading_;
};
