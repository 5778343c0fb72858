#pragma once

#include "channels/custom_sensor.h"

#include <deque>
#include <functional>
#include <memory>

// The gateway reports its received and its sent telegrams from two stacks, the oldest
// entry of each per read of the change block. After a wait, a reconnect above all, the
// stacks differ in depth, and one read can pair a telegram with one sent a minute
// later: told as read, a consumer that keeps the order they come in, as the log does,
// would have them out of time order. Each stack is in time order by itself, so the two
// are merged: a telegram is told once nothing older can come from the other stack,
// because that stack's head is newer, or it was shown empty.
class ChangeStackMerge {
public:
    struct Telegram {
        int channel;
        bool received;  // from the Rx stack, else the Tx stack
        std::shared_ptr<const TCustomSensor> snapshot;
    };
    using Teller = std::function<void(const Telegram&)>;

    explicit ChangeStackMerge(Teller tell) : tell(std::move(tell)) {}

    void Hold(Telegram telegram);
    // A read of the change block was distributed; it showed these stacks empty.
    void StacksRead(bool rxEmpty, bool txEmpty);
    // Nothing more comes (the link closed): everything held, in time order.
    void TellAll() { StacksRead(true, true); }

private:
    void TellOldest();

    Teller tell;
    std::deque<Telegram> rx;
    std::deque<Telegram> tx;
};
