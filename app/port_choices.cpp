/*
 * Each list starts empty and is handed with the port to the communicator's fill function, which
 * puts in the port's entries; the four choices differ only in the function used.
 */
#include "app/port_choices.h"

#include "gateway/gwy_komunikator.h"

namespace PortChoices {

namespace {

// The list is returned by value, so a fill function that adds nothing gives an empty list.
QStringList Filled(void (*fill)(QStringList&, int), int port) {
    QStringList list;
    fill(list, port);
    return list;
}

}  // namespace

QStringList BaudRates(int port) { return Filled(&TGWYKomunikator::BaudRateList, port); }
QStringList Addresses(int port) { return Filled(&TGWYKomunikator::AddressList, port); }
QStringList Parities(int port) { return Filled(&TGWYKomunikator::ParityList, port); }
QStringList StopBits(int port) { return Filled(&TGWYKomunikator::StopbitsList, port); }

}  // namespace PortChoices
