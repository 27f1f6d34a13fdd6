// Shared pieces of the view tests: device models and entries, a theme controller in
// light or dark mode, and screenshots into the test output folder.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>
#include <memory>
#include <string>

#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "shell/brand/app_theme_controller.h"
#include "widget_grab.h"

namespace widgets::views_test {

inline std::shared_ptr<model::DeviceModel> makeModel(const std::string& id, const std::string& name = {}) {
  auto model = std::make_shared<model::DeviceModel>(id, nullptr);
  model->name.set(name.empty() ? id : name);
  return model;
}

inline std::shared_ptr<model::DeviceDesktop> makeEntry(const std::shared_ptr<model::DeviceModel>& model) {
  return std::make_shared<model::DeviceDesktop>(model);
}

inline void setOnline(model::DeviceModel& model) { model.connectState.set(model::DeviceConnectState::connected); }

// Registers a theme controller in the global locator (the test's locator guard removes
// it) and applies the mode.
inline shell::AppThemeController& useTheme(shell::AppThemeMode mode) {
  auto& controller =
      core::Locator::global().put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
  (void)controller.setThemeMode(mode);
  return controller;
}

// Shows the widget at `size`, lets it lay out, and writes "<name>.png".
inline void shoot(QWidget& widget, const QSize& size, const char* name) {
  widget.resize(size);
  widget.show();
  QCoreApplication::processEvents();
  const QString path = testsupport::grabWidgetPng(&widget, QString::fromLatin1(name));
  EXPECT_TRUE(!path.isEmpty() && QFile::exists(path)) << name;
}

}  // namespace widgets::views_test
