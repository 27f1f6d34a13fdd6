#include "pages/app_device_setting/nvr_storage_logic.h"

#include <algorithm>
#include <array>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "translations/tr.h"

namespace pages {
namespace {

void toast(const char* key) { core::LoadingIndicator::showToast(shell::trKey(key)); }

// The panel's text per state 0 to 5; state 2 shows the free share instead.
constexpr std::array<const char*, 6> kStatusTexts{
    "未检测到可用的TF卡/硬盘",  "硬盘插入检测中，请稍后查看",   "",
    "硬盘格式化中，请稍后查看", "硬盘未格式化使用，请先格式化", "硬盘异常！"};

}  // namespace

NvrStorageLogic::NvrStorageLogic(AppDeviceSettingState& state) : state_(state) {}

NvrStorageLogic::~NvrStorageLogic() { stopPoll(); }

std::shared_ptr<model::DeviceModel> NvrStorageLogic::hostModel() const {
  const auto desktop = state_.deviceModel.value();
  return desktop ? desktop->ownDeviceModel() : nullptr;
}

QCoro::Task<void> NvrStorageLogic::getNVRStorageInfo() {
  auto self = core::guard(this);
  const auto host = hostModel();
  auto* provider = app_device_setting::settingProvider();
  if (!host || !provider) co_return;
  const bool answered = co_await provider->getNVRStorageInfo(host);
  CORE_GUARD_OR_RETURN(self);
  // The selection moved on while the NVR answered: its disks are not this page's.
  if (!answered || hostModel() != host) co_return;
  setNVRStorageInfo();
}

void NvrStorageLogic::setNVRStorageInfo() {
  const auto host = hostModel();
  if (!host) return;
  const auto& disks = host->nvrStorageInfoMap.value();
  const auto found = disks.find("1");
  if (found == disks.end()) return;
  const model::NvrStorageInfoModel disk = found->second;
  state_.storageInfo = disk;
  state_.diskStatus.set(disk.diskStatus);
  if (disk.diskSpace <= 0) return;
  const int64_t remain = std::clamp<int64_t>(disk.remainSpace, 0, disk.diskSpace);
  state_.percent.set(static_cast<int>(remain * 100 / disk.diskSpace));
}

QCoro::Task<void> NvrStorageLogic::nvrRelayDiskFormat(bool isShowConfirm, std::optional<std::string> userpsw,
                                                      std::optional<bool> isBack) {
  auto self = core::guard(this);
  if (isShowConfirm) {
    if (!confirmFormat) co_return;
    const bool confirmed = co_await confirmFormat();
    CORE_GUARD_OR_RETURN(self);
    if (!confirmed) co_return;
  }
  const auto host = hostModel();
  auto* provider = app_device_setting::deviceProvider();
  if (!host || !provider) co_return;
  const auto reply = co_await provider->nvrRelayDiskFormat(model::Json(), host, userpsw.value_or(""));
  CORE_GUARD_OR_RETURN(self);
  if (!reply) {
    toast("格式化失败");
    co_return;
  }
  if (hostModel() != host) co_return;
  const auto res = reply->contains("res") ? AppDeviceSettingLogic::_readInt(reply->at("res")) : std::nullopt;
  if (res == 0) {
    state_.diskStatus.set(kFormatting);
    if (isBack != true) {
      core::launch(getNVRStorageInfo(), "NVR storage after a format");
      startPoll();
    }
  } else if (res == kPasswordRequired) {
    if (state_.isShowInputPwd) {
      toast("密码错误");
    } else if (showInputPsw) {
      setPasswordPromptOpen(true);
      showInputPsw();
    }
  }
}

QCoro::Task<bool> NvrStorageLogic::confirmPassword() {
  auto self = core::guard(this);
  const std::string typed = state_.psw.value();
  if (typed.empty()) {
    toast("请输入密码");
    co_return false;
  }
  co_await nvrRelayDiskFormat(false, typed, false);
  CORE_GUARD_OR_RETURN(self, false);
  state_.psw.set(std::string());
  co_return true;
}

void NvrStorageLogic::setPasswordPromptOpen(bool open) {
  state_.isShowInputPwd = open;
  if (!open) state_.psw.set(std::string());
}

QString NvrStorageLogic::statusText(int status) {
  if (status < 0 || status >= static_cast<int>(kStatusTexts.size()) || status == kInUse) return {};
  return shell::trKey(kStatusTexts[static_cast<size_t>(status)]);
}

bool NvrStorageLogic::showsFormatButton() const {
  const auto host = hostModel();
  const int status = state_.diskStatus.value();
  return host && host->isNvrSupportFormat.value() && (status == kInUse || status == kUnformatted);
}

void NvrStorageLogic::startPoll() {
  // One poll follows the NVR's report; a second start takes over from the first.
  stopPoll();
  poll_ = core::Clock::instance().repeating(kPollInterval, this, [this] {
    core::launch(getNVRStorageInfo(), "NVR storage poll");
    if (state_.diskStatus.value() != kFormatting) stopPoll();
  });
}

void NvrStorageLogic::stopPoll() { poll_.cancel(); }

}  // namespace pages
