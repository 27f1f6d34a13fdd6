// One device cell of the audio overlay over the shared picture: the bar at its bottom
// centre with the listen and talk buttons for that device. The bar shows while a
// request of the cell is pending or active, or while the pointer is over the cell,
// fading in and out over 160 ms on core::Clock; hidden, it lets the pointer through.
#pragma once

#include <QToolButton>
#include <QWidget>

#include "core/clock.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_source_records.h"
#include "pages/page_share_guest/connected/page_share_guest_connected_glyphs.h"

class QGraphicsOpacityEffect;

namespace services {
class PageShareGuestService;
}
namespace widgets {
class ProgressSpinner;
}

namespace pages {

inline constexpr std::chrono::milliseconds kAudioBarFade{160};
inline constexpr int kAudioButtonSide = 28;
inline constexpr int kAudioButtonIconSide = 17;

// The four states of one cell, each the guest service's target id matched against the
// cell's device.
struct PageShareGuestAudioFlags {
  bool listenPending = false;
  bool listenActive = false;
  bool talkPending = false;
  bool talkActive = false;

  bool any() const { return listenPending || listenActive || talkPending || talkActive; }
};

PageShareGuestAudioFlags pageShareGuestAudioFlags(const services::PageShareGuestService& service,
                                                  const page_share::PageShareDeviceTarget& target);

// A 28 x 28 icon button with its label as tooltip: a small white ring in place of the
// icon while pending (and no press), the icon light green while active, white otherwise.
class PageShareGuestAudioButton final : public QToolButton {
  Q_OBJECT
 public:
  enum class Kind { listen, talk };
  explicit PageShareGuestAudioButton(Kind kind, QWidget* parent = nullptr);
  void present(const QString& label, bool pending, bool active);
  bool isPending() const { return pending_; }
  bool isActive() const { return active_; }

 private:
  Kind kind_;
  widgets::ProgressSpinner* ring_ = nullptr;
  bool pending_ = false;
  bool active_ = false;
};

class PageShareGuestAudioCell final : public QWidget {
  Q_OBJECT
 public:
  PageShareGuestAudioCell(services::PageShareGuestService& service, page_share::PageShareDeviceTarget target,
                          page_share::PageSharePermissions permissions, QWidget* parent = nullptr);

  const page_share::PageShareDeviceTarget& target() const { return target_; }
  // Reads the flags again and shows or hides the bar; `hovered` is whether the pointer
  // is over this cell.
  void refresh(bool hovered);
  // Null when the share permits neither listening nor talking.
  QWidget* bar() const { return bar_; }
  PageShareGuestAudioButton* listenButton() const { return listen_; }
  PageShareGuestAudioButton* talkButton() const { return talk_; }
  // The bar's opacity now: 0 hidden, 1 shown.
  qreal barOpacity() const;
  bool barWanted() const { return barWanted_; }

 signals:
  void pointerEntered(int cellIndex);
  void pointerLeft(int cellIndex);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fadeTo(bool shown);
  void stepFade();
  void placeBar();

  services::PageShareGuestService& service_;
  page_share::PageShareDeviceTarget target_;
  PageShareGuestAudioFlags flags_;
  QWidget* bar_ = nullptr;
  QGraphicsOpacityEffect* barOpacity_ = nullptr;
  PageShareGuestAudioButton* listen_ = nullptr;
  PageShareGuestAudioButton* talk_ = nullptr;
  bool barWanted_ = false;
  qreal fadeFrom_ = 0;
  std::chrono::milliseconds fadeStart_{0};
  core::TimerHandle fadeTimer_;
};

}  // namespace pages
