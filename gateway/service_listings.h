#pragma once

#include <QStringList>
#include <QtGlobal>

#include <span>

// The gateway's service registers as three fixed-format text listings, read from
// the service block from its start: its settings, its message counters, and
// the new-device (teach-in) and transceiver registers. The settings view and the
// headless "service" command show them line for line.
namespace ServiceListings {

QStringList Settings(std::span<const quint16> block);
QStringList Counters(std::span<const quint16> block);
QStringList NewElement(std::span<const quint16> block);

}  // namespace ServiceListings
