#include "model/view_model/ai_detect_model_base.h"

#include "model/view_model/main_window_size.h"

namespace model {

namespace {

constexpr double kLandscapeShare = 0.8;

bool landscape(const LogicalSize& size) { return size.width > size.height; }

double portraitHeight(double width) { return (width * 9) / 16; }

}  // namespace

double AIDetectModel::canvasWidth() {
  const LogicalSize size = MainWindowSize::current();
  return landscape(size) ? size.width * kLandscapeShare : size.width;
}

double AIDetectModel::canvasHeight() {
  const LogicalSize size = MainWindowSize::current();
  return landscape(size) ? size.height * kLandscapeShare : portraitHeight(size.width);
}

double AIDetectModel::xTransformToDraw(double x) {
  const LogicalSize size = MainWindowSize::current();
  return landscape(size) ? (x * size.width) * kLandscapeShare : x * size.width;
}

double AIDetectModel::yTransformToDraw(double y) {
  const LogicalSize size = MainWindowSize::current();
  return landscape(size) ? (y * size.height) * kLandscapeShare : ((y * size.width) * 9) / 16;
}

double AIDetectModel::xTransformToServer(double x) { return roundToSixPlaces(x / canvasWidth()); }

double AIDetectModel::yTransformToServer(double y) { return roundToSixPlaces(y / canvasHeight()); }

}  // namespace model
