/*
 * Checks a fixed list of 21 catalogue rows, which rows two text filters leave visible, and which
 * manufacturer filter a teach-in number picks. VisibleRows returns indices into Items(), so its
 * expected rows depend on the order pinned down by the first test.
 */
#include "channels/picture_catalogue.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using PictureCatalogue::Items;
using PictureCatalogue::VisibleRows;

TEST(PictureCatalogue, RowsAsListed) {
    const auto items = Items();
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items[0].Manufacturer, "Kieback&Peter");
    EXPECT_EQ(items[0].PictureIndex, 20);
    EXPECT_EQ(items[4].Description, "Indoor temperature sensor 0 to 40 °C");
    EXPECT_EQ(items[5].Product, "ASP-2-1-01");
    EXPECT_EQ(items[5].EEP, "D2-01-0B");
    // Descriptions are kept exactly as listed: row 12 is a single space, and rows 13 and 14 differ
    // only by a trailing space.
    EXPECT_EQ(items[12].Description, " ");
    EXPECT_EQ(items[13].Description, "Wireless single channel AC current sensor ");
    EXPECT_EQ(items[14].Description, "Wireless single channel AC current sensor");
    EXPECT_EQ(items[20].Product, "CO2, humidity and temperature sensor");
    EXPECT_EQ(items[20].PictureIndex, 5);
    std::vector<int> pictures;
    for (const auto& item : items)
        pictures.push_back(item.PictureIndex);
    // The picture indices do not follow the row order, and 10 is used by two rows.
    EXPECT_EQ(pictures, (std::vector<int>{20, 7, 8, 9,  10, 11, 12, 19, 10, 1, 2,
                                          4,  3, 6, 13, 14, 15, 16, 17, 18, 5}));
}

// Both filters must match together, each as a case-insensitive substring. For example, 02-05 finds
// rows 4 and 10, but adding other leaves only 10. An empty filter matches every row, and a filter
// that matches nothing gives an empty list.
TEST(PictureCatalogue, FiltersAreCaseInsensitiveSubstrings) {
    struct Case {
        const char* eep;
        const char* manufacturer;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"d2-32", "", {14, 15, 16, 17, 18}},
        {"A5-02-05", "other", {10}},
        {"02-05", "", {4, 10}},
        {"", "pres", {12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"A5-07", "pressac", {19}},
        {"F6-99", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VisibleRows(c.eep, c.manufacturer), c.rows) << c.eep << " / " << c.manufacturer;
    }
    EXPECT_EQ(VisibleRows("", "").size(), 21u);
}

TEST(PictureCatalogue, ManufacturerFilterFromTeachIn) {
    EXPECT_EQ(PictureCatalogue::ManufacturerFilterFor(10), "Kieback&Peter");
    EXPECT_EQ(PictureCatalogue::ManufacturerFilterFor(60), "Pressac");
    EXPECT_EQ(PictureCatalogue::ManufacturerFilterFor(70), "NodOn");
    // An unmapped number, near a mapped one or far off, gives an empty filter, which the previous
    // test shows leaves every row visible.
    EXPECT_EQ(PictureCatalogue::ManufacturerFilterFor(11), "");
    EXPECT_EQ(PictureCatalogue::ManufacturerFilterFor(9999), "");
}

}  // namespace
