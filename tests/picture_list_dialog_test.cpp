/*
 * Drives the picture-list dialog through its real widgets, found by object name, and checks what
 * its grid, picture label, filter edits and stored settings show. The fixture points user-scope
 * settings at a temporary folder before any dialog exists, so each test reads and writes a store
 * of its own. Each test builds the dialog with Create and then types into the filters, clicks grid
 * cells and header sections, or swaps RunModal so Execute runs without a nested event loop.
 * Expected rows are written as catalogue positions, so the tests follow the catalogue's order.
 */
#include "app/picturelist/picture_list_dialog.h"
#include "app/picture_lists.h"
#include "app/picturelist/picture_list_model.h"
#include "channels/picture_catalogue.h"
#include "tests/support/child.h"
#include "tests/support/qt_printers.h"

#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

using Column = TPictureListModel::Column;

// Turns catalogue positions into product names in the order given, so an expected grid can be
// written as positions; every position must lie inside the catalogue.
QStringList ProductsOfRows(std::initializer_list<int> rows) {
    QStringList products;
    for (const int row : rows)
        products.append(PictureCatalogue::Items()[row].Product);
    return products;
}

// Linear search over the catalogue: the first item with that product name wins, and -1 comes back
// when no item has it.
int PictureOf(const QString& product) {
    for (const TPictureListItem& item : PictureCatalogue::Items()) {
        if (item.Product == product) return item.PictureIndex;
    }
    return -1;
}

// The dialog with its settings in a folder of the test's own.
class PictureListTest : public ::testing::Test {
protected:
    // Runs before any test body calls Create, so every QSettings the dialog opens lands in
    // settingsDir; both formats are redirected so whichever format a default QSettings uses goes
    // to the temporary folder.
    PictureListTest() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    // make_unique builds the new dialog before the old one is destroyed, so a test that needs the
    // old dialog's settings written resets it before calling Create again.
    void Create() { dialog = std::make_unique<TdlgPicturelist>(); }

    // Valid only after Create.
    QTableView* Grid() const { return &Child<QTableView>(*dialog, "grid_PictureList"); }

    // The texts of a column from top to bottom, as the grid shows them.
    QStringList Shown(Column column) const {
        QStringList texts;
        // Reads through the view's model, so the texts come in the order the grid shows after
        // sorting and filtering, not in catalogue order.
        const QAbstractItemModel* model = Grid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts.append(model->index(row, column).data().toString());
        }
        return texts;
    }

    std::optional<QString> SelectedProduct() const {
        // Rows are reported through their product-name cell; with no selected row the result is
        // nullopt, and with several it is the first the selection model lists.
        const QModelIndexList rows = Grid()->selectionModel()->selectedRows(Column::colProductName);
        if (rows.isEmpty()) return std::nullopt;
        return rows.first().data().toString();
    }

    void Type(QLineEdit* edit, const QString& text) {
        // Clearing first makes the keystrokes replace the text rather than append; keyClicks sends
        // real key events, so the dialog reacts as it would to typing.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void ClickRowOf(const QString& product) {
        // Finds the row by its shown text, so it still works after sorting or filtering; a failing
        // ASSERT here leaves only this helper, not the calling test.
        const int row = Shown(Column::colProductName).indexOf(product);
        ASSERT_GE(row, 0) << product.toStdString();
        const QModelIndex cell = Grid()->model()->index(row, Column::colManufacturer);
        // Scrolling first keeps the cell's visual rectangle inside the viewport, where the click
        // must land.
        Grid()->scrollTo(cell);
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                          Grid()->visualRect(cell).center());
    }

    void ClickHeader(Column column) {
        QHeaderView* header = Grid()->horizontalHeader();
        // The section's middle in header viewport coordinates; sectionViewportPosition already
        // allows for horizontal scrolling.
        const QPoint middle(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }

    // Shows the dialog without a nested event loop, lets `act` close it, and hands
    // back its result code, as the modal run would.
    void DriveWith(std::function<void()> act) {
        // The lambda copies act, so it outlives this call, and it stays installed for every later
        // Execute until replaced; Execute then sees result() as if a modal loop had returned it.
        dialog->RunModal = [this, act] {
            dialog->show();
            act();
            return dialog->result();
        };
    }

    void ExpectSelected(quint8 rorg, quint8 func, quint8 type) const {
        EXPECT_EQ(dialog->SelectedRorg, rorg);
        EXPECT_EQ(dialog->SelectedFunc, func);
        EXPECT_EQ(dialog->SelectedType, type);
    }

    void ExpectPictureOf(const QString& product) const {
        // QPixmap has no equality, so both pictures are compared as QImage; the accessible
        // description is checked too because products that share a picture are told apart only by
        // it.
        const QPixmap shown = Child<QLabel>(*dialog, "Image1").pixmap();
        ASSERT_FALSE(shown.isNull()) << product.toStdString();
        EXPECT_EQ(shown.toImage(), ProductPicture(PictureOf(product)).toImage())
            << product.toStdString();
        EXPECT_EQ(Child<QLabel>(*dialog, "Image1").accessibleDescription(), product);
    }

    // Declared before dialog, so the dialog is destroyed first and its destructor can still write
    // settings into the folder.
    QTemporaryDir settingsDir;
    std::unique_ptr<TdlgPicturelist> dialog;
};

