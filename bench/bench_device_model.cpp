// The per-device model under a device list and its status replies: 1000 models are
// built, each observed on the fields a status reply writes, and a status-reply-sized
// set of writes (60 fields) is applied to every model, against a plain struct with
// the same fields built from the same field table. Prints the bytes per model and
// per struct, the times, and as its last line the time ratio model/struct.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "model/view_model/device_model.h"
#include "stores/firmware_info.h"

namespace model::bench {

// The same fields as plain members.
struct PlainDevice {
  // The aliases let entries of the field table use these short names inside this struct; the
  // record macro below needs Ptr too.
  template <typename T>
  using Ptr = std::shared_ptr<T>;
  using TextMap = DeviceModel::TextMap;
// The table included below expands through these macros into one member per entry, so the struct
// follows the table when fields are added. Arguments after the type become the initialiser: an
// entry (x, int, 5) gives int x{5}, and one without them gives int x{}, which is 0.
#define MODEL_PLAIN(name, Type, ...) Type name{__VA_ARGS__};
#define MODEL_RX(name, Type, ...) Type name{__VA_ARGS__};
// Starts out empty; further arguments of the entry are dropped here, and likewise for lists.
#define MODEL_RX_NULLABLE(name, Type, ...) std::optional<Type> name;
#define MODEL_RX_RECORD(name, Record) Ptr<Record> name;
#define MODEL_DEBUG_RX(name) std::optional<int64_t> name;
#define MODEL_RX_LIST(name, Type, ...) std::vector<Type> name;
#define MODEL_RX_MAP(name, Key, Value) std::map<Key, Value> name;
#include "model/view_model/device_model_fields.def"
#undef MODEL_PLAIN
#undef MODEL_RX
#undef MODEL_RX_NULLABLE
#undef MODEL_RX_RECORD
#undef MODEL_DEBUG_RX
#undef MODEL_RX_LIST
#undef MODEL_RX_MAP
};

}  // namespace model::bench

namespace {

using model::DeviceModel;
using model::bench::PlainDevice;

// Of the two overloads, the compiler picks this more specialised one for an observable field and
// the other for a plain member. That lets writeStatus use the same text for both kinds of device.
// T(value) converts the number to the field's type, so a bool is false for reply 0 and true for
// replies 1 to 19.
template <typename T, typename V>
void assign(core::Rx<T>& field, V value) {
  field.set(T(value));
}
template <typename T, typename V>
void assign(T& field, V value) {
  field = T(value);
}

// The fields one status reply writes.
#define STATUS_FIELDS(X)                                                                                             \
  X(batteryRate)                                                                                                     \
  X(supportLowPower) X(simCardSignalStrength) X(wifi_signal_mark) X(linkStatus) X(supportTimeLine) X(pixel)          \
      X(snapPixel) X(inVolume) X(outVolume) X(whiteLightMode) X(humanTrack) X(humanTrackStatus) X(MaxZoomMultiple)   \
          X(CurZoomMultiple) X(support_focus) X(watchPreset) X(supportPinInPic) X(pinInPicSensor) X(alarmType)       \
              X(alarmTime) X(motionPushEnable) X(detectionRange) X(humanFrame) X(support_pir_level)                  \
                  X(sleepCheckDuration) X(lingerCheckDuration) X(temperatureValue) X(humidityValue) X(aiDetectMode)  \
                      X(supportAIType) X(recordPlanEnable) X(recordResolution) X(nvrSignal) X(maxDev) X(nvrTimeZone) \
                          X(aovModeEnable) X(modeSwitchPlanEnable) X(supportMicroPower) X(supportNewLowPower)        \
                              X(noWorkMode) X(currWorkModeV2) X(longModeThreshold) X(supportRecordMode)              \
                                  X(supportRecordResolution) X(humanZoomStatus) X(currentCruisePosition)             \
                                      X(supportFixSensor) X(currentBinocularValue) X(supportMultiMotor)              \
                                          X(bsPositionSupport) X(feederLedStatus) X(feederChildLockStatus)           \
                                              X(dhtEnable) X(aiPTZ) X(aiChart) X(moreControl) X(userSelectControl)   \
                                                  X(aiActionType) X(aiJoyDiffDays)

// Works for any type that has all the names in STATUS_FIELDS; a name missing from one of them
// stops the build. Each name turns into one assign call, 60 per reply.
template <typename Device>
void writeStatus(Device& device, int64_t value) {
#define WRITE(name) assign(device.name, value);
  STATUS_FIELDS(WRITE)
#undef WRITE
}

// Bytes handed out by malloc and not yet freed, as glibc counts them. Only the difference between
// two readings means anything here.
int64_t heapBytes() { return static_cast<int64_t>(mallinfo2().uordblks); }

// The two times are for all devices together, while the bytes are for a single one.
struct Measure {
  double buildMs = 0;
  double writeMs = 0;
  double bytesPer = 0;
};

constexpr int kDevices = 1000;
// With 1000 devices and 60 fields, 20 replies make 1,200,000 writes per run.
constexpr int kReplies = 20;

// Builds the devices with make, attaches listeners with observe, then applies the replies, timing
// the first and last step. Device has to be named by the caller, as it cannot be deduced from the
// arguments.
template <typename Device, typename Make, typename Observe>
Measure run(Make make, Observe observe) {
  using Clock = std::chrono::steady_clock;
  Measure measure;
  const int64_t before = heapBytes();
  const auto start = Clock::now();
  std::vector<std::unique_ptr<Device>> devices;
  // Reserving up front keeps regrowth of the vector out of the build time. The pointer array still
  // counts in the heap difference, about 8 bytes per device with 64-bit pointers.
  devices.reserve(kDevices);
  for (int i = 0; i < kDevices; ++i) devices.push_back(make(i));
  // The time is taken before the heap is read, so that reading it does not add to the build time.
  const auto built = Clock::now();
  measure.bytesPer = static_cast<double>(heapBytes() - before) / kDevices;
  // Declared before the subscriptions and so destroyed after them, because the callbacks hold a
  // reference to this counter.
  int64_t heard = 0;
  std::vector<core::Subscription> listening;  // held until the devices are gone
  // Runs between the two timed spans and after the heap reading, so the listeners' own cost shows
  // in neither the build time nor the bytes. What they add to each write does show in the write
  // time.
  for (auto& device : devices) observe(*device, heard, listening);
  const auto writing = Clock::now();
  // Each reply goes to all devices before the next one starts, so a device's fields are not
  // written again until the other 999 have been.
  for (int reply = 0; reply < kReplies; ++reply) {
    for (auto& device : devices) writeStatus(*device, reply);
  }
  const auto done = Clock::now();
  measure.buildMs = std::chrono::duration<double, std::milli>(built - start).count();
  measure.writeMs = std::chrono::duration<double, std::milli>(done - writing).count();
  // The counter only grows from 0, so nothing is printed; the test gives the count a use.
  if (heard < 0) std::printf("%lld\n", static_cast<long long>(heard));
  return measure;
}

}  // namespace

