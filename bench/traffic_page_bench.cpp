// What the Bus Traffic page costs the user-interface thread per frame, with the
// ring full (so every batch also drops rows at the top) and the table on screen
// following the newest row. Frames come as the line brings them: a request of 8
// bytes, then a reply of 205, one error in fifty. The page shows them in batches
// (BusTrafficModel::PublishIntervalMs apart), run through the event loop as the
// console runs it. A batch costs a fixed repaint of the rows on screen plus a
// share for each frame: taking it, its row, laying out its texts. The figure
// against the target is that share per frame (the slope between a small and a
// large batch); the fixed repaint and the whole cost at a full line are printed
// beside it.
//   traffic_page_bench

#include "app/dialog_prompts.h"
#include "app/traffic/bus_traffic_view.h"
#include "link/crc16.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double TargetMicroseconds = 50;

struct Frames {
    std::vector<quint8> request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x64, 0x44, 0x21};
    std::vector<quint8> reply;

    Frames() {
        reply = {0x01, 0x03, 0xC8};
        for (int i = 0; i < 200; ++i)
            reply.push_back(static_cast<quint8>(i));
        const quint16 crc = Crc16Modbus(reply);
        reply.push_back(crc & 0xFF);
        reply.push_back(crc >> 8);
    }

    TBusFrame Make(qint64 n) const {
        TBusFrame frame;
        frame.TimeMs = 1'800'000'000'000 + n * 9;
        frame.Expected = 205;
        if (n % 2 == 0) {
            frame.kind = TBusFrame::Kind::Request;
            frame.Bytes = request;
        } else if (n % 50 == 1) {
            frame.kind = TBusFrame::Kind::Unanswered;  // a timeout
            frame.ReplyMs = 500;
        } else {
            frame.kind = TBusFrame::Kind::Reply;
            frame.ReplyMs = 9;
            frame.Bytes = reply;
        }
        return frame;
    }
};

// Microseconds per batch with the given number of frames in each.
double PerBatch(TdlgBusTraffic& page, const Frames& frames, qint64& n, int perBatch, int batches) {
    QElapsedTimer clock;
    qint64 spent = 0;
    for (int b = 0; b < batches; ++b) {
        clock.start();
        for (int i = 0; i < perBatch; ++i)
            page.AddFrame(frames.Make(n++));
        page.Model->Publish();
        QApplication::processEvents();  // the table's layout and repaint
        spent += clock.nsecsElapsed();
    }
    return spent / 1000.0 / batches;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DialogPrompts prompts;
    TdlgBusTraffic page(prompts);
    page.resize(1200, 700);
    page.show();
    QApplication::processEvents();

    const Frames frames;
    qint64 n = 0;
    for (; n < BusTrafficRing::DefaultCapacity + 1000; ++n)
        page.AddFrame(frames.Make(n));
    page.Model->Publish();
    QApplication::processEvents();

    // A full line at 115200 Bd carries about 110 such frames a second; the
    // console's own read cycle sends a request every tenth of a second.
    constexpr double BatchesPerSecond = 1000.0 / BusTrafficModel::PublishIntervalMs;
    const int fullLineBatch = static_cast<int>(110 / BatchesPerSecond);
    const int readCycleBatch = static_cast<int>(20 / BatchesPerSecond);
    PerBatch(page, frames, n, fullLineBatch, 100);  // laid-out texts warm, as on a running page
    const double fullLine = PerBatch(page, frames, n, fullLineBatch, 1000);
    const double readCycle = PerBatch(page, frames, n, readCycleBatch, 1000);
    const double perFrame = (fullLine - readCycle) / (fullLineBatch - readCycleBatch);
    const double fixed = readCycle - perFrame * readCycleBatch;
    std::printf("Bus traffic page on the UI thread, ring full (%lld frames), table following:\n",
                static_cast<long long>(page.Model->FramesHeld()));
    std::printf("  per frame: %.1f us  (target <= %.0f us)  %s\n", perFrame, TargetMicroseconds,
                perFrame <= TargetMicroseconds ? "ok" : "OVER");
    std::printf("  fixed repaint: %.0f us per batch, %.1f ms of each second\n", fixed,
                fixed * BatchesPerSecond / 1000);
    std::printf(
        "  full line, 115200 Bd: %.0f us per batch of %d (%.0f us a frame), %.1f ms of "
        "each second\n",
        fullLine, fullLineBatch, fullLine / fullLineBatch, fullLine * BatchesPerSecond / 1000);
    return perFrame <= TargetMicroseconds ? 0 : 1;
}