// ------------------------------------------------------------------ the grid

TEST_F(PictureListTest, StartsWithTheWholeCatalogueAndItsFirstRowSelected) {
    Create();
    EXPECT_EQ(dialog->windowTitle(), "Picture list");
    const auto items = PictureCatalogue::Items();
    // ASSERT stops the test here, so the loop below never indexes past a shorter grid.
    ASSERT_EQ(Grid()->model()->rowCount(), 21);
    for (int row = 0; row < 21; ++row) {
        const QAbstractItemModel* model = Grid()->model();
        EXPECT_EQ(model->index(row, Column::colManufacturer).data(), items[row].Manufacturer);
        EXPECT_EQ(model->index(row, Column::colProductName).data(), items[row].Product);
        EXPECT_EQ(model->index(row, Column::colDescription).data(), items[row].Description);
        EXPECT_EQ(model->index(row, Column::colType).data(), items[row].EEP);
        EXPECT_EQ(model->index(row, Column::colPictureIndex).data(), items[row].PictureIndex);
    }
    const QAbstractItemModel* model = Grid()->model();
    // Only these four columns are visible; the picture-index column exists in the model but stays
    // hidden.
    const QStringList captions = {"Manufacturer", "Product", "Description", "EEP"};
    for (int column = 0; column < captions.size(); ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal), captions[column]);
        EXPECT_FALSE(Grid()->isColumnHidden(column));
    }
    EXPECT_TRUE(Grid()->isColumnHidden(Column::colPictureIndex));
    EXPECT_EQ(model->index(0, Column::colType).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));
    EXPECT_EQ(Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(SelectedProduct(), "MD15-FTL-HE");
    ExpectPictureOf("MD15-FTL-HE");
    // The picture label has a fixed size, whatever picture it shows.
    EXPECT_EQ(Child<QLabel>(*dialog, "Image1").size(), QSize(250, 250));
}

TEST_F(PictureListTest, FiltersNarrowTheRowsAndSelectTheFirstOneLeft) {
    struct Case {
        const char* eep;
        const char* manufacturer;
        QStringList products;
    };
    // Both filters apply together, case-insensitively and as substrings: an EEP fragment from the
    // middle of a type still matches, and so does a single character of a manufacturer name. The
    // last case leaves no row, so nothing is selected and the label loses its picture.
    const Case cases[] = {
        {"d2-32", "", ProductsOfRows({14, 15, 16, 17, 18})},
        {"A5-02-05", "other", ProductsOfRows({10})},
        {"02-05", "", ProductsOfRows({4, 10})},
        {"", "pres", ProductsOfRows({12, 13, 14, 15, 16, 17, 18, 19, 20})},
        {"f6", "nodon", ProductsOfRows({1, 2, 7})},
        {"", "&", ProductsOfRows({0})},
        {"a5-07", "nod", {}},
    };
    Create();
    // All cases share one dialog; Type clears each edit first, so a case never builds on the text
    // of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eep) + " / " + c.manufacturer);
        Type(&Child<QLineEdit>(*dialog, "Ed_EEPFilter"), c.eep);
        Type(&Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter"), c.manufacturer);
        EXPECT_EQ(Shown(Column::colProductName), c.products);
        if (c.products.isEmpty()) {
            EXPECT_EQ(SelectedProduct(), std::nullopt);
            EXPECT_TRUE(Child<QLabel>(*dialog, "Image1").pixmap().isNull());
        } else {
            EXPECT_EQ(SelectedProduct(), c.products.first());
            ExpectPictureOf(c.products.first());
        }
    }
}

