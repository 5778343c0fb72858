#pragma once

// A channel's number, as shown to the user and written to files, is its
// position plus the numbering base.
namespace ChannelsNumbering {

inline constexpr int NumberingBase = 0;

constexpr int IndexToChannel(int position) { return position + NumberingBase; }
constexpr int ChannelToIndex(int channel) { return channel - NumberingBase; }

}  // namespace ChannelsNumbering
