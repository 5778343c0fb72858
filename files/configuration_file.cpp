/*
 * Reads, checks, reports and writes the gateway configuration file. A load goes through
 * ReadConfiguration (bounded read plus header check), LoadReportHead (export date) and
 * ReadChannels for each kind, which walks ForEachChannelElement into fresh sensor lists. A save
 * starts from DocumentForSave, swaps each given kind's container with ReplaceChannels and writes
 * through WriteDocument. The own serializer, WriteNode and Formatted, fixes the root's attribute
 * order and the tab indentation; clipboard text uses the same formatting for a single channel.
 */
#include "files/configuration_file.h"

#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "channels/xml_fields.h"
#include "files/bounded_xml.h"
#include "files/save_file.h"
#include "gateway/send_options.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

namespace ConfigurationFile {

namespace {

const QString ApplicationAttribute = QStringLiteral("Application");
const QString VersionAttribute = QStringLiteral("Version");
const QString ExportDateAttribute = QStringLiteral("ExportDate");

// The direct child of that name, whatever its letter case.
QDomElement ChildNamed(const QDomElement& parent, const QString& name) {
    // The name is matched case-insensitively, so "rxchannels" still finds "RxChannels".
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName().compare(name, Qt::CaseInsensitive) == 0) return child;
    }
    return {};
}

// The header's three attributes first, in their order, then any others the file had.
void WriteAttributes(QXmlStreamWriter& writer, const QDomElement& element, bool root) {
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    // Sorting makes the output independent of the order of QDom's attribute map. For the root,
    // attributes Version, Foo, Application, ExportDate come out as Application, Version,
    // ExportDate, Foo.
    std::sort(names.begin(), names.end());
    if (root) {
        for (const QString& first : {ApplicationAttribute, VersionAttribute, ExportDateAttribute}) {
            if (!element.hasAttribute(first)) continue;
            writer.writeAttribute(first, element.attribute(first));
            names.removeAll(first);
        }
    }
    for (const QString& name : names)
        writer.writeAttribute(name, element.attribute(name));
}

// Only element, CDATA, text and comment nodes are written; any other node kind is skipped, so a
// saved file carries no XML declaration.
void WriteNode(QXmlStreamWriter& writer, const QDomNode& node, bool root) {
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        WriteAttributes(writer, element, root);
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            WriteNode(writer, child, false);
        writer.writeEndElement();
    } else if (node.isCDATASection()) {
        writer.writeCDATA(node.toCDATASection().data());
    } else if (node.isText()) {
        writer.writeCharacters(node.toText().data());
    } else if (node.isComment()) {
        writer.writeComment(node.toComment().data());
    }
}

// An element and all below it, one element a line, a tab a level. The writer's
// formatting starts with a line break, which the text does not want.
QString Formatted(const QDomElement& element, bool root) {
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    // A negative indent makes QXmlStreamWriter indent with one tab per level.
    writer.setAutoFormattingIndent(-1);
    WriteNode(writer, element, root);
    if (text.startsWith(u'\n')) text.remove(0, 1);
    return text + u'\n';
}

// The export date read as the load report reads it: the digits of year, month and
// day at their places in the written form, and when the text is longer than 16
// characters hour, minute and second too; the separators between them are not read.
std::optional<QDateTime> ParseExportDate(const QString& text) {
    // number yields nothing when fewer than `length` characters are left or any of them is not a
    // digit. For "2017-03-13T14:05:09Z" it reads 2017, 03, 13 at 0, 5, 8 and 14, 05, 09 at 11, 14,
    // 17.
    auto number = [&](int from, int length) -> std::optional<int> {
        const QString digits = text.mid(from, length);
        bool ok = digits.size() == length;
        for (const QChar c : digits)
            ok = ok && c.isDigit();
        return ok ? std::optional<int>(digits.toInt()) : std::nullopt;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day) return std::nullopt;
    const QDate date(*year, *month, *day);
    // QDate refuses impossible dates such as month 13 or February 30.
    if (!date.isValid()) return std::nullopt;
    // "2017-03-13" (10 characters) and "2017-03-13T14:05" (16) both give midnight; the time of the
    // second is not read.
    if (text.size() <= 16) return QDateTime(date, QTime(0, 0));
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!hour || !minute || !second) return std::nullopt;
    const QTime time(*hour, *minute, *second);
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

