/*
 * Builds the product picker: a sortable grid over the catalogue model seen through the filter
 * proxy, the selected product's picture beside it, and two filter fields with a button that clears
 * both. A text change in either field re-applies both filters to the proxy and selects the first
 * visible row. Each selection change redraws the picture from the row's hidden picture-index
 * column. The place and the filters are read from the settings store at the end of construction,
 * once every widget exists, and written back in the destructor. Execute runs the dialog through
 * RunModal and parses the chosen row's EEP text into the three Selected bytes.
 */
#include "app/picturelist/picture_list_dialog.h"

#include "app/picture_lists.h"
#include "app/picturelist/picture_list_filter.h"
#include "app/picturelist/picture_list_model.h"
#include "app/picturelist/picture_list_settings.h"
#include "app/table_cells.h"
#include "channels/picture_catalogue.h"
#include "channels/strings_formatting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {

// The size before any stored place is applied; PlaceAt in the settings only moves the dialog, so
// it keeps this size.
constexpr QSize StartingSize{1060, 440};

// The clear button empties the field, which emits textChanged just as typing does, so it
// re-filters too.
QLineEdit* FilterEdit(const QString& objectName, const QString& accessibleName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    edit->setClearButtonEnabled(true);
    return edit;
}

QPushButton* Button(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    // Enter in a filter field confirms the dialog, never clears the filters.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The proxy must wrap the model before CreateGrid hands it to the view; the grid only ever sees
// proxy indexes.
TdlgPicturelist::TdlgPicturelist(QWidget* parent)
    : QDialog(parent), model(new TPictureListModel(this)), filter(new TPictureListFilter(this)) {
    setObjectName(QStringLiteral("dlgPicturelist"));
    setWindowTitle(QStringLiteral("Picture list"));
    setAccessibleName(windowTitle());
    filter->setSourceModel(model);

    auto* content = new QHBoxLayout;
    content->addWidget(CreateGrid(), 1);
    content->addWidget(CreatePicture(), 0, Qt::AlignTop);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CreateFilters());
    bottom->addStretch();
    bottom->addLayout(CreateButtons());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content, 1);
    layout->addLayout(bottom);
    resize(StartingSize);

    // Selects a row and shows its picture for the unfiltered list first. Read then sets the stored
    // filter texts, which fires textChanged and filters and selects again.
    SelectFirstVisibleRow();
    // True when a stored place was applied, so the destructor keeps that place instead of centring
    // on the parent.
    placed = StoredSettings().Read();
}

TdlgPicturelist::~TdlgPicturelist() { StoredSettings().Write(placed); }

// Holds references to the dialog and both filter fields, so it is built only after CreateFilters
// and used at once.
PictureListSettings TdlgPicturelist::StoredSettings() {
    return PictureListSettings(*this, *Ed_EEPFilter, *Ed_ManufacturerFilter);
}

QWidget* TdlgPicturelist::CreateGrid() {
    grid_PictureList = new QTableView(this);
    grid_PictureList->setObjectName(QStringLiteral("grid_PictureList"));
    grid_PictureList->setAccessibleName(QStringLiteral("Products"));
    grid_PictureList->setModel(filter);
    // The picture index is only read for Image1, never shown.
    grid_PictureList->setColumnHidden(TPictureListModel::colPictureIndex, true);
    grid_PictureList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_PictureList->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_PictureList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_PictureList->setTabKeyNavigation(false);
    grid_PictureList->verticalHeader()->hide();
    TableCells::KeepRowsOnOneLine(grid_PictureList);
    grid_PictureList->setItemDelegate(new WholeTextTipDelegate(grid_PictureList));

    QHeaderView* header = grid_PictureList->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TPictureListModel::colDescription, QHeaderView::Stretch);
    // No column is sorted until the user clicks a header: the catalogue's own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    grid_PictureList->setSortingEnabled(true);

    // The selection model exists only after setModel, so this connection must come after it.
    connect(grid_PictureList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TdlgPicturelist::grid_PictureListSelectCell);
    return grid_PictureList;
}

QWidget* TdlgPicturelist::CreatePicture() {
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Product picture"));
    // A fixed size keeps the layout still when a row has no picture and the label is empty.
    Image1->setFixedSize(ProductPictureSize);
    Image1->setAlignment(Qt::AlignCenter);
    return Image1;
}

