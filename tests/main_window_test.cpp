#include "app/frame_pocitadlo.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(CounterPanel, ShowsCountsAndTheStatusInItsColour) {
    TFrame_Pocitadlo panel;
    EXPECT_EQ(panel.Label_Tx->text(), "");
    TPocitadloCounts counts;
    counts.Tx = 1'000'000'000;
    counts.Rx = 7;
    counts.Err = 2;
    counts.Status = StatusCrcError;
    counts.StatusText = "CRC error";
    panel.ShowCounts(counts);
    EXPECT_EQ(panel.Label_Tx->text(), "Tx = 1000000000");
    EXPECT_EQ(panel.Label_Rx->text(), "Rx = 7");
    EXPECT_EQ(panel.Label_Error->text(), "Err = 2");
    EXPECT_EQ(panel.Lb_CommStatus->text(), "CRC error");
    EXPECT_EQ(panel.Lb_CommStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
    counts.Status = StatusAnswerOk;
    panel.ShowCounts(counts);
    EXPECT_EQ(panel.Lb_CommStatus->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    counts.Status = StatusNone;  // the text of the last status stays, in the window text colour
    panel.ShowCounts(counts);
    EXPECT_EQ(panel.Lb_CommStatus->palette().color(QPalette::WindowText),
              panel.palette().color(QPalette::WindowText));
}

}  // namespace
