/*
 * Builds the table of bench runs and passes what the user does to the bench logic, which decides
 * what happens. The start button and a periodic timer call the logic directly, while Escape during
 * a run and every ordinary close go through the key and close handlers, which consult it. In the
 * other direction, SetRow and SetSummary write the values they are given into the widgets. The
 * window holds only a reference to the logic, so the logic must outlive it.
 */
#include "ui/qt/BenchWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "front/BenchLogic.h"
#include "front/WindowTexts.h"
#include "ui/qt/WindowFont.h"

namespace nalvik {

namespace texts = front::texts;

namespace {

// The column that shows a progress bar instead of text. It gets a cell widget and no item, so the
// null entry in SetRow's array must stand at this same index.
constexpr int BarColumn = 4;

}  // namespace

TBenchWindow::TBenchWindow(QWidget* parent, front::TBenchLogic& logic, std::size_t rows)
    : QDialog(parent), Logic(logic) {
    setObjectName(QStringLiteral("BenchWindow"));
    setWindowTitle(QString::fromUtf8(texts::BenchCaption()));
    setFont(WindowFont(11));

    Table = new QTableWidget(static_cast<int>(rows), 0, this);
    Table->setObjectName(QStringLiteral("Table"));
    QStringList headers;
    for (const std::string& column : texts::BenchColumns())
        headers << QString::fromStdString(column);
    Table->setColumnCount(static_cast<int>(headers.size()));
    Table->setHorizontalHeaderLabels(headers);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionMode(QAbstractItemView::NoSelection);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < Table->rowCount(); ++row) {
        for (int column = 0; column < Table->columnCount(); ++column)
            if (column != BarColumn) Table->setItem(row, column, new QTableWidgetItem);
        auto* bar = new QProgressBar(Table);
        // Progress is counted in thousandths: a value of 250 fills a quarter of the bar.
        bar->setRange(0, 1000);
        bar->setValue(0);
        bar->setTextVisible(false);
        Table->setCellWidget(row, BarColumn, bar);
    }
    Table->setColumnWidth(BarColumn, 120);

    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    StartButton = new QPushButton(QString::fromUtf8(texts::StartButton()), this);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StartButton->setAutoDefault(true);
    CloseButton = new QPushButton(QString::fromUtf8(texts::BenchClose()), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(Summary, 1);
    buttonRow->addWidget(StartButton);
    buttonRow->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table, 1);
    layout->addLayout(buttonRow);
    resize(780, 120 + 30 * static_cast<int>(rows));

    // Capturing the reference parameter refers to the logic object itself, so the lambda stays
    // valid after the constructor returns.
    connect(StartButton, &QPushButton::clicked, this, [&logic] { logic.StartClicked(); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [&logic] { logic.Tick(); });
    timer->start(front::TBenchLogic::TickPeriod);
    StartButton->setFocus();
}

void TBenchWindow::SetRow(std::size_t index, const front::TBenchRowView& row) {
    const int at = static_cast<int>(index);
    // One entry per column, in column order: indexes 0 to 5, with null at 4 for the bar. The loop
    // runs to the table's column count, so a column added to BenchColumns needs an entry here too.
    const std::string* cells[] = {&row.Adapter, &row.Board, &row.Before,
                                  &row.After,   nullptr,    &row.State};
    for (int column = 0; column < Table->columnCount(); ++column)
        if (cells[column]) Table->item(at, column)->setText(QString::fromStdString(*cells[column]));
    static_cast<QProgressBar*>(Table->cellWidget(at, BarColumn))->setValue(row.Progress);
    Table->resizeColumnToContents(0);
}

void TBenchWindow::SetSummary(const std::string& text) {
    Summary->setText(QString::fromStdString(text));
}

void TBenchWindow::CloseNow() {
    // Set before close(), because closeEvent runs inside that call and reads the flag.
    Closing = true;
    close();
}

// Handles the event completely without passing it to QDialog, whose own closeEvent would call
// reject() and, through the override below, close() again.
void TBenchWindow::closeEvent(QCloseEvent* event) {
    if (Closing || Logic.CloseRequested()) {
        event->accept();
        return;
    }
    event->ignore();
}

void TBenchWindow::keyPressEvent(QKeyEvent* event) {
    // Escape asks to stop the runs rather than closing the window under them.
    if (event->key() == Qt::Key_Escape) {
        if (Logic.IsRunning())
            Logic.EscapePressed();
        else
            close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBenchWindow::reject() {
    close();  // through closeEvent, so that the logic decides
}

}  // namespace nalvik
