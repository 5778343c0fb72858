#include "app/config/configuration_files.h"

#include "app/config/load_config_dialog.h"
#include "app/config/progress_dialog.h"
#include "app/data_module.h"
#include "app/recent_folders.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "channels/xml_fields.h"
#include "gateway/gateway_session.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <optional>

using namespace ConfigurationFile;

namespace {

const QString OpenTitle = QStringLiteral("Load Configuration from XML File");
const QString SaveTitle = QStringLiteral("Save Configuration to XML File");
const QString Filter = QStringLiteral("Gateway configuration file (*.xml)");

}  // namespace

ConfigurationFiles::ConfigurationFiles(GatewaySession& gateway, TDataModule1& module,
                                       QWidget& owner)
    : QObject(&owner), session(gateway), dataModule(module), window(owner) {
    AskFileName = [this](const QString& title, bool save) {
        using RecentFolders::Kind;
        const QString folder =
            !save && !openFolder.isEmpty() ? openFolder : RecentFolders::For(Kind::Configuration);
        QFileDialog dialog(&window, title, folder, Filter);
        if (!save && !openFileName.isEmpty()) dialog.selectFile(openFileName);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("XML"));
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // an existing file is updated
        if (dialog.exec() != QDialog::Accepted) return QString();
        const QString path = dialog.selectedFiles().value(0);
        RecentFolders::Remember(Kind::Configuration, path);
        return path;
    };
    AskOverwrite = [this](const QString& question) {
        return QMessageBox::warning(&window, window.windowTitle(), question,
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    ShowError = [this](const QString& message) {
        QMessageBox::critical(&window, window.windowTitle(), message);
    };
    ClipboardText = [] { return QGuiApplication::clipboard()->text(); };
    SetClipboardText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    RunProgress = [](QDialog* progress) { progress->exec(); };
}

ConfigurationFiles::~ConfigurationFiles() = default;

TdlgLoadConfig* ConfigurationFiles::Options() {
    if (!options) options = new TdlgLoadConfig(&window);
    return options;
}

Direction ConfigurationFiles::DirectionOf(Kind kind) {
    return kind == Kind::Rx ? GatewaySession::Direction::Rx : GatewaySession::Direction::Tx;
}

TSensorList& ConfigurationFiles::Records(Kind kind) const {
    return session.Channels(DirectionOf(kind));
}

bool ConfigurationFiles::LinkOpen() const { return session.LinkOpen(); }

void ConfigurationFiles::Rewrite(Kind kind, const TSensorList& records) {
    session.RewriteChannels(DirectionOf(kind), records);
}

// ---------------------------------------------------------------- whole files

bool ConfigurationFiles::SaveXml() {
    const QString path = AskFileName(SaveTitle, true);
    return !path.isEmpty() && SaveConfigurationToFile(path);
}

// The open dialog first, then the question about unsaved changes, then the load.
void ConfigurationFiles::LoadXml() {
    const QString path = AskFileName(OpenTitle, false);
    if (path.isEmpty() || !dataModule.QuerySaveChanges(&window, session)) return;
    LoadConfigurationFromFile(path);
}

void ConfigurationFiles::LoadDroppedFile(const QString& path) {
    openFolder = QFileInfo(path).absolutePath();
    LoadConfigurationFromFile(path);
}

bool ConfigurationFiles::SaveConfigurationToFile(const QString& path) {
    TdlgLoadConfig* dialog = Options();
    const auto outcome = dialog->RunDialog(SaveReport(session.RxChannels(), session.TxChannels()),
                                           TdlgLoadConfig::Mode::Save, path);
    if (outcome == TdlgLoadConfig::Outcome::ChangeFile) return SaveXml();
    if (outcome != TdlgLoadConfig::Outcome::Confirmed) return false;
    const bool rx = dialog->RxChannels();
    const bool tx = dialog->TxChannels();
    QString fault;
    if (!SaveWholeFile(path, rx ? &session.RxChannels() : nullptr,
                       tx ? &session.TxChannels() : nullptr, QDateTime::currentDateTime(),
                       &fault)) {
        ShowError(WriteErrorText(path, fault));  // a file of another kind is never overwritten
        return SaveXml();
    }
    if (rx && tx) session.SetModified(false);
    return true;
}

void ConfigurationFiles::LoadConfigurationFromFile(const QString& path) {
    QString fault;
    const auto loaded = LoadWholeFile(path, &fault);
    if (!loaded) {
        ShowError(ReadErrorText(path, fault));
        LoadXml();
        return;
    }
    TdlgLoadConfig* dialog = Options();
    switch (dialog->RunDialog(loaded->Report, TdlgLoadConfig::Mode::Load, path)) {
        case TdlgLoadConfig::Outcome::ChangeFile: LoadXml(); return;
        case TdlgLoadConfig::Outcome::Dropped:
            openFileName = dialog->DroppedFile();  // the open dialog's file name from now on
            LoadConfigurationFromFile(dialog->DroppedFile());
            return;
        case TdlgLoadConfig::Outcome::Cancelled: return;
        case TdlgLoadConfig::Outcome::Confirmed: break;
    }
    const bool rx = dialog->RxChannels();
    const bool tx = dialog->TxChannels();
    if (dialog->DescriptionsOnly()) {
        if (rx) ReadDescriptions(loaded->Document, Kind::Rx, session.RxChannels());
        if (tx) ReadDescriptions(loaded->Document, Kind::Tx, session.TxChannels());
        return;
    }
    if (!LinkOpen()) {
        auto assign = [](TSensorList& tool, const TSensorList& file) {
            for (int i = 0; i < tool.Count(); ++i)
                tool.GetSensor(i)->AssignAndNotify(*file.GetSensor(i));
        };
        if (rx) assign(session.RxChannels(), *loaded->Rx);
        if (tx) assign(session.TxChannels(), *loaded->Tx);
        return;
    }
    if (!AskOverwrite(tr("Overwrite gateway configuration?"))) return;
    ApplyToGateway(*loaded, rx, tx, path);
}

// The link is closed while the records change and opened again for the rewrite,
// whose progress a dialog shows.
void ConfigurationFiles::ApplyToGateway(const LoadedFile& loaded, bool rx, bool tx,
                                        const QString& path) {
    TGWYKomunikator& komunikator = session.Link();
    komunikator.Disconnect();
    for (const auto& [kind, ticked, file] :
         {std::tuple{Kind::Rx, rx, loaded.Rx.get()}, std::tuple{Kind::Tx, tx, loaded.Tx.get()}}) {
        if (!ticked) continue;
        TSensorList& tool = Records(kind);
        for (int i = 0; i < tool.Count(); ++i)
            tool.GetSensor(i)->AssignAndNotify(*file->GetSensor(i));
    }
    try {
        komunikator.Connect();
    } catch (const std::exception& e) {
        ReconnectFailed(path, QString::fromUtf8(e.what()));
        return;
    }
    auto* progress = new TdlgProgress(&window);
    connect(&session, &GatewaySession::JobAcknowledged, progress, &TdlgProgress::ShowProgress);
    // Blocks the gateway did not take end the dialog: it must not go on to claim them loaded.
    QString unconfirmed;
    std::optional<GatewaySession::JobsWatch> watch(std::in_place, session);
    connect(&session, &GatewaySession::JobsUnconfirmed, progress,
            [progress, &unconfirmed](const QString& message) {
                unconfirmed = message;
                progress->reject();
            });
    if (rx) Rewrite(Kind::Rx, *loaded.Rx);
    if (tx) Rewrite(Kind::Tx, *loaded.Tx);
    RunProgress(progress);
    // Closed early or at the end: the dialog goes, and with it its connections; the
    // window tells what the jobs still to come leave unconfirmed.
    watch.reset();
    delete progress;
    if (!unconfirmed.isEmpty()) ShowError(unconfirmed);
}

// The link did not open again: the window shows itself disconnected, not connected.
void ConfigurationFiles::ReconnectFailed(const QString& path, const QString& portError) {
    if (OnReconnectFailed) OnReconnectFailed();
    ShowError(ReadErrorText(
        path, tr("The port did not open again to write the channels: %1").arg(portError)));
    LoadXml();
}

// ---------------------------------------------------------------- one kind from a view

void ConfigurationFiles::SaveChannelsToFile(Kind kind) {
    const QString path = AskFileName(SaveTitle, true);
    if (path.isEmpty()) return;
    QString fault;
    auto document = DocumentForSave(path, QDateTime::currentDateTime(), &fault);
    if (!document || !ReplaceChannels(*document, kind, Records(kind))) {
        ShowError(WriteErrorText(path, fault));
    } else if (const auto error = WriteDocument(path, *document)) {
        ShowError(WriteErrorText(path, *error));
    }
}

void ConfigurationFiles::LoadChannelsFromFile(Kind kind, bool descriptionsOnly, QString path) {
    if (path.isEmpty()) path = AskFileName(OpenTitle, false);
    if (path.isEmpty()) return;
    QDomDocument document;
    QString fault;
    if (!ReadConfiguration(path, document, &fault)) {
        ShowError(ReadErrorText(path, fault));
        return;
    }
    TSensorList& tool = Records(kind);
    if (descriptionsOnly) {
        ReadDescriptions(document, kind, tool);
        return;
    }
    // Read whole first: a channel that cannot be read leaves every record as it was.
    // Channels the file does not name are freed and keep their descriptions.
    TSensorList file;
    for (int i = 0; i < tool.Count(); ++i) {
        auto record = tool.GetSensor(i)->Create(tool.GetSensor(i)->Channel);
        record->Index = tool.GetSensor(i)->Index;
        record->Description = tool.GetSensor(i)->Description;
        file.Add(std::move(record));
    }
    if (!ReadChannels(document, kind, file, &fault)) {
        ShowError(ReadErrorText(path, fault));
        return;
    }
    for (int i = 0; i < tool.Count(); ++i)
        tool.GetSensor(i)->AssignAndNotify(*file.GetSensor(i));
    if (LinkOpen() && AskOverwrite(tr("Overwrite gateway configuration?"))) Rewrite(kind, tool);
}

// ---------------------------------------------------------------- the clipboard

void ConfigurationFiles::CopyChannel(Kind kind, int row) {
    if (row < 0) return;
    SetClipboardText(ConfigurationFile::ClipboardText(*Records(kind).GetSensor(row), kind));
}

// Whatever the clipboard holds lands on the selected channel, or nothing happens.
void ConfigurationFiles::PasteChannel(Kind kind, int row) {
    if (row < 0) return;
    QDomDocument holder;
    QDomElement element = ClipboardChannel(ClipboardText(), kind, holder);
    if (element.isNull()) return;
    TCustomSensor& target = *Records(kind).GetSensor(row);
    XmlFields::Write(element, QStringLiteral("Channel"), QString::number(target.Channel));
    auto check = target.Create(target.Channel);
    if (!check->ReadFromXml(element) || !ValuesAcceptable(*check)) return;
    target.ReadFromXmlAndNotify(element);
    session.RecordEdited(DirectionOf(kind), row);
}
