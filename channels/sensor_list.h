#pragma once

#include "channels/custom_sensor.h"

#include <memory>
#include <vector>

// An ordered list that owns its channel records.
class TSensorList {
public:
    TSensorList() = default;
    TSensorList(const TSensorList&) = delete;
    TSensorList& operator=(const TSensorList&) = delete;

    // The 40 records of one direction, record i with channel number and position i.
    template <typename Record>
    static std::unique_ptr<TSensorList> MakeChannels(int count = 40);

    void Add(std::unique_ptr<TCustomSensor> record) { records.push_back(std::move(record)); }
    int Count() const { return static_cast<int>(records.size()); }

    // The record at i; raises std::out_of_range outside 0 .. Count - 1.
    TCustomSensor* GetSensor(int i) const { return records.at(static_cast<size_t>(i)).get(); }
    template <typename Record>
    Record* Get(int i) const {
        return dynamic_cast<Record*>(GetSensor(i));
    }

    void SetNotifyAll(bool on);
    void DisableAllNotify() { SetNotifyAll(false); }
    // Every record reports one change.
    void EnableAllNotify() { SetNotifyAll(true); }
    void ResetAll();

private:
    std::vector<std::unique_ptr<TCustomSensor>> records;
};

template <typename Record>
std::unique_ptr<TSensorList> TSensorList::MakeChannels(int count) {
    auto list = std::make_unique<TSensorList>();
    for (int i = 0; i < count; ++i)
        list->Add(std::make_unique<Record>(i, i));
    return list;
}
