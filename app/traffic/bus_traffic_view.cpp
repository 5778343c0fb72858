/*
 * The Bus Traffic page. It builds a table over BusTrafficModel with BusTrafficDelegate, beside a
 * fixed-width panel of pause, clear, filter, save and a counts label. Frames arrive through
 * AddFrame. The model is held whenever the page is paused or hidden: HoldRows runs from the
 * constructor, from SetPaused and from the show and hide events. Around each batch the model
 * signals, so the page notes whether the view was at the bottom and keeps following it. The counts
 * refresh after each batch and, while paused, from a single-shot timer started by AddFrame.
 * SaveAsText publishes first, then writes the rows shown.
 */
#include "app/traffic/bus_traffic_view.h"

#include "app/named_button.h"
#include "app/prompts.h"
#include "app/recent_folders.h"
#include "app/steady_label.h"
#include "app/table_cells.h"
#include "app/traffic/bus_traffic_delegate.h"
#include "app/view_title.h"
#include "files/configuration_file.h"
#include "files/save_file.h"
#include "link/bus_frame_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int RowHeight = 22;

}  // namespace

TdlgBusTraffic::TdlgBusTraffic(Prompts& shownPrompts, QWidget* parent)
    : QWidget(parent), prompts(shownPrompts) {
    setObjectName(QStringLiteral("dlgBusTraffic"));
    // The model must exist before BuildTable, which sets it on the table and connects to its
    // signals.
    Model = new BusTrafficModel(BusTrafficRing::DefaultCapacity, this);
    pausedCountTimer.setSingleShot(true);
    // While paused, the waiting count refreshes at the same pace as batches do when running.
    pausedCountTimer.setInterval(BusTrafficModel::PublishIntervalMs);
    connect(&pausedCountTimer, &QTimer::timeout, this, &TdlgBusTraffic::ShowCounts);
    BuildTable();
    // The page is not visible yet, so the model stays held until the first show event.
    HoldRows();  // until shown

    ibtn_Pause = MakeNamedButton(QStringLiteral("ibtn_Pause"), PauseCaption(false),
                                 tr("Holds the rows shown still; frames are still taken"), this);
    ibtn_Pause->setCheckable(true);
    connect(ibtn_Pause, &QPushButton::toggled, this, &TdlgBusTraffic::SetPaused);
    iBtn_Clear = MakeNamedButton(QStringLiteral("iBtn_Clear"), tr("Clear"),
                                 tr("Clears the bus traffic"), this);
    connect(iBtn_Clear, &QPushButton::clicked, this, &TdlgBusTraffic::ClearTraffic);
    cb_Filter = new QComboBox(this);
    cb_Filter->setObjectName(QStringLiteral("cb_Filter"));
    cb_Filter->addItems({tr("All frames"), tr("Errors only")});
    cb_Filter->setToolTip(tr("Which frames the table shows"));
    cb_Filter->setAccessibleName(tr("Show"));
    // The rows still pending under the old filter are published and the timer stopped before the
    // reset. The view then goes to the bottom and follows it again. Index 1 is "Errors only", by
    // the order of addItems.
    connect(cb_Filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        Model->Publish();
        Model->SetErrorsOnly(index == 1);
        grid_Traffic->scrollToBottom();
        followNewest = true;
        ShowCounts();
    });
    ibtn_SaveText =
        MakeNamedButton(QStringLiteral("ibtn_SaveText"), tr("Save as text..."),
                        tr("Saves the frames shown as a text file, one line each"), this);
    connect(ibtn_SaveText, &QPushButton::clicked, this, &TdlgBusTraffic::SaveClicked);
    Lb_Frames = new QLabel(this);
    Lb_Frames->setObjectName(QStringLiteral("Lb_Frames"));
    // Needs both the model and the label, so it comes after both exist.
    ShowCounts();

    auto* panel = new QWidget(this);
    auto* buttons = new QVBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(ibtn_Pause);
    buttons->addWidget(iBtn_Clear);
    buttons->addWidget(cb_Filter);
    buttons->addWidget(ibtn_SaveText);
    buttons->addWidget(Lb_Frames);
    buttons->addStretch();
    // Called once every panel widget exists, since it measures their size hints.
    SteadyPanel(panel);
    auto* body = new QHBoxLayout;
    body->addWidget(grid_Traffic, 1);
    body->addWidget(panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeViewTitle(tr("Bus Traffic"), this));
    layout->addLayout(body, 1);
}

