// The PTZ section at the bottom of the device-list panel, for the selected device: a
// header (title, name chip, the controls tab, the overlay-joystick switch, the keyboard
// button, the preset tab or its gap, collapse), the resize handle and the body, whose
// height is kept per device and animates over 300 ms (at once while resizing). Absent
// without a reachable selection, and for an NVR without a selected channel.
#pragma once

#include <QWidget>
#include <string>

#include "core/subscription.h"
#include "pages/app_video_preview/views/right/the_right_context.h"

class QToolButton;
class QCheckBox;
class QVBoxLayout;

namespace pages {

class ClockHeightAnimator;
class CoalescedCall;

// What the section derives from the selection.
struct PtzSectionFacts {
  bool present = false;  // an entry is selected
  bool reachable = false;
  bool nvrSelected = false;
  bool hasMotor = false;
  bool multiLens = false;
  int lensIndex = 0;
  bool secondaryLens = false;
  std::string panelKey;
  QString displayName;
  // The section shows at all.
  bool shown() const;
};
PtzSectionFacts ptzSectionFactsOf(const AppVideoPreviewState& state);

// Body heights per device: 260 without a key or a stored height, kept within 180..520;
// nothing is stored for the empty key.
inline constexpr double kPtzPanelDefaultHeight = 260;
inline constexpr double kPtzPanelMinHeight = 180;
inline constexpr double kPtzPanelMaxHeight = 520;
double getPtzPanelHeight(const AppVideoPreviewState& state, const std::string& key);
void setPtzPanelHeight(AppVideoPreviewState& state, const std::string& key, double height);

class PtzSection final : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kBodyAnimation{300};

  explicit PtzSection(TheRightContext context, QWidget* parent = nullptr);

  const PtzSectionFacts& facts() const { return facts_; }
  QWidget* header() const { return header_; }
  QWidget* resizeHandle() const { return handle_; }
  QWidget* body() const { return body_; }
  ClockHeightAnimator* bodyAnimator() const { return animator_; }
  // Builds the section again from the state now (it does so by itself on changes).
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleRebuild();
  void followSelection();
  QWidget* buildHeader();
  QWidget* buildHandle();
  void updateBodyHeight();
  void rebuildBody();

  TheRightContext context_;
  PtzSectionFacts facts_;
  QVBoxLayout* layout_;
  QWidget* header_ = nullptr;
  QWidget* handle_ = nullptr;
  QWidget* body_;
  QWidget* bodyContent_ = nullptr;
  int bodyType_ = -1;
  ClockHeightAnimator* animator_;
  QObject* selectionOwner_ = nullptr;
  CoalescedCall* rebuildCall_;
  int dragStartY_ = 0;
};

}  // namespace pages
