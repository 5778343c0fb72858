#pragma once

#include <Qt>

class QMainWindow;
class QSettings;
class QTabWidget;
class TFrame_Komunikace;

// The main window's placement and the PC port settings, kept between runs in the
// settings store: group "Main" and group "CommSetting".
class MainWindowSettings {
public:
    MainWindowSettings(QMainWindow& window, QTabWidget& pages, TFrame_Komunikace& port);

    // Each value takes effect as it is read: a value missing or out of range ends the
    // reading there, and what came before it stays applied. The stored window state is
    // not applied but put into `state`, for the window to show itself in.
    void Read(Qt::WindowStates& state) const;
    void Write() const;

private:
    // False when a value is missing: the reading stops.
    bool ReadMain(QSettings& settings, Qt::WindowStates& state) const;
    bool ReadComm(QSettings& settings) const;
    void WriteMain(QSettings& settings) const;
    void WriteComm(QSettings& settings) const;

    QMainWindow& window;
    QTabWidget& pages;
    TFrame_Komunikace& port;
};
