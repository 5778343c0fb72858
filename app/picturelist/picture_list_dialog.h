#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <optional>

class PictureListSettings;
class TPictureListModel;
class TPictureListFilter;

// The catalogue of real products with their pictures. The Rx channels view opens
// it to let the technician pick a product; the product's EEP comes back in
// SelectedRorg, SelectedFunc and SelectedType. Created once, shown any number of
// times; it keeps its place and its filters between runs (group "PictureList").
class TdlgPicturelist : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPicturelist(QWidget* parent = nullptr);
    ~TdlgPicturelist() override;

    // Puts the text into the EEP filter; when the dialog is showing, the grid takes
    // the focus.
    void SetEEPFilter(const QString& text);
    // Narrows the list to the products of a teach-in's manufacturer, or shows every
    // manufacturer when the catalogue has none of its products.
    void SetManufacturerFilter(int manufacturerId);

    // Shows the dialog modally. False when it is already showing or was closed
    // without OK (the result is then 0-0-0); true after OK, with the chosen
    // product's EEP, or 0-0-0 when no row was selected.
    bool Execute();

    // Runs the dialog and gives its result code; tests replace it to drive the
    // dialog without a nested event loop.
    std::function<int()> RunModal = [this] { return exec(); };

    quint8 SelectedRorg = 0;
    quint8 SelectedFunc = 0;
    quint8 SelectedType = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateGrid();
    QWidget* CreatePicture();
    QWidget* CreateFilters();
    QLayout* CreateButtons();
    void Ed_EepFilterChange();
    void Btn_ClearFiltersClick();
    void grid_PictureListSelectCell();
    std::optional<QModelIndex> SelectedRow() const;
    void SelectFirstVisibleRow();
    void FocusGridWhenShowing();
    PictureListSettings StoredSettings();

    QTableView* grid_PictureList;
    QLabel* Image1;
    QGroupBox* GroupBox_Filters;
    QLineEdit* Ed_EEPFilter;
    QLineEdit* Ed_ManufacturerFilter;
    QPushButton* Btn_ClearFilters;
    QPushButton* iBtn_OK;
    QPushButton* iBtn_Cancel;

    bool placed = false;  // shown, or put where a former run left it
    TPictureListModel* model;
    TPictureListFilter* filter;
};