int main() {
  std::vector<Measure> models, plains;
  // Model and struct take turns, so that both meet similar conditions on the machine.
  for (int round = 0; round < 5; ++round) {
    models.push_back(
        run<DeviceModel>([](int i) { return std::make_unique<DeviceModel>("VSTC-" + std::to_string(i), nullptr); },
                         [](DeviceModel& device, int64_t& heard, std::vector<core::Subscription>& listening) {
// One listener per status field makes 60 for a model and 60,000 for a run. The callback takes its
// argument generically because the fields have different value types.
#define OBSERVE(name) listening.push_back(device.name.listen([&heard](const auto&) { ++heard; }));
                           STATUS_FIELDS(OBSERVE)
#undef OBSERVE
                         }));
    plains.push_back(run<PlainDevice>(
        [](int i) {
          auto device = std::make_unique<PlainDevice>();
          // The same id text as the models get, so that both sides carry it.
          device->id = "VSTC-" + std::to_string(i);
          return device;
        },
        [](PlainDevice&, int64_t&, std::vector<core::Subscription>&) {}));
  }
  // Takes the minimum of each time on its own, so the two may come from different rounds: builds
  // of 5 and 4 ms with writes of 7 and 9 ms give 4 and 7. The bytes are those of the first round.
  // The list must not be empty.
  auto best = [](std::vector<Measure> runs) {
    Measure m = runs[0];
    for (const auto& r : runs) {
      m.buildMs = std::min(m.buildMs, r.buildMs);
      m.writeMs = std::min(m.writeMs, r.writeMs);
    }
    return m;
  };
  const Measure model = best(models), plain = best(plains);
  std::printf("fields per model: %zu; sizeof DeviceModel %zu B, sizeof plain struct %zu B\n",
              DeviceModel::fieldTable().size(), sizeof(DeviceModel), sizeof(PlainDevice));
  std::printf("bytes per model (heap): %.0f, per plain struct: %.0f\n", model.bytesPer, plain.bytesPer);
  std::printf(
      "%d devices: build model %.2f ms, struct %.2f ms; %d status replies of 60 writes: model %.2f ms, "
      "struct %.2f ms\n",
      kDevices, model.buildMs, plain.buildMs, kReplies, model.writeMs, plain.writeMs);
  // The lower bound of 1e-6 keeps the division from hitting zero. Model times of 4 and 7 ms
  // against 1 and 1 ms would print 5.50.
  std::printf("ratio model/struct (build + writes): %.2f\n",
              (model.buildMs + model.writeMs) / std::max(1e-6, plain.buildMs + plain.writeMs));
  return 0;
}
