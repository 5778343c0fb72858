#pragma once

#include "app/cell_button_delegate.h"
#include "app/tx/tx_channels_model.h"
#include "channels/tx_sensor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QWidget>

#include <array>
#include <memory>
#include <span>

class GatewaySession;
class TSensorList;
class ConfigurationFiles;
class ChannelPage;
class ProfileChoice;
class ChannelEdits;
class Prompts;
class TxSendCells;

// The "Tx Channels" tab: the 40 telegrams the gateway sends on command, and the
// panel that defines a channel's sender, destination, profile and values or clears
// it. The learn box, the send option and the SEND button act on their row at once.
class TdlgTxChannels : public QWidget {
    Q_OBJECT
public:
    explicit TdlgTxChannels(Prompts& prompts, QWidget* parent = nullptr);
    ~TdlgTxChannels() override;

    void Bind(GatewaySession* session);

    void UpdateChannelRow(TCustomSensor& record);
    void UpdateChipId(std::span<const quint16> serviceBlock);
    void ResetForConnect();
    void ResumeConnected();
    void ResetForDisconnect();
    // The file and clipboard commands of the context menu, and files dropped on the table.
    void AttachFiles(ConfigurationFiles* files);

    // A click in the learn, send-option or SEND cell of a row, as the mouse gives it.
    void CellClicked(int row, int column);
    // The send option at this position of the list, for the row whose cell was clicked last.
    void SendOptionChosen(int position);

    int SelectedIndex() const;
    const QString& ChipIdText() const { return chipId; }

    TxChannelsModel* Model;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildChannelPage();
    QWidget* BuildTable();
    void SizeColumns();
    QWidget* BuildPanel();
    QWidget* BuildIdSection(QWidget* parent);
    QWidget* BuildTypeSection(QWidget* parent);
    QWidget* BuildValuesSection(QWidget* parent);
    QWidget* BuildRemoveSection();
    void BuildSendOptions();
    void ClearConfigurePanel();
    void ClearChannelFields();
    void ShowFields(const TTxEnOcSensor& record);
    void ShowFuncTypeCaptions();
    void ShowProfile();
    void SelectProfile(quint8 rorg, quint8 func, quint8 type);
    void SetSenderIdMode(bool chip);
    void ShowSenderHint();
    void ValuesChanged();
    bool ValuesValid(bool emptyIsInvalid, bool store);
    void UpdateValuesInterpretation();
    void Save();
    bool ValidateIds();
    void ShowMessage(const QString& message);
    bool ShowMissingCharacter(QLineEdit* box);
    void FlashSent(int row);
    bool KeyAllowed(QLineEdit* box, const QKeyEvent* key, bool hexadecimal) const;
    bool CellKeyPressed(const QKeyEvent* key);

    QTableView* grid_TxChannels;
    QSplitter* Splitter;
    QLabel* pan_RxConfigTitle;
    QGroupBox* GpB_GetID;
    QLineEdit* MskEdt_NewID;
    QLabel* Lb_SenderNote;
    QRadioButton* nxRB_TeachIn;
    QRadioButton* nxRB_Manually;
    QLineEdit* MskEdt_DestID;
    QGroupBox* GpB_SetDeviceType;
    QLabel* Img_NewDevType;
    QComboBox* CB_RORG;
    QComboBox* CB_FUNC;
    QComboBox* CB_TYPE;
    QLabel* Label3;
    QLabel* Label4;
    QGroupBox* GroupBox1;
    std::array<QLineEdit*, 7> MskEdt_V;
    QLabel* Lb_ValuesInterpretation;
    QLineEdit* MskEdt_Description;
    QLabel* Lb_SaveConfirm;
    QPushButton* iBtn_SaveNew;
    QLabel* Lb_RemoveConfirm;
    QPushButton* iBtn_Remove;

    Prompts& prompts;
    TSensorList* txList = nullptr;
    CellButtonDelegate* cellDelegate;
    TTxEnOcSensor scratch{-1};
    ChannelPage* channels;
    ProfileChoice* profile;
    std::unique_ptr<ChannelEdits> edits;
    TxSendCells* sendCells = nullptr;
    QString chipText;  // the sender ID box's text in chip-ID mode
    QString baseText;  // and in base-ID mode
    QString chipId;    // the gateway's transceiver ID
};
