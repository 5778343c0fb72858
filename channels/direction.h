#pragma once

// Which way a channel's telegrams go: received from the radio, or sent to it.
enum class Direction { Rx = 0, Tx = 1 };
