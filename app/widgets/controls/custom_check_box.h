// A check box with a label: a check icon (23) and the translated label (15, bold). A
// tap flips isChecked and calls onChanged with the new value, unless waitLoading is
// true: then a small spinner lies over the icon, the label and the icon take the
// disabled colour and taps do nothing. Rebuilt whenever either observable changes.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/rx.h"

namespace widgets {

class ProgressSpinner;

class CustomCheckBox final : public QWidget {
  Q_OBJECT
 public:
  // `label` is a translation key.
  CustomCheckBox(bool value, std::string label, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  core::Rx<bool> isChecked;
  core::Rx<std::optional<bool>> waitLoading;

  bool isWaiting() const { return waitLoading.value() == true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QSize sizeHint() const override;

 private:
  void rebuild();
  QFont labelFont() const;

  std::string label_;
  std::function<void(bool)> onChanged_;
  ProgressSpinner* spinner_;
};

}  // namespace widgets
