#include "device_setting_world.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>

#include "pages/app_device_setting/app_device_setting_config.h"

namespace model::testing {

bool ScriptedSettingProvider::called(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

bool ScriptedSettingProvider::answerOf(const char* name) const {
  const auto found = answers.find(name);
  return found == answers.end() || found->second;
}

QCoro::Task<void> ScriptedSettingProvider::hold(const char* name, const ModelPtr& model) {
  const auto found = delays.find(std::string(name) + " " + (model ? model->id : std::string("-")));
  if (found != delays.end()) co_await core::sleepFor(found->second);
}

}  // namespace model::testing

namespace pages::device_setting_test {

void DeviceSettingTest::SetUp() {
  DeviceManageTest::SetUp();
  locator_->put<model::IDeviceSettingProvider>(scripted_);
}

void DeviceSettingTest::TearDown() {
  AppDeviceSettingConfig::dispose();
  DeviceManageTest::TearDown();
}

AppDeviceSettingLogic& DeviceSettingTest::makeSettings(const std::vector<model::ModelPtr>& listed) {
  makePage(listed);
  settingsView_ = qobject_cast<AppDeviceSettingPage*>(AppDeviceSettingConfig::getWidget());
  EXPECT_TRUE(settingsView_);
  settings_ = locator_->tryFind<AppDeviceSettingLogic>();
  EXPECT_TRUE(settings_);
  settingsView_->build();
  // The page's own window: snack messages and toasts show over it.
  settingsView_->resize(1000, 1400);
  settingsView_->show();
  QApplication::setActiveWindow(settingsView_);
  return *settings_;
}

bool DeviceSettingTest::rowShown(SettingRow row) const {
  QWidget* holder = settingsView_->row(row);
  return holder && !holder->isHidden();
}

std::vector<std::string> DeviceSettingTest::shownRows() const {
  std::vector<std::string> names;
  for (const SettingRowRule& rule : settingRows())
    if (rowShown(rule.row)) names.emplace_back(rule.objectName);
  return names;
}

}  // namespace pages::device_setting_test

namespace pages::device_setting_test {

void click(QWidget* widget) {
  ASSERT_TRUE(widget);
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  QApplication::processEvents();
}

}  // namespace pages::device_setting_test
