/*
 * Moves gateway configuration between XML files, the clipboard and the session's Rx and Tx channel
 * lists. Whole files go through an options dialog that picks the directions and whether only
 * descriptions are loaded, while a single kind goes straight to or from a channel view. Loaded
 * records replace the tool's records in place with AssignAndNotify. While the link is open, the
 * user is asked before the channels are rewritten on the gateway. Clipboard access and the modal
 * progress run sit in replaceable function members, set to the real clipboard and exec in the
 * constructor.
 */
#include "app/config/configuration_files.h"

#include "app/config/load_config_dialog.h"
#include "app/config/progress_dialog.h"
#include "app/data_module.h"
#include "app/prompts.h"
#include "app/recent_folders.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "channels/xml_fields.h"
#include "gateway/gateway_session.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

using namespace ConfigurationFile;

namespace {

const QString OpenTitle = QStringLiteral("Load Configuration from XML File");
const QString SaveTitle = QStringLiteral("Save Configuration to XML File");
const QString Filter = QStringLiteral("Gateway configuration file (*.xml)");

}  // namespace

ConfigurationFiles::ConfigurationFiles(GatewaySession& gateway, TDataModule1& module,
                                       Prompts& shownPrompts, QWidget& owner)
    : QObject(&owner), session(gateway), dataModule(module), prompts(shownPrompts), window(owner) {
    ClipboardText = [] { return QGuiApplication::clipboard()->text(); };
    SetClipboardText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    RunProgress = [](QDialog* progress) { progress->exec(); };
}

ConfigurationFiles::~ConfigurationFiles() = default;

TdlgLoadConfig* ConfigurationFiles::Options() {
    // The options dialog is made on first use, parented to the window, and the same dialog then
    // serves every later load and save.
    if (!options) options = new TdlgLoadConfig(prompts, &window);
    return options;
}

// The open dialog starts where a dropped file came from, offering the file last dropped
// on the options; a file saved over is updated, not asked about.
QString ConfigurationFiles::AskFileName(Dialog dialog) {
    Prompts::FileQuestion question;
    question.filters = {Filter};
    question.kind = RecentFolders::Kind::Configuration;
    question.defaultSuffix = QStringLiteral("XML");
    question.confirmOverwrite = false;
    if (dialog == Dialog::Save) {
        question.caption = SaveTitle;
        return prompts.ChooseFileToSave(&window, question).path;
    }
    question.caption = OpenTitle;
    // Only the open dialog takes the folder and file name left by a dropped file; the save dialog
    // gets neither.
    question.folder = openFolder;
    question.fileName = openFileName;
    return prompts.ChooseFileToOpen(&window, question).path;
}

bool ConfigurationFiles::ConfirmOverwrite() {
    Prompts::Question question;
    question.text = tr("Overwrite gateway configuration?");
    question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    question.icon = QMessageBox::Warning;
    return prompts.Confirm(&window, question);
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
    const QString path = AskFileName(Dialog::Save);
    // An empty path ends the save with false before any file is written.
    return !path.isEmpty() && SaveConfigurationToFile(path);
}

// The open dialog first, then the question about unsaved changes, then the load.
void ConfigurationFiles::LoadXml() {
    const QString path = AskFileName(Dialog::Open);
    if (path.isEmpty() || !dataModule.QuerySaveChanges(prompts, &window, session)) return;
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
    // Change file asks for a new path and starts over through SaveXml, so the options dialog opens
    // again for that path.
    if (outcome == TdlgLoadConfig::Outcome::ChangeFile) return SaveXml();
    if (outcome != TdlgLoadConfig::Outcome::Confirmed) return false;
    const bool rx = dialog->RxChannels();
    const bool tx = dialog->TxChannels();
    QString fault;
    if (!SaveWholeFile(path, rx ? &session.RxChannels() : nullptr,
                       tx ? &session.TxChannels() : nullptr, QDateTime::currentDateTime(),
                       &fault)) {
        // A file of another kind is never overwritten: the save dialog comes again.
        prompts.Error(&window, WriteErrorText(path, fault));
        return SaveXml();
    }
    // Only a save of both directions marks the session unmodified, because a file with one
    // direction leaves the other unsaved.
    if (rx && tx) session.SetModified(false);
    return true;
}

