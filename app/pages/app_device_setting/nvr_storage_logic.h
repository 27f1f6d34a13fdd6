// The NVR host's first disk on the settings page: the read of its state and free share,
// and the format, asked without the NVR's password first and with it once the NVR
// refuses for that reason. A started format is followed every 3 s until the NVR no
// longer reports it formatting; the poll is this object's and ends with the page or a
// change of selection.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages {

class NvrStorageLogic final : public QObject {
  Q_OBJECT
 public:
  // Disk states as the NVR reports them.
  static constexpr int kNoDisk = 0;
  static constexpr int kDetecting = 1;
  static constexpr int kInUse = 2;
  static constexpr int kFormatting = 3;
  static constexpr int kUnformatted = 4;
  static constexpr int kFaulty = 5;
  static constexpr std::chrono::milliseconds kPollInterval{3000};
  // The NVR wants its password for the format.
  static constexpr int64_t kPasswordRequired = -10000;

  explicit NvrStorageLogic(AppDeviceSettingState& state);
  ~NvrStorageLogic() override;

  // Reads the NVR's disks and shows disk "1"; a read that found no disk changes nothing.
  QCoro::Task<void> getNVRStorageInfo();
  // Shows disk "1" of the host model's disks: its state, and its free share in whole
  // percent unless its size is 0.
  void setNVRStorageInfo();

  // The format: the warning first when `isShowConfirm`, then the command with the
  // password (none: the NVR's "0"). Started: the panel shows formatting and, unless
  // `isBack`, the poll runs. Refused for the password: the prompt opens, or "密码错误"
  // while it is open already. No answer: "格式化失败".
  QCoro::Task<void> nvrRelayDiskFormat(bool isShowConfirm = true, std::optional<std::string> userpsw = std::nullopt,
                                       std::optional<bool> isBack = std::nullopt);
  // The prompt's "确定": "请输入密码" and false with nothing typed; otherwise the format
  // with the typed password, then the text is emptied and true (the prompt closes).
  QCoro::Task<bool> confirmPassword();
  // The prompt's field changed.
  void typePassword(std::string text) { state_.psw.set(std::move(text)); }
  // The prompt opened or closed (in whatever way).
  void setPasswordPromptOpen(bool open);

  // The panel's text for a state; empty for state 2 (the free share shows) and for a
  // state it does not know.
  static QString statusText(int status);
  // The format button is offered for a disk in use or not formatted, on an NVR that can.
  bool showsFormatButton() const;

  // Ends the poll (page closed, another selection).
  void stopPoll();
  bool isPolling() const { return poll_.isActive(); }

  // The warning ("确定" completes with true) and the password prompt; the page sets them.
  std::function<QCoro::Task<bool>()> confirmFormat;
  std::function<void()> showInputPsw;

 private:
  std::shared_ptr<model::DeviceModel> hostModel() const;
  void startPoll();

  AppDeviceSettingState& state_;
  core::TimerHandle poll_;
};

}  // namespace pages
