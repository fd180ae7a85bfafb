#pragma once

#include "fittable.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// The preview of a pasted fit table: how each column was read (and a choice of
// its meaning), the rows as they will be added, each row that cannot be read
// with the reason, the decimal mark, mclust's BIC scale and an N for all rows.
// Models already in the table are named and left out unless the user adds them
// again. Nothing is added until the user confirms; rows() then holds the models.
// A large table is read off the GUI thread; cancelling that reading abandons
// the paste (cancelled()).
class PasteTableDlg : public QDialog
{
    Q_OBJECT

public:
    PasteTableDlg(QString text, std::vector<Candidate> existing, QWidget* parent);

    const TableReading& reading() const { return reading_; }
    // The models to add: those the table does not hold yet, or all when asked.
    std::vector<Candidate> rows() const;
    bool cancelled() const { return cancelled_; }

    // The controls, for screen readers and tests.
    QTableWidget* columnsTable() const { return columns_; }
    QTableWidget* rowsTable() const { return preview_; }
    QComboBox* decimalMark() const { return decimal_; }
    QCheckBox* mclustScale() const { return mclust_; }
    QCheckBox* addAgain() const { return again_; }
    QLineEdit* sampleSize() const { return n_; }
    QLabel* problemsText() const { return problems_; }
    QDialogButtonBox* buttons() const { return buttons_; }

private:
    void reread();
    void showReading();

    std::shared_ptr<const std::string> text_; // shared with a reading still running
    std::vector<Candidate> existing_;         // the models already in the table
    std::vector<bool> known_;                 // by row of the reading: already in the table
    bool cancelled_ = false;
    TableOptions options_;
    TableReading reading_;
    QTableWidget* columns_;
    QTableWidget* preview_;
    QComboBox* decimal_;
    QCheckBox* mclust_;
    QCheckBox* again_;
    QLineEdit* n_;
    QLabel* problems_;
    QDialogButtonBox* buttons_;
};
