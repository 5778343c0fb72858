/*
 * Simulates a gateway's boot loader: Erase opens a session, Block collects numbered blocks into
 * it, and Restart joins them into an image and compares it with the one installed. A block out of
 * order, a block before any Erase, or a differing total length marks the session inconsistent, and
 * Restart then reports a CRC error. A version is reported only when the image is new.
 */
#include "sim/boot_loader.h"

#include "sim/gateway_registers.h"

#include <algorithm>
#include <string_view>

namespace gw {

namespace {

// Takes the four ASCII digits after the first FWVER: FWVER0123 gives 123; with no marker the
// search returns end, the distance is 0 and nothing is returned.
std::optional<uint16_t> VersionOf(const std::vector<uint8_t>& image) {
    constexpr std::string_view marker = "FWVER";
    const auto at = std::search(image.begin(), image.end(), marker.begin(), marker.end());
    if (std::distance(at, image.end()) < static_cast<long>(marker.size() + 4)) return std::nullopt;
    int value = 0;
    for (auto digit = at + marker.size(); digit != at + marker.size() + 4; ++digit) {
        if (*digit < '0' || *digit > '9') return std::nullopt;
        value = value * 10 + (*digit - '0');
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

void BootLoader::Erase() {
    erased = true;
    consistent = true;
    length = 0;
    blocks.clear();
}

void BootLoader::Block(std::span<const uint16_t, 111> words) {
    if (!erased) {
        consistent = false;
        return;
    }
    const uint16_t number = words[0];
    // Words 1 and 2 hold the total image length, high word first; the remaining 108 words carry
    // 216 bytes, high byte first.
    const uint32_t blockLength = uint32_t{words[1]} << 16 | words[2];
    std::vector<uint8_t> bytes;
    bytes.reserve(BootBlockBytes);
    for (size_t i = 3; i < words.size(); ++i) {
        bytes.push_back(static_cast<uint8_t>(words[i] >> 8));
        bytes.push_back(static_cast<uint8_t>(words[i] & 0xFF));
    }
    if (blocks.empty()) length = blockLength;
    if (blockLength != length) consistent = false;
    if (size_t{number} == blocks.size()) {
        blocks.push_back(std::move(bytes));
    } else if (size_t{number} + 1 == blocks.size()) {
        blocks.back() = std::move(bytes);  // the same block again, after a lost reply
    } else {
        consistent = false;  // a gap or a step back
    }
}

BootLoader::Outcome BootLoader::Restart() {
    if (!erased) return {BootNoAction, std::nullopt};
    erased = false;
    const size_t expectedBlocks = length / BootBlockBytes + 1;
    if (!consistent || blocks.size() != expectedBlocks) return {BootCrcError, std::nullopt};
    std::vector<uint8_t> image;
    for (const auto& block : blocks)
        image.insert(image.end(), block.begin(), block.end());
    // Cuts the last block's padding down to the declared length.
    image.resize(length);
    blocks.clear();
    if (image == installed) return {BootSame, std::nullopt};
    installed = std::move(image);
    return {BootReprogrammed, VersionOf(installed)};
}

}  // namespace gw
