#pragma once

#include <QDateTime>
#include <QDomElement>
#include <QString>

#include <functional>
#include <memory>
#include <span>

// What the tool knows about one of the gateway's Rx or Tx positions: the common
// part of every channel record.
class TCustomSensor {
public:
    using Handler = std::function<void(TCustomSensor&)>;

    explicit TCustomSensor(int channel);  // Channel and Index both the given number
    TCustomSensor(int channel, int position);
    virtual ~TCustomSensor() = default;
    TCustomSensor(const TCustomSensor&) = delete;
    TCustomSensor& operator=(const TCustomSensor&) = delete;

    int Channel = 0;
    int Index = 0;
    QString Description;
    QString IDNumber;
    int RorgImageIndex = -1;
    int ProfileImageIndex = -1;
    bool Free = true;
    bool NotifyEnabled = true;
    Handler OnChange;
    QDateTime LastTelegramTime;  // local time; null until a telegram is noted
    Handler OnTelegram;

    virtual void Clear();
    virtual void SetIDNumber(const QString& text);
    // Never raises: false when the node could not be read whole, with the reason in
    // `fault` when one is given.
    virtual bool ReadFromXml(const QDomElement& node, QString* fault = nullptr);
    virtual void Assign(const TCustomSensor& source);
    // A new, cleared record of the same class.
    virtual std::unique_ptr<TCustomSensor> Create(int channel) const = 0;
    // A copy of the record as it is now, its channel and last telegram's time included.
    std::shared_ptr<const TCustomSensor> Clone() const;
    // What Kind answers: which way the record's telegrams go, none for the base.
    static constexpr int NoKind = 0;
    static constexpr int RxKind = 1;
    static constexpr int TxKind = 2;
    virtual int Kind() const { return NoKind; }
    virtual bool WriteToXml(QDomElement& node) const;
    virtual void EnableNotify() { SetNotifyEnabled(true); }

    void SetNotifyEnabled(bool on);
    void DoChange();
    void DoTelegram();
    void SetReceivedAgo(qint64 milliseconds);
    void Reset();

    void AssignAndNotify(const TCustomSensor& source);
    void ReadFromXmlAndNotify(const QDomElement& node);
    void ReadDescriptionFromXml(const QDomElement& node);

protected:
    // The elements every record writes first and reads first.
    bool ReadBaseFromXml(const QDomElement& node);
    void WriteBaseToXml(QDomElement& node) const;
};
