#pragma once

#include <QAction>
#include <QObject>

#include <functional>

class GatewaySession;
class Prompts;

// The console's commands, with their shortcuts and hints, and the question about
// unsaved channel configuration.
class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);

    QAction* Act_Connect;
    QAction* Act_Disconnect;
    QAction* Act_UpgradeFW;
    QAction* LoadXML;
    QAction* SaveXML;
    QAction* SaveLog;

    // Asks "Save changes to XML file?" over `parent` when the session's records have
    // unsaved changes and there is a way to save them (SaveConfiguration): Yes saves (and
    // passes when the save was confirmed), No passes, Cancel stops. Passing clears the flag.
    bool QuerySaveChanges(Prompts& prompts, QWidget* parent, GatewaySession& session);

    // What Yes does: the configuration's save dialog and save; true when confirmed.
    std::function<bool()> SaveConfiguration;

    // The part of a hint that the status bar shows: after "|", or all of it.
    static QString LongHint(const QString& hint);
    // The part a tooltip shows: before "|", or all of it.
    static QString ShortHint(const QString& hint);

private:
    QAction* MakeAction(const QString& name, const QString& caption, const QKeySequence& shortcut,
                        const QString& hint);
};