void ConfigurationFiles::LoadConfigurationFromFile(const QString& path) {
    QString fault;
    const auto loaded = LoadWholeFile(path, &fault);
    // A file that cannot be read reports the fault and reopens the open dialog, so the user can
    // pick another file or cancel.
    if (!loaded) {
        prompts.Error(&window, ReadErrorText(path, fault));
        LoadXml();
        return;
    }
    TdlgLoadConfig* dialog = Options();
    switch (dialog->RunDialog(loaded->Report, TdlgLoadConfig::Mode::Load, path)) {
        case TdlgLoadConfig::Outcome::ChangeFile: LoadXml(); return;
        // A file dropped on the options dialog starts a new load of that file, and the options
        // dialog opens again for it.
        case TdlgLoadConfig::Outcome::Dropped:
            openFileName = dialog->DroppedFile();  // the open dialog's file name from now on
            LoadConfigurationFromFile(dialog->DroppedFile());
            return;
        case TdlgLoadConfig::Outcome::Cancelled: return;
        case TdlgLoadConfig::Outcome::Confirmed: break;
    }
    const bool rx = dialog->RxChannels();
    const bool tx = dialog->TxChannels();
    // A descriptions-only load returns before the link is checked, so no overwrite question is
    // asked.
    if (dialog->DescriptionsOnly()) {
        if (rx) ReadDescriptions(loaded->Document, Kind::Rx, session.RxChannels());
        if (tx) ReadDescriptions(loaded->Document, Kind::Tx, session.TxChannels());
        return;
    }
    // With the link closed, the file's records are copied onto the tool's by position. The loop
    // runs over the tool's count, so each loaded list must hold at least as many records.
    if (!LinkOpen()) {
        auto assign = [](TSensorList& tool, const TSensorList& file) {
            for (int i = 0; i < tool.Count(); ++i)
                tool.GetSensor(i)->AssignAndNotify(*file.GetSensor(i));
        };
        if (rx) assign(session.RxChannels(), *loaded->Rx);
        if (tx) assign(session.TxChannels(), *loaded->Tx);
        return;
    }
    if (!ConfirmOverwrite()) return;
    ApplyToGateway(*loaded, rx, tx, path);
}

// The link is closed while the records change and opened again for the rewrite,
// whose progress a dialog shows.
void ConfigurationFiles::ApplyToGateway(const LoadedFile& loaded, bool rx, bool tx,
                                        const QString& path) {
    TGWYKomunikator& komunikator = session.Link();
    komunikator.Disconnect();
    // One loop handles both directions, and a direction that is not ticked keeps its records.
    for (const auto& [kind, ticked, file] :
         {std::tuple{Kind::Rx, rx, loaded.Rx.get()}, std::tuple{Kind::Tx, tx, loaded.Tx.get()}}) {
        if (!ticked) continue;
        TSensorList& tool = Records(kind);
        for (int i = 0; i < tool.Count(); ++i)
            tool.GetSensor(i)->AssignAndNotify(*file->GetSensor(i));
    }
    // Connect reports failure by throwing. ReconnectFailed then informs the window and reopens the
    // open dialog, and no channels are rewritten.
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
    // The watch sits in an optional so that it ends at the reset below, before the dialog is
    // deleted, rather than when the function returns.
    std::optional<GatewaySession::JobsWatch> watch(std::in_place, session);
    connect(&session, &GatewaySession::JobsUnconfirmed, progress,
            [progress, &unconfirmed](const QString& message) {
                unconfirmed = message;
                progress->reject();
            });
    if (rx) Rewrite(Kind::Rx, *loaded.Rx);
    if (tx) Rewrite(Kind::Tx, *loaded.Tx);
    // RunProgress blocks until the dialog closes, and a JobsUnconfirmed signal closes it early
    // through reject.
    RunProgress(progress);
    // Closed early or at the end: the dialog goes, and with it its connections; the
    // window tells what the jobs still to come leave unconfirmed.
    watch.reset();
    delete progress;
    if (!unconfirmed.isEmpty()) prompts.Error(&window, unconfirmed);
}

