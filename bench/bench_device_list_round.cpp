// The device list's own store writes, as the list provider makes them: a status round
// over 100 devices (one status reply of about 60 values each, through the status
// table) and a list load's restore of 100 devices, each committed in one transaction
// at the end, against the same work committed in one transaction per device, measured
// in the same run. Runs the store benchmarks of bench_device_store.cpp first; the last
// line is the ratio per-device / one transaction of the status round.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "device/camera_device/camera_device.h"
#include "device/records/status_result.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/device/restore_table.h"
#include "model/providers/device/status_write_batcher.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace bench_device_list_round {

using Clock = std::chrono::steady_clock;
// Every timing below covers all of these devices, so a printed 50 ms means 0.5 ms per device.
constexpr int kListDevices = 100;
constexpr int kRounds = 5;

// Builds a successful reply whose listed fields all hold the round number as text, so round 3 puts
// "3" in each. Two replies with different round numbers therefore differ in all those fields, and
// a store that skips unchanged values still has to write them.
std::shared_ptr<device::StatusResult> statusReply(const std::string& id, int round) {
  auto r = std::make_shared<device::StatusResult>();
  r->isSuccess = true;
  r->result = "0";
  r->realdeviceid = id;
  const std::string n = std::to_string(round);
  // About 60 stored values change with the round, as a reply after a firmware change.
  using Text = std::optional<std::string> device::StatusResult::*;
  // Pointers to members let one loop fill all the fields. The list accepts only members of type
  // std::optional<std::string>; a field of another type does not compile here.
  for (Text field : std::initializer_list<Text>{&device::StatusResult::sys_ver, &device::StatusResult::haveMotor, &device::StatusResult::hardwareTestFunc,
                      &device::StatusResult::haveHorn, &device::StatusResult::haveMic, &device::StatusResult::support_5d_virtual,
                      &device::StatusResult::debounce_support, &device::StatusResult::support_motionArea,
                      &device::StatusResult::support_humanDetect, &device::StatusResult::support_humanoidFrame,
                      &device::StatusResult::support_new_heartbeat, &device::StatusResult::support_humanoid_zoom,
                      &device::StatusResult::support_pixel_shift, &device::StatusResult::aov_interval,
                      &device::StatusResult::support_privacy_pos, &device::StatusResult::support_Remote_PowerOnOff_Switch,
                      &device::StatusResult::support_preset_auto, &device::StatusResult::support_presetCruise,
                      &device::StatusResult::support_WiFi_Enhanced_Mode, &device::StatusResult::externwifi,
                      &device::StatusResult::support_WhiteLed_Ctrl, &device::StatusResult::pixel,
                      &device::StatusResult::support_ptz_guard, &device::StatusResult::support_binocular_mutil,
                      &device::StatusResult::support_time_line, &device::StatusResult::support_rtspTls,
                      &device::StatusResult::support_pininpic, &device::StatusResult::EchoCancellationVer,
                      &device::StatusResult::support_record_type_seach, &device::StatusResult::support_fire_smoke,
                      &device::StatusResult::fire_smoke_version, &device::StatusResult::gblinkage_enable,
                      &device::StatusResult::support_mode_AiDetect, &device::StatusResult::support_ai_type,
                      &device::StatusResult::not_show_tf, &device::StatusResult::support_custom_logo_show,
                      &device::StatusResult::support_remote_poweroff, &device::StatusResult::support_aov_cloud,
                      &device::StatusResult::dev_sensor_num, &device::StatusResult::have_screen,
                      &device::StatusResult::nightlight, &device::StatusResult::panorama_show,
                      &device::StatusResult::support_osd_adjustment, &device::StatusResult::support_one_touch_call,
                      &device::StatusResult::support_temperature_protection, &device::StatusResult::support_black_light_mode,
                      &device::StatusResult::support_bird_training, &device::StatusResult::support_multi_motor,
                      &device::StatusResult::second_motor_no_vertical, &device::StatusResult::third_motor_no_vertical,
                      &device::StatusResult::support_manual_light, &device::StatusResult::support_call_key,
                      &device::StatusResult::support_single_motor, &device::StatusResult::screenOrientation,
                      &device::StatusResult::support_rgb_led, &device::StatusResult::support_dual_sensor_stitch,
                      &device::StatusResult::support_new_aov, &device::StatusResult::support_screen_theme,
                      &device::StatusResult::support_aov_mode_plan, &device::StatusResult::sdstatus})
    (*r).*field = n;
  // This value stays the same in every round, unlike the fields set by the loop.
  r->support_mutil_sensor_stream = "2";
  return r;
}

