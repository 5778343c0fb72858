#pragma once

#include "channels/rx_sensor.h"

// The device about to be assigned to an Rx channel: typed in, or heard at teach-in.
class TNewRxEnOcSensor : public TRxEnOcSensor {
public:
    explicit TNewRxEnOcSensor(int channel);
    TNewRxEnOcSensor(int channel, int position);

    int ManufacturerID = 9999;  // 9999: not reported
    QString ManufacturerName;

    std::unique_ptr<TCustomSensor> Create(int channel) const override;

    void SetManufacturer(int id);
    // The manufacturer's logo in the logo list; -1 when there is none.
    int ManufacturerImageIndex() const;
};
