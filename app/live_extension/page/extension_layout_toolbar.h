// The extension window's layout toolbar, one row: the layout switcher, the sub render
// window button with its help sign, the page-share button (by the brand), the video UI
// switch, the page navigation centred in the room left, full screen, saving the cells'
// positions and the picture's transport. A view of the page state: each changing part
// rebuilds by itself when a field it shows changes; the other buttons are built once.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

#include "core/clock.h"

namespace live_extension {

class LiveExtensionWindowPageState;

// The sub render window's help: a question mark whose tooltip opens after the pointer
// rested on it for 300 ms and stays 8 s.
class DelayedHelpSign final : public QLabel {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDelay{300};
  static constexpr int kShownMs = 8000;
  // `text` is read each time the tooltip shows: in the language of that moment.
  DelayedHelpSign(std::function<QString()> text, QWidget* parent);
  QString helpText() const { return text_(); }
  bool tooltipPending() const { return timer_.isActive(); }

 protected:
  bool event(QEvent* event) override;

 private:
  std::function<QString()> text_;
  core::TimerHandle timer_;
};

struct ExtensionLayoutToolbarNeeds {
  // The grid's page count for the layout shown.
  std::function<int()> pageCount;
  std::function<void(const QString&)> snack;
  // The page-share button's press; the button shows only with the brand's page share.
  std::function<void()> createPageShare;
  bool enablePageShare = false;
};

class ExtensionLayoutToolbar final : public QWidget {
  Q_OBJECT
 public:
  ExtensionLayoutToolbar(LiveExtensionWindowPageState& state, ExtensionLayoutToolbarNeeds needs,
                         QWidget* parent = nullptr);

  // "p / n" of the row shown.
  QString pageCounterText() const;

 private:
  enum Part { kSwitcher, kShare, kVisibility, kNavigation, kTransport, kParts };
  struct PartSlot {
    QWidget* holder = nullptr;
    QWidget* shown = nullptr;
    bool pending = false;
  };
  void scheduleRebuild(Part part);
  void rebuild(Part part);
  QWidget* buildPart(Part part, QWidget* parent);
  QWidget* buildNavigation(QWidget* parent);

  LiveExtensionWindowPageState& state_;
  ExtensionLayoutToolbarNeeds needs_;
  std::array<PartSlot, kParts> parts_{};
};

// The counter's text: page + 1, " / ", the page count.
QString extensionPageCounterText(int page, int pageCount);

}  // namespace live_extension
