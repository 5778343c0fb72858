#pragma once

#include <QString>
#include <QtGlobal>

#include <span>

// The send options a Tx channel can be given, in the order the Tx view lists them:
// none, the three plain ones, and the eleven that send the next channel after a
// delay.
namespace SendOptions {

struct Entry {
    quint16 Code;
    QString Text;
};

std::span<const Entry> Entries();

// The position of a code in the list, or -1 for a code the list does not hold.
int PositionOf(int code);

}  // namespace SendOptions
