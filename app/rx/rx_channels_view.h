/*
 * Declares the Rx channels page widget. Its owner constructs it, calls Bind with the gateway
 * session, and then passes in row updates, teach-in blocks and connection changes. Widget pointers
 * are set by the Build methods in the constructor. rxList and pictureList stay null until Bind.
 * newDevice holds the device being assigned until Save passes it on.
 */
#pragma once

#include "app/cell_button_delegate.h"
#include "app/rx/rx_channels_model.h"
#include "channels/new_rx_sensor.h"
#include "channels/rx_sensor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QWidget>

#include <memory>
#include <span>

class GatewaySession;
class TSensorList;
class ConfigurationFiles;
class ChannelPage;
class ProfileChoice;
class ChannelEdits;
class Prompts;
class TdlgPicturelist;

// The "Rx Channels" tab: the 40 Rx channels live, and the panel that puts a device
// on a channel, by teach-in or by hand, or clears it.
class TdlgRxChannels : public QWidget {
    Q_OBJECT
public:
    explicit TdlgRxChannels(Prompts& prompts, QWidget* parent = nullptr);
    ~TdlgRxChannels() override;

    // session is dereferenced, so it must not be null; call this before any gateway-driven update.
    void Bind(GatewaySession* session, TdlgPicturelist* pictureList);

    void UpdateChannelRow(const TCustomSensor& record);
    // A teach-in service block, loaded into newDevice.
    void UpdateLearnedDevice(std::span<const quint16> serviceBlock);
    void ResetForConnect();
    void ResumeConnected();
    void ResetForDisconnect();
    // The file and clipboard commands of the context menu, and files dropped on the table.
    void AttachFiles(ConfigurationFiles* files);

    int SelectedIndex() const;

    // Created by the constructor and owned by this page.
    RxChannelsModel* Model;

signals:
    // "Plot values..." on an assigned channel: its record's index.
    void PlotValuesRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildChannelPage();
    QWidget* BuildTable();
    void SizeColumns();
    QWidget* BuildPanel();
    QWidget* BuildAssignSection();
    QWidget* BuildRemoveSection();
    void BuildContextMenu();
    void ClearConfigurePanel();
    void ClearChannelFields();
    void ShowFields(const TRxEnOcSensor& record);
    void UpdateDeviceTypePicture();
    void SelectProfile(quint8 rorg, quint8 func, quint8 type);
    void SetAssignMode(bool teachIn);
    void ShowLearnedDevice();
    void LearnedDeviceReceived();
    void ShowManufacturer();
    void UsePictureList();
    void Save();
    bool ValidateNewId();
    QString PictureFilterText(bool skipUnsent) const;
    void ShowMessage(const QString& message);

    QTableView* grid_RxChannels;
    QSplitter* Splitter;
    QLabel* pan_RxConfigTitle;
    QGroupBox* GpB_GetID;
    QRadioButton* nxRB_TeachIn;
    QRadioButton* nxRB_Manually;
    QWidget* Pan_LrnData;
    QLineEdit* MskEdt_NewID;
    QLabel* Lb_CapNewSignal;
    QLabel* Lb_NewSignal;
    QLabel* Img_NewDevSignal;
    QGroupBox* GpB_SetDeviceType;
    QLabel* Img_NewDevType;
    QPushButton* iBtn_PictureList;
    QLabel* Img_ManufID;
    QComboBox* CB_RORG;
    QComboBox* CB_FUNC;
    QComboBox* CB_TYPE;
    QLineEdit* MskEdt_Description;
    QLabel* Lb_SaveConfirm;
    QPushButton* iBtn_SaveNew;
    QLabel* Lb_RemoveConfirm;
    QPushButton* iBtn_Remove;
    QAction* MenuPlotValues;

    // Kept by reference, so the Prompts must outlive the page.
    Prompts& prompts;
    // Set by Bind; dereferenced by ResetForConnect and ResetForDisconnect without a check.
    TSensorList* rxList = nullptr;
    // Set by Bind; every use checks for null first.
    TdlgPicturelist* pictureList = nullptr;
    CellButtonDelegate* cellDelegate;
    // Filled either by teach-in blocks or by Save from the boxes, then handed to
    // ChannelEdits::SaveDevice.
    TNewRxEnOcSensor newDevice{-1};
    ChannelPage* channels;
    ProfileChoice* profile;
    // Created in BuildTable, before ChannelPage, which takes a reference to it.
    std::unique_ptr<ChannelEdits> edits;
};