TEST_F(PictureListTest, ClearFiltersShowsEveryRowAgain) {
    Create();
    Type(&Child<QLineEdit>(*dialog, "Ed_EEPFilter"), "a5-07");
    Type(&Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter"), "nod");
    // The two filters together leave no row, so the button has something to undo.
    ASSERT_EQ(Grid()->model()->rowCount(), 0);
    QTest::mouseClick(&Child<QPushButton>(*dialog, "Btn_ClearFilters"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(*dialog, "Ed_EEPFilter").text(), "");
    EXPECT_EQ(Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter").text(), "");
    // Clearing restores every row and selects the first one again, as at start.
    EXPECT_EQ(Grid()->model()->rowCount(), 21);
    EXPECT_EQ(SelectedProduct(), "MD15-FTL-HE");
    ExpectPictureOf("MD15-FTL-HE");
}

TEST_F(PictureListTest, ThePictureFollowsTheSelection) {
    Create();
    dialog->show();
    ClickRowOf("STM250");
    EXPECT_EQ(SelectedProduct(), "STM250");
    ExpectPictureOf("STM250");
    // The arrow key moves the selection to the next row as shown.
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(SelectedProduct(), "STM330");
    ExpectPictureOf("STM330");
    // Two products may share a picture: the indoor sensors of one maker.
    ClickRowOf("STPH-2-1-0x");
    ExpectPictureOf("STPH-2-1-0x");
    // A Ctrl-click on the current row deselects it, leaving no row selected and no picture.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      Grid()->visualRect(Grid()->currentIndex()).center());
    EXPECT_EQ(SelectedProduct(), std::nullopt);
    EXPECT_TRUE(Child<QLabel>(*dialog, "Image1").pixmap().isNull());
}

TEST_F(PictureListTest, HeaderClicksSortAlphabeticallyAndFilteringSelectsTheTopRow) {
    Create();
    dialog->show();
    ClickRowOf("STM330");
    // The first click sorts ascending; the loop checks the whole column is in case-insensitive
    // order, not just its ends.
    ClickHeader(Column::colProductName);
    QStringList products = Shown(Column::colProductName);
    EXPECT_EQ(products.first(), "ASP-2-1-01");
    EXPECT_EQ(products.last(), "Under Desk PIR Sensor");
    for (int row = 1; row < products.size(); ++row) {
        EXPECT_LE(products[row - 1].compare(products[row], Qt::CaseInsensitive), 0)
            << products[row - 1].toStdString() << " before " << products[row].toStdString();
    }
    EXPECT_EQ(SelectedProduct(), "STM330");  // sorting keeps the choice

    // A second click on the same section reverses the order.
    ClickHeader(Column::colProductName);
    EXPECT_EQ(Shown(Column::colProductName).first(), "Under Desk PIR Sensor");

    ClickHeader(Column::colType);
    const QStringList types = Shown(Column::colType);
    EXPECT_EQ(types.first(), "A5-02-05");
    EXPECT_EQ(types.last(), "F6-04-01");

    ClickHeader(Column::colManufacturer);
    // Filtering after sorting selects the top row of the sorted view, not the earliest match in
    // the catalogue.
    Type(&Child<QLineEdit>(*dialog, "Ed_EEPFilter"),
         "a5-04");  // NodOn's and Pressac's humidity sensors
    EXPECT_EQ(Shown(Column::colManufacturer), QStringList({"NodOn", "Pressac"}));
    EXPECT_EQ(SelectedProduct(), "STPH-2-1-0x");
    ClickHeader(Column::colManufacturer);
    EXPECT_EQ(Shown(Column::colManufacturer), QStringList({"Pressac", "NodOn"}));
}

// ------------------------------------------------------------------ operations

TEST_F(PictureListTest, ManufacturerFilterFromATeachInManufacturer) {
    struct Case {
        int id;
        const char* filter;
        int rows;
    };
    const Case cases[] = {
        {70, "NodOn", 8}, {10, "Kieback&Peter", 1}, {60, "Pressac", 9}, {11, "", 21}, {0, "", 21}};
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter").setText("Other");
        dialog->SetManufacturerFilter(c.id);
        EXPECT_EQ(Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter").text(), c.filter);
        EXPECT_EQ(Grid()->model()->rowCount(), c.rows);
    }
}

TEST_F(PictureListTest, FocusGoesToTheEepFilterOnShowAndToTheGridWhenFiltersAreSet) {
    Create();
    // Setting the filter before show leaves focus on the EEP edit once shown; once shown, setting
    // either filter moves focus to the grid.
    dialog->SetEEPFilter("A5");
    EXPECT_EQ(Child<QLineEdit>(*dialog, "Ed_EEPFilter").text(), "A5");
    EXPECT_EQ(Grid()->model()->rowCount(), 9);
    dialog->show();
    EXPECT_EQ(dialog->focusWidget(), &Child<QLineEdit>(*dialog, "Ed_EEPFilter"));
    dialog->SetEEPFilter("A5-02");
    EXPECT_EQ(dialog->focusWidget(), Grid());
    Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter").setFocus();
    dialog->SetManufacturerFilter(70);
    EXPECT_EQ(dialog->focusWidget(), Grid());
    EXPECT_EQ(Shown(Column::colProductName), ProductsOfRows({4}));
}

TEST_F(PictureListTest, ExecuteReportsTheChosenProductsEep) {
    enum class Close { Ok, Cancel };
    struct Case {
        const char* name;
        const char* eepFilter;
        const char* product;  // clicked before closing; null leaves the selection
        Close close;
        bool result;
        quint8 rorg, func, type;
    };
    // Cancel reports false and zeroes; OK with no row left still reports true but stores zeroes. A
    // null product keeps the first row that the filter selected.
    const Case cases[] = {
        {"OK on the smart plug", "", "ASP-2-1-01", Close::Ok, true, 0xD2, 0x01, 0x0B},
        {"OK on the first row left", "A5", nullptr, Close::Ok, true, 0xA5, 0x20, 0x01},
        {"OK on a filtered row", "d2-32", "Three Channel CT Clamp V3", Close::Ok, true, 0xD2, 0x32,
         0x02},
        {"Cancel", "", "ASP-2-1-01", Close::Cancel, false, 0, 0, 0},
        {"OK with every row filtered out", "zz", nullptr, Close::Ok, true, 0, 0, 0},
    };
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding 0x55 into all three proves that a case expecting zeroes had them written by
        // Execute and not left over.
        dialog->SelectedRorg = dialog->SelectedFunc = dialog->SelectedType = 0x55;
        // Reinstalled for each case; it captures c by reference, which stays valid because Execute
        // runs before the loop moves on.
        DriveWith([&] {
            dialog->SetEEPFilter(c.eepFilter);
            if (c.product) ClickRowOf(c.product);
            QTest::mouseClick(c.close == Close::Ok ? &Child<QPushButton>(*dialog, "iBtn_OK")
                                                   : &Child<QPushButton>(*dialog, "iBtn_Cancel"),
                              Qt::LeftButton);
        });
        EXPECT_EQ(dialog->Execute(), c.result);
        EXPECT_FALSE(dialog->isVisible());
        ExpectSelected(c.rorg, c.func, c.type);
    }
}

TEST_F(PictureListTest, ExecuteWhileShowingAnswersFalseAtOnce) {
    Create();
    std::optional<bool> nested;
    // The nested call happens while the dialog is already shown, so it answers false at once and
    // the outer run goes on to its OK click.
    DriveWith([&] {
        nested = dialog->Execute();
        QTest::mouseClick(&Child<QPushButton>(*dialog, "iBtn_OK"), Qt::LeftButton);
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(nested, false);
    ExpectSelected(0xA5, 0x20, 0x01);
}

TEST_F(PictureListTest, ModalRunClosesWithTheKeyboard) {
    struct Case {
        const char* name;
        Qt::Key key;
        bool result;
    };
    const Case cases[] = {{"Enter in the filter confirms", Qt::Key_Return, true},
                          {"Escape cancels", Qt::Key_Escape, false}};
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero-delay timer fires inside the modal loop Execute starts; Return in the filter
        // reaches the default OK button and Escape rejects.
        QTimer::singleShot(0, dialog.get(), [&] {
            QTest::keyClicks(&Child<QLineEdit>(*dialog, "Ed_EEPFilter"), "d2-01");
            QTest::keyClick(&Child<QLineEdit>(*dialog, "Ed_EEPFilter"), c.key);
            // If the key did not close the dialog, done(-1) ends the loop, so the test fails on
            // the result instead of hanging.
            if (dialog->isVisible()) dialog->done(-1);  // never leave the test waiting
        });
        EXPECT_EQ(dialog->Execute(), c.result);
        if (c.result) {
            ExpectSelected(0xD2, 0x01, 0x0B);
        } else {
            ExpectSelected(0, 0, 0);
        }
        // keyClicks appends, so the edit is cleared for the next case.
        Child<QLineEdit>(*dialog, "Ed_EEPFilter").clear();
    }
}

// ------------------------------------------------------------------ settings

TEST_F(PictureListTest, SettingsAreReadUntilTheFirstMissingNumber) {
    struct Case {
        const char* name;
        std::map<QString, QVariant> values;
        std::optional<QPoint> position;
        Qt::WindowStates state;
        const char* eepFilter;
        const char* manufacturerFilter;
        int rows;
    };
    const std::map<QString, QVariant> filters = {{"EEPFilter", "d2-32"}, {"ManufFilter", "pres"}};
    // map::insert keeps keys already present, so a case's own values are never overwritten by the
    // shared filters.
    auto with = [&](std::map<QString, QVariant> values) {
        values.insert(filters.begin(), filters.end());
        return values;
    };
    // Left, Top and State are read in turn: with State missing the position is still applied but
    // the filters are not read; with Left not a number nothing is applied. Filters missing while
    // all numbers are present give empty edits and every row.
    const Case cases[] = {
        {"everything", with({{"Left", 317}, {"Top", 211}, {"State", 0}}), QPoint(317, 211),
         Qt::WindowNoState, "d2-32", "pres", 5},
        {"maximized", with({{"Left", 317}, {"Top", 211}, {"State", 2}}), QPoint(317, 211),
         Qt::WindowMaximized, "d2-32", "pres", 5},
        {"no State", with({{"Left", 317}, {"Top", 211}}), QPoint(317, 211), Qt::WindowNoState, "",
         "", 21},
        {"Left not a number", with({{"Left", "abc"}, {"Top", 211}, {"State", 0}}), std::nullopt,
         Qt::WindowNoState, "", "", 21},
        {"texts missing",
         {{"Left", 317}, {"Top", 211}, {"State", 0}},
         QPoint(317, 211),
         Qt::WindowNoState,
         "",
         "",
         21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings settings;
            // Removing the group first keeps keys from the previous case, or written by the
            // previous dialog, out of this one.
            settings.remove("PictureList");
            settings.beginGroup("PictureList");
            for (const auto& [name, value] : c.values)
                settings.setValue(name, value);
        }
        Create();
        if (c.position) {
            EXPECT_EQ(dialog->geometry().topLeft(), *c.position);
        } else {
            // With no stored position expected, only the stored coordinates are ruled out.
            EXPECT_NE(dialog->geometry().x(), 317);
            EXPECT_NE(dialog->geometry().y(), 211);
        }
        EXPECT_EQ(dialog->windowState(), c.state);
        EXPECT_EQ(Child<QLineEdit>(*dialog, "Ed_EEPFilter").text(), c.eepFilter);
        EXPECT_EQ(Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter").text(), c.manufacturerFilter);
        EXPECT_EQ(Grid()->model()->rowCount(), c.rows);
        // Destroying the dialog writes its own settings, which the next case's remove wipes.
        dialog.reset();
    }
}

TEST_F(PictureListTest, NeverOpenedItRemembersAPlaceOverTheMainWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(200, 100, 1000, 700);
    { TdlgPicturelist unopened(&mainWindow); }
    QSettings settings;
    settings.beginGroup("PictureList");
    const QRect stored(settings.value("Left").toInt(), settings.value("Top").toInt(),
                       settings.value("Width").toInt(), settings.value("Height").toInt());
    // The stored rectangle must be centred over the parent; two pixels allow for rounding when
    // halving sizes.
    EXPECT_LE((stored.center() - mainWindow.geometry().center()).manhattanLength(), 2);
}

TEST_F(PictureListTest, SettingsAreWrittenAtTheEndAndRestoredNextTime) {
    Create();
    dialog->setGeometry(123, 145, 800, 400);
    Type(&Child<QLineEdit>(*dialog, "Ed_EEPFilter"), "a5-0");
    Type(&Child<QLineEdit>(*dialog, "Ed_ManufacturerFilter"), "nodon");
    // Destruction writes the settings checked below.
    dialog.reset();
    {
        QSettings settings;
        settings.beginGroup("PictureList");
        EXPECT_EQ(settings.value("State").toInt(), 0);
        EXPECT_EQ(settings.value("Width").toInt(), 800);
        EXPECT_EQ(settings.value("Height").toInt(), 400);
        EXPECT_EQ(settings.value("Left").toInt(), 123);
        EXPECT_EQ(settings.value("Top").toInt(), 145);
        EXPECT_EQ(settings.value("EEPFilter").toString(), "a5-0");
        EXPECT_EQ(settings.value("ManufFilter").toString(), "nodon");
    }
    Create();
    EXPECT_EQ(dialog->geometry().topLeft(), QPoint(123, 145));
    // The restored filters narrow the grid again, and the first row shown is selected.
    EXPECT_EQ(Shown(Column::colProductName), ProductsOfRows({4, 8}));
    EXPECT_EQ(SelectedProduct(), "STP-2-1-0x");
}

TEST_F(PictureListTest, ControlsCarryTheirNamesForToolsAndScreenReaders) {
    Create();
    const std::pair<const char*, const char*> controls[] = {
        {"grid_PictureList", "Products"},
        {"Image1", "Product picture"},
        {"Ed_EEPFilter", "EEP filter"},
        {"Ed_ManufacturerFilter", "Manufacturer filter"},
        {"Btn_ClearFilters", "Clear filters"},
        {"iBtn_OK", "OK"},
        {"iBtn_Cancel", "Cancel"},
    };
    for (const auto& [name, accessible] : controls) {
        const auto* widget = dialog->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->accessibleName(), accessible) << name;
    }
    // The group box title keeps its surrounding spaces.
    EXPECT_EQ(Child<QGroupBox>(*dialog, "GroupBox_Filters").title(), " Filters ");
    EXPECT_EQ(Child<QPushButton>(*dialog, "Btn_ClearFilters").text(), "Clear filters");
    EXPECT_EQ(Child<QPushButton>(*dialog, "iBtn_OK").text(), "OK");
    EXPECT_EQ(Child<QPushButton>(*dialog, "iBtn_Cancel").text(), "Cancel");
    QStringList labels;
    for (const QLabel* label :
         Child<QGroupBox>(*dialog, "GroupBox_Filters").findChildren<QLabel*>()) {
        labels.append(label->text());
    }
    EXPECT_EQ(labels, QStringList({"EEP:", "Manufacturer:"}));
}

}  // namespace
