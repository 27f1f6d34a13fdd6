/*
 * Drives the two-slot SIM setting of the selected device. A refresh asks the device whether it can
 * switch, reads both slots, then reads the active one; a switch asks the user, sends the command
 * and polls until the device reports the wanted value. The page's state object is the shared
 * result, and the coroutines write to it. Since the selection can change during a wait, each
 * device reply is followed by a comparison of the asked device's id with the current target's
 * before the flags of a refresh or switch are cleared. The support flag has to be true before slot
 * or status reads do anything.
 */
#include "pages/app_device_setting/double_sim_logic.h"

#include <QPointer>
#include <QWidget>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/device_wifi_logic.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "translations/tr.h"
#include "widgets/message_dialog/confirm_dialogs.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {

using namespace app_device_setting;

namespace double_sim_logic {

// A reply member as text: a text as it is, a number in decimal, nothing else.
std::optional<std::string> textOf(const model::JsonMap& reply, const char* key) {
  const auto found = reply.find(key);
  if (found == reply.end()) return std::nullopt;
  if (found->second.is_string()) return found->second.get<std::string>();
  // Unsigned values count as integers here too. A reply holding 2 or "2" gives the same text, so
  // callers compare with one form; a fraction or a boolean gives nullopt.
  if (found->second.is_number_integer()) return std::to_string(found->second.get<int64_t>());
  return std::nullopt;
}

// Turns a reply's text into a slot number, with 0 for no known slot: "2" gives 2, while a missing,
// empty or non-numeric text fails in toInt and gives 0.
int slotOf(const std::optional<std::string>& text) {
  bool ok = false;
  const int slot = QString::fromStdString(text.value_or("")).toInt(&ok, 10);
  return ok ? slot : 0;
}

QString slotName(int slot) { return QStringLiteral("SIM ") + QString::number(slot); }

// Asks the user before the command is sent. Just an explicit yes gives true.
QCoro::Task<bool> askToSwitch(QWidget* context) {
  const auto answer = co_await widgets::showBoolDialog(
      context, shell::trKey("温馨提示"), shell::trKey("切换网络将重连设备,确认切换") + QStringLiteral("?"));
  co_return answer == true;
}

void showResultToast(const QString& text) { core::LoadingIndicator::showToast(text); }

}  // namespace double_sim_logic

using namespace double_sim_logic;

DoubleSimLogic::DoubleSimLogic(AppDeviceSettingState& state, Context context)
    : state_(state), context_(std::move(context)) {}

DoubleSimLogic::~DoubleSimLogic() = default;

// A camera entry gives its own device. An NVR entry gives the host while no channel is selected (a
// negative index, such as -1); channel 0 or higher gives null, which hides the setting and makes
// the reads and the switch return early.
std::shared_ptr<model::DeviceModel> DoubleSimLogic::doubleSimSettingTargetDevice(const model::DeviceDesktop* entry) const {
  if (!entry) return nullptr;
  if (!entry->isNvr) return entry->device();
  if (entry->deviceManageSelectedNvrChannel.value() < 0) return entry->ownDeviceModel();
  return nullptr;
}

std::shared_ptr<model::DeviceModel> DoubleSimLogic::currentTarget() const {
  return doubleSimSettingTargetDevice(state_.deviceModel.value().get());
}

// Compares ids and not pointers, so a model object that was replaced by another one for the same
// device still counts as current. No current target gives false.
bool DoubleSimLogic::_isCurrentDoubleSimTarget(const model::DeviceModel& model) const {
  const auto target = currentTarget();
  return target && target->id == model.id;
}

// Decides whether the device is worth asking at all: it reports a SIM card or already uses the SIM
// network. A support value that is unset or false leaves the decision to the network mode.
bool DoubleSimLogic::_canQueryDoubleSimSwitch(const model::DeviceModel& model) {
  return model.isSupportSIMCard.value() == true || DeviceWifiLogic::_isSimNetworkAccessMode(model);
}

