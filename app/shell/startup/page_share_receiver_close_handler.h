// Closing the standalone page-share receiver: the window's close button and the page's
// exit button both end here. The first request shuts the guest service down (discovery,
// a join in progress, the joined share, the media), takes the handler off the window,
// turns the window's close prevention off, destroys the window and ends the process
// with 0, also when a step fails (each failure is a warning in the log); later requests
// do nothing. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <string>

#include "core/result.h"

namespace shell {

class IPageShareGuestService;
class StartupWindow;

inline constexpr const char* kPageShareReceiverWindowSizeKey = "page_share_receiver_window_size";

// What closing does to the receiver's window.
class PageShareReceiverWindowControl {
 public:
  virtual ~PageShareReceiverWindowControl() = default;
  // Close requests no longer reach the handler.
  virtual core::Result<> removeCloseListener() = 0;
  virtual core::Result<> allowClose() = 0;
  virtual core::Result<> destroyWindow() = 0;
};

// The start-up's window.
class StartupWindowReceiverControl final : public PageShareReceiverWindowControl {
 public:
  explicit StartupWindowReceiverControl(StartupWindow& window) : window_(window) {}
  core::Result<> removeCloseListener() override;
  core::Result<> allowClose() override;
  core::Result<> destroyWindow() override;

 private:
  StartupWindow& window_;
};

class _PageShareReceiverWindowCloseHandler final : public QObject {
  Q_OBJECT
 public:
  _PageShareReceiverWindowCloseHandler(IPageShareGuestService& guest,
                                       std::unique_ptr<PageShareReceiverWindowControl> window,
                                       QObject* parent = nullptr);

  // The window's close button.
  void onWindowClose() { requestClose(); }
  // Starts the close and returns at once (the page's exit button).
  void requestClose();
  QCoro::Task<void> close();
  bool isClosing() const { return _closing; }

 private:
  IPageShareGuestService& guest_;
  std::unique_ptr<PageShareReceiverWindowControl> window_;
  bool _closing = false;
};

}  // namespace shell
