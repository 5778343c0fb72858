#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TCustomSensor;
class TSensorList;

// The gateway configuration file: the 40 Rx and 40 Tx channels, with the
// descriptions that exist only in the tool, as XML under the root
// "GWYConfiguration". The file has no XML declaration and is UTF-8 without a
// byte-order mark; the root's attributes come in a fixed order.
namespace ConfigurationFile {

inline constexpr const char* RootName = "GWYConfiguration";
inline constexpr const char* ApplicationName = "Veltrosa";
inline constexpr const char* ToolVersion = "V2.2.0";

enum class Kind { Rx, Tx };

// What the user is told when a file cannot be read or written: the path in double
// quotes, then, on a line of its own, the reason when there is one.
QString ReadErrorText(const QString& path, const QString& reason = {});
QString WriteErrorText(const QString& path, const QString& reason = {});

QString ContainerName(Kind kind);  // "RxChannels", "TxChannels"
QString ChannelName(Kind kind);    // "RxChannel", "TxChannel"

// 2017-03-13T14:05:09Z: the local time, with a "Z" all the same.
QString ExportDateText(const QDateTime& time);

// Every reading function below that can fail puts the reason for the user in
// `fault` when one is given: what is wrong, and where in the file.

// The root is "GWYConfiguration" and its Application "Veltrosa", exactly.
bool CheckHeader(const QDomDocument& document, QString* fault = nullptr);

// The file as a document; false when it cannot be read or is not XML.
bool ReadDocument(const QString& path, QDomDocument& document, QString* fault = nullptr);
// The file as a document whose header is a configuration file's.
bool ReadConfiguration(const QString& path, QDomDocument& document, QString* fault = nullptr);

// The document a save starts from: the existing file with its Version and
// ExportDate brought up to date, or a new root when there is no file. Nothing
// when an existing file cannot be read or its header does not match, so that such
// a file is never overwritten.
std::optional<QDomDocument> DocumentForSave(const QString& path, const QDateTime& now,
                                            QString* fault = nullptr);

// The container of that kind replaced by one with a channel element per record.
// False when a record cannot be written.
bool ReplaceChannels(QDomDocument& document, Kind kind, const TSensorList& records);

// The channel elements of the file's container of that kind, read into the
// records: each element goes to the record of its "Channel" number (0 when it has
// none); numbers outside the list are skipped, and of two elements naming one
// channel the later counts. A missing container reads nothing. False when an
// element cannot be read, or holds a learn flag or send option the gateway does
// not have: then the records are only partly read, so read into records of your own.
bool ReadChannels(const QDomDocument& document, Kind kind, TSensorList& records,
                  QString* fault = nullptr);

// Only the descriptions of the file's channels, into the records (each notified).
void ReadDescriptions(const QDomDocument& document, Kind kind, TSensorList& records);

// Writes the document to the path through a temporary file, so that a failed
// write leaves the earlier file whole. The error text of the file layer on failure.
std::optional<QString> WriteDocument(const QString& path, const QDomDocument& document);

// The report lines of the options dialog: the banner of a kind and, per record,
// its channel, description, ID and EEP and an empty line.
QString Banner(Kind kind);
QStringList ChannelReport(const TSensorList& records);
// The head of a load's report: file name, application, version, export date.
// Nothing when the export date is missing or not in the written form.
std::optional<QStringList> LoadReportHead(const QString& path, const QDomDocument& document,
                                          QString* fault = nullptr);

// A record's channel element is not changed by a value the gateway would refuse.
bool ValuesAcceptable(const TCustomSensor& record);

// One channel as the clipboard carries it: an XML document with a declaration,
// the container and one channel element, one element a line, tab-indented.
QString ClipboardText(const TCustomSensor& record, Kind kind);
// The first channel element of that kind in a clipboard text, depth first; a null
// element when the text is not XML or holds none.
QDomElement ClipboardChannel(const QString& text, Kind kind, QDomDocument& holder);

// Whether the document has a container of that kind, however empty.
bool HoldsKind(const QDomDocument& document, Kind kind);

// A whole file as a load reads it: the file's channels in 40 records of each
// direction (a missing container leaves that side free) and the report of the
// options dialog. Nothing when the file cannot be read, its header or export date
// is wrong, or a channel element cannot be read.

struct LoadedFile {
    QDomDocument Document;
    std::unique_ptr<TSensorList> Rx;
    std::unique_ptr<TSensorList> Tx;
    QStringList Report;
};
std::optional<LoadedFile> LoadWholeFile(const QString& path, QString* fault = nullptr);

// The report of a whole save: both banners, each with its 40 records.
QStringList SaveReport(const TSensorList& rx, const TSensorList& tx);

// Saves the kinds given (a null list is not saved) into the file, keeping all else
// an existing configuration file holds. False when an existing file is not a
// configuration file, a record cannot be written or the file cannot be written.
bool SaveWholeFile(const QString& path, const TSensorList* rx, const TSensorList* tx,
                   const QDateTime& now, QString* fault = nullptr);

}  // namespace ConfigurationFile
