/*
 * Maps each standard speed code to its bit rate. brUser gives 0, since its rate is kept in
 * TCommSettings::UserBaudRate, and the final return covers a value outside the enumerators.
 */
#include "link/comm_settings.h"

quint32 StandardBitRate(TBaudRateCode code) {
    switch (code) {
        case TBaudRateCode::br110: return 110;
        case TBaudRateCode::br300: return 300;
        case TBaudRateCode::br600: return 600;
        case TBaudRateCode::br1200: return 1200;
        case TBaudRateCode::br2400: return 2400;
        case TBaudRateCode::br4800: return 4800;
        case TBaudRateCode::br9600: return 9600;
        case TBaudRateCode::br14400: return 14400;
        case TBaudRateCode::br19200: return 19200;
        case TBaudRateCode::br38400: return 38400;
        case TBaudRateCode::br56000: return 56000;
        case TBaudRateCode::br57600: return 57600;
        case TBaudRateCode::br115200: return 115200;
        case TBaudRateCode::br128000: return 128000;
        case TBaudRateCode::br256000: return 256000;
        case TBaudRateCode::brUser: return 0;
    }
    return 0;
}
