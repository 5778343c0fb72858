#pragma once

#include "app/traffic/bus_traffic_model.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <optional>

class Prompts;

// The "Bus Traffic" tab: every request and reply on the line as it happens,
// decoded, with the reply time; the last 100,000 frames, all or the errors only.
// Pause holds the rows shown still while frames are still taken.
class TdlgBusTraffic : public QWidget {
    Q_OBJECT
public:
    explicit TdlgBusTraffic(Prompts& prompts, QWidget* parent = nullptr);

    // Where the link's traffic handler sends every frame.
    void AddFrame(const TBusFrame& frame);
    void SetPaused(bool paused);
    bool Paused() const { return paused; }
    void ClearTraffic();
    // The rows shown, oldest first, one text line each; the error text on failure.
    std::optional<QString> SaveAsText(const QString& path);

    BusTrafficModel* Model;

protected:
    // A hidden page holds its rows as a pause does, and catches up when shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildTable();
    void SteadyPanel(QWidget* panel);
    static QString PauseCaption(bool paused);
    // The counts below the buttons; waiting is the rows a pause holds back.
    static QString CountsText(bool errorsOnly, qint64 rows, qint64 frames,
                              std::optional<qint64> waiting);
    void HoldRows();
    QString ChooseTextFile();
    void SaveClicked();
    void ShowCounts();

    QTableView* grid_Traffic;
    QPushButton* ibtn_Pause;
    QPushButton* iBtn_Clear;
    QComboBox* cb_Filter;
    QPushButton* ibtn_SaveText;
    QLabel* Lb_Frames;

    Prompts& prompts;
    bool paused = false;
    bool followNewest = true;
    QTimer pausedCountTimer;  // the count of rows to show, a few times a second
};
