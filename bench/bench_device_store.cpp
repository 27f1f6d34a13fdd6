// The per-device value store under the load of the device list: 100 devices, each
// read for about 150 values (a device-list load) and written about 60 values (one
// status reply). Reports the time per device and how much the store files grow.
//
//   DeviceListLoad        150 reads per device
//   StatusReplyBatched    60 writes per device in one DeviceManager::Batch
//   StatusReplyUnbatched  60 writes per device, each its own transaction
//   LoadAndStatus         both, as a list load followed by a status round
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "stores/device_manager.h"
#include "stores/key_catalog.h"

namespace {

using namespace stores;

constexpr int kDevices = 100;
constexpr size_t kReadsPerDevice = 150;
constexpr size_t kWritesPerDevice = 60;

// A store file of its own with the facade attached and every device's values written
// once, as after a first run.
class Fixture {
 public:
  Fixture() {
    store_ = core::KvStore::open((std::filesystem::path(dir_.path().toStdString()) / "prefs.sqlite").string());
    protector_ = core::SecretProtector::open(std::filesystem::path(dir_.path().toStdString()) / "secret.key");
    Preferences::instance().attach(store_.get(), protector_);
    Preferences::instance().setUserIdSource([] { return std::optional<int64_t>(42); });
    for (const auto& spec : deviceValueSpecs()) {
      // Plain values only: the status reply writes capabilities, not passwords.
      if (spec.kind != Kind::Secret) writable_.push_back(&spec);
    }
    for (int i = 0; i < kDevices; ++i) ids_.push_back("VSTC-" + std::to_string(100000 + i) + "-BENCH");
    for (const auto& id : ids_) {
      DeviceManager::Batch batch(Preferences::instance());
      writeStatus(id, 0);
    }
  }
  ~Fixture() {
    Preferences::instance().attach(nullptr);
    Preferences::instance().setUserIdSource(nullptr);
  }

  // 150 typed reads across the table.
  int64_t readList(const std::string& id) {
    int64_t found = 0;
    const auto specs = deviceValueSpecs();
    for (size_t i = 0; i < kReadsPerDevice; ++i) {
      const KeySpec& spec = specs[i % specs.size()];
      const auto index = static_cast<KeyIndex>(&spec - allKeySpecs().data());
      switch (spec.type) {
        case ValueType::Bool:
          found += Preferences::instance().get(Key<bool>{index}, id).has_value();
          break;
        case ValueType::Int:
          found += Preferences::instance().get(Key<int64_t>{index}, id).has_value();
          break;
        default:
          found += Preferences::instance().get(Key<std::string>{index}, id).has_value();
          break;
      }
    }
    return found;
  }

  // 60 writes whose values change with `round`, so that none is skipped as unchanged.
  void writeStatus(const std::string& id, int64_t round) {
    for (size_t i = 0; i < kWritesPerDevice; ++i) {
      const KeySpec& spec = *writable_[i % writable_.size()];
      const auto index = static_cast<KeyIndex>(&spec - allKeySpecs().data());
      switch (spec.type) {
        case ValueType::Bool:
          (void)Preferences::instance().set(Key<bool>{index}, id, round % 2 == 0);
          break;
        case ValueType::Int:
          (void)Preferences::instance().set(Key<int64_t>{index}, id, round);
          break;
        default:
          (void)Preferences::instance().set(Key<std::string>{index}, id, std::to_string(round));
          break;
      }
    }
  }

  uint64_t fileBytes(const char* name) const {
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(dir_.path().toStdString()) / name, error);
    return error ? 0 : size;
  }
  // The database and its write-ahead log together.
  uint64_t fileBytes() const { return fileBytes("prefs.sqlite") + fileBytes("prefs.sqlite-wal"); }

  const std::vector<std::string>& ids() const { return ids_; }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> store_;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::vector<const KeySpec*> writable_;
  std::vector<std::string> ids_;
};

enum class Work { Load, StatusBatched, StatusUnbatched, LoadAndStatus };

void run(benchmark::State& state, Work work) {
  Fixture fixture;
  const uint64_t before = fixture.fileBytes();
  int64_t round = 1;
  double seconds = 0;
  int64_t devices = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& id : fixture.ids()) {
      if (work == Work::Load || work == Work::LoadAndStatus) benchmark::DoNotOptimize(fixture.readList(id));
      if (work == Work::StatusBatched || work == Work::LoadAndStatus) {
        DeviceManager::Batch batch(Preferences::instance());
        fixture.writeStatus(id, round);
      }
      if (work == Work::StatusUnbatched) fixture.writeStatus(id, round);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    devices += kDevices;
    ++round;
  }
  state.counters["us_per_device"] = seconds * 1e6 / static_cast<double>(devices);
  state.counters["store_growth_bytes"] = static_cast<double>(fixture.fileBytes()) - static_cast<double>(before);
  state.counters["db_bytes"] = static_cast<double>(fixture.fileBytes("prefs.sqlite"));
  state.counters["wal_bytes"] = static_cast<double>(fixture.fileBytes("prefs.sqlite-wal"));
}

void DeviceListLoad(benchmark::State& state) { run(state, Work::Load); }
void StatusReplyBatched(benchmark::State& state) { run(state, Work::StatusBatched); }
void StatusReplyUnbatched(benchmark::State& state) { run(state, Work::StatusUnbatched); }
void LoadAndStatus(benchmark::State& state) { run(state, Work::LoadAndStatus); }

BENCHMARK(DeviceListLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(StatusReplyBatched)->Unit(benchmark::kMillisecond);
// Every write its own synced transaction: slow by design, a few rounds suffice.
BENCHMARK(StatusReplyUnbatched)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadAndStatus)->Unit(benchmark::kMillisecond);

}  // namespace