// The panel keeps one size whatever its captions and counts say, so the table
// beside it never moves, and a new count repaints the label alone.
void TdlgBusTraffic::SteadyPanel(QWidget* panel) {
    int width = 0;
    // Both captions are measured, so toggling Pause never changes the button's width.
    for (const bool pausedCaption : {true, false}) {
        ibtn_Pause->setText(PauseCaption(pausedCaption));
        width = std::max(width, ibtn_Pause->sizeHint().width());
    }
    for (const QWidget* widget :
         std::initializer_list<const QWidget*>{iBtn_Clear, cb_Filter, ibtn_SaveText})
        width = std::max(width, widget->sizeHint().width());
    // The widest counts text is measured: errors only, with the waiting line, and the default
    // capacity in every number.
    const QStringList longest =
        CountsText(true, BusTrafficRing::DefaultCapacity, BusTrafficRing::DefaultCapacity,
                   BusTrafficRing::DefaultCapacity)
            .split(QLatin1Char('\n'));
    for (const QString& line : longest)
        width = std::max(width, Lb_Frames->fontMetrics().horizontalAdvance(line));
    // Measuring left whichever caption came last; the caption for the current state is put back.
    ibtn_Pause->setText(PauseCaption(paused));
    panel->setFixedWidth(width);
    SteadyLabel::FixSize(Lb_Frames, width, static_cast<int>(longest.size()));
    Lb_Frames->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString TdlgBusTraffic::PauseCaption(bool paused) { return paused ? tr("Resume") : tr("Pause"); }

QString TdlgBusTraffic::CountsText(bool errorsOnly, qint64 rows, qint64 frames,
                                   std::optional<qint64> waiting) {
    // For example, 3 error rows among 1200 held frames read "3 errors in 1200 frames"; with all
    // frames shown only the held count appears.
    QString text = errorsOnly ? tr("%1 errors in %2 frames").arg(rows).arg(frames)
                              : tr("%1 frames").arg(frames);
    if (waiting) text += QLatin1Char('\n') + tr("Paused: %1 more to show").arg(*waiting);
    return text;
}

void TdlgBusTraffic::BuildTable() {
    grid_Traffic = new QTableView(this);
    grid_Traffic->setTabKeyNavigation(false);  // Tab leaves the table
    grid_Traffic->setObjectName(QStringLiteral("grid_Traffic"));
    grid_Traffic->setAccessibleName(tr("Bus Traffic"));
    grid_Traffic->setModel(Model);
    grid_Traffic->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_Traffic->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_Traffic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableCells::KeepRowsOnOneLine(grid_Traffic);
    // Parented to the table, so the delegate goes with it.
    grid_Traffic->setItemDelegate(new BusTrafficDelegate(grid_Traffic));
    grid_Traffic->setShowGrid(false);
    grid_Traffic->verticalHeader()->hide();
    // Rows of one fixed height, so the header never measures row contents.
    grid_Traffic->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_Traffic->verticalHeader()->setDefaultSectionSize(RowHeight);
    QHeaderView* header = grid_Traffic->horizontalHeader();
    // The bytes column, the last one, takes the width left over; the other four are fitted to
    // samples.
    header->setStretchLastSection(true);
    TableCells::FitColumn(grid_Traffic, BusTrafficModel::TimeColumn,
                          QStringLiteral("00:00:00.000"));
    TableCells::FitColumn(grid_Traffic, BusTrafficModel::DirectionColumn, QStringLiteral("TX"));
    TableCells::FitColumn(grid_Traffic, BusTrafficModel::ReplyColumn, QStringLiteral("10000 ms"));
    TableCells::FitColumn(
        grid_Traffic, BusTrafficModel::DecodedColumn,
        QStringLiteral("Write single register, address 1000, value 65535 (0xFFFF)"));

    // Rows arrive in batches; the table keeps to the newest unless the user scrolled away.
    connect(Model, &BusTrafficModel::AboutToPublish, this, [this] {
        const QScrollBar* bar = grid_Traffic->verticalScrollBar();
        // Taken before the rows change, while the maximum still matches the old rows. A user who
        // scrolled up keeps their place, and one at the bottom follows the new rows.
        followNewest = bar->value() >= bar->maximum();
    });
    connect(Model, &BusTrafficModel::Published, this, [this] {
        if (followNewest) grid_Traffic->scrollToBottom();
        ShowCounts();
    });
}

// Frames are taken while paused too: the pause holds the table still, and Resume
// shows what came meanwhile.
void TdlgBusTraffic::AddFrame(const TBusFrame& frame) {
    Model->Add(frame);
    // Unpaused, the counts refresh after each batch; paused, no batch comes, so this timer
    // refreshes them.
    if (paused && !pausedCountTimer.isActive()) pausedCountTimer.start();
}

void TdlgBusTraffic::SetPaused(bool pause) {
    // Same state: nothing to do. This also stops the loop between the button's toggled signal and
    // this method.
    if (pause == paused) return;
    paused = pause;
    // Must come before HoldRows, because a held model publishes nothing.
    if (paused) Model->Publish();  // what came before the pause is shown
    HoldRows();
    // setChecked here must not emit toggled; it only brings the button in step when the pause
    // comes from code.
    const QSignalBlocker quiet(ibtn_Pause);
    ibtn_Pause->setChecked(paused);
    ibtn_Pause->setText(PauseCaption(paused));
    ShowCounts();
}

// Nothing is laid out or painted for rows nobody sees: paused, or the page hidden.
void TdlgBusTraffic::HoldRows() { Model->SetHeld(paused || !isVisible()); }

void TdlgBusTraffic::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    HoldRows();
}

