// The working values of one open PTZ key dialog: where the profile will be stored, the
// profile being edited, the direction whose key is being captured and the one error
// message. Nothing is stored before save().
#pragma once

#include <optional>
#include <string>

#include "pages/app_video_preview/ptz/ptz_keyboard_input.h"

namespace pages {

class PtzKeyDialogModel {
 public:
  static constexpr const char* kKeyError = "仅支持不重复的字母键或方向键";

  // Opens on the device's own profile when it has one, else on the global profile.
  PtzKeyDialogModel(PtzKeyboardSettings settings, std::string deviceId);

  PtzKeyboardConfigScope scope() const { return scope_; }
  const PtzKeyboardProfile& profile() const { return profile_; }
  std::optional<PtzKeyboardAction> capturing() const { return capturing_; }
  bool hasError() const { return error_; }
  const std::string& deviceId() const { return deviceId_; }

  void setEnabled(bool enabled);
  // A row's button: its direction is captured next.
  void beginCapture(PtzKeyboardAction action);
  // A key reaching the dialog; true when it was consumed (always while capturing).
  bool handleBindingKey(const PtzKeyInput& key);
  // Reloads the profile of the chosen scope; unsaved edits are dropped.
  void chooseScope(PtzKeyboardConfigScope scope);
  // The arrow keys, keeping `enabled`.
  void restoreDefaults();
  // False (with the error) for duplicate keys; else stores the profile and answers true:
  // the dialog closes, also when the settings box is not open.
  bool save();

 private:
  PtzKeyboardProfile loadProfile() const;

  PtzKeyboardSettings settings_;
  std::string deviceId_;
  PtzKeyboardConfigScope scope_;
  PtzKeyboardProfile profile_;
  std::optional<PtzKeyboardAction> capturing_;
  bool error_ = false;
};

}  // namespace pages
