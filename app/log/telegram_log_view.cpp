/*
 * Shows the telegram log page: a table over TelegramLogModel with fixed row heights, paced
 * repaints and a delegate-drawn row line, beside Save, Clear and Record buttons. Telegrams from a
 * followed GatewaySession go through AddTelegram, which appends each row to the recording first
 * and then to the grid, unless the grid is full. A full grid warns once until the next clear.
 * Header clicks sort the rows and toggle the order; a new row or a clear drops the sort indicator,
 * since the order no longer holds. TakeServiceData stores the transceiver ID that is written into
 * every row made after it. The save button triggers saveAction when one is set. SaveLogToFile
 * writes the whole log as CSV or XML, and recording appends new rows to a chosen CSV file.
 */
#include "app/log/telegram_log_view.h"

#include "app/log/telegram_log_delegate.h"
#include "app/named_button.h"
#include "app/paced_repaint.h"
#include "app/prompts.h"
#include "app/recent_folders.h"
#include "app/table_cells.h"
#include "app/view_title.h"
#include "files/telegram_log_file.h"
#include "files/telegram_log_row.h"
#include "gateway/gateway_session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// Used with the vertical header's Fixed resize mode, so every row has this height.
constexpr int RowHeight = 24;
constexpr int LogRepaintPaceMs = 500;  // telegrams come in bursts: painted together

