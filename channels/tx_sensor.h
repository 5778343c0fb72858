#pragma once

#include "channels/rx_sensor.h"

// A Tx channel: a telegram the gateway sends, with sender and destination IDs, its
// EEP and up to seven values, the learn flag and the send option.
class TTxEnOcSensor : public TRxEnOcSensor {
public:
    explicit TTxEnOcSensor(int channel);
    TTxEnOcSensor(int channel, int position);

    QString DestinationID;
    std::array<quint16, 4> DestinationParts{};  // ID0 .. ID3, least significant first
    int LRN = 0;
    int Send = 0;
    int PrevSend = 0;  // Send before its last change
    bool SentFlag = false;

    void Clear() override;
    bool ReadFromXml(const QDomElement& node, QString* fault = nullptr) override;
    void Assign(const TCustomSensor& source) override;
    std::unique_ptr<TCustomSensor> Create(int channel) const override;
    int Kind() const override { return TxKind; }
    bool WriteToXml(QDomElement& node) const override;
    void UpdateValueTexts() override;

    void SetDestinationID(const QString& text);
    void SetTxValue(int i, quint16 value);
    quint16 GetTxValue(int i) const;
    void SetLRN(int value);
    void SetSend(int value);
    bool TakeSentFlag();
    // Whether neither sender nor destination is set: 00-00-00-00 both.
    bool HasNoIds() const;
};
