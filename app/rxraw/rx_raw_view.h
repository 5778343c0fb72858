#pragma once

#include "app/rxraw/rx_raw_model.h"

#include <QTableView>
#include <QWidget>

class TGWYKomunikator;
class TSensorList;
class QSortFilterProxyModel;

// The "Rx Channels Raw" tab: what the last telegram of each Rx channel carried.
class TdlgRxChannelsRAW : public QWidget {
    Q_OBJECT
public:
    explicit TdlgRxChannelsRAW(QWidget* parent = nullptr);

    void Bind(TGWYKomunikator* komunikator) { this->komunikator = komunikator; }
    void UpdateRow(const TCustomSensor& record);

    RxRawModel* Model;

private:
    QTableView* grid_RxChannels;

    TGWYKomunikator* komunikator = nullptr;
    QSortFilterProxyModel* sorted;
};
