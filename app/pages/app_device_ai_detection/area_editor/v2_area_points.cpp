#include "pages/app_device_ai_detection/area_editor/v2_area_points.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages::v2_area {
namespace {

double clamp01(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

// A decimal text as a fraction: not a number reads 0; above 1 it is a percentage.
double coordinateOf(const model::AnchorPoint& anchor, const char* key) {
  const auto found = anchor.find(key);
  if (found == anchor.end()) return 0;
  const std::string& text = found->second;
  double value = 0;
  const char* begin = text.data();
  while (begin != text.data() + text.size() && *begin == ' ') ++begin;
  if (*begin == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || begin == end) return 0;
  if (value > 1) value /= 100;
  return clamp01(value);
}

int percentOf(double fraction) {
  // std::lround rounds halves away from zero.
  return static_cast<int>(std::clamp<long>(std::lround(clamp01(fraction) * 100), 0, 100));
}

std::string sixDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

}  // namespace

Points defaultPolygon() { return {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; }

Points fromAnchors(const std::vector<model::AnchorPoint>& anchors) {
  if (anchors.size() < kMinPoints) return defaultPolygon();
  Points points;
  for (const auto& anchor : anchors) {
    if (points.size() == kMaxPoints) break;
    points.push_back({coordinateOf(anchor, "x"), coordinateOf(anchor, "y")});
  }
  return points;
}

Points storedPoints(const model::DeviceModel* device, Rule rule) {
  if (!device) return defaultPolygon();
  if (rule == Rule::package) {
    const auto& holder = device->areaPackageModel.value();
    return holder ? fromAnchors(holder->aiDetectionPackageAnchor.value()) : defaultPolygon();
  }
  const auto& holder = device->areaNearbyModel.value();
  return holder ? fromAnchors(holder->aiDetectionAreaAnchor.value()) : defaultPolygon();
}

std::string buildParams(const Points& points) {
  std::string text;
  for (size_t i = 0; i < kMaxPoints; ++i) {
    const std::string number = std::to_string(i + 1);
    const int x = i < points.size() ? percentOf(points[i].x) : 0;
    const int y = i < points.size() ? percentOf(points[i].y) : 0;
    if (!text.empty()) text += '&';
    text += "area_x_" + number + "=" + std::to_string(x) + "&area_y_" + number + "=" + std::to_string(y);
  }
  return text;
}

void syncPoints(model::DeviceModel& device, Rule rule, const Points& points) {
  std::vector<model::AnchorPoint> anchors;
  for (const Point& point : points) anchors.push_back({{"x", sixDecimals(point.x)}, {"y", sixDecimals(point.y)}});
  if (rule == Rule::package) {
    auto holder = device.areaPackageModel.value();
    if (!holder) holder = std::make_shared<model::AreaPackageModel>();
    holder->aiDetectionPackageAnchor.assign(std::move(anchors));
    if (device.areaPackageModel.value() == holder) device.areaPackageModel.refresh();
    else device.areaPackageModel.set(holder);
    return;
  }
  auto holder = device.areaNearbyModel.value();
  if (!holder) holder = std::make_shared<model::AreaNearbyModel>();
  holder->aiDetectionAreaAnchor.assign(std::move(anchors));
  if (device.areaNearbyModel.value() == holder) device.areaNearbyModel.refresh();
  else device.areaNearbyModel.set(holder);
}

QCoro::Task<bool> savePoints(std::shared_ptr<model::DeviceModel> device, Rule rule, Points points,
                             core::Rx<bool>& saving) {
  if (!device || points.size() < kMinPoints) {
    widgets::showGetSnackBar(shell::trKey("操作失败，请稍后再试"));
    co_return false;
  }
  if (points.size() > kMaxPoints) points.resize(kMaxPoints);
  for (Point& point : points) point = {clamp01(point.x), clamp01(point.y)};
  const std::string text = buildParams(points);
  saving.set(true);
  bool ok = false;
  try {
    if (auto* provider = core::tryFind<model::IDeviceSettingProvider>()) {
      if (rule == Rule::package) {
        ok = co_await provider->setAIPackageDetectionArea(device, text);
      } else {
        ok = co_await provider->setAIAreaDetectionArea(device, text);
      }
    }
  } catch (const std::exception& error) {
    core::logOperationFailure("v2 area save", error.what());
    ok = false;
  }
  if (ok) {
    syncPoints(*device, rule, points);
    core::launch(core::Toast::toast(nullptr, shell::trKey("设置成功")), "v2 area saved");
  } else {
    widgets::showGetSnackBar(shell::trKey("操作失败，请稍后再试"));
  }
  saving.set(false);
  co_return ok;
}

}  // namespace pages::v2_area
