// The sign-up tips of the login page: the desktop client has no sign-up of its own, so
// this card tells how to get an account in the mobile app: the app's QR code, two
// numbered steps naming the app, a note on devices that must first be bound in the
// app, and "服务支持", which opens the support web page in the browser. Only its close
// icon closes it (answering false); a click outside does nothing.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace widgets {

inline constexpr const char* kDefaultQrCode = "icons/QRCode_bg.png";
inline constexpr int kRegistrationTipsMaxWidth = 500;
// The inner width (the card less 40) from which the QR code stands beside the steps.
inline constexpr int kRegistrationTipsRowWidth = 420;

struct RegistrationTipsLayout {
  int cardWidth;     // 0.85 of the window at most 500, at opening
  bool pictureBeside;  // the row form; else the QR code (tinted) above the steps
};
RegistrationTipsLayout registrationTipsLayout(int windowWidth);

// The QR picture of the running edition: "icons/" and the edition's file, else the
// default picture.
std::string registrationQrPicture();
// The support page of the running edition (a setting of the edition).
std::string registrationSupportUrl();

QCoro::Task<std::optional<bool>> showRegistrationTipsDialog(QWidget* context);

}  // namespace widgets