// The busy cursor while the log is cleared or saved.
class BusyCursor {
public:
    // The cursor is restored however the scope ends; copying is deleted so each override is
    // restored exactly once.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TdlgTelegramLog::TdlgTelegramLog(Prompts& shownPrompts, QWidget* parent)
    : QWidget(parent), prompts(shownPrompts) {
    setObjectName(QStringLiteral("dlgTelegramLog"));
    Model = new TelegramLogModel(this);
    grid_Log = new QTableView(this);
    grid_Log->setTabKeyNavigation(false);  // Tab leaves the table
    grid_Log->setObjectName(QStringLiteral("grid_Log"));
    grid_Log->setAccessibleName(tr("Telegram Log"));
    grid_Log->setModel(Model);
    new PacedRepaint(grid_Log, LogRepaintPaceMs);
    grid_Log->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_Log->setSelectionMode(QAbstractItemView::SingleSelection);
    // The log is read-only.
    grid_Log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableCells::KeepRowsOnOneLine(grid_Log);
    grid_Log->setItemDelegate(new TelegramLogDelegate(grid_Log));
    grid_Log->setShowGrid(false);  // horizontal lines only, drawn by the delegate
    grid_Log->verticalHeader()->hide();
    grid_Log->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_Log->verticalHeader()->setDefaultSectionSize(RowHeight);
    QHeaderView* header = grid_Log->horizontalHeader();
    // Sections are clickable, but the view's own sorting stays off; HeaderClicked sorts and sets
    // the indicator itself.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    // One width per column, in the model's header order; the loop reads ColumnCount entries from
    // this array.
    const int widths[] = {64, 72, 100, 100, 56, 200, 80, 260, 72, 60, 56};
    for (int column = 0; column < TelegramLog::ColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    // Column 7 then takes the remaining width, overriding its 260.
    header->setSectionResizeMode(7, QHeaderView::Stretch);  // the values
    connect(header, &QHeaderView::sectionClicked, this, &TdlgTelegramLog::HeaderClicked);

    ibtn_SaveLog = MakeNamedButton(QStringLiteral("ibtn_SaveLog"), tr("Save Log..."),
                                   tr("Saves log data as CSV or XML file (Ctrl+L)"), this);
    iBtn_ClearLog = MakeNamedButton(QStringLiteral("iBtn_ClearLog"), tr("Clear"),
                                    tr("Clears the telegram log"), this);
    // The button and the save action share one path, the action being the one the Ctrl+L shortcut
    // reaches.
    connect(ibtn_SaveLog, &QPushButton::clicked, this, [this] {
        if (saveAction) saveAction->trigger();
    });
    connect(iBtn_ClearLog, &QPushButton::clicked, this, &TdlgTelegramLog::ClearLog);
    // The text and tooltip are left empty here and filled by ShowRecordingState just below.
    ibtn_Record = MakeNamedButton(QStringLiteral("ibtn_Record"), QString(), QString(), this);
    connect(ibtn_Record, &QPushButton::clicked, this, &TdlgTelegramLog::RecordClicked);
    ShowRecordingState();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ibtn_SaveLog);
    buttons->addWidget(iBtn_ClearLog);
    buttons->addWidget(ibtn_Record);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(grid_Log, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeViewTitle(tr("Telegram Log"), this));
    layout->addLayout(body, 1);
}

void TdlgTelegramLog::Follow(GatewaySession& session) {
    connect(&session, &GatewaySession::Telegram, this,
            [this](int, GatewaySession::Direction,
                   const std::shared_ptr<const TCustomSensor>& record) { AddTelegram(*record); });
}

void TdlgTelegramLog::AddTelegram(const TCustomSensor& record) {
    // The row is built once, with the current transceiver ID, and used for both the recording and
    // the grid.
    const TelegramLogRow row = MakeTelegramLogRow(record, transceiverId);
    // Recording comes before the full check, so a recording keeps taking telegrams the grid no
    // longer shows. On error, the button is refreshed from the recorder and the message shown.
    if (const auto error = recorder.Append(row)) {
        ShowRecordingState();
        prompts.Error(this, *error);
    }
    if (Model->Log().Full()) {
        // Telegrams keep coming while a box is open: one warning until the log is cleared.
        if (!fullWarned) {
            fullWarned = true;
            prompts.Warn(
                this,
                tr("The number of messages in the telegram log has reached its maximum value."));
        }
        return;
    }
    // Add's result is not needed, since fullness was checked just above.
    Model->Add(row);
    // New rows push the old ones down one place, so a selected row number would name a different
    // telegram.
    grid_Log->clearSelection();
    DropSortIndicator();  // the new row is on top, whatever the order claimed
}

// The header claims an order only while the rows are in it.
void TdlgTelegramLog::DropSortIndicator() {
    QHeaderView* header = grid_Log->horizontalHeader();
    // The header is touched only when the indicator is shown.
    if (header->isSortIndicatorShown()) header->setSortIndicatorShown(false);
}

void TdlgTelegramLog::TakeServiceData(std::span<const quint16> serviceBlock) {
    // Only rows made after this call carry the new ID.
    transceiverId = TransceiverIdText(serviceBlock);
}

void TdlgTelegramLog::ClearLog() {
    const BusyCursor busy;
    Model->Clear();
    // Clearing re-arms the full warning, so the next fill warns again.
    fullWarned = false;
    DropSortIndicator();
}

void TdlgTelegramLog::HeaderClicked(int column) {
    QHeaderView* header = grid_Log->horizontalHeader();
    if (!TelegramLog::Sortable(column)) return;
    // For example, with column 2 shown ascending, a click on column 2 sorts it descending, another
    // click ascending; a click on column 3 starts ascending.
    const Qt::SortOrder order = header->isSortIndicatorShown() &&
                                        header->sortIndicatorSection() == column &&
                                        header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    // The indicator is set here because the model's sort does not touch the header.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
    const BusyCursor busy;
    grid_Log->clearSelection();  // row numbers name other telegrams after the sort
    // Clearing the current index keeps the keyboard's current row from pointing at a different
    // telegram.
    grid_Log->setCurrentIndex(QModelIndex());
    Model->sort(column, order);
}

void TdlgTelegramLog::SaveLogToFile(const QString& name, int filter) {
    // Filter 1 is CSV and 2 is XML; any other value saves nothing. For example, name "log" with
    // filter 1 writes "log.CSV".
    if (filter != 1 && filter != 2) return;
    const bool csv = filter == 1;
    std::optional<QString> error;
    {
        const BusyCursor busy;
        error = TelegramLogFile::Save(
            Model->Log(), name + (csv ? QStringLiteral(".CSV") : QStringLiteral(".XML")),
            csv ? TelegramLogFile::Format::Csv : TelegramLogFile::Format::Xml);
    }
    // A failed XML save is reported too: silence would say the log was saved.
    if (error) prompts.Error(this, *error);
}

// The file to record to, ".csv" where the name has no suffix; empty when cancelled.
QString TdlgTelegramLog::ChooseRecordFile() {
    Prompts::FileQuestion question;
    question.caption = tr("Record to file");
    question.filters = {tr("CSV files (*.csv)")};
    question.kind = RecentFolders::Kind::Recording;
    QString path = prompts.ChooseFileToSave(this, question).path;
    // For example, "trace" becomes "trace.csv", while "trace.txt" keeps its suffix.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    return path;
}

void TdlgTelegramLog::RecordClicked() {
    // The one button toggles: while recording, a click stops the recording.
    if (recorder.Recording()) {
        StopRecording();
        return;
    }
    const QString path = ChooseRecordFile();
    // A cancelled file dialog gives an empty path, and nothing starts.
    if (!path.isEmpty()) StartRecording(path);
}

void TdlgTelegramLog::StartRecording(const QString& path) {
    const auto error = recorder.Start(path, TelegramLogFile::LocaleCsvSeparator());
    // The state is shown before the error, so the button already tells whether Start succeeded.
    ShowRecordingState();
    if (error) prompts.Error(this, *error);
}

void TdlgTelegramLog::StopRecording() {
    recorder.Stop();
    ShowRecordingState();
}

void TdlgTelegramLog::ShowRecordingState() {
    const bool on = recorder.Recording();
    ibtn_Record->setText(on ? tr("Stop Recording") : tr("Record to file..."));
    const QString hint =
        on ? tr("Recording every new row to %1").arg(QDir::toNativeSeparators(recorder.Path()))
           : tr("Appends every new row to a CSV file as it arrives");
    ibtn_Record->setToolTip(hint);
    // The tooltip and status tip carry the same text.
    ibtn_Record->setStatusTip(hint);
}
