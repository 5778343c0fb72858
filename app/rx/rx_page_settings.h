#pragma once

class QSplitter;
class QWidget;

// The Rx Channels page's share of the settings store, group "RxChannels": where the
// splitter between the table and the panel stood.
namespace RxPageSettings {

void Read(QSplitter& splitter);
void Write(const QWidget& page, const QSplitter& splitter);

}  // namespace RxPageSettings
