#pragma once

#include "channels/custom_sensor.h"

#include <QStringList>

#include <array>

// An Rx channel: the device the gateway decodes telegrams from, its values, counters,
// signal, error and the raw copy of its last telegram.
class TRxEnOcSensor : public TCustomSensor {
public:
    explicit TRxEnOcSensor(int channel);
    TRxEnOcSensor(int channel, int position);

    QString DeviceType;
    std::array<QString, 7> ValueTexts;
    int Signal_dBm = 0;
    int Counter = 0;
    int Delay_s = 0;
    int Error = -1;
    QString RawID;
    QString RawRorg;
    QStringList DataBytes;  // highest-numbered data byte first, DB0 last
    QString ErrorText;
    int SignalBars = 0;
    bool NewTelegram = false;
    // The numbers behind the texts, as the gateway holds them.
    std::array<quint16, 4> IdParts{};  // ID0 .. ID3, least significant first
    quint16 Rorg = 0;                  // a teach-in reports 9999 for what it does not carry
    quint16 Func = 0;
    quint16 Type = 0;
    std::array<quint16, 3> IdSpare{};  // the rest of the device's words, kept as read
    // The values the texts are formatted from: Rx, values 1 to 6 and the signal word
    // read with them; Tx, values 1 to 7.
    std::array<quint16, 7> ValueWords{};

    void Clear() override;
    void SetIDNumber(const QString& text) override;
    bool ReadFromXml(const QDomElement& node, QString* fault = nullptr) override;
    void Assign(const TCustomSensor& source) override;
    std::unique_ptr<TCustomSensor> Create(int channel) const override;
    int Kind() const override { return RxKind; }
    bool WriteToXml(QDomElement& node) const override;
    virtual void UpdateValueTexts();

    void SetDeviceType(const QString& text);
    QString BuildDeviceType();
    void SetRorg(quint8 rorg);
    void SetFunc(quint8 func);
    void SetType(quint8 type);
    quint8 GetRorg() const { return static_cast<quint8>(Rorg); }
    quint8 GetFunc() const { return static_cast<quint8>(Func); }
    quint8 GetType() const { return static_cast<quint8>(Type); }
    quint32 EepNumber() const;

    void SetValueText(int i, const QString& text);
    void SetDataByteText(int i, const QString& text);
    int DataByteCount() const { return static_cast<int>(DataBytes.size()); }

    void SetSignal(int dBm);
    QString GetErrorText() const;
    // Whether the channel holds no device: its ID is FF-FF-FF-FF.
    bool HasUnoccupiedId() const;

protected:
    void RefreshImageIndexes();
};