QString WithReason(const QString& message, const QString& reason) {
    return reason.isEmpty() ? message : message + u'\n' + reason;
}

bool Refuse(QString* fault, const QString& reason) {
    if (fault) *fault = reason;
    return false;
}

// "line 3, column 5": where an element starts in the file it was read from.
QString Where(const QDomNode& node) {
    return QStringLiteral("line %1, column %2").arg(node.lineNumber()).arg(node.columnNumber());
}

}  // namespace

QString ReadErrorText(const QString& path, const QString& reason) {
    return WithReason(QStringLiteral("Error reading file: \"%1\"").arg(path), reason);
}

QString WriteErrorText(const QString& path, const QString& reason) {
    return WithReason(QStringLiteral("Error writing to the file: \"%1\"").arg(path), reason);
}

QString ContainerName(Kind kind) {
    return kind == Kind::Rx ? QStringLiteral("RxChannels") : QStringLiteral("TxChannels");
}

QString ChannelName(Kind kind) {
    return kind == Kind::Rx ? QStringLiteral("RxChannel") : QStringLiteral("TxChannel");
}

QString ExportDateText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

bool CheckHeader(const QDomDocument& document, QString* fault) {
    const QDomElement root = document.documentElement();
    // The root name and Application are compared exactly, letter case included, unlike the
    // case-insensitive lookup of the containers.
    if (root.tagName() != QLatin1String(RootName))
        return Refuse(fault, QStringLiteral("Not a configuration file: its root element is <%1>, "
                                            "not <%2>.")
                                 .arg(root.tagName(), QLatin1String(RootName)));
    if (root.attribute(ApplicationAttribute) != QLatin1String(ApplicationName))
        return Refuse(fault, QStringLiteral("Not a configuration file: its %1 is \"%2\", not "
                                            "\"%3\" (%4).")
                                 .arg(ApplicationAttribute, root.attribute(ApplicationAttribute),
                                      QLatin1String(ApplicationName), Where(root)));
    return true;
}

bool ReadDocument(const QString& path, QDomDocument& document, QString* fault) {
    return BoundedXml::ReadFile(path, document, fault);
}

bool ReadConfiguration(const QString& path, QDomDocument& document, QString* fault) {
    return ReadDocument(path, document, fault) && CheckHeader(document, fault);
}

std::optional<QDomDocument> DocumentForSave(const QString& path, const QDateTime& now,
                                            QString* fault) {
    QDomDocument document;
    // Only an existing path is read; when it is not a configuration file the save fails instead of
    // replacing it.
    if (QFileInfo::exists(path)) {
        if (!ReadConfiguration(path, document, fault)) return std::nullopt;
    } else {
        QDomElement root = document.createElement(QString::fromLatin1(RootName));
        root.setAttribute(ApplicationAttribute, QString::fromLatin1(ApplicationName));
        document.appendChild(root);
    }
    QDomElement root = document.documentElement();
    // Version and ExportDate are overwritten on every save; the root's other attributes and
    // children are kept.
    root.setAttribute(VersionAttribute, QString::fromLatin1(ToolVersion));
    root.setAttribute(ExportDateAttribute, ExportDateText(now));
    return document;
}

bool ReplaceChannels(QDomDocument& document, Kind kind, const TSensorList& records) {
    QDomElement root = document.documentElement();
    // ChildNamed is searched again from the root after each removal, so every container of that
    // kind goes, duplicates and other letter cases included.
    for (QDomElement old = ChildNamed(root, ContainerName(kind)); !old.isNull();
         old = ChildNamed(root, ContainerName(kind))) {
        root.removeChild(old);
    }
    QDomElement container = document.createElement(ContainerName(kind));
    for (int i = 0; i < records.Count(); ++i) {
        QDomElement channel = document.createElement(ChannelName(kind));
        // On failure the old container is already removed and the new one is not appended.
        // SaveWholeFile then returns before writing, so the file on disk stays as it was.
        if (!records.GetSensor(i)->WriteToXml(channel)) return false;
        container.appendChild(channel);
    }
    // The new container is appended last, so a replaced kind moves after the root's other
    // children.
    root.appendChild(container);
    return true;
}

