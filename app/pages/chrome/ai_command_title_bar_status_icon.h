// The title bar's AI command icon: whether outside AI control is on and a command is
// being handled (colour, a pulsing halo), how many commands arrived (a badge), a
// tooltip with the latest; a click opens the records dialog, and each finished command
// shows a brief toast beside the icon. It reads the AI command service directly; a
// drag that starts on it does not move the window. Editions without AI commands get an
// empty box.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "ai_command/ai_command_records.h"
#include "core/clock_animation.h"

namespace ai_command {
class AiCommandService;
}

namespace pages {

class AiCommandBriefToastBubble;

// One row of the halo table: what the icon draws at a pulse value t (0 to 1).
struct AiCommandIconLook {
  double haloOpacity;
  double haloDiameter;
  double coreScale;
  double coreBorderOpacity;
};

class AiCommandTitleBarStatusIcon final : public QWidget {
 public:
  static constexpr int kAreaWidth = 40;
  static constexpr int kBox = 34;
  static constexpr int kCore = 22;
  static constexpr std::chrono::milliseconds kPulse{1200};
  static constexpr std::chrono::milliseconds kToastLife{5000};
  static constexpr uint32_t kIdleColor = 0xFF9E9E9E;
  static constexpr uint32_t kHandlingColor = 0xFFFF6E40;

  // `service` may be null (the start-up stand-in): the icon shows "not running".
  AiCommandTitleBarStatusIcon(ai_command::AiCommandService* service, QColor backgroundColor,
                              QWidget* parent = nullptr);
  ~AiCommandTitleBarStatusIcon() override;

  bool running() const;
  bool handling() const;
  QColor colour() const;
  // The badge's text: the count, "99+" from 100 on, empty without records.
  QString badgeText() const;
  static QString badgeTextFor(size_t count);
  QString tooltipText() const;
  static AiCommandIconLook lookAt(bool running, bool handling, double t);
  // The pulse value as drawn (eased; 0 when not running).
  double pulseValue() const;
  AiCommandBriefToastBubble* currentToast() const;

  void _showCommandRecordsDialog();
  void _onReceivedRecordsChanged(const std::vector<ai_command::AiCommandReceivedRecord>& records);
  void _showBriefCommandToast(const ai_command::AiCommandReceivedRecord& record);
  void _removeBriefCommandToast(AiCommandBriefToastBubble* entry);
  // Where the 222 × 32 bubble stands in `overlay`'s coordinates.
  QPoint _resolveBriefToastOffset(const QWidget* overlay) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void startPulseLeg();
  void refresh();
  size_t recordCount() const;
  // The root window the toast stands in, or null.
  QWidget* overlay() const;

  ai_command::AiCommandService* service_;
  QColor backgroundColor_;
  bool enabled_;
  core::ClockAnimation controller_;
  bool pulseForward_ = true;
  double pulse_ = 0.0;  // linear, before the curve
  QPointer<AiCommandBriefToastBubble> toastEntry_;
  core::TimerHandle toastRemoveTimer_;
  std::set<std::string> notifiedRecordKeys_;
  bool pressed_ = false;
};

}  // namespace pages
