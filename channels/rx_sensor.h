#pragma once

#include "channels/custom_sensor.h"

#include <QStringList>

#include <array>

// An Rx channel: the device the gateway decodes telegrams from, its values, counters,
// signal, error and the raw copy of its last telegram.
class TRxEnOcSensor : public TCustomSensor {
public:
    // The register image: data, ID and raw groups, two Tx groups and a spare word.
    static constexpr int RegisterCount = 51;
    enum Group : int { DataGroup = 0, IdGroup = 1, RawGroup = 2, TxGroupA = 3, TxGroupB = 4 };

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
    std::array<quint16, RegisterCount> Registers{};

    void Clear() override;
    void SetIDNumber(const QString& text) override;
    void LoadBlock(int kind, std::span<const quint16> words) override;
    bool ReadFromXml(const QDomElement& node) override;
    void Assign(const TCustomSensor& source) override;
    std::unique_ptr<TCustomSensor> Create(int channel) const override;
    int Kind() const override { return 1; }
    bool WriteToXml(QDomElement& node) const override;
    virtual void UpdateValueTexts();

    void SetDeviceType(const QString& text);
    QString BuildDeviceType();
    void SetRorg(quint8 rorg);
    void SetFunc(quint8 func);
    void SetType(quint8 type);
    quint8 GetRorg() const { return static_cast<quint8>(Registers[14]); }
    quint8 GetFunc() const { return static_cast<quint8>(Registers[15]); }
    quint8 GetType() const { return static_cast<quint8>(Registers[16]); }
    quint32 EepNumber() const;

    void SetValueText(int i, const QString& text);
    QString GetValueText(int i) const;
    void SetDataByteText(int i, const QString& text);
    QString GetDataByteText(int i) const;
    int DataByteCount() const { return static_cast<int>(DataBytes.size()); }

    void SetSignal(int dBm);
    QString GetErrorText() const;
    // Word group * 10 + index of the register image; 0 for an index outside 0 .. 10.
    quint16 RegisterWord(int group, int index) const;

protected:
    void LoadDataBlock(std::span<const quint16> words);
    void LoadIdBlock(std::span<const quint16> words);
    void LoadRawBlock(std::span<const quint16> words);
    void LoadChangeBlock(std::span<const quint16> words);
    void RefreshImageIndexes();
};

// The device about to be assigned to an Rx channel: typed in, or heard at teach-in.
class TNewRxEnOcSensor : public TRxEnOcSensor {
public:
    explicit TNewRxEnOcSensor(int channel);
    TNewRxEnOcSensor(int channel, int position);

    int ManufacturerID = 9999;  // 9999: not reported
    QString ManufacturerName;

    void LoadBlock(int kind, std::span<const quint16> words) override;
    std::unique_ptr<TCustomSensor> Create(int channel) const override;

    void SetManufacturer(int id);
    // The manufacturer's logo in the logo list; -1 when there is none.
    int ManufacturerImageIndex() const;

private:
    void LoadTeachInBlock(std::span<const quint16> words);
};