// Each channel element of the container of that kind with the record its "Channel"
// names; elements naming no record are passed over. Stops when visit says so.
template <typename Visit>
bool ForEachChannelElement(const QDomDocument& document, Kind kind, TSensorList& records,
                           Visit visit) {
    // With no container the element is null, its first child is null too, and nothing is visited.
    const QDomElement container = ChildNamed(document.documentElement(), ContainerName(kind));
    for (QDomElement element = container.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        if (element.tagName().compare(ChannelName(kind), Qt::CaseInsensitive) != 0) continue;
        const qint64 channel = XmlFields::Integer(element, QStringLiteral("Channel"));
        // Numbers outside the list are skipped: with 40 records, 40 and -1 are both passed over.
        // Elements are visited in file order, so a later element for the same channel overwrites
        // an earlier one.
        if (channel < 0 || channel >= records.Count()) continue;
        if (!visit(element, *records.GetSensor(static_cast<int>(channel)))) return false;
    }
    return true;
}

bool HoldsKind(const QDomDocument& document, Kind kind) {
    return !ChildNamed(document.documentElement(), ContainerName(kind)).isNull();
}

bool ReadChannels(const QDomDocument& document, Kind kind, TSensorList& records, QString* fault) {
    return ForEachChannelElement(
        document, kind, records, [&](const QDomElement& element, TCustomSensor& record) {
            QString why;
            const bool read = record.ReadFromXml(element, &why);
            // When the read succeeds but the values are refused, the reason is replaced by the
            // sentence about learn flags and send options.
            if (read && ValuesAcceptable(record)) return true;
            if (read)
                why = QStringLiteral("A learn flag or send option the gateway does not have.");
            // Refuse returns false, which stops the walk at the first bad element; records visited
            // before it have already been changed.
            return Refuse(fault, QStringLiteral("Error reading %1 channels from file: channel %2 "
                                                "(%3): %4")
                                     .arg(kind == Kind::Rx ? "Rx" : "Tx")
                                     .arg(record.Channel)
                                     .arg(Where(element), why));
        });
}

void ReadDescriptions(const QDomDocument& document, Kind kind, TSensorList& records) {
    // The lambda always returns true, so every matching element is visited and the walk's result
    // is not needed.
    ForEachChannelElement(document, kind, records,
                          [](const QDomElement& element, TCustomSensor& record) {
                              record.ReadDescriptionFromXml(element);
                              return true;
                          });
}

std::optional<QString> WriteDocument(const QString& path, const QDomDocument& document) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file; an open failure returns Qt's error text.
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const QByteArray text = Formatted(document.documentElement(), true).toUtf8();
    // A short write returns without committing, so the temporary file is discarded and the earlier
    // file stays.
    if (file.write(text) != text.size()) return file.errorString();
    return FinishSave(file);
}

QString Banner(Kind kind) {
    // The banner is the kind's label padded with 44 "=" signs.
    return QStringLiteral("=== %1 channels ").arg(kind == Kind::Rx ? "Rx" : "Tx") +
           QString(44, QLatin1Char('='));
}

QStringList ChannelReport(const TSensorList& records) {
    QStringList lines;
    for (int i = 0; i < records.Count(); ++i) {
        const TCustomSensor& record = *records.GetSensor(i);
        // Only Rx records have an EEP; Tx records get an empty EEP line.
        const auto* rx = dynamic_cast<const TRxEnOcSensor*>(&record);
        lines << QStringLiteral("Channel:\t\t%1").arg(record.Channel)
              << QStringLiteral("Description:\t") + record.Description
              << QStringLiteral("ID number:\t") + record.IDNumber
              << QStringLiteral("EEP:\t\t") + (rx ? rx->DeviceType : QString()) << QString();
    }
    return lines;
}

