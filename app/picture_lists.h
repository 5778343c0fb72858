#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The pictures the windows share, the data module's picture lists. Each list draws
// its pictures at one size; a position that has no picture gives a null icon or
// pixmap, which the views show as an empty cell.

// CImgLst_DevType: device-type icons by the profile catalogues' "ico" values.
inline constexpr QSize DeviceTypeIconSize{23, 29};
QIcon DeviceTypeIcon(int ico);

// CImgLst_Signal: signal bars 0 (no signal) to 5.
inline constexpr QSize SignalIconSize{23, 29};
QIcon SignalIcon(int bars);

// CImgLst_ManufID: logos by a teach-in manufacturer's image index
// (0 Pressac, 1 NodOn, 2 Kieback&Peter).
inline constexpr QSize ManufacturerLogoSize{100, 48};
QPixmap ManufacturerLogo(int index);

// CImgLst_CommMenu32x32: the top bar's command buttons.
inline constexpr QSize CommandIconSize{32, 32};
inline constexpr int ConnectCommandPicture = 0;
inline constexpr int DisconnectCommandPicture = 1;
QIcon CommandIcon(int index);

// CImgLst_CommMenu16x16: the main menu.
inline constexpr QSize MenuIconSize{16, 16};
enum class MenuPicture {
    Connect,
    Disconnect,
    LoadXml,
    SaveXml,
    SaveLog,
    UpdateFirmware,
    Help,
    About
};
QIcon MenuIcon(MenuPicture picture);

// CImgLst_TxSendButton: the SEND column of the Tx view.
inline constexpr QSize TxSendButtonSize{72, 28};
inline constexpr int SendIdlePicture = 0;
inline constexpr int SendButtonPicture = 1;
inline constexpr int SendSentPicture = 2;
QPixmap TxSendButton(int index);

// CImgLst_ContextClipbrd: the views' context menus.
inline constexpr QSize ContextIconSize{16, 16};
enum class ContextPicture { Copy, Paste, Clear };
QIcon ContextIcon(ContextPicture picture);

// CImglst_Devices: the picture catalogue's product pictures, by PictureIndex.
inline constexpr QSize ProductPictureSize{250, 250};
QPixmap ProductPicture(int index);

// The maker's logo (top bar, about box) and the protocol logo of the
// communication view.
inline constexpr QSize AppLogoSize{168, 40};
QPixmap AppLogo();
inline constexpr QSize ProtocolLogoSize{240, 72};
QPixmap ProtocolLogo();
