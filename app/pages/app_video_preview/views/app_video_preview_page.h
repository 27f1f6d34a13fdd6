// The live page ("/preview"): the video panel and the device-list panel side by side.
// The user widens or narrows the device list with the drag handle along its left edge
// and hides or shows it with the toggle button; both choices are kept in the settings
// box ("AppVideoPreviewShowRightPanel", "AppVideoPreviewRightPanelWidth").
#pragma once

#include <QPointer>
#include <optional>

#include "core/clock.h"
#include "core/page_view.h"
#include "core/rx.h"

class QToolButton;

namespace core {
class KvStore;
}
namespace engine {
class TextureSource;
}

namespace pages {

class AppVideoPreviewLogic;
class TheLift;

inline constexpr const char* kShowRightPanelKey = "AppVideoPreviewShowRightPanel";
inline constexpr const char* kRightPanelWidthKey = "AppVideoPreviewRightPanelWidth";

class AppVideoPreviewPage : public core::GetPageView<AppVideoPreviewLogic> {
  Q_OBJECT
 public:
  static constexpr int kHandleWidth = 8;
  static constexpr int kToggleWidth = 12;
  static constexpr int kToggleHeight = 104;
  static constexpr int kToggleInset = 10;
  static constexpr std::chrono::milliseconds kToggleMove{180};

  // Loads the two stored values (the defaults when the settings box is not open).
  // `textures`: the engine's texture source for the video panel (the app's when null).
  explicit AppVideoPreviewPage(engine::TextureSource* textures = nullptr, QWidget* parent = nullptr);
  ~AppVideoPreviewPage() override;

  core::Rx<bool> _showRightPanel{true};
  // The user's width; 0 or less: none chosen, the default applies.
  core::Rx<double> _rightPanelWidth{-1};
  core::Rx<bool> _panelResizing{false};

  // The device-list panel (the page takes it; a placeholder until one is given).
  void setRightPanel(QWidget* panel);
  // The video panel's toolbar rows.
  void setToolbarRows(QWidget* top, QWidget* bottom);

  TheLift* lift() const { return lift_; }
  QWidget* rightPanel() const { return rightFrame_; }
  QWidget* dragHandle() const { return handle_; }
  QToolButton* toggleButton() const { return toggle_; }
  // The logical width the width rules read.
  double windowWidth() const;
  double effectiveRightPanelWidth() const;

  void _updateRightPanelWidthByDelta(double delta, double windowWidth);
  void _persistPanelState();

 protected:
  QWidget* buildLayout() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  core::KvStore* settingsBox() const;
  void relayout();
  void moveToggle(bool animate);
  void styleToggle();

  engine::TextureSource* textures_;
  QWidget* content_ = nullptr;
  TheLift* lift_ = nullptr;
  QWidget* rightFrame_ = nullptr;
  QWidget* handle_ = nullptr;
  QPointer<QWidget> panel_;
  QToolButton* toggle_ = nullptr;
  core::TimerHandle toggleMove_;
  double dragX_ = 0;
};

}  // namespace pages
