/*
 * Builds and recycles the surroundings in which one fuzzing process dispatches. The store, the two
 * singletons attached to it and the dispatcher are opened and closed as one unit, while the
 * folder, key, clock and services last as long as the world. An input starts with beginInput, and
 * each task it creates is then driven by finish, which moves the fake clock by hand.
 */
#include "dispatch_world.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "model/view_model/device_enums.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/label_store.h"
#include "stores/preferences.h"

namespace model::push::fuzzing {
namespace {

constexpr int kSettleSeconds = 10;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "push fuzz world: %s\n", what);
  std::abort();
}

}  // namespace

DispatchWorld::DispatchWorld()
    : clock_(QDateTime(QDate(2024, 5, 10), QTime(12, 0, 0))), scopedClock_(clock_) {
  require(dir_.isValid(), "no temporary folder");
  protector_ = core::SecretProtector::open(std::filesystem::path(dir_.path().toStdString()) / "secret.key");
  require(protector_ != nullptr, "no protector key");
  // Set before openStore, which builds the dispatcher on them. The services capture this and read
  // models_ at each call, so they see the models of the current input.
  services_ = services();
  openStore();
}

DispatchWorld::~DispatchWorld() { closeStore(); }

void DispatchWorld::openStore() {
  const std::string file = dir_.path().toStdString() + "/prefs.sqlite";
  std::string error;
  store_ = core::KvStore::open(file, &error);
  require(store_ != nullptr, "the store did not open");
  stores::Preferences::instance().attach(store_.get(), protector_);
  platform::UserManager::getInstance().attach(store_.get(), protector_);
  require(platform::UserManager::getInstance().login(100001, "owner", "auth-key"), "no sign-in");
  dispatcher_ = std::make_unique<PushDispatcher>(services_);
  dispatcher_->setIdentity(kFuzzUid, "CORVANE");
}

// The order matters: the dispatcher goes first, pending events run while the store is still
// attached, and the singletons let go of the raw store pointer before it is destroyed. SQLite's
// -wal and -shm side files are removed with the database, so the next open starts empty.
void DispatchWorld::closeStore() {
  dispatcher_.reset();
  QCoreApplication::processEvents();
  stores::Preferences::instance().attach(nullptr);
  platform::UserManager::getInstance().attach(nullptr);
  store_.reset();
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(dir_.path().toStdString() + "/prefs.sqlite" + suffix);
}

void DispatchWorld::beginInput(int period) {
  models_.clear();
  for (const char* id : {"D1", "D2"}) models_.push_back(std::make_shared<DeviceModel>(id, nullptr));
  // With a period of 2000, inputs 1 to 1999 keep the store and input 2000 starts on an empty one.
  // The period must not be 0.
  if (++calls_ % period != 0) return;
  closeStore();
  // The label blocks' kept values belong to the store that went (at exit the blocks
  // may be gone before the world, so only here).
  for (const auto& block : stores::labelBlocks()) stores::LabelStore::of(block.block).forget();
  openStore();
}

bool DispatchWorld::finish(QCoro::Task<void> task, int seconds) {
  // Shared with the callback, which may still run after a timed-out finish has returned.
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done] { *done = true; });
  for (int step = 0; step <= seconds && !*done; ++step) {
    QCoreApplication::processEvents();
    if (!*done) clock_.advance(std::chrono::seconds(1));
  }
  // What the task launched and left waiting (connects, pauses) ends before the next input.
  for (int step = 0; step < kSettleSeconds; ++step) {
    clock_.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
  }
  return *done;
}

PushChannelServices DispatchWorld::services() {
  PushChannelServices services;
  services.appInfo = []() -> QCoro::Task<core::Result<platform::AppInfo>> {
    core::Result<platform::AppInfo> result;
    result.value = platform::AppInfo{};
    co_return result;
  };
  services.signedInUser = []() -> std::optional<SignedInUser> { return SignedInUser{100001, "auth-key"}; };
  services.clientPushMask = []() -> QCoro::Task<std::string> { co_return std::string("CORVANE"); };
  services.deviceProviderRegistered = [] { return true; };
  services.devices = [this] { return models_; };
  services.deviceModel = [this](const std::string& id) -> ModelPtr {
    for (const ModelPtr& model : models_) {
      if (model->id == id) return model;
    }
    return nullptr;
  };
  // Connects on the first try, so connectFirstAdd in the device list handler returns without its 2
  // s pauses.
  services.connectDevice = [](ModelPtr model) -> QCoro::Task<void> {
    model->connectState.set(DeviceConnectState::connected);
    co_return;
  };
  services.updateDeviceCloud = [](std::string) -> QCoro::Task<bool> { co_return true; };
  services.updateDeviceInfo = [](ModelPtr, std::string) -> QCoro::Task<bool> { co_return true; };
  services.checkUploadLog = [] {};
  services.setUserRegisterTimestamp = [](std::string, std::string) -> QCoro::Task<bool> { co_return true; };
  return services;
}

}  // namespace model::push::fuzzing
