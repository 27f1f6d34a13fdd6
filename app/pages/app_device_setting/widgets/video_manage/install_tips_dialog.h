// The installation tips of night vision: "安装小技巧" with a close button over the
// picture for the interface language and theme, fitted to the width and scrolled;
// "无法加载图片" in its place when the picture cannot be loaded.
#pragma once

#include <string>

#include "widgets/message_dialog/message_dialog.h"

namespace pages {

class InstallTipsDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 700;
  static constexpr int kHeaderHeight = 60;

  // `picture`: a resource path under ":/" ("icons/...").
  InstallTipsDialog(QWidget* host, const std::string& picture);

  bool pictureLoaded() const { return loaded_; }

 protected:
  int cardWidth(const QRect& area) const override;

 private:
  bool loaded_ = false;
};

}  // namespace pages
