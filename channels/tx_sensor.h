#pragma once

#include "channels/rx_sensor.h"

// A Tx channel: a telegram the gateway sends, with sender and destination IDs, its
// EEP and up to seven values, the learn flag and the send option.
class TTxEnOcSensor : public TRxEnOcSensor {
public:
    explicit TTxEnOcSensor(int channel);
    TTxEnOcSensor(int channel, int position);

    QString DestinationID;
    int LRN = 0;
    int Send = 0;
    int PrevSend = 0;  // Send before its last change
    bool SentFlag = false;

    void Clear() override;
    void SetIDNumber(const QString& text) override;
    void LoadBlock(int kind, std::span<const quint16> words) override;
    bool ReadFromXml(const QDomElement& node) override;
    void Assign(const TCustomSensor& source) override;
    std::unique_ptr<TCustomSensor> Create(int channel) const override;
    int Kind() const override { return 2; }
    bool WriteToXml(QDomElement& node) const override;
    void UpdateValueTexts() override;

    void SetDestinationID(const QString& text);
    void SetTxValue(int i, quint16 value);
    quint16 GetTxValue(int i) const;
    void SetLRN(int value);
    void SetSend(int value);
    bool TakeSentFlag();

    // The twenty words of the channel's Tx block, as written to the gateway.
    std::array<quint16, 20> TxWords() const;

private:
    void LoadTxBlock(std::span<const quint16> words);
    void LoadSentTelegram(std::span<const quint16> words);
};
