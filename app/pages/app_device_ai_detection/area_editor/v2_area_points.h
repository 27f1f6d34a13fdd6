// The one detection polygon of a V2 area-intrusion or V2 package rule: three to six
// corner points as fractions of the picture (0..1, top left 0,0). The camera takes it as
// twelve "area_x_N" / "area_y_N" whole percent fields; the device model keeps it as the
// rule's anchors, decimal texts of fractions.
#pragma once

#include <QCoroTask>
#include <memory>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/view_model/ai_detect_model_v2.h"

namespace model {
class DeviceModel;
}

namespace pages::v2_area {

inline constexpr size_t kMinPoints = 3;
inline constexpr size_t kMaxPoints = 6;

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};
using Points = std::vector<Point>;

// Which rule of the camera the polygon belongs to.
enum class Rule { area, package };

// The whole frame: (0,0), (0,1), (1,1), (1,0).
Points defaultPolygon();

// Anchors to points: a text that is no number reads 0, a value above 1 is a percentage,
// both clamped to 0..1; fewer than three anchors give the default polygon; at most six.
Points fromAnchors(const std::vector<model::AnchorPoint>& anchors);

// The stored polygon of the device's rule (the default without a device or a rule).
Points storedPoints(const model::DeviceModel* device, Rule rule);

// The text the camera takes: points 1..6, x then y, whole percent rounded half away from
// zero, missing points "0".
std::string buildParams(const Points& points);

// Stores a polygon the camera took as the rule's anchors (six decimals), creating the
// rule when there is none, and sets the holder again so that observers redraw.
void syncPoints(model::DeviceModel& device, Rule rule, const Points& points);

// Validates, sends and stores a polygon: "设置成功" when the camera took it, else
// "操作失败，请稍后再试". `saving` is raised for the send and lowered on every path.
QCoro::Task<bool> savePoints(std::shared_ptr<model::DeviceModel> device, Rule rule, Points points,
                             core::Rx<bool>& saving);

}  // namespace pages::v2_area
