#pragma once

#include "app/log/telegram_log_model.h"
#include "files/telegram_log_recorder.h"

#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <span>

class Prompts;
class QAction;
class TCustomSensor;
class GatewaySession;

// The "Telegram Log" tab: every telegram the gateway reports received on an
// assigned Rx channel or sent on a Tx channel, newest first, up to 111112 rows,
// and saved as CSV or XML on request.
class TdlgTelegramLog : public QWidget {
    Q_OBJECT
public:
    explicit TdlgTelegramLog(Prompts& prompts, QWidget* parent = nullptr);

    // The log takes every telegram of the session's channels.
    void Follow(GatewaySession& session);
    void AddTelegram(const TCustomSensor& record);
    void TakeServiceData(std::span<const quint16> serviceBlock);
    void ClearLog();
    // Writes the rows to the name with ".CSV" (filter 1) or ".XML" (filter 2) appended.
    void SaveLogToFile(const QString& name, int filter);

    // Every new row goes to a CSV file as well, across Clear and the row limit,
    // until stopped; the button starts and stops it.
    void StartRecording(const QString& path);
    void StopRecording();
    bool Recording() const { return recorder.Recording(); }

    // The "Save Log..." action the button runs.
    void SetSaveAction(QAction* action) { saveAction = action; }

    TelegramLogModel* Model;

private:
    void HeaderClicked(int column);
    void DropSortIndicator();
    QString ChooseRecordFile();
    void RecordClicked();
    void ShowRecordingState();

    QTableView* grid_Log;
    QPushButton* ibtn_SaveLog;
    QPushButton* iBtn_ClearLog;
    QPushButton* ibtn_Record;

    Prompts& prompts;
    QAction* saveAction = nullptr;
    QString transceiverId;
    TelegramLogRecorder recorder;
    bool fullWarned = false;  // once until the log is cleared
};