// The link did not open again: the window shows itself disconnected, not connected.
void ConfigurationFiles::ReconnectFailed(const QString& path, const QString& portError) {
    // The hook runs only when it is set, and it runs before the modal error.
    if (OnReconnectFailed) OnReconnectFailed();
    prompts.Error(
        &window,
        ReadErrorText(path,
                      tr("The port did not open again to write the channels: %1").arg(portError)));
    // After the error the open dialog comes again, as it does after an unreadable file.
    LoadXml();
}

// ---------------------------------------------------------------- one kind from a view

void ConfigurationFiles::SaveChannelsToFile(Kind kind) {
    const QString path = AskFileName(Dialog::Save);
    if (path.isEmpty()) return;
    QString fault;
    // The document for the path is built first and only this kind's channels are replaced in it. A
    // missing document and a failed replace both report with `fault`.
    auto document = DocumentForSave(path, QDateTime::currentDateTime(), &fault);
    if (!document || !ReplaceChannels(*document, kind, Records(kind))) {
        prompts.Error(&window, WriteErrorText(path, fault));
    } else if (const auto error = WriteDocument(path, *document)) {
        prompts.Error(&window, WriteErrorText(path, *error));
    }
}

void ConfigurationFiles::LoadChannelsFromFile(Kind kind, bool descriptionsOnly, QString path) {
    // A dropped file arrives with its path; otherwise the open dialog asks, and cancelling it ends
    // the load.
    if (path.isEmpty()) path = AskFileName(Dialog::Open);
    if (path.isEmpty()) return;
    QDomDocument document;
    QString fault;
    if (!ReadConfiguration(path, document, &fault)) {
        prompts.Error(&window, ReadErrorText(path, fault));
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
        // Create gives a fresh record of the same type for the channel, and index and description
        // are carried over before the file is read into it.
        auto record = tool.GetSensor(i)->Create(tool.GetSensor(i)->Channel);
        record->Index = tool.GetSensor(i)->Index;
        record->Description = tool.GetSensor(i)->Description;
        file.Add(std::move(record));
    }
    if (!ReadChannels(document, kind, file, &fault)) {
        prompts.Error(&window, ReadErrorText(path, fault));
        return;
    }
    for (int i = 0; i < tool.Count(); ++i)
        tool.GetSensor(i)->AssignAndNotify(*file.GetSensor(i));
    // The channels are rewritten on the gateway only while the link is open and the user confirms;
    // otherwise they change in the tool alone.
    if (LinkOpen() && ConfirmOverwrite()) Rewrite(kind, tool);
}

// ---------------------------------------------------------------- the clipboard

void ConfigurationFiles::CopyChannel(Kind kind, int row) {
    // A negative row means no channel is selected, and nothing is copied.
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
    // The element's Channel is set to the target's, so a channel copied from another row lands on
    // this one.
    XmlFields::Write(element, QStringLiteral("Channel"), QString::number(target.Channel));
    auto check = target.Create(target.Channel);
    // The element is read into a fresh record first. Only if it reads and its values are
    // acceptable does the target change, so a bad clipboard leaves the target as it was.
    if (!check->ReadFromXml(element) || !ValuesAcceptable(*check)) return;
    target.ReadFromXmlAndNotify(element);
    // The session is then told which row of which direction was edited.
    session.RecordEdited(DirectionOf(kind), row);
}
