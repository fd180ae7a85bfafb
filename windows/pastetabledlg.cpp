/*
 * Turns pasted text into candidate models and lets the user correct how it was read before
 * accepting. Each change to the decimal mark, BIC scale, N or a column's meaning is stored in
 * options_, and the whole text is then read again by reread(), off the GUI thread. Its result
 * replaces reading_, known_ is worked out from the new rows, and showReading() redraws both
 * tables, the notes and the OK button from them. Ticking the box for repeated models needs only
 * the redraw. After acceptance, rows() filters the last reading by known_ and that box.
 */
#include "pastetabledlg.h"

#include "backgroundwait.h"
#include "comparison.h"
#include "pastepreview.h"
#include "pooled.h"
#include "textlines.h"


#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString fromStd(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

// Ends with a first reading, so the dialog may already be rejected before it is ever shown. That
// rejection does not stop a later exec() from opening it, so callers check cancelled() first.
PasteTableDlg::PasteTableDlg(QString pasted, std::vector<Candidate> existing, QWidget* parent)
    : QDialog(parent), text_(std::make_shared<const std::string>(pasted.toStdString())),
      existing_(std::move(existing)), columns_(new QTableWidget(this)),
      preview_(new QTableWidget(this)), decimal_(new QComboBox(this)),
      mclust_(new QCheckBox(QStringLiteral("BIC on mclust's larger-is-better scale (use its "
                                           "negative)"),
                            this)),
      again_(new QCheckBox(QStringLiteral("Add the models already in the table again"), this)),
      n_(new QLineEdit(this)), problems_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(QStringLiteral("Paste table"));
    resize(820, 560);
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QFormLayout;
    // The entries must stay in the order of DecimalMark's values, because the chosen index is cast
    // straight to that type.
    decimal_->addItems({QStringLiteral("as the table shows"), QStringLiteral("point (1,234.5)"),
                        QStringLiteral("comma (1.234,5)")});
    settings->addRow(QStringLiteral("Decimal mark:"), decimal_);
    settings->addRow(QString(), mclust_);
    // The validator refuses letters, but an empty field or "0" counts as unfinished input and
    // still emits textChanged, so options_.n can hold either.
    n_->setValidator(new QIntValidator(1, 1'000'000'000, n_));
    n_->setPlaceholderText(QStringLiteral("when no column gives N"));
    settings->addRow(QStringLiteral("N for every row:"), n_);
    layout->addLayout(settings);

    layout->addWidget(new QLabel(QStringLiteral("How each column is read:"), this));
    columns_->setColumnCount(3);
    columns_->setHorizontalHeaderLabels(
        {QStringLiteral("Column"), QStringLiteral("Read as"), QStringLiteral("Why")});
    // The name and the choice always as wide as they need, however often the
    // reading is redone; the reason takes the rest.
    columns_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    columns_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    columns_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    columns_->setAccessibleName(QStringLiteral("How each column is read"));
    layout->addWidget(columns_, 2);

    layout->addWidget(new QLabel(QStringLiteral("The models as they will be added:"), this));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setAccessibleName(QStringLiteral("The models as they will be added"));
    layout->addWidget(preview_, 2);

    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText); // cells of the pasted text, as they stand
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problems_->setAccessibleName(QStringLiteral("Rows and columns that cannot be read"));
    layout->addWidget(problems_);
    layout->addWidget(again_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the entries are added: the first one added changes the current index from -1
    // to 0, which would otherwise start a reading too early.
    connect(decimal_, &QComboBox::currentIndexChanged, this, [this](int index) {
        options_.decimalMark = DecimalMark(index);
        reread();
    });
    // Clicked, not toggled: the reading itself may tick it, on evidence.
    connect(mclust_, &QCheckBox::clicked, this, [this](bool mclust) {
        options_.bicScale = mclust ? BicScale::mclust : BicScale::usual;
        reread();
    });
    connect(again_, &QCheckBox::toggled, this, &PasteTableDlg::showReading);
    // Runs at every keystroke: typing 250 reads the table with N as "2", "25" and then "250".
    connect(n_, &QLineEdit::textChanged, this, [this](const QString& n) {
        options_.n = n.toStdString();
        reread();
    });
    reread();
}

// Reads the text again with the present options. Once a reading has been cancelled this does
// nothing, so a signal or queued call that comes later cannot revive the paste.
void PasteTableDlg::reread()
{
    if (cancelled_)
        return;
    // The task gets its own copy of the options and a share of the text, so it touches no member
    // of the dialog while it runs.
    QFuture<TableReading> reading = framework::runPooled(
        QThreadPool::globalInstance(),
        [text = text_, options = options_] { return readFitTable(*text, options); });
    // During the constructor the dialog is not visible yet, so the wait is given the parent widget
    // instead. A false result counts as cancelling, and reading_ and known_ keep their former
    // values.
    if (!waitInBackground(isVisible() ? this : parentWidget(),
                          QStringLiteral("Reading the table\u2026"), QFuture<void>(reading))) {
        cancelled_ = true;
        reject();
        return;
    }
    reading_ = reading.takeResult();
    // Must follow every new reading: known_ is indexed by row of reading_.rows, both here and in
    // rows().
    known_ = alreadyHeld(existing_, reading_.rows);
    showReading();
}

// With three rows read and known_ true, false, false, this gives the second and third; with the
// box ticked, it gives all three.
std::vector<Candidate> PasteTableDlg::rows() const
{
    std::vector<Candidate> rows;
    for (std::size_t row = 0; row < reading_.rows.size(); ++row) {
        if (again_->isChecked() || !known_[row])
            rows.push_back(reading_.rows[row]);
    }
    return rows;
}

// Rebuilds everything on view from reading_ and known_ without reading the text again, so it can
// be called whenever only the display has to change.
void PasteTableDlg::showReading()
{
    columns_->setRowCount(int(reading_.columns.size()));
    for (int row = 0; row < columns_->rowCount(); ++row) {
        const ColumnReading& column = reading_.columns[std::size_t(row)];
        auto* name = new QTableWidgetItem(fromStd(column.header));
        // Enabled alone leaves out the selectable and editable flags, so the cell can be read but
        // not changed.
        name->setFlags(Qt::ItemIsEnabled);
        columns_->setItem(row, 0, name);
        auto* choice = new QComboBox(columns_);
        const std::vector<Meaning> meanings = allMeanings();
        for (const Meaning meaning : meanings)
            choice->addItem(QString::fromUtf8(meaningName(meaning)));
        // The entries follow allMeanings(), so a position in that list is also the combo box's
        // index; the handler below relies on the same order to turn the index back into a meaning.
        choice->setCurrentIndex(
            int(std::find(meanings.begin(), meanings.end(), column.meaning) - meanings.begin()));
        choice->setAccessibleName(QStringLiteral("Meaning of column %1").arg(fromStd(column.header)));
        const std::string key = choiceKey(column); // its header, or "#2" where it has none
        // The signal activated comes only from the user, so setting the index above starts no
        // reading. The key is captured by value because column refers into reading_, which the
        // next reading replaces.
        connect(choice, &QComboBox::activated, this, [this, choice, key] {
            options_.meaningOf[key] = allMeanings()[std::size_t(choice->currentIndex())];
            // Rebuilt after this signal returns: the combo box is among what goes.
            QMetaObject::invokeMethod(this, &PasteTableDlg::reread, Qt::QueuedConnection);
        });
        columns_->setCellWidget(row, 1, choice);
        auto* why = new QTableWidgetItem(fromStd(column.why));
        why->setFlags(Qt::ItemIsEnabled);
        columns_->setItem(row, 2, why);
    }

    // The typed columns as the grid names them, then where each row came from.
    QStringList headers;
    for (const ModelColumnInfo& column : typedColumns())
        headers << QString::fromUtf8(column.name);
    headers << QStringLiteral("Source") << QStringLiteral("Conversions");
    preview_->setColumnCount(int(headers.size()));
    preview_->setHorizontalHeaderLabels(headers);
    // Only the display is capped at previewRows; rows() still returns models beyond it.
    preview_->setRowCount(int(std::min(reading_.rows.size(), previewRows)));
    for (int row = 0; row < preview_->rowCount(); ++row) {
        const Candidate& c = reading_.rows[std::size_t(row)];
        std::vector<std::string> cells;
        // The cells are gathered in the order of the headers above: typed columns, source,
        // conversions. A column added to one must be added to the other.
        for (const ModelColumnInfo& column : typedColumns())
            cells.push_back(c.*column.field);
        cells.push_back(c.source);
        cells.push_back(joined(c.conversions, "; "));
        for (int column = 0; column < int(cells.size()); ++column)
            preview_->setItem(row, column, new QTableWidgetItem(fromStd(cells[std::size_t(column)])));
    }

    {
        // Shows the scale the reading settled on without sending signals. options_.bicScale is
        // left alone, so it holds only what the user clicked.
        const QSignalBlocker quiet(mclust_);
        mclust_->setChecked(reading_.bicScale == BicScale::mclust);
    }
    PasteChoices choices;
    choices.tableSize = existing_.size();
    choices.decimalMarkChosen = options_.decimalMark != DecimalMark::automatic;
    choices.addAgain = again_->isChecked();
    choices.posteriorsOffered = true;
    const PastePreview preview = pastePreview(reading_, known_, choices);
    // The choice to add models again is offered only when some pasted rows are already held.
    again_->setVisible(!preview.heldRows.empty());
    QStringList lines;
    for (const std::string& note : preview.notes)
        lines << fromStd(note);
    QPushButton* ok = buttons_->button(QDialogButtonBox::Ok);
    problems_->setText(lines.join(QLatin1Char('\n')));
    problems_->setVisible(!lines.isEmpty());
    ok->setText(QStringLiteral("Add %1 model(s)").arg(preview.adding));
    ok->setEnabled(preview.acceptable);
}
