#pragma once

#include "channels/direction.h"
#include "files/configuration_file.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class GatewaySession;
class Prompts;
class TDataModule1;
class TdlgLoadConfig;
class TSensorList;
class QDialog;

// Everything the console does with configuration files and the clipboard: whole
// saves and loads from the File menu and drops, partial ones from the channel
// views, and one channel copied or pasted. Loads are read whole into records of
// their own first, so a file that fails changes nothing.
class ConfigurationFiles : public QObject {
    Q_OBJECT
public:
    using Kind = ConfigurationFile::Kind;

    // The window is the parent of its boxes and dialogs.
    ConfigurationFiles(GatewaySession& session, TDataModule1& dataModule, Prompts& prompts,
                       QWidget& window);
    ~ConfigurationFiles() override;

    // File > "Save XML...": the save dialog, then the save; true when saved.
    bool SaveXml();
    // File > "Load XML...": the unsaved-changes question, the open dialog, the load.
    void LoadXml();
    bool SaveConfigurationToFile(const QString& path);
    void LoadConfigurationFromFile(const QString& path);
    // A file dropped on the window: loaded without the question, and its folder
    // is where the open dialog starts from then on.
    void LoadDroppedFile(const QString& path);
    const QString& OpenFolder() const { return openFolder; }

    // The channel views' "Save Channels...", "Load Channels..." and "Load
    // Descriptions..."; a load with a path (a drop) skips the open dialog.
    void SaveChannelsToFile(Kind kind);
    void LoadChannelsFromFile(Kind kind, bool descriptionsOnly, QString path = {});

    void CopyChannel(Kind kind, int row);
    void PasteChannel(Kind kind, int row);

    TdlgLoadConfig* Options();

    // The clipboard's text; tests keep their own.
    std::function<QString()> ClipboardText;
    std::function<void(const QString& text)> SetClipboardText;
    // Shows the progress dialog modally until it is closed.
    std::function<void(QDialog* progress)> RunProgress;
    // Told when the link does not open again after a load: the window disconnects.
    std::function<void()> OnReconnectFailed;

private:
    enum class Dialog { Open, Save };
    // The configuration file chosen in the open or save dialog; empty when cancelled.
    QString AskFileName(Dialog dialog);
    bool ConfirmOverwrite();
    static Direction DirectionOf(Kind kind);
    TSensorList& Records(Kind kind) const;
    bool LinkOpen() const;
    void Rewrite(Kind kind, const TSensorList& records);
    void ApplyToGateway(const ConfigurationFile::LoadedFile& loaded, bool rx, bool tx,
                        const QString& path);
    void ReconnectFailed(const QString& path, const QString& portError);

    GatewaySession& session;
    TDataModule1& dataModule;
    Prompts& prompts;
    QWidget& window;
    TdlgLoadConfig* options = nullptr;
    QString openFolder;    // where the open dialog starts
    QString openFileName;  // and the name it offers
};
