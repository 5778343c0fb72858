#pragma once

#include "gateway/gwy_komunikator.h"
#include "link/modbus_komunikator.h"

#include <functional>
#include <span>

// A link with a test on top, told what a client built on it is told: the words of
// every accepted read, every reply judged and a lost line.
template <typename Link>
class Observed : public Link {
public:
    using Link::Link;

    std::function<void(quint16 start, std::span<const quint16> words)> onReadAnswer;
    std::function<void(const ModbusReply& reply)> onReply;
    std::function<void(const QString& reason)> onLineLost;

protected:
    using Verdict = TKomunikator::Verdict;

    Verdict CheckAnswer(const TCommFrame& answer) override {
        const Verdict verdict = Link::CheckAnswer(answer);
        if (onReply) onReply(this->LastReply());
        return verdict;
    }
    void CheckOverlongAnswer() override {
        Link::CheckOverlongAnswer();
        if (onReply) onReply(this->LastReply());
    }
    void OnReadAnswer(quint16 start, std::span<const quint16> words) override {
        Link::OnReadAnswer(start, words);
        if (onReadAnswer) onReadAnswer(start, words);
    }
    void LineLost(const QString& reason) override {
        Link::LineLost(reason);
        if (onLineLost) onLineLost(reason);
    }
};

using ObservedModbus = Observed<TModbusKomunikator>;
using ObservedGateway = Observed<TGWYKomunikator>;