QWidget* TdlgPicturelist::CreateFilters() {
    GroupBox_Filters = new QGroupBox(QStringLiteral(" Filters "), this);
    GroupBox_Filters->setObjectName(QStringLiteral("GroupBox_Filters"));
    GroupBox_Filters->setAccessibleName(QStringLiteral("Filters"));
    Ed_EEPFilter =
        FilterEdit(QStringLiteral("Ed_EEPFilter"), QStringLiteral("EEP filter"), GroupBox_Filters);
    Ed_ManufacturerFilter = FilterEdit(QStringLiteral("Ed_ManufacturerFilter"),
                                       QStringLiteral("Manufacturer filter"), GroupBox_Filters);
    Btn_ClearFilters = Button(QStringLiteral("Btn_ClearFilters"), QStringLiteral("Clear filters"),
                              GroupBox_Filters);
    auto* eepLabel = new QLabel(QStringLiteral("EEP:"), GroupBox_Filters);
    eepLabel->setBuddy(Ed_EEPFilter);
    auto* manufacturerLabel = new QLabel(QStringLiteral("Manufacturer:"), GroupBox_Filters);
    manufacturerLabel->setBuddy(Ed_ManufacturerFilter);

    auto* layout = new QGridLayout(GroupBox_Filters);
    layout->addWidget(eepLabel, 0, 0);
    layout->addWidget(Ed_EEPFilter, 0, 1);
    layout->addWidget(manufacturerLabel, 0, 2);
    layout->addWidget(Ed_ManufacturerFilter, 0, 3);
    layout->addWidget(Btn_ClearFilters, 0, 4);

    // Both fields go to one slot because it always reads both texts and applies them together.
    connect(Ed_EEPFilter, &QLineEdit::textChanged, this, &TdlgPicturelist::Ed_EepFilterChange);
    connect(Ed_ManufacturerFilter, &QLineEdit::textChanged, this,
            &TdlgPicturelist::Ed_EepFilterChange);
    connect(Btn_ClearFilters, &QPushButton::clicked, this, &TdlgPicturelist::Btn_ClearFiltersClick);
    return GroupBox_Filters;
}

QLayout* TdlgPicturelist::CreateButtons() {
    iBtn_OK = Button(QStringLiteral("iBtn_OK"), QStringLiteral("OK"), this);
    // Enter anywhere in the dialog presses OK; the other buttons are not auto-default.
    iBtn_OK->setDefault(true);
    iBtn_Cancel = Button(QStringLiteral("iBtn_Cancel"), QStringLiteral("Cancel"), this);
    connect(iBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(iBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(iBtn_OK);
    buttons->addWidget(iBtn_Cancel);
    return buttons;
}

void TdlgPicturelist::SetEEPFilter(const QString& text) {
    Ed_EEPFilter->setText(text);
    FocusGridWhenShowing();
}

void TdlgPicturelist::SetManufacturerFilter(int manufacturerId) {
    Ed_ManufacturerFilter->setText(PictureCatalogue::ManufacturerFilterFor(manufacturerId));
    FocusGridWhenShowing();
}

bool TdlgPicturelist::Execute() {
    // A call while the dialog is already showing returns at once instead of opening a nested run.
    if (isVisible()) return false;
    // Drops the result of a former run, so a RunModal that sets no result counts as cancelled.
    setResult(QDialog::Rejected);
    const bool confirmed = RunModal() == QDialog::Accepted;
    // Cleared before the check, so a cancelled run never reports the choice of a former one.
    SelectedRorg = SelectedFunc = SelectedType = 0;
    if (!confirmed) return false;
    if (const auto row = SelectedRow()) {
        // SelectedRow gives a proxy index, so this reads the row as the user sees it after sorting
        // and filtering.
        const QString eep = row->siblingAtColumn(TPictureListModel::colType).data().toString();
        const auto bytes = StringsFormatting::ParseEepText(eep);
        SelectedRorg = bytes[0];
        SelectedFunc = bytes[1];
        SelectedType = bytes[2];
    }
    return true;
}

void TdlgPicturelist::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once shown, the destructor stores the dialog's real place.
    placed = true;
    // Before showing, FocusGridWhenShowing does nothing, so the EEP field gets the focus here.
    Ed_EEPFilter->setFocus();
}

void TdlgPicturelist::Ed_EepFilterChange() {
    // Proxy row 0 is the topmost shown row under the current sort, which SelectFirstVisibleRow
    // then picks.
    filter->SetFilters(Ed_EEPFilter->text(), Ed_ManufacturerFilter->text());
    SelectFirstVisibleRow();
}

void TdlgPicturelist::Btn_ClearFiltersClick() {
    // Each clear fires textChanged, so this filters twice and ends with both filters empty.
    Ed_EEPFilter->clear();
    Ed_ManufacturerFilter->clear();
}

void TdlgPicturelist::grid_PictureListSelectCell() {
    // Emptied first, so with no selected row the label shows nothing instead of the former
    // product.
    Image1->clear();
    Image1->setAccessibleDescription(QString());
    const auto row = SelectedRow();
    if (!row) return;
    const int picture = row->siblingAtColumn(TPictureListModel::colPictureIndex).data().toInt();
    Image1->setPixmap(ProductPicture(picture));
    Image1->setAccessibleDescription(
        row->siblingAtColumn(TPictureListModel::colProductName).data().toString());
}

std::optional<QModelIndex> TdlgPicturelist::SelectedRow() const {
    const QModelIndexList rows = grid_PictureList->selectionModel()->selectedRows();
    // Single selection, so there is at most one row.
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

void TdlgPicturelist::SelectFirstVisibleRow() {
    QItemSelectionModel* selection = grid_PictureList->selectionModel();
    // No visible row: the selection is cleared, and the picture is emptied below.
    if (filter->rowCount() == 0) {
        selection->clear();
    } else {
        // Any visible column will do; the Rows flag below selects the whole row.
        const QModelIndex first = filter->index(0, TPictureListModel::colManufacturer);
        // Makes the row current as well as selected, so keyboard moves start from it.
        selection->setCurrentIndex(first,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid_PictureList->scrollTo(first);
    }
    // The selection may not have changed, yet the picture must match it.
    grid_PictureListSelectCell();
}

// While hidden the focus is left to showEvent.
void TdlgPicturelist::FocusGridWhenShowing() {
    if (isVisible()) grid_PictureList->setFocus();
}