// The support flag describes the current target, while the device comes from the entry; both must
// hold, so an NVR channel entry never shows the switch.
bool DoubleSimLogic::shouldShowDoubleSimSwitch(const model::DeviceDesktop* entry) const {
  return state_.isSupportDoubleSim.value() == true && doubleSimSettingTargetDevice(entry);
}

// The entry point after the selection changes. Queries support first and reads the slots and the
// active SIM only after a yes. A missing provider leaves the answer empty, which is handled like a
// no.
QCoro::Task<void> DoubleSimLogic::refreshDoubleSimSupportAndStatus() {
  auto self = core::guard(this);
  const auto target = currentTarget();
  if (!target || !_canQueryDoubleSimSwitch(*target)) {
    _doubleSimTargetId.reset();
    _resetDoubleSimSettingState();
    co_return;
  }
  // A new device clears the old one's values. The reset also drops the loading flag, so a query
  // still waiting for the former device does not make the check below turn this one away.
  if (target->id != _doubleSimTargetId) {
    _doubleSimTargetId = target->id;
    _resetDoubleSimSettingState();
  }
  if (state_.doubleSimSupportLoading.value()) co_return;
  state_.doubleSimSupportLoading.set(true);
  auto* provider = settingProvider();
  std::optional<bool> supported;
  if (provider) supported = co_await provider->queryDoubleSimSwitch(target);
  CORE_GUARD_OR_RETURN(self);
  if (_isCurrentDoubleSimTarget(*target)) {
    if (supported != true) {
      _resetDoubleSimSettingState();
    } else {
      // Must come before the slot reads, which return at once while this flag is not true.
      state_.isSupportDoubleSim.set(true);
      // QCoro tasks start when they are called, so both slot queries are already under way before
      // the first is awaited.
      auto first = refreshDoubleSimCardInfo(1);
      auto second = refreshDoubleSimCardInfo(2);
      (void)co_await std::move(first);
      CORE_GUARD_OR_RETURN(self);
      (void)co_await std::move(second);
      CORE_GUARD_OR_RETURN(self);
      co_await refreshDoubleSimStatus();
      CORE_GUARD_OR_RETURN(self);
    }
  }
  // If the selection moved on, the loading flag belongs to the newer device's refresh and is left
  // alone.
  if (_isCurrentDoubleSimTarget(*target)) state_.doubleSimSupportLoading.set(false);
}

// Reads one slot and stores its presence and operator. With currentSim it also makes this slot the
// active one and fills the shown name. Returns nullopt when nothing could be read or the target
// changed, and an empty name when the slot was read but has no operator.
QCoro::Task<std::optional<QString>> DoubleSimLogic::refreshDoubleSimCardInfo(int slot, bool currentSim) {
  auto self = core::guard(this);
  const auto target = currentTarget();
  auto* provider = settingProvider();
  if (!target || state_.isSupportDoubleSim.value() != true || !provider) co_return std::nullopt;
  const auto reply = co_await provider->queryDoubleSimInfo(target, slot);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!_isCurrentDoubleSimTarget(*target) || !reply) co_return std::nullopt;
  // A non-empty "sim" member marks the slot as holding a card.
  const bool held = !textOf(*reply, "sim").value_or("").empty();
  const QString name = simOperatorName(textOf(*reply, "operator"));
  if (slot == 1) {
    state_.isShowSim1.set(held);
    state_.simOperator1.set(name.toStdString());
  } else if (slot == 2) {
    state_.isShowSim2.set(held);
    state_.simOperator2.set(name.toStdString());
  }
  if (currentSim) {
    state_.currentSim.set(slot);
    // With operator "2" the shown name is that operator's; with operator "0" and slot 1 it is "SIM
    // 1".
    state_.simOperator.set((name.isEmpty() ? slotName(slot) : name).toStdString());
  }
  co_return name;
}

