#pragma once

#include "gateway/register_map.h"

#include <array>

// The requests of the read cycle: once after connecting every block of the
// gateway, then endlessly the Rx data and RAW blocks ten channels at a time, each
// pair followed by the change stack and the service block, and after the last
// pair one more drain of the change stack.
namespace ReadTable {

using GatewayMap::Request;

inline const std::array<Request, 21> InitialRead = {
    GatewayMap::ServiceFirstRead(), GatewayMap::RxIdRead(0),   GatewayMap::RxIdRead(1),
    GatewayMap::RxIdRead(2),        GatewayMap::RxIdRead(3),   GatewayMap::RxDataRead(0),
    GatewayMap::RxRawRead(0),       GatewayMap::RxDataRead(1), GatewayMap::RxRawRead(1),
    GatewayMap::RxDataRead(2),      GatewayMap::RxRawRead(2),  GatewayMap::RxDataRead(3),
    GatewayMap::RxRawRead(3),       GatewayMap::TxRead(0),     GatewayMap::TxRead(1),
    GatewayMap::TxRead(2),          GatewayMap::TxRead(3),     GatewayMap::TxRead(4),
    GatewayMap::TxRead(5),          GatewayMap::TxRead(6),     GatewayMap::TxRead(7),
};

inline const std::array<Request, 2> Drain = {
    GatewayMap::CurrentChangesRead(),
    GatewayMap::ServiceRead(),
};

inline const std::array<Request, 14> CyclicRead = {
    GatewayMap::RxDataRead(0),        GatewayMap::RxRawRead(0),
    GatewayMap::CurrentChangesRead(), GatewayMap::ServiceRead(),
    GatewayMap::RxDataRead(1),        GatewayMap::RxRawRead(1),
    GatewayMap::CurrentChangesRead(), GatewayMap::ServiceRead(),
    GatewayMap::RxDataRead(2),        GatewayMap::RxRawRead(2),
    GatewayMap::CurrentChangesRead(), GatewayMap::ServiceRead(),
    GatewayMap::RxDataRead(3),        GatewayMap::RxRawRead(3),
};

}  // namespace ReadTable
