// The settings page over the device-management page's world: a settings provider that
// records every call ("<name> <device id>[ <integers>]"), answers true unless a test
// says otherwise, and holds chosen calls on the fake clock; the page built from its
// route as the management page's first tab does.
#pragma once

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "device_manage_world.h"
#include "pages/app_device_setting/app_device_setting_logic.h"
#include "pages/app_device_setting/app_device_setting_page.h"

namespace model::testing {

class ScriptedSettingProvider final : public IDeviceSettingProvider {
 public:
  std::vector<std::string> calls;
  // By operation name: the answer of a bool operation (true when absent).
  std::map<std::string, bool> answers;
  // By "<name> <device id>": how long the call takes on the clock.
  std::map<std::string, std::chrono::milliseconds> delays;

  QCoro::Task<SortList> getDeviceSortModelList(std::string) override { co_return SortList{}; }
  QCoro::Task<bool> setDeviceSortModelList(std::string, SortList) override { co_return true; }
  QCoro::Task<bool> updateDevice(std::string, std::string, std::string, std::string) override { co_return true; }
  QCoro::Task<bool> updateDeviceCloud(std::string) override { co_return false; }
  QCoro::Task<bool> dateCompare(std::string, std::string) override { co_return false; }
  bool called(const std::string& call) const;

 protected:
  // Each operation records its call, then answers through heldAnswer(): one coroutine
  // per result type rather than one per operation.
#define DSP_OP(name, Result, failure, params, vparams, args)                       \
  QCoro::Task<Result> do_##name(ModelPtr model MODEL_UNPAREN vparams) override {     \
    (void)record(#name, model MODEL_UNPAREN args);                                 \
    return heldAnswer<Result>(#name, std::move(model));                            \
  }
#define DSP_NOW_MODEL(name) \
  void do_##name(ModelPtr model) override { (void)record(#name, model); }
#define DSP_FREE(name, Result, params)
#include "model/interface/device_setting_operations.def"
#undef DSP_OP
#undef DSP_NOW_MODEL
#undef DSP_FREE

 private:
  bool answerOf(const char* name) const;
  template <typename R>
  R answer(const char* name) const {
    if constexpr (std::is_same_v<R, bool>) {
      return answerOf(name);
    } else {
      return R{};
    }
  }
  QCoro::Task<void> hold(const char* name, const ModelPtr& model);
  // The answer of the operation `name` once its hold (if any) ends.
  template <typename R>
  QCoro::Task<R> heldAnswer(const char* name, ModelPtr model) {
    co_await hold(name, model);
    co_return answer<R>(name);
  }
  template <typename... Args>
  std::string record(const char* name, const ModelPtr& model, const Args&... args) {
    std::string text = std::string(name) + " " + (model ? model->id : std::string("-"));
    (appendArgument(text, args), ...);
    calls.push_back(text);
    return text;
  }
  template <typename T>
  static void appendArgument(std::string& text, const T& value) {
    if constexpr (std::is_integral_v<T>) text += " " + std::to_string(value);
    if constexpr (std::is_same_v<T, std::string>) text += " " + value;
  }
};

}  // namespace model::testing

namespace pages::device_setting_test {

using model::testing::ScriptedSettingProvider;

// A shown dialog of the type (of that object name when given), after pending events.
template <typename T>
T* openDialog(const char* name = nullptr) {
  QApplication::processEvents();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* self = qobject_cast<T*>(top); self && self->isVisible() &&
                                             (!name || self->objectName() == QLatin1String(name)))
      return self;
    for (auto* dialog : top->findChildren<T*>())
      if (dialog->isVisible() && (!name || dialog->objectName() == QLatin1String(name))) return dialog;
  }
  return nullptr;
}
// A left click in the middle of the widget, then its events.
void click(QWidget* widget);

class DeviceSettingTest : public device_manage_test::DeviceManageTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The management page over the models, then the settings page from its route.
  AppDeviceSettingLogic& makeSettings(const std::vector<model::ModelPtr>& listed);
  // Whether the row's holder is shown in the page.
  bool rowShown(SettingRow row) const;
  std::vector<std::string> shownRows() const;

  std::shared_ptr<ScriptedSettingProvider> scripted_ = std::make_shared<ScriptedSettingProvider>();
  AppDeviceSettingLogic* settings_ = nullptr;
  AppDeviceSettingPage* settingsView_ = nullptr;
};

}  // namespace pages::device_setting_test
