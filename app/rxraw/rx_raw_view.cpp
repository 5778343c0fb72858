/*
 * Builds the Rx Channels RAW Data tab: an RxRawModel behind a proxy that sorts only by channel,
 * shown in a read-only table that selects whole rows, under a title. Rows change only through
 * UpdateRow, which passes each record to the model together with whether the bound communicator is
 * active. Before Bind is called, or while the link is inactive, the model shows only each channel
 * and its description.
 */
#include "app/rxraw/rx_raw_view.h"

#include "app/table_cells.h"
#include "app/view_title.h"
#include "gateway/gwy_komunikator.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace {

// Only the Channel column sorts, and it sorts by number.
class ChannelSort : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Sort requests for any other column are dropped, so clicking another header leaves the row
    // order as it was.
    void sort(int column, Qt::SortOrder order) override {
        if (column == RxRawModel::ChannelColumn) QSortFilterProxyModel::sort(column, order);
    }
};

}  // namespace

TdlgRxChannelsRAW::TdlgRxChannelsRAW(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dlgRxChannelsRAW"));
    Model = new RxRawModel(this);
    sorted = new ChannelSort(this);
    sorted->setSourceModel(Model);
    grid_RxChannels = new QTableView(this);
    grid_RxChannels->setTabKeyNavigation(false);  // Tab leaves the table
    grid_RxChannels->setObjectName(QStringLiteral("grid_RxChannels"));
    grid_RxChannels->setAccessibleName(tr("Rx Channels RAW Data"));
    grid_RxChannels->setModel(sorted);
    grid_RxChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_RxChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_RxChannels->setSortingEnabled(true);
    // The table is sorted ascending by channel from the start, so rows appear in channel order
    // before the user clicks anything.
    grid_RxChannels->sortByColumn(RxRawModel::ChannelColumn, Qt::AscendingOrder);
    // The arrow stays on the one column that sorts.
    QHeaderView* header = grid_RxChannels->horizontalHeader();
    // A click on another header still moves the indicator there. This puts it back on Channel,
    // keeping the direction the click chose.
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [header](int column, Qt::SortOrder order) {
                if (column != RxRawModel::ChannelColumn)
                    header->setSortIndicator(RxRawModel::ChannelColumn, order);
            });
    // Rows are taller than the 29-pixel icons set below, so a picture is not clipped.
    grid_RxChannels->verticalHeader()->setDefaultSectionSize(33);
    grid_RxChannels->verticalHeader()->hide();
    grid_RxChannels->setIconSize(QSize(23, 29));
    // Sized once for their typical contents: fitted to every refresh, they would
    // measure all 40 rows again at each one.
    using M = RxRawModel;
    TableCells::FitColumn(grid_RxChannels, M::ChannelColumn, QStringLiteral("39"));
    TableCells::FitColumn(grid_RxChannels, M::DescriptionColumn,
                          QStringLiteral("Office, 2nd floor"));
    TableCells::FitColumn(grid_RxChannels, M::IdColumn, QStringLiteral("FF-FF-FF-FF"));
    // The Type column has no sample text; it is given 23, the icon width set above.
    TableCells::FitColumn(grid_RxChannels, M::TypeColumn, QString(), 23);
    TableCells::FitColumn(grid_RxChannels, M::RorgColumn, QStringLiteral("A5"));
    TableCells::FitColumn(grid_RxChannels, M::ErrorColumn, QStringLiteral("(0) - No error"));
    // Data takes whatever width is left, since its length changes with each telegram.
    header->setSectionResizeMode(M::DataColumn, QHeaderView::Stretch);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeViewTitle(tr("Rx Channels RAW Data"), this));
    layout->addWidget(grid_RxChannels);
}

void TdlgRxChannelsRAW::UpdateRow(const TCustomSensor& record) {
    // A communicator that is not bound counts as a closed link.
    Model->UpdateRow(record, komunikator && komunikator->Active());
}