// Reads which SIM is active and hands the reply to _applyCurrentSimResult. While simStatusLoading
// is set, changeCurrentSim refuses a switch with a toast.
QCoro::Task<void> DoubleSimLogic::refreshDoubleSimStatus() {
  auto self = core::guard(this);
  const auto target = currentTarget();
  auto* provider = settingProvider();
  if (!target || state_.isSupportDoubleSim.value() != true || !provider) co_return;
  state_.simStatusLoading.set(true);
  const auto reply = co_await provider->queryCurrentSim(target);
  CORE_GUARD_OR_RETURN(self);
  if (_isCurrentDoubleSimTarget(*target) && reply) {
    (void)co_await _applyCurrentSimResult(*reply);
    CORE_GUARD_OR_RETURN(self);
  }
  if (_isCurrentDoubleSimTarget(*target)) state_.simStatusLoading.set(false);
}

// Writes a status reply into the state and returns the choice in the terms changeCurrentSim uses:
// kAutomatic or a slot number. The reply is taken by value because the coroutine may suspend, and
// its frame must hold its own copy.
QCoro::Task<int> DoubleSimLogic::_applyCurrentSimResult(model::JsonMap reply) {
  auto self = core::guard(this);
  const int slot = slotOf(textOf(reply, "sim"));
  state_.currentSim.set(slot);
  // In automatic mode currentSim still keeps the slot in use, while currentSelectedSim becomes 3.
  // A reply with auto "1" and sim "2" therefore stores 2 and 3.
  if (textOf(reply, "auto") == "1") {
    state_.currentSelectedSim.set(kAutomatic);
    state_.simOperator.set(shell::trKey("自动").toStdString());
    co_return kAutomatic;
  }
  state_.currentSelectedSim.set(slot);
  QString name = simOperatorName(textOf(reply, "operator"));
  if (slot == 1 || slot == 2) {
    // Reads the slot again for its operator. A successful read wins over the operator in the
    // status reply, even when its name is empty; the slot name then fills in below.
    const auto read = co_await refreshDoubleSimCardInfo(slot, true);
    CORE_GUARD_OR_RETURN(self, slot);
    if (read) name = *read;
  }
  if (name.isEmpty() && slot > 0) name = slotName(slot);
  state_.simOperator.set(name.toStdString());
  co_return slot;
}

// An absent, empty or "0" code means no name, which lets callers fall back to the slot name. Codes
// other than "1" to "3" are shown as they came.
QString DoubleSimLogic::simOperatorName(const std::optional<std::string>& code) {
  if (!code || code->empty() || *code == "0") return {};
  if (*code == "1") return shell::trKey("移动");
  if (*code == "2") return shell::trKey("联通");
  if (*code == "3") return shell::trKey("电信");
  return QString::fromStdString(*code);
}

// Whole seconds left before another switch is allowed. Elapsed time is rounded down: 12400 ms
// count as 12 and leave 18, and 29999 ms still leave 1. With no successful switch yet the result
// is 0.
int64_t DoubleSimLogic::_simSwitchCooldownRemaining() const {
  if (!_lastSimSwitchSuccessAt) return 0;
  const int64_t passed = (core::Clock::instance().monotonicMs() - *_lastSimSwitchSuccessAt) / 1000;
  const int64_t left = kCooldownSeconds - passed;
  return left > 0 ? left : 0;
}

