/*
 * Applies one notify setting, or a reset, to each record in order.
 */
#include "channels/sensor_list.h"

void TSensorList::SetNotifyAll(bool on) {
    for (const auto& record : records)
        record->SetNotifyEnabled(on);
}

void TSensorList::ResetAll() {
    for (const auto& record : records)
        record->Reset();
}
