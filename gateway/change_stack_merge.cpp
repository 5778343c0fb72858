#include "gateway/change_stack_merge.h"

#include "gateway/register_map.h"

namespace {

// Two full stacks: more held means a stack's head went missing (a telegram for a
// channel no record takes), and what is held is told rather than kept for ever.
constexpr size_t MostHeld = 2 * GatewayMap::StackDepth;

}  // namespace

void ChangeStackMerge::Hold(Telegram telegram) {
    (telegram.received ? rx : tx).push_back(std::move(telegram));
    while (rx.size() + tx.size() > MostHeld)
        TellOldest();
}

// The older head of two is told; a lone head only once the other stack is empty.
void ChangeStackMerge::StacksRead(bool rxEmpty, bool txEmpty) {
    while ((!rx.empty() && (!tx.empty() || txEmpty)) || (!tx.empty() && rxEmpty))
        TellOldest();
}

void ChangeStackMerge::TellOldest() {
    const bool fromRx = tx.empty() || (!rx.empty() && rx.front().snapshot->LastTelegramTime <=
                                                          tx.front().snapshot->LastTelegramTime);
    std::deque<Telegram>& stack = fromRx ? rx : tx;
    const Telegram oldest = std::move(stack.front());
    stack.pop_front();
    tell(oldest);
}
