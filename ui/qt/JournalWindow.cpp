/*
 * Shows the journal's jobs in a table and lets the user narrow them by two dates and an outcome. A
 * change in one of these three fields makes the window read all three into a fresh filter and hand
 * it to the journal logic. SetRows and SetSummary put the resulting rows and text on screen. The
 * window keeps no separate copy of the filter, since the widgets themselves hold it, and the logic
 * must outlive the window because the signal handlers refer to it.
 */
#include "ui/qt/JournalWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "front/JournalLogic.h"
#include "front/JournalTexts.h"
#include "ui/qt/WindowFont.h"

namespace nalvik {

namespace texts = front::texts;

namespace {

QDate ToDate(const front::TDay& day) {
    return QDate(day.Year, day.Month, day.Day);
}

front::TDay FromDate(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

QDateEdit* MakeDateEdit(QWidget* parent, const char* name, const front::TDay& day) {
    auto* edit = new QDateEdit(ToDate(day), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

}  // namespace

TJournalWindow::TJournalWindow(QWidget* parent, front::TJournalLogic& logic,
                               const front::TJournalFilter& filter)
    : QDialog(parent) {
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(QString::fromUtf8(texts::JournalCaption()));
    setFont(WindowFont(11));

    From = MakeDateEdit(this, "From", filter.From);
    Until = MakeDateEdit(this, "Until", filter.Until);
    Outcome = new QComboBox(this);
    Outcome->setObjectName(QStringLiteral("Outcome"));
    for (const front::TOutcomeChoice& choice : front::JournalOutcomeChoices())
        Outcome->addItem(QString::fromStdString(choice.Label));
    // The outcome is a position in JournalOutcomeChoices, so the list has to be filled before one
    // can be selected. Filter() hands back the same kind of position, which ties the meaning of
    // the number to the order of the choices.
    Outcome->setCurrentIndex(filter.Outcome);

    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("Table"));
    QStringList headers;
    for (const std::string& column : front::JournalColumns())
        headers << QString::fromStdString(column);
    Table->setColumnCount(static_cast<int>(headers.size()));
    Table->setHorizontalHeaderLabels(headers);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);

    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    ExportButton = new QPushButton(QString::fromUtf8(texts::JournalExport()), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    CloseButton = new QPushButton(QString::fromUtf8(texts::JournalClose()), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QString::fromUtf8(texts::JournalFrom()), this));
    filterRow->addWidget(From);
    filterRow->addWidget(new QLabel(QString::fromUtf8(texts::JournalUntil()), this));
    filterRow->addWidget(Until);
    filterRow->addWidget(new QLabel(QString::fromUtf8(texts::JournalOutcome()), this));
    filterRow->addWidget(Outcome);
    filterRow->addStretch();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Summary, 1);
    buttonRow->addWidget(ExportButton);
    buttonRow->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(Table, 1);
    layout->addLayout(buttonRow);
    resize(760, 420);

    // Connected only after the fields have their starting values, so that setting those does not
    // call FilterChanged. The lambda takes no arguments: Qt drops the date or index that the
    // signals carry, which lets one handler serve all three.
    const auto changed = [this, &logic] { logic.FilterChanged(Filter()); };
    connect(From, &QDateEdit::dateChanged, this, changed);
    connect(Until, &QDateEdit::dateChanged, this, changed);
    connect(Outcome, &QComboBox::currentIndexChanged, this, changed);
    connect(ExportButton, &QPushButton::clicked, this, [&logic] { logic.ExportClicked(); });
    // Accepting hides the dialog and ends its exec() when it was opened that way.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

front::TJournalFilter TJournalWindow::Filter() const {
    return {FromDate(From->date()), FromDate(Until->date()), Outcome->currentIndex()};
}

// Replaces the table's contents. Going from five rows to two, setRowCount deletes the last three,
// and setItem then deletes each old item it replaces; the table owns the new ones. An empty list
// leaves only the headers.
void TJournalWindow::SetRows(const std::vector<std::vector<std::string>>& rows) {
    Table->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t column = 0; column < rows[row].size(); ++column)
            Table->setItem(static_cast<int>(row), static_cast<int>(column),
                           new QTableWidgetItem(QString::fromStdString(rows[row][column])));
    // Done after filling, because the widths are measured from the new texts; the last column
    // still stretches to the edge.
    Table->resizeColumnsToContents();
}

void TJournalWindow::SetSummary(const std::string& text) {
    Summary->setText(QString::fromStdString(text));
}

}  // namespace nalvik
