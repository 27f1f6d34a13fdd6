// What a live extension window's page does to its own window (the window manager may
// refuse), and the display flags the page keeps.
#pragma once

#include <QString>
#include <optional>

namespace live_extension {

// A display flag of the window (numbers, names) that is not set yet counts as on.
inline bool displayFlagOn(const std::optional<bool>& flag) { return flag.value_or(true); }

class ExtensionWindowControl {
 public:
  virtual ~ExtensionWindowControl() = default;
  virtual void setTitle(const QString& title) = 0;
  virtual void showNormalAndRaise() = 0;
  virtual bool isAlwaysOnTop() const = 0;
  virtual void setAlwaysOnTop(bool on) = 0;
  virtual void focus() = 0;
  virtual bool isFullScreen() const { return false; }
  virtual void setFullScreen(bool) {}
};

}  // namespace live_extension
