// The device-list side of the live page controller over the device-list controller's
// world (fresh stores with a signed-in user, the fake clock, a scripted device
// provider): a settings provider that records every call with its device and arguments
// and keeps the stored order in the preferences store, a motor provider, a drag
// service and an extension window stand-in whose answers a test sets.
#pragma once

#include <QCoroTask>
#include <QVariantMap>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/app_video_preview/the_right/the_right_parts.h"
#include "core/kv_store.h"
#include "device_list_world.h"
#include "model/interface/i_small_providers.h"
#include "pages/app_video_preview/app_video_preview_logic.h"

namespace model::testing {

// Every operation is recorded as "<name> <device id>[ <integer arguments>]" and
// answered at once (answered(): one coroutine per result type, not per operation).
class CallLogSettingProvider final : public IDeviceSettingProvider {
 public:
  std::vector<std::string> calls;
  bool failSortWrite = false;

  QCoro::Task<SortList> getDeviceSortModelList(std::string userId) override;
  QCoro::Task<bool> setDeviceSortModelList(std::string userId, SortList order) override;
  QCoro::Task<bool> updateDevice(std::string, std::string, std::string, std::string) override { co_return true; }
  QCoro::Task<bool> updateDeviceCloud(std::string) override { co_return false; }
  QCoro::Task<bool> dateCompare(std::string, std::string) override { co_return false; }
  // The calls that name the device.
  std::vector<std::string> callsFor(const std::string& deviceId) const;

 protected:
#define DSP_OP(name, Result, failure, params, vparams, args)                   \
  QCoro::Task<Result> do_##name(ModelPtr model MODEL_UNPAREN vparams) override { \
    record(#name, model MODEL_UNPAREN args);                                  \
    return answered(Result{});                                                 \
  }
#define DSP_NOW_MODEL(name) \
  void do_##name(ModelPtr model) override { record(#name, model); }
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE

 private:
  template <typename... Args>
  void record(const char* name, const ModelPtr& model, const Args&... args) {
    std::string text = std::string(name) + " " + (model ? model->id : std::string("-"));
    (appendArgument(text, args), ...);
    calls.push_back(std::move(text));
  }
  template <typename T>
  static void appendArgument(std::string& text, const T& value) {
    if constexpr (std::is_integral_v<T>) text += " " + std::to_string(value);
  }
};

class StopRecordingMotors final : public IMotorProvider {
 public:
  std::vector<std::string> calls;
  QCoro::Task<bool> cameraControlMotorDirection(MotorDirection direction, ModelPtr model,
                                                std::optional<int64_t>, int64_t motor,
                                                std::optional<int64_t>) override;
  QCoro::Task<bool> cameraControlPtzCorrect(ModelPtr) override { co_return false; }
  QCoro::Task<bool> configCameraSensorGuard(int64_t, ModelPtr) override { co_return false; }
  QCoro::Task<bool> setPresetLocation(int64_t, ModelPtr) override { co_return false; }
  QCoro::Task<bool> toPresetLocation(int64_t, ModelPtr) override { co_return false; }
  QCoro::Task<bool> deletePresetLocation(int64_t, ModelPtr) override { co_return false; }
};

}  // namespace model::testing

namespace pages::the_right_test {

using model::testing::CallLogSettingProvider;
using model::testing::StopRecordingMotors;

// The drag calls as given.
class ScriptedCrossWindowDrag final : public CrossWindowDragService {
 public:
  struct Call {
    QVariantMap payload;
    bool requireDropTargetUnderCursor = false;
  };
  std::vector<Call> calls;
  bool answer = true;
  // How long a call stays outstanding on the clock.
  std::chrono::milliseconds delay{0};

  QCoro::Task<bool> startDrag(QVariantMap payload, bool requireDropTargetUnderCursor) override;
};

// The stand-in with an answer for whether an extension window is open.
class OpenableExtensionWindows final : public NoLiveExtensionWindows {
 public:
  bool open = false;
  bool hasOpenExtensionWindows() const override { return open; }
};

// Answers the sort prompt with what the test set and counts the questions.
class ScriptedSortPrompt final : public SortPrompt {
 public:
  std::optional<SortPromptAnswer> answer;
  std::vector<std::string> asked;
  QCoro::Task<std::optional<SortPromptAnswer>> ask(std::string messageKey) override {
    asked.push_back(messageKey);
    co_return answer;
  }
};

class TheRightTest : public widgets::testing::DeviceListTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lists the models, loads them into the device-list controller and builds the live
  // page controller over it (its set-up takes the loaded order).
  AppVideoPreviewLogic& makeController(const std::vector<model::ModelPtr>& listed);
  std::vector<std::string> listedIds() const;
  std::vector<std::string> shownIds() const;
  std::vector<std::string> modelListIds() const;
  // Runs the task on the fake clock to its end; none when it did not end in a minute.
  std::optional<bool> runOnClock(QCoro::Task<bool> task);
  using DeviceListTest::runOnClock;

  std::shared_ptr<CallLogSettingProvider> calls_ = std::make_shared<CallLogSettingProvider>();
  std::shared_ptr<StopRecordingMotors> motors_ = std::make_shared<StopRecordingMotors>();
  std::shared_ptr<ScriptedCrossWindowDrag> drags_ = std::make_shared<ScriptedCrossWindowDrag>();
  std::shared_ptr<OpenableExtensionWindows> windows_ = std::make_shared<OpenableExtensionWindows>();
  std::shared_ptr<ScriptedSortPrompt> prompt_ = std::make_shared<ScriptedSortPrompt>();
  std::unique_ptr<core::KvStore> settingsBox_;
  std::unique_ptr<AppVideoPreviewLogic> controller_;
  widgets::AppDeviceLogic* list_ = nullptr;
};

}  // namespace pages::the_right_test
