#pragma once

#include <QString>

#include <cstddef>

class ElbowPlot;
class ModelsTable;
class QWidget;

// Whether the table can take that many more models; if not, a message box
// over the window says why and nothing is added.
bool roomFor(const ModelsTable* table, std::size_t adding, QWidget* window);

// What the Models window does with files: sessions opened and saved, the table
// and the plot exported, the methods text copied. Each command asks for its
// file over the window; a file that cannot be read or written is reported by
// a message box and changes nothing.
class ModelsFiles
{
public:
    ModelsFiles(ModelsTable* table, QWidget* window);

    void openSession();
    void saveSessionAs();
    void exportTable();
    void exportPlot(ElbowPlot* plot);
    void copyMethodsText();

    // What the commands do once the user has named the file. Opening asks
    // before it replaces models that are in no saved file.
    void openSessionFile(const QString& path);
    void saveSessionFile(const QString& path);
    // Every model, in the format the file's ending names (.md, .tex, .csv,
    // .html, .tsv, .txt, .json).
    void exportTableFile(const QString& path);

private:
    ModelsTable* table_;
    QWidget* window_;
};
