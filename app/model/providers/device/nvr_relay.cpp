/*
 * Runs NVR operations on the command layers of a model's session. The relay settings go through
 * one template, relay, while the time zone, pan-tilt and channel list use the wake-up layer and
 * snapshots use the snapshot layer. getNVRListInfo joins several steps: it reads the list into the
 * model, plans the channels by index, updates and stores the held channel models, then reads the
 * status once per camera. Models are passed by value and layer handles are kept in the coroutine,
 * so both last across an await.
 */
#include "model/providers/device/nvr_relay.h"

#include "core/clock.h"
#include "core/coro.h"
#include "device/nvr/nvr_relay_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "logging/kq_log.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/model_session.h"
#include "model/providers/device/nvr_relay_rules.h"
#include "stores/device_manager.h"

namespace model {

namespace nvr_relay_ops {

using device::NvrRelayCommand;
using device::OrderedJson;

// Narrows without a check, so a caller must pass numbers that fit in an int; a larger one would
// reach the command changed.
int asInt(int64_t value) { return static_cast<int>(value); }

// The relay command's result, or false / none without a relay family.
template <typename Result, typename Send>
QCoro::Task<Result> relay(ModelPtr model, Send send) {
  // The handle stays in this coroutine's frame and with it the shared session, so the raw layer
  // pointer is still good when the command answers. send is a by-value parameter for the same
  // reason: the strings its lambda captured live until the command has finished.
  const auto relayLayer = layerOf<NvrRelayCommand>(model);
  if (!relayLayer) co_return Result{};
  co_return co_await send(*relayLayer.layer);
}

}  // namespace nvr_relay_ops

using namespace nvr_relay_ops;
using device::NvrRelayCommand;
using device::OrderedJson;

QCoro::Task<NvrRelay::OptionalMap> NvrRelay::nvrRelayWifiSacnList(ModelPtr model) {
  return relay<OptionalMap>(std::move(model), [](NvrRelayCommand& nvr) { return nvr.nvrRelayWifiSacnList(); });
}

QCoro::Task<bool> NvrRelay::nvrRelayWifiSetconf(ModelPtr model, std::string mac, std::string password,
                                                std::string ssid) {
  // The strings are captured by copy because this function is no coroutine: its own parameters are
  // gone once it has returned the task, while the command may still be running.
  return relay<bool>(std::move(model), [mac, password, ssid](NvrRelayCommand& nvr) {
    return nvr.nvrRelayWifiSetconf(mac, password, ssid);
  });
}

QCoro::Task<NvrRelay::OptionalMap> NvrRelay::nvrRelayGetWifiInfo(ModelPtr model) {
  return relay<OptionalMap>(std::move(model), [](NvrRelayCommand& nvr) { return nvr.nvrRelayGetWifiInfo(); });
}

QCoro::Task<bool> NvrRelay::nvrRelaySetWifiChn(ModelPtr model, bool adaptive, std::optional<bool> auto5g,
                                               int64_t channel, std::optional<int64_t> channel5g, int64_t region) {
  // Converted apart from the other numbers so that an absent 5 GHz channel stays absent and is not
  // sent on as channel 0.
  const std::optional<int> fiveGhz = channel5g ? std::optional<int>(asInt(*channel5g)) : std::nullopt;
  return relay<bool>(std::move(model), [=](NvrRelayCommand& nvr) {
    return nvr.nvrRelaySetWifiChn(adaptive, auto5g, asInt(channel), fiveGhz, asInt(region));
  });
}

QCoro::Task<NvrRelay::OptionalMap> NvrRelay::nvrRelayGetSetConf(ModelPtr model) {
  return relay<OptionalMap>(std::move(model), [](NvrRelayCommand& nvr) { return nvr.nvrRelayGetSetConf(); });
}

QCoro::Task<bool> NvrRelay::nvrRelaySetConf(ModelPtr model, int64_t audioIn, int64_t audioOut) {
  return relay<bool>(std::move(model),
                     [=](NvrRelayCommand& nvr) { return nvr.nvrRelaySetConf(asInt(audioIn), asInt(audioOut)); });
}

// False is also the answer without a relay family, so it does not by itself tell a caller that the
// light is off.
QCoro::Task<bool> NvrRelay::nvrRelayGetLed(ModelPtr model) {
  return relay<bool>(std::move(model), [](NvrRelayCommand& nvr) { return nvr.nvrRelayGetLed(); });
}

QCoro::Task<bool> NvrRelay::nvrRelaySetLed(ModelPtr model, bool on) {
  return relay<bool>(std::move(model), [on](NvrRelayCommand& nvr) { return nvr.nvrRelaySetLed(on); });
}

QCoro::Task<NvrRelay::OptionalMap> NvrRelay::nvrRelayDiskFormat(ModelPtr model, std::string userPassword) {
  return relay<OptionalMap>(std::move(model),
                            [userPassword](NvrRelayCommand& nvr) {
                              // No password: the NVR's "0" goes in its place.
                              return nvr.nvrRelayDiskFormat(userPassword.empty() ? std::nullopt
                                                                                 : std::optional(userPassword));
                            });
}

QCoro::Task<bool> NvrRelay::nvrRelayAutoAdd(ModelPtr model, bool start) {
  return relay<bool>(std::move(model), [start](NvrRelayCommand& nvr) { return nvr.autoAdd(start); });
}

QCoro::Task<bool> NvrRelay::nvrRelayChnGetpush(ModelPtr model, int64_t channel) {
  return relay<bool>(std::move(model), [channel](NvrRelayCommand& nvr) { return nvr.nvrRelayChnGetpush(asInt(channel)); });
}

QCoro::Task<bool> NvrRelay::nvrRelayChnSetpush(ModelPtr model, int64_t channel, bool on) {
  return relay<bool>(std::move(model),
                     [channel, on](NvrRelayCommand& nvr) { return nvr.nvrRelayChnSetpush(asInt(channel), on); });
}

QCoro::Task<NvrRelay::OptionalMap> NvrRelay::nvrRelayChnVideoPlanGet(ModelPtr model, int64_t channel) {
  return relay<OptionalMap>(std::move(model),
                            [channel](NvrRelayCommand& nvr) { return nvr.nvrRelayChnVideoPlanGet(asInt(channel)); });
}

QCoro::Task<bool> NvrRelay::nvrRelayChnVideoPlanSet(ModelPtr model, bool audio, int64_t channel, std::string schedule,
                                                    int64_t mode) {
  return relay<bool>(std::move(model), [=](NvrRelayCommand& nvr) {
    return nvr.nvrRelayChnVideoPlanSet(audio, asInt(channel), schedule, asInt(mode));
  });
}

QCoro::Task<bool> NvrRelay::nvrRelayDelChn(ModelPtr model, int64_t channel) {
  return relay<bool>(std::move(model), [channel](NvrRelayCommand& nvr) { return nvr.nvrRelayDelChn(asInt(channel)); });
}

// Picks one zone in a fixed order and sends it through the wake-up layer, not the relay family.
// The caller's value wins even when it is 0, since the test is for presence and not for the
// number.
QCoro::Task<bool> NvrRelay::nvrRelaySetTimeZone(ModelPtr model, std::optional<int64_t> timezone,
                                                std::optional<int64_t> time) {
  const auto nvr = layerOf<device::WakeupCommandnvr>(model);
  if (!nvr) co_return false;
  int64_t zone = 0;
  if (timezone) {
    zone = *timezone;
  } else if (nvr->nvrTz) {
    zone = *nvr->nvrTz;
  } else {
    // The computer's offset gives a value in NVR form already, so the step below leaves it alone:
    // one hour east is 3600 seconds, 60 minutes, zone 780.
    zone = nvr_relay::timeZoneOfOffset(core::Clock::instance().now().offsetFromUtc());
  }
  // The caller's or the session's value may come in either form, so it is brought to the NVR's
  // here: -3600 becomes 720 + 60 = 780, and 780 stays 780.
  zone = nvr_relay::normalisedTimeZone(zone);
  co_return co_await nvr->timeSetBynvr(asInt(zone), time);
}

QCoro::Task<bool> NvrRelay::setNVRPTZ(ModelPtr model, int64_t channel, int64_t command, int64_t param) {
  const auto nvr = layerOf<device::WakeupCommandnvr>(model);
  if (!nvr) co_return false;
  co_return co_await nvr->ipc_ptz(asInt(channel), asInt(command), asInt(param));
}

// A direction without a PTZ move sends nothing and gives false, but it is logged like the others.
// The model is moved into the call, so it must not be used after it.
QCoro::Task<bool> NvrRelay::controlNVRMotorDirection(MotorDirection direction, ModelPtr model, int64_t channel) {
  const auto move = nvr_relay::ptzMoveOf(direction);
  bool result = false;
  if (move) result = co_await setNVRPTZ(std::move(model), channel, move->command, move->param);
  KQLog::file("controlNVRMotorDirection " + nvr_relay::directionText(direction) + " result " +
              (result ? "true" : "false"));
  co_return result;
}

// Returns false before the map is touched when the layer is absent or the reply is no object or an
// empty one, so an earlier list stays in the model.
QCoro::Task<bool> NvrRelay::getNVRDeviceListInfo(ModelPtr model) {
  const auto nvr = layerOf<device::WakeupCommandnvr>(model);
  if (!nvr) co_return false;
  const OrderedJson channels = co_await nvr->getNVRListInfo();
  if (!channels.is_object() || channels.empty()) co_return false;
  std::map<std::string, NvrListInfoModel> infos;
  // Each record is parsed on its own: one that is refused is logged with its reason and the other
  // channels are kept.
  for (const auto& [key, record] : channels.items()) {
    std::string why;
    if (auto info = NvrListInfoModel::fromJson(record, &why)) {
      infos.emplace(key, std::move(*info));
    } else {
      KQLog::file("NVR channel " + key + " skipped: " + why, "API");
    }
  }
  // Replaces the whole map, so channels that are no longer listed disappear. The result is true
  // even when every record was skipped and the map is now empty.
  model->nvrListInfoMap.assign(std::move(infos));
  co_return true;
}

QCoro::Task<bool> NvrRelay::getNVRListInfo(ModelPtr model) {
  // The relay is part of the provider: a read that answers after the provider is gone
  // asks nothing more.
  auto self = core::guard(&provider_);
  (void)co_await getNVRDeviceListInfo(model);
  CORE_GUARD_OR_RETURN(self, false);
  // The map is tested and not the result of the read: after a failed read an earlier list can
  // still be used, and after a successful one the map may be empty.
  if (!model || model->nvrListInfoMap.value().empty()) co_return false;
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const auto* held = devices.deviceModels(model->id);
  if (!held || held->empty()) co_return false;
  ModelList channels;
  // An entry of another type becomes null but keeps its place, because the plan below is matched
  // to the channels by index.
  for (const auto& channel : *held) channels.push_back(std::dynamic_pointer_cast<DeviceModel>(channel));

  const nvr_relay::ChannelPlan plan = nvr_relay::planChannels(model->nvrListInfoMap.value(), channels.size());
  std::vector<nlohmann::ordered_json> records;
  for (size_t i = 0; i < channels.size(); ++i) {
    const ModelPtr& channel = channels[i];
    if (!channel) continue;
    if (plan.noCamera[i]) channel->connectState.set(DeviceConnectState::none);
    channel->chnCurrentSensor = plan.sensor[i];
    // Id and name must be set before the record is made at the end of the round, or the stored
    // list would hold the old ones. Where the plan has none, the model's own value stays.
    if (plan.id[i]) channel->id = *plan.id[i];
    if (plan.name[i]) channel->name.set(*plan.name[i]);
    records.push_back(channel->nvrChnListToJson());
  }
  std::string groups;
  for (const int64_t group : plan.groups) groups += (groups.empty() ? "" : ", ") + std::to_string(group);
  KQLog::file("NVR tempChnList [" + groups + "]", "API");
  // A failure to store is only logged; the models are already updated and the status reads still
  // follow.
  if (!devices.saveOrderedNvrListInfoList(model->id, records))
    KQLog::file("NVR channel list of " + model->id + " not stored", "API");
  // The reads run one after another, one for each first channel of a camera. The provider can go
  // away during any of them, so it is checked again before the next use.
  for (const int64_t head : nvr_relay::groupHeads(plan.groups)) {
    (void)co_await provider_.getNvrStatusSaveToModel(model, head, plan.groups, channels);
    CORE_GUARD_OR_RETURN(self, false);
  }
  co_return true;
}

// The layer handle is held through the await, so the session lasts until the snapshot answers;
// without a snapshot layer the result is none.
QCoro::Task<device::SnapshotFile> NvrRelay::getNVRDeviceSnapshot(ModelPtr model, std::string channelKey,
                                                                 int64_t channel, bool useCached) {
  const auto snapshots = layerOf<device::SnapshotCommand>(model);
  if (!snapshots) co_return std::nullopt;
  co_return co_await snapshots->getNVRSnapshot(channelKey, asInt(channel), useCached);
}

}  // namespace model