// Takes slot 1, slot 2 or kAutomatic and returns true once the device has reported that value.
// Refusals come before the question, so the user is not asked about a switch that cannot start.
QCoro::Task<bool> DoubleSimLogic::changeCurrentSim(int value) {
  auto self = core::guard(this);
  const auto target = currentTarget();
  QPointer<QWidget> context = context_ ? context_() : nullptr;
  if (!target || !context || state_.isSupportDoubleSim.value() != true) co_return false;
  if (state_.simStatusLoading.value()) {
    showResultToast(shell::trKey("状态获取中，请稍后再试"));
    co_return false;
  }
  // A switch under way or a choice already active is dropped without a toast.
  if (state_.simSwitching.value() || value == state_.currentSelectedSim.value()) co_return false;
  if (const int64_t left = _simSwitchCooldownRemaining(); left >= 1) {
    showResultToast(shell::trParams("@name后再试", {{"name", QString::number(left) + QStringLiteral("S")}}));
    co_return false;
  }
  const bool confirmed = co_await askToSwitch(context);
  CORE_GUARD_OR_RETURN(self, false);
  // The selection can change while the question is open, so a yes given for the former device must
  // not reach the new one.
  if (!confirmed || !_isCurrentDoubleSimTarget(*target)) co_return false;
  state_.simSwitching.set(true);
  state_.switchingSim.set(value);
  // The switch's own answer is not trusted: the camera may change networks first.
  if (auto* provider = settingProvider()) {
    (void)co_await provider->modifyCurrentSim(target, value);
    CORE_GUARD_OR_RETURN(self, false);
  }
  const bool switched = co_await _waitForSimSwitchResult(target, value);
  CORE_GUARD_OR_RETURN(self, false);
  if (switched) {
    // Stamped before the reconnect, so the time the reconnect takes counts towards the 30 seconds.
    // A failed switch sets no stamp and can be retried at once.
    _lastSimSwitchSuccessAt = core::Clock::instance().monotonicMs();
    showResultToast(shell::trKey("设置成功"));
    co_await _reconnectDoubleSimDevice(target);
    CORE_GUARD_OR_RETURN(self, false);
  } else {
    showResultToast(shell::trKey("更换SIM卡失败!"));
  }
  if (_isCurrentDoubleSimTarget(*target)) {
    state_.simSwitching.set(false);
    state_.switchingSim.set(0);
  }
  co_return switched;
}

// Polls the active SIM until it equals the wanted value. There are 25 queries with a pause between
// them, so 24 pauses of 5 s give about 120 s plus the time of the queries. Each reply is also
// applied to the state, so the page follows along; a missing reply just uses up its pass.
QCoro::Task<bool> DoubleSimLogic::_waitForSimSwitchResult(std::shared_ptr<model::DeviceModel> target, int value) {
  auto self = core::guard(this);
  for (int pass = 0; pass < kSwitchPasses; ++pass) {
    if (!_isCurrentDoubleSimTarget(*target)) co_return false;
    auto* provider = settingProvider();
    model::IDeviceSettingProvider::OptionalJsonMap reply;
    if (provider) reply = co_await provider->queryCurrentSim(target);
    CORE_GUARD_OR_RETURN(self, false);
    if (!_isCurrentDoubleSimTarget(*target)) co_return false;
    if (reply) {
      const int reported = co_await _applyCurrentSimResult(*reply);
      CORE_GUARD_OR_RETURN(self, false);
      if (reported == value) co_return true;
    }
    // No pause after the last query, since nothing would follow it.
    if (pass + 1 == kSwitchPasses) break;
    co_await core::sleepFor(kSwitchPollInterval);
    CORE_GUARD_OR_RETURN(self, false);
  }
  co_return false;
}

// The connection result is dropped: the switch is already confirmed and stays a success whatever
// the reconnect gives.
QCoro::Task<void> DoubleSimLogic::_reconnectDoubleSimDevice(std::shared_ptr<model::DeviceModel> target) {
  if (auto* devices = deviceProvider()) (void)co_await devices->connectDevice(target, true);
}

// Returns the page's values to "no support known". It leaves the remembered target id and the
// cool-down stamp, so callers that want the id gone clear it themselves.
void DoubleSimLogic::_resetDoubleSimSettingState() {
  state_.doubleSimSupportLoading.set(false);
  state_.isSupportDoubleSim.set(false);
  state_.simStatusLoading.set(false);
  state_.simSwitching.set(false);
  state_.currentSelectedSim.set(0);
  state_.currentSim.set(0);
  state_.simOperator.set({});
  state_.simOperator1.set({});
  state_.simOperator2.set({});
  state_.isShowSim1.set(false);
  state_.isShowSim2.set(false);
  state_.switchingSim.set(0);
}

}  // namespace pages
