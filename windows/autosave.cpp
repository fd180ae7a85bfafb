#include "autosave.h"

#include "modelstable.h"
#include "sessionfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

void restoreSession(ModelsTable* table)
{
    const QString path = autosavePath();
    if (QFile::exists(path)) {
        const SessionContents saved = readSession(path);
        if (saved.problem.isEmpty()) {
            table->replaceAll(saved.candidates);
        } else {
            QString kept = path + QStringLiteral(".damaged");
            for (int i = 2; QFile::exists(kept); ++i)
                kept = path + QStringLiteral(".damaged-%1").arg(i);
            QFile::rename(path, kept);
            table->setRestoreProblem(
                QStringLiteral("The models of the last session could not be brought back: %1 "
                               "The file was kept as %2.")
                    .arg(saved.problem, QDir::toNativeSeparators(kept)));
        }
    }
    // Saved as soon as the event loop is free again: a burst of changes (a
    // pasted table, an undo of many rows) is written once, and no edit waits
    // for the disk. A crash between two edits loses at most the edit in progress.
    auto* pending = new QTimer(table);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, table, [table, path] {
        // The autosave is a regular file of the data folder: a link there (left
        // by another program, or dangling) is replaced, never written through.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
        const QString problem = writeSession(path, table->candidates());
        const QString report = problem.isEmpty()
                                   ? QString()
                                   : QStringLiteral("The models could not be saved to %1 (%2).")
                                         .arg(QDir::toNativeSeparators(path), problem);
        if (report != table->saveProblem()) {
            table->setSaveProblem(report);
            emit table->saveProblemChanged();
        }
    });
    QObject::connect(table, &ModelsTable::changed, pending, qOverload<>(&QTimer::start));
}

ModelsTable* modelsTable()
{
    static QPointer<ModelsTable> table;
    if (!table) {
        table = new ModelsTable(qApp);
        restoreSession(table);
    }
    return table;
}
