// A wheel picker that also steps by the mouse wheel and by taps. FixedExtentPicker is
// the wheel itself: items of one height with the selected one in the middle, scrolled
// freely by dragging and by its own wheel handling; its FixedExtentScrollController
// names the selected item and animates to another. WheelStepPicker lays a layer over a
// picker that takes its taps and wheel events first: a tap in the upper half steps
// back one item, elsewhere forward one, and one wheel notch moves exactly one item.
// Stepping wraps around. Animations run on core::Clock.
#pragma once

#include <QStringList>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock_animation.h"
#include "core/subscription.h"

class QWheelEvent;

namespace widgets {

class FixedExtentPicker;

inline constexpr std::chrono::milliseconds kPickerStepDuration{120};

class FixedExtentScrollController {
 public:
  FixedExtentScrollController() = default;
  FixedExtentScrollController(const FixedExtentScrollController&) = delete;
  FixedExtentScrollController& operator=(const FixedExtentScrollController&) = delete;

  // Attached while a picker uses it.
  bool hasClients() const { return attachment_->picker != nullptr; }
  // The selected item; 0 without a picker.
  int selectedItem() const;
  // The item a running animation moves to, else the selected item; 0 without a picker.
  int targetItem() const;
  void animateToItem(int item, std::chrono::milliseconds duration);
  void jumpToItem(int item);

 private:
  friend class FixedExtentPicker;
  friend class WheelStepPicker;
  // The picker the controller moves, shared by the controller, the picker and its step
  // layer: the picker clears it as it goes, so that whichever of them is left (a page's
  // logic often goes before its widgets, or after) finds no picker, never a freed one.
  struct Attachment {
    FixedExtentPicker* picker = nullptr;
  };
  // A controller of the same picker (the step layer's own).
  explicit FixedExtentScrollController(std::shared_ptr<Attachment> attachment)
      : attachment_(std::move(attachment)) {}

  std::shared_ptr<Attachment> attachment_ = std::make_shared<Attachment>();
};

class FixedExtentPicker final : public QWidget {
  Q_OBJECT
 public:
  // Attaches itself to `controller`, which may go before or after the picker.
  FixedExtentPicker(QStringList items, int itemExtent, FixedExtentScrollController& controller,
                    QWidget* parent = nullptr);
  ~FixedExtentPicker() override;

  int itemCount() const { return static_cast<int>(items_.size()); }
  int itemExtent() const { return extent_; }
  int selectedItem() const;
  // The item a running animation moves to, else the selected item.
  int targetItem() const;
  // Eases out to `item` (clamped to the items) over `duration`.
  void animateToItem(int item, std::chrono::milliseconds duration);
  void jumpToItem(int item);

  // Each change of the selected item.
  core::Subscribers<int> selectedItemChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override;

 private:
  void setOffset(double offset);
  void settle();

  QStringList items_;
  int extent_;
  std::shared_ptr<FixedExtentScrollController::Attachment> attachment_;
  double offset_ = 0;  // in items: 0 shows item 0 in the middle
  int reported_ = 0;
  std::optional<QPointF> dragFrom_;
  double dragStartOffset_ = 0;
  bool dragged_ = false;
  core::ClockAnimation animation_;
  int animationTarget_ = 0;
  core::TimerHandle settleTimer_;
};

// Moves the picker by `step` items from the one it is at or moving to (so that steps that
// come faster than its animation add up), wrapping around; nothing when
// the count is 0 or less, the controller has no picker, or the step is 0.
void stepFixedExtentPicker(FixedExtentScrollController& controller, int step, int itemCount);
// One wheel event: a vertical delta that scrolls down (towards the user) steps +1, any
// other delta -1.
void handleWheelToStepOne(FixedExtentScrollController& controller, const QWheelEvent& event, int itemCount);

class WheelStepPicker final : public QWidget {
  Q_OBJECT
 public:
  // Takes `picker` over; `controller` is the picker's (and may go before the layer).
  WheelStepPicker(FixedExtentPicker* picker, FixedExtentScrollController& controller, int itemCount,
                  bool enableTapStep = true, QWidget* parent = nullptr);

  FixedExtentPicker* picker() const { return picker_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FixedExtentPicker* picker_;
  FixedExtentScrollController controller_;  // shares the picker's attachment
  int itemCount_;
  bool enableTapStep_;
  std::optional<QPointF> pressedAt_;
};

}  // namespace widgets