void TdlgBusTraffic::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    HoldRows();
}

void TdlgBusTraffic::ClearTraffic() {
    // After a reset the view starts at the top of an empty table, so following the newest starts
    // again.
    Model->Clear();
    followNewest = true;
    ShowCounts();
}

void TdlgBusTraffic::ShowCounts() {
    // Rows shown against all frames held; the waiting count appears only while paused.
    SteadyLabel::SetText(Lb_Frames,
                         CountsText(Model->ErrorsOnly(), Model->rowCount(), Model->FramesHeld(),
                                    paused ? std::optional(Model->RowsWaiting()) : std::nullopt));
}

// The file to save to, ".txt" where the name has no suffix; empty when cancelled.
QString TdlgBusTraffic::ChooseTextFile() {
    Prompts::FileQuestion question;
    question.caption = tr("Save bus traffic");
    question.filters = {tr("Text files (*.txt)")};
    question.kind = RecentFolders::Kind::Traffic;
    QString path = prompts.ChooseFileToSave(this, question).path;
    // "log" becomes "log.txt", while "log.csv" stays as it is.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
    return path;
}

void TdlgBusTraffic::SaveClicked() {
    const QString path = ChooseTextFile();
    if (path.isEmpty()) return;
    if (const auto error = SaveAsText(path)) prompts.Error(this, *error);
}

std::optional<QString> TdlgBusTraffic::SaveAsText(const QString& path) {
    // Brings the rows up to date first, unless the model is held, as when paused or hidden; then
    // the rows as shown are saved.
    Model->Publish();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return ConfigurationFile::WriteErrorText(path);
    // The lines carry the time of day: the first line names the day, and a line of a
    // later day carries its date.
    const std::optional<TBusFrame> first = Model->rowCount() > 0 ? Model->Frame(0) : std::nullopt;
    const QDate firstDay =
        first ? QDateTime::fromMSecsSinceEpoch(first->TimeMs).date() : QDate::currentDate();
    file.write(tr("Bus traffic of %1\n").arg(firstDay.toString(Qt::ISODate)).toUtf8());
    for (int row = 0; row < Model->rowCount(); ++row) {
        const std::optional<TBusFrame> frame = Model->Frame(row);
        // A row whose frame left the ring since the last batch is skipped.
        if (!frame) continue;
        const QDate day = QDateTime::fromMSecsSinceEpoch(frame->TimeMs).date();
        if (day != firstDay) file.write((day.toString(Qt::ISODate) + QLatin1Char(' ')).toUtf8());
        file.write(BusFrameText::Line(*frame).toUtf8());
        file.write("\n");
    }
    // A true answer from FinishSave is taken as a failure, with the same error text as a failed
    // open.
    if (FinishSave(file)) return ConfigurationFile::WriteErrorText(path);
    return std::nullopt;
}
