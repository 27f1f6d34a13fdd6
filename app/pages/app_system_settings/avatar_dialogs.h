// What the avatar change asks the user and shows: the picture picker, the crop dialog
// (a square cut of the picture, its frame moved and resized by the user) and the snack
// message at the bottom of the window.
// Tests script their own; the crop dialog's drawing comes with the settings page.
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace pages {

struct AvatarCrop {
  enum class Outcome { cancelled, failed, cropped } outcome = Outcome::cancelled;
  QByteArray picture;  // the square cut, encoded (cropped only)
};

class IAvatarDialogs {
 public:
  virtual ~IAvatarDialogs() = default;
  // The picked file; none when the user picked nothing.
  virtual QCoro::Task<std::optional<QString>> pickPicture() = 0;
  virtual QCoro::Task<AvatarCrop> crop(QByteArray picture) = 0;
  // "提示" and the text over a red bar at the bottom of the window.
  virtual void snack(const QString& title, const QString& text) = 0;

  static std::shared_ptr<IAvatarDialogs> processDefault();
};

}  // namespace pages
