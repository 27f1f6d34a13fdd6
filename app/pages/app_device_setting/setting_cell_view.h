// What the row views of the settings page share: the base that follows the shown
// device (it calls refresh() at once, on every selection and on every change of the
// device values the view names), the cell's title, the square option card of the flip
// and call mode cells, and a check-box row with a hint below.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/subscription.h"
#include "pages/app_device_setting/app_device_setting_state.h"

class QLabel;

namespace model {
class DeviceModel;
}

namespace pages::app_device_setting {

class SettingCellView : public QWidget {
  Q_OBJECT
 public:
  SettingCellView(AppDeviceSettingState& state, const char* objectName, QWidget* parent = nullptr);

 protected:
  // Starts following; call at the end of the derived constructor.
  void follow();
  // The values of the shown device that the view shows.
  virtual void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) = 0;
  virtual void refresh() = 0;

  template <typename R>
  void watch(R& value, std::vector<core::Subscription>& into) {
    into.push_back(value.listen([this](const auto&) { refresh(); }));
  }

  AppDeviceSettingState& state_;

 private:
  void rebind();

  std::vector<core::Subscription> selection_;
  std::vector<core::Subscription> device_;
};

QLabel* cellTitle(const char* key, QWidget* parent = nullptr);

// An 80 by 80 card with a glyph, its title and description below; the card takes
// the taps. Selected: filled with the primary colour, the glyph white.
class OptionCard final : public QWidget {
  Q_OBJECT
 public:
  OptionCard(QString glyph, const char* titleKey, const char* descriptionKey, std::function<void()> onTap,
             QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QWidget* card() const;

 private:
  class Card;
  Card* card_;
  bool selected_ = false;
};

// A plain area that runs `onTap` when clicked inside it.
class TapArea final : public QWidget {
  Q_OBJECT
 public:
  explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
};

// A tappable row: a check mark, the label and a hint line below.
class CheckRow final : public QWidget {
  Q_OBJECT
 public:
  CheckRow(const char* labelKey, const char* hintKey, std::function<void()> onTap, QWidget* parent = nullptr);
  void setChecked(bool checked);
  bool isChecked() const { return checked_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* mark_;
  std::function<void()> onTap_;
  bool checked_ = false;
};

}  // namespace pages::app_device_setting
