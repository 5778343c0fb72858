/*
 * A record for a device about to be assigned. Unlike its base it starts occupied, and it adds the
 * manufacturer reported at teach-in, with that manufacturer's name and logo index.
 */
#include "channels/new_rx_sensor.h"

#include "channels/strings_formatting.h"

using StringsFormatting::LookupManufacturerName;

// The base constructor's Clear has set Free to true; this overrides it afterwards.
TNewRxEnOcSensor::TNewRxEnOcSensor(int channel) : TRxEnOcSensor(channel) { Free = false; }

TNewRxEnOcSensor::TNewRxEnOcSensor(int channel, int position) : TRxEnOcSensor(channel, position) {
    Free = false;
}

std::unique_ptr<TCustomSensor> TNewRxEnOcSensor::Create(int channel) const {
    return std::make_unique<TNewRxEnOcSensor>(channel);
}

void TNewRxEnOcSensor::SetManufacturer(int id) {
    ManufacturerID = id;
    // The name comes from the manufacturer table, and an ID with no row there leaves it null.
    ManufacturerName = LookupManufacturerName(static_cast<quint32>(id));
}

int TNewRxEnOcSensor::ManufacturerImageIndex() const {
    switch (ManufacturerID) {
        case 10: return 2;
        case 60: return 0;
        case 70: return 1;
        default: return -1;
    }
}