std::optional<QStringList> LoadReportHead(const QString& path, const QDomDocument& document,
                                          QString* fault) {
    const QDomElement root = document.documentElement();
    const auto exported = ParseExportDate(root.attribute(ExportDateAttribute));
    if (!exported) {
        const QString what =
            root.hasAttribute(ExportDateAttribute)
                ? QStringLiteral("its %1 \"%2\" is not a date like %3")
                      .arg(ExportDateAttribute, root.attribute(ExportDateAttribute),
                           QStringLiteral("2017-03-13T14:05:09Z"))
                : QStringLiteral("it has no %1").arg(ExportDateAttribute);
        // Refuse's false is dropped here because this function returns an optional.
        Refuse(fault, QStringLiteral("Not a configuration file as this tool saves it: %1 (%2).")
                          .arg(what, Where(root)));
        return std::nullopt;
    }
    return QStringList{QStringLiteral("File name:\t") + QFileInfo(path).fileName(),
                       QStringLiteral("Application:\t") + root.attribute(ApplicationAttribute),
                       QStringLiteral("Version:\t\t") + root.attribute(VersionAttribute),
                       QStringLiteral("Export date:\t") +
                           exported->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       QString()};
}

bool ValuesAcceptable(const TCustomSensor& record) {
    const auto* tx = dynamic_cast<const TTxEnOcSensor*>(&record);
    if (!tx) return true;
    // Rx records are always acceptable. A Tx record is acceptable only with LRN 0 or 1 and a send
    // option that SendOptions::PositionOf finds.
    return (tx->LRN == 0 || tx->LRN == 1) && SendOptions::PositionOf(tx->Send) >= 0;
}

QString ClipboardText(const TCustomSensor& record, Kind kind) {
    QDomDocument document;
    QDomElement container = document.createElement(ContainerName(kind));
    QDomElement channel = document.createElement(ChannelName(kind));
    // WriteToXml's result is not checked here, unlike in ReplaceChannels.
    record.WriteToXml(channel);
    container.appendChild(channel);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
           Formatted(container, false);
}

QDomElement ClipboardChannel(const QString& text, Kind kind, QDomDocument& holder) {
    // An empty text is refused before parsing. The parse reports no fault, and the returned
    // element belongs to the caller's holder.
    if (text.isEmpty() || !BoundedXml::Parse(text.toUtf8(), holder)) return {};
    // elementsByTagName matches letter case exactly and searches the whole tree, so a channel
    // element outside any container is found as well.
    const QDomNodeList found = holder.elementsByTagName(ChannelName(kind));
    return found.isEmpty() ? QDomElement() : found.item(0).toElement();
}

std::optional<LoadedFile> LoadWholeFile(const QString& path, QString* fault) {
    QDomDocument document;
    if (!ReadConfiguration(path, document, fault)) return std::nullopt;
    auto head = LoadReportHead(path, document, fault);
    if (!head) return std::nullopt;
    // Channels are read into fresh lists, so a failed load never changes the lists of the caller.
    LoadedFile file{document, TSensorList::MakeChannels<TRxEnOcSensor>(),
                    TSensorList::MakeChannels<TTxEnOcSensor>(), *head};
    if (!ReadChannels(document, Kind::Rx, *file.Rx, fault) ||
        !ReadChannels(document, Kind::Tx, *file.Tx, fault))
        return std::nullopt;
    // The report is the head followed by the same banners and channel lines as a save report.
    file.Report << SaveReport(*file.Rx, *file.Tx);
    return file;
}

QStringList SaveReport(const TSensorList& rx, const TSensorList& tx) {
    return QStringList{Banner(Kind::Rx)} + ChannelReport(rx) + QStringList{Banner(Kind::Tx)} +
           ChannelReport(tx);
}

bool SaveWholeFile(const QString& path, const TSensorList* rx, const TSensorList* tx,
                   const QDateTime& now, QString* fault) {
    auto document = DocumentForSave(path, now, fault);
    if (!document) return false;
    // A null list leaves that kind's existing container in the file untouched.
    if (rx && !ReplaceChannels(*document, Kind::Rx, *rx)) return false;
    if (tx && !ReplaceChannels(*document, Kind::Tx, *tx)) return false;
    const std::optional<QString> error = WriteDocument(path, *document);
    // Success returns true; otherwise the error text is stored in fault and false is returned.
    return !error || Refuse(fault, *error);
}

}  // namespace ConfigurationFile