// Owns the store, the provider and the models, and hooks them into the process-wide Preferences
// and DeviceManager. Because those are shared, two of these objects must not live at the same
// time: the second would replace the first one's store, and whichever ended first would detach it
// for both.
class World {
 public:
  World() {
    const std::filesystem::path folder = dir_.path().toStdString();
    store_ = core::KvStore::open((folder / "prefs.sqlite").string());
    protector_ = core::SecretProtector::open(folder / "secret.key");
    // Preferences gets a plain pointer while store_ keeps the ownership, so the destructor has to
    // detach it before the members are destroyed.
    stores::Preferences::instance().attach(store_.get(), protector_);
    // The fixed user id 42 is the same one that listLoad passes to the restore as text; the two
    // have to stay equal for reads and writes to concern one user.
    stores::Preferences::instance().setUserIdSource([] { return std::optional<int64_t>(42); });
    model::DeviceInfo::wakeUpLookup() = nullptr;
    // The factory must be in place before the first addDevice below. The entries have to be
    // DeviceInfo objects, or the cast in the loop yields a null pointer.
    devices().setEntryFactory(model::makeDeviceInfo);
    provider_ = std::make_unique<model::DeviceProvider>();
    for (int i = 0; i < kListDevices; ++i) {
      stores::NewDeviceEntry fresh;
      // The ids run from VSTC-100000-BENCH to VSTC-100099-BENCH, so every device has its own id
      // and all ids have the same length.
      fresh.id = "VSTC-" + std::to_string(100000 + i) + "-BENCH";
      fresh.password = "pw";
      fresh.type = "IPC";
      fresh.model = "C1";
      // The add times lie one second apart, so no two devices share one: device 0 gets
      // 1700000000000 ms and device 99 gets 1700000099000 ms.
      fresh.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000 + i * 1000);
      models_.push_back(
          provider_->getOrCreateModel(std::dynamic_pointer_cast<model::DeviceInfo>(devices().addDevice(fresh))));
    }
  }
  // Takes things down in the reverse of their dependence: the provider goes first, while the
  // devices and the store are still there, then the shared state, the device list and its factory.
  // The store is detached before store_ itself is destroyed, which happens after this body.
  ~World() {
    provider_.reset();
    model::DeviceProvider::resetSharedState();
    devices().clear();
    devices().setEntryFactory(nullptr);
    stores::Preferences::instance().attach(nullptr);
    stores::Preferences::instance().setUserIdSource(nullptr);
  }
  static stores::DeviceManager& devices() { return stores::DeviceManager::getInstance(); }

  // One status round; `perDevice`: each device's writes in a transaction of their own.
  double statusRound(int round, bool perDevice) {
    // The clock covers building the replies as well as applying them. Both modes do that work
    // alike, so it raises both times and pulls their ratio slightly towards 1.
    const auto start = Clock::now();
    auto& writes = provider_->statusWrites();
    if (perDevice) {
      for (const auto& model : models_) {
        const auto session = model->data->device();
        provider_->applyStatus(*session, session->id, statusReply(model->id, round), nullptr);
        // Commits what this device queued before the next one starts, which makes it one
        // transaction per device: 100 for a round.
        writes.flush();
      }
    } else {
      // The round object collects the writes of all devices and ends with this block. The clock is
      // read after the block, so the commit is part of the measured time.
      auto whole = writes.round();
      for (const auto& model : models_) {
        const auto session = model->data->device();
        provider_->applyStatus(*session, session->id, statusReply(model->id, round), nullptr);
      }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  // The restore of a list load (its store writes are the SIM flag of row 46 and the
  // role); `perDevice` as above.
  double listLoad(bool perDevice) {
    const auto start = Clock::now();
    auto& writes = provider_->statusWrites();
    // Optional, because the round is opened in one mode only and has to be closed by hand before
    // the clock is read.
    std::optional<model::StatusWriteBatcher::Round> whole;
    if (!perDevice) whole.emplace(writes);
    for (const auto& model : models_) {
      // Declared inside the loop, so its destructor closes the device's batch at the end of each
      // pass, before the next device begins.
      std::optional<stores::DeviceManager::Batch> own;
      if (perDevice) own.emplace(stores::Preferences::instance());
      (void)devices().saveSupportSimCard(model->id, std::nullopt);  // a first load stores it again
      model::RestoreContext context{*provider_, model, *model->data, model->id, "42", devices()};
      model::runRestoreRows(1, 122, context);
      (void)devices().setDeviceRole(model->id, "0");
    }
    // Ends the shared round here, so that its commit is timed. Left to the end of the function, it
    // would run after the return value had been computed. In the per-device mode it is empty and
    // this does nothing.
    whole.reset();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

 private:
  // Declared first and so destroyed last: the store has closed its file by the time the temporary
  // folder is removed.
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> store_;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::unique_ptr<model::DeviceProvider> provider_;
  std::vector<model::ModelPtr> models_;
};

// Takes the fastest run, the one least disturbed by other load on the machine. The list must not
// be empty, since the result of min_element is dereferenced unchecked; main puts kRounds times in
// each.
double best(std::vector<double> times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace bench_device_list_round

using namespace bench_device_list_round;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Removes the flags that the benchmark library knows from argv and leaves the others.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Created only after the store benchmarks have run. Their fixture attaches its own store to the
  // same Preferences and detaches it at the end, which would leave an earlier World without a
  // store.
  World world;
  std::vector<double> roundOne, roundEach, loadOne, loadEach;
  // The two modes take turns within each pass, so a slow spell of the machine tends to hit both
  // and not just one side of the ratio.
  for (int i = 0; i < kRounds; ++i) {
    // The round numbers run from 1 to 10 without a repeat: pass 0 uses 1 and 2, pass 4 uses 9 and
    // 10. Each round thus finds other values in the store than those it writes.
    roundEach.push_back(world.statusRound(2 * i + 1, true));
    roundOne.push_back(world.statusRound(2 * i + 2, false));
    loadEach.push_back(world.listLoad(true));
    loadOne.push_back(world.listLoad(false));
  }
  std::printf("list load of %d devices: %.1f ms in one transaction, %.1f ms with one per device\n", kListDevices,
              best(loadOne), best(loadEach));
  std::printf("status round of %d devices: %.1f ms in one transaction (goal 50 ms), %.1f ms with one per device\n",
              kListDevices, best(roundOne), best(roundEach));
  // Divides the best times: 400 ms per device against 40 ms in one transaction would print 10.0.
  std::printf("ratio per-device/one-transaction (status round): %.1f\n", best(roundEach) / best(roundOne));
  return 0;
}
