#pragma once

#include <QStringList>
#include <QtGlobal>

#include <vector>

// The blocks a configuration push writes, in their order, and which of them the gateway
// has confirmed: what the gateway holds when the push is cut off before its end.
class PushedBlocks {
public:
    PushedBlocks(bool rx, bool tx);

    // The write of the block starting at this register was read back as written.
    void Confirmed(quint16 address);
    // What the gateway holds, channel range by range, and how to complete the push.
    QStringList CutOffReport() const;

private:
    enum class Holds : quint8 { FileDefinitions, Unknown, OldDefinitions };
    struct Block {
        const char* kind;
        int first;  // the index of its first channel
        int count;
        quint16 address;
        bool confirmed = false;
    };
    void Add(const char* kind, int blocks, int channelsPerBlock, quint16 (*address)(int block));
    Holds Of(size_t index) const;

    std::vector<Block> blocks;
};
