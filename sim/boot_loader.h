#pragma once

// The gateway's boot loader: an erase, numbered blocks of 216 image bytes, and a
// restart that reports how the programming went.
//
// Version rule: a new image that contains the text "FWVER" followed by four
// decimal digits MMmm reports version MM.mm (register 1000 = MM * 100 + mm);
// an image without it keeps the version the gateway had.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gw {

class BootLoader {
public:
    void Erase();
    // One data block write: number, length (two words, most significant first), 108 words.
    void Block(std::span<const uint16_t, 111> words);

    struct Outcome {
        uint16_t result;                  // 0x1100 .. 0x1103
        std::optional<uint16_t> version;  // the new version, when the image names one
    };
    // What a restart finds; the next restart starts afresh.
    Outcome Restart();

    int BlocksReceived() const { return static_cast<int>(blocks.size()); }

private:
    bool erased = false;
    bool consistent = true;
    uint32_t length = 0;
    std::vector<std::vector<uint8_t>> blocks;  // in order, block n at n
    std::vector<uint8_t> installed;            // the image loaded before
};

}  // namespace gw
