/*
 * Holds the fields common to Rx and Tx channel records, with XML reading and writing, copying
 * between records and the OnChange and OnTelegram handlers. Subclasses extend Clear, Assign,
 * ReadFromXml and WriteToXml and call the base parts first. The *AndNotify methods pair a change
 * with one DoChange, which runs the handler only while NotifyEnabled is set.
 */
#include "channels/custom_sensor.h"

#include "channels/record_clock.h"
#include "channels/strings_formatting.h"
#include "channels/xml_fields.h"

TCustomSensor::TCustomSensor(int channel) : Channel(channel), Index(channel) {}

TCustomSensor::TCustomSensor(int channel, int position) : Channel(channel), Index(position) {}

void TCustomSensor::Clear() {
    // Channel, Index, Description, both handlers and LastTelegramTime survive a Clear.
    IDNumber = QString::fromLatin1(StringsFormatting::UnoccupiedRxId);
    RorgImageIndex = -1;
    ProfileImageIndex = -1;
    Free = true;
}

void TCustomSensor::SetIDNumber(const QString& text) { IDNumber = text.toUpper(); }

bool TCustomSensor::ReadFromXml(const QDomElement& node, QString* fault) {
    try {
        // Any std::exception from the XmlFields reads, or from an overriding SetIDNumber, lands in
        // the catch below.
        return ReadBaseFromXml(node);
    } catch (const std::exception& e) {
        if (fault) *fault = QString::fromUtf8(e.what());
        return false;
    }
}

bool TCustomSensor::ReadBaseFromXml(const QDomElement& node) {
    Channel = static_cast<int>(
        XmlFields::Integer(node, QStringLiteral("Channel"), XmlFields::IntLow, XmlFields::IntHigh));
    Description = XmlFields::Text(node, QStringLiteral("Description"));
    SetIDNumber(XmlFields::Text(node, QStringLiteral("IDNumber")));
    return true;
}

void TCustomSensor::Assign(const TCustomSensor& source) {
    // Channel, LastTelegramTime and both handlers are not copied, so the target keeps its own.
    Index = source.Index;
    Description = source.Description;
    IDNumber = source.IDNumber;
    RorgImageIndex = source.RorgImageIndex;
    ProfileImageIndex = source.ProfileImageIndex;
    NotifyEnabled = source.NotifyEnabled;
    Free = source.Free;
}

bool TCustomSensor::WriteToXml(QDomElement& node) const {
    try {
        WriteBaseToXml(node);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TCustomSensor::WriteBaseToXml(QDomElement& node) const {
    XmlFields::Write(node, QStringLiteral("Channel"), QString::number(Channel));
    XmlFields::Write(node, QStringLiteral("Description"), Description);
    XmlFields::Write(node, QStringLiteral("IDNumber"), IDNumber);
}

void TCustomSensor::SetNotifyEnabled(bool on) {
    NotifyEnabled = on;
    // Switching off also calls DoChange, but it returns at once because NotifyEnabled is now
    // false.
    DoChange();
}

void TCustomSensor::DoChange() {
    if (NotifyEnabled && OnChange) OnChange(*this);
}

void TCustomSensor::DoTelegram() {
    if (!Free && OnTelegram) OnTelegram(*this);
}

void TCustomSensor::SetReceivedAgo(qint64 milliseconds) {
    // An age of 1500 ms puts the time 1.5 s before RecordClock::Now().
    LastTelegramTime = RecordClock::Now().addMSecs(-milliseconds);
}

void TCustomSensor::Reset() {
    Clear();
    EnableNotify();
}

std::shared_ptr<const TCustomSensor> TCustomSensor::Clone() const {
    // Create gives a cleared record of the same class on this Channel. The virtual Assign then
    // copies the rest, and the time is copied by hand because Assign leaves it out.
    std::shared_ptr<TCustomSensor> copy = Create(Channel);
    copy->Assign(*this);
    copy->LastTelegramTime = LastTelegramTime;
    return copy;
}

void TCustomSensor::AssignAndNotify(const TCustomSensor& source) {
    Assign(source);
    DoChange();
}

void TCustomSensor::ReadFromXmlAndNotify(const QDomElement& node) {
    // The bool result is not checked, so DoChange runs even when the read stopped part way, with
    // the fields read so far in place.
    ReadFromXml(node);
    DoChange();
}

void TCustomSensor::ReadDescriptionFromXml(const QDomElement& node) {
    Description = XmlFields::Text(node, QStringLiteral("Description"));
    DoChange();
}
