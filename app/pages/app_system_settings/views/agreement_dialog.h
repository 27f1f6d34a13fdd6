// The agreement dialog of the about rows: a card over the settings window that a click
// outside closes, with the title and a close cross above the document in the embedded
// web view. The document's host is the one host whose refused certificate may still be
// accepted, when its chain verifies against the configuration's extra CA.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <string>

#include "widgets/message_dialog/message_dialog.h"

namespace pages::system_settings {

class AgreementDialog final : public widgets::MessageDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 600;
  static constexpr double kHeightShare = 0.8;
  static constexpr int kSideMargin = 20;
  static constexpr int kRadius = 16;

  // `titleKey` is a translation key; `url` an https address of the deployment; the
  // document's card is `contentHeight` high.
  AgreementDialog(QWidget* host, const char* titleKey, const QString& url, int contentHeight);

 protected:
  int cardWidth(const QRect& area) const override;
};

// Opens the dialog over the window `context` is in, at most 80 % of the main window's
// height high (and no higher than the window it is drawn in), and completes when it
// closed. Without an address (the edition has no such document) nothing opens and the
// fact is logged.
QCoro::Task<void> showAgreementWebDialog(QWidget* context, const char* titleKey, std::optional<std::string> url);

}  // namespace pages::system_settings
