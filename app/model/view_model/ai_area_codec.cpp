#include "model/view_model/ai_area_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "model/view_model/ai_detect_model_base.h"

namespace model {

namespace {

constexpr int kDefaultExitEdge = 2;
constexpr double kDirectionDistance = 50.0;  // drawing units from the line's midpoint
constexpr std::size_t kCrossingLinePoints = 4;
constexpr std::size_t kLineMidpoint = 2;
constexpr std::size_t kExitEdgeCorners = 4;

// A point object of the device; integers are widened, other keys ignored.
std::optional<DevicePoint> devicePoint(const Json& point) {
  if (!point.is_object()) return std::nullopt;
  const auto x = point.find("x");
  const auto y = point.find("y");
  if (x == point.end() || y == point.end() || !x->is_number() || !y->is_number()) return std::nullopt;
  return DevicePoint{x->get<double>(), y->get<double>()};
}

OrderedJson drawPoint(double x, double y) { return OrderedJson{{"x", x}, {"y", y}}; }

OrderedJson drawPoint(const DevicePoint& point) {
  return drawPoint(AIDetectModel::xTransformToDraw(point.x), AIDetectModel::yTransformToDraw(point.y));
}

OrderedJson serverPoint(const DevicePoint& point) { return OrderedJson{{"x", point.x}, {"y", point.y}}; }

// The "point" list of an area or line. Every point is read, except a crossing
// line's midpoint (index 2), which is only kept: as received when it is a point,
// else the midpoint of the ends; points after the fourth are left out.
core::Result<std::vector<DevicePoint>> devicePoints(const Json& area, AreaLayout layout) {
  using R = core::Result<std::vector<DevicePoint>>;
  const Json* list = core::json::member(area, "point");
  if (list == nullptr || !list->is_array()) return codecFailure<std::vector<DevicePoint>>("an area has no \"point\" list");
  const bool line = layout == AreaLayout::crossingLines;
  if (line && list->size() < kCrossingLinePoints) return codecFailure<std::vector<DevicePoint>>("a crossing line has fewer than four points");
  const std::size_t count = line ? kCrossingLinePoints : list->size();
  std::vector<DevicePoint> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto point = devicePoint((*list)[i]);
    if (line && i == kLineMidpoint) {
      points.push_back(point.value_or(DevicePoint{}));
      continue;
    }
    if (!point) return codecFailure<std::vector<DevicePoint>>("a point is not an object with numeric \"x\" and \"y\"");
    points.push_back(*point);
  }
  if (line && !devicePoint((*list)[kLineMidpoint])) {
    points[kLineMidpoint] = {(points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2};
  }
  return R::success(std::move(points));
}

// A drawing-space point map in its order, converted to device space.
core::Result<std::vector<DevicePoint>> serverPoints(const OrderedJson& pointMap) {
  using R = core::Result<std::vector<DevicePoint>>;
  if (!pointMap.is_object()) return codecFailure<std::vector<DevicePoint>>("an area's points are not a map");
  std::vector<DevicePoint> points;
  points.reserve(pointMap.size());
  for (const auto& [key, point] : pointMap.items()) {
    const auto x = point.is_object() ? point.find("x") : point.end();
    const auto y = point.is_object() ? point.find("y") : point.end();
    if (x == point.end() || y == point.end() || !x->is_number() || !y->is_number()) {
      return codecFailure<std::vector<DevicePoint>>("area point " + key + " has no numeric \"x\" and \"y\"");
    }
    points.push_back({AIDetectModel::xTransformToServer(x->get<double>()),
                      AIDetectModel::yTransformToServer(y->get<double>())});
  }
  return R::success(std::move(points));
}

OrderedJson pointList(const std::vector<DevicePoint>& points) {
  OrderedJson list = OrderedJson::array();
  for (const DevicePoint& point : points) list.push_back(serverPoint(point));
  return list;
}

// 1 when the direction point lies right of the midpoint (or level with it and not
// below), 0 otherwise; drawing space.
int directionOf(const DevicePoint& end0, const DevicePoint& end1, const DevicePoint& direction) {
  const double mx = (end0.x + end1.x) / 2;
  const double my = (end0.y + end1.y) / 2;
  if (direction.x > mx) return 1;
  if (direction.x < mx) return 0;
  return direction.y > my ? 0 : 1;
}

DevicePoint drawn(const DevicePoint& point) {
  return {AIDetectModel::xTransformToDraw(point.x), AIDetectModel::yTransformToDraw(point.y)};
}

// The midpoint and the direction point 50 drawing units off it along the normal.
std::pair<DevicePoint, DevicePoint> directionPoints(const DevicePoint& p0, const DevicePoint& p1, int64_t dir) {
  const DevicePoint mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  const double dx = p0.x - p1.x;
  const double dy = p0.y - p1.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  const DevicePoint c1{mid.x - dy / length * kDirectionDistance, mid.y + dx / length * kDirectionDistance};
  const DevicePoint c2{mid.x + dy / length * kDirectionDistance, mid.y - dx / length * kDirectionDistance};
  if (dir >= 1) {
    if (c1.x != c2.x) return {mid, c1.x > c2.x ? c1 : c2};
    return {mid, c2.y < c1.y ? c2 : c1};
  }
  if (c1.x != c2.x) return {mid, c1.x < c2.x ? c1 : c2};
  return {mid, c1.y > c2.y ? c1 : c2};
}

DevicePoint toServer(const DevicePoint& point) {
  return {AIDetectModel::xTransformToServer(point.x), AIDetectModel::yTransformToServer(point.y)};
}

// The first point whose received coordinates equal the exit line's start; 0 when none.
int exitEdgeStart(const std::vector<DevicePoint>& points, const Json& exitline) {
  const Json* startX = core::json::member(exitline, "start_x");
  const Json* startY = core::json::member(exitline, "start_y");
  if (startX == nullptr || startY == nullptr || !startX->is_number() || !startY->is_number()) return 0;
  const double x = startX->get<double>();
  const double y = startY->get<double>();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].x == x && points[i].y == y) return static_cast<int>(i);
  }
  return 0;
}

core::Result<> readEntry(AreaLayout layout, const Json& item, const std::string& key, AreaRead& read) {
  auto points = devicePoints(item, layout);
  if (!points) return core::Result<>::failure(kModelCodecError, points.errorMessage);
  OrderedJson entry;
  switch (layout) {
    case AreaLayout::polygons:
      entry = drawnPoints(*points.value);
      break;
    case AreaLayout::crossingLines: {
      const auto& p = *points.value;
      entry = OrderedJson{{"point", OrderedJson{{"0", drawPoint(p[0])}, {"1", drawPoint(p[1])}}},
                          {"dir", directionOf(drawn(p[0]), drawn(p[1]), drawn(p[3]))}};
      break;
    }
    case AreaLayout::exitEdge: {
      const Json* exitline = core::json::member(item, "exitline");
      if (!points.value->empty() && (exitline == nullptr || !exitline->is_object())) {
        return core::Result<>::failure(kModelCodecError, "an exit-edge area has no \"exitline\" object");
      }
      const int selected = exitline == nullptr ? 0 : exitEdgeStart(*points.value, *exitline);
      entry = OrderedJson{{"point", drawnPoints(*points.value)}, {"selectedLine", selected}};
      break;
    }
    case AreaLayout::none:
      break;
  }
  read.areaMap[key] = entry;
  read.origins.push_back({key, entry, std::move(*points.value)});
  return core::Result<>::success();
}

// The origin of the area `key` when that area is as it was read. Origins are kept
// in reading order under the keys "0", "1", ...
const AreaOrigin* unchangedOrigin(const std::string& key, const OrderedJson& entry,
                                  const std::vector<AreaOrigin>& origins) {
  std::size_t index = 0;
  const auto parsed = std::from_chars(key.data(), key.data() + key.size(), index);
  if (parsed.ec != std::errc{} || parsed.ptr != key.data() + key.size() || index >= origins.size()) return nullptr;
  const AreaOrigin& origin = origins[index];
  return origin.key == key && origin.drawn == entry ? &origin : nullptr;
}

// The device-space points of one entry: as received when the entry is unchanged,
// else converted from drawing space (a crossing line gets its midpoint and
// direction point here).
core::Result<std::vector<DevicePoint>> entryPoints(AreaLayout layout, const std::string& key, const OrderedJson& entry,
                                                   const std::vector<AreaOrigin>& origins) {
  using R = core::Result<std::vector<DevicePoint>>;
  if (const AreaOrigin* origin = unchangedOrigin(key, entry, origins)) return R::success(origin->points);
  if (layout == AreaLayout::polygons) return serverPoints(entry);
  const OrderedJson* pointMap = entry.is_object() && entry.contains("point") ? &entry["point"] : nullptr;
  if (pointMap == nullptr) return codecFailure<std::vector<DevicePoint>>("area " + key + " has no points");
  if (layout == AreaLayout::exitEdge) return serverPoints(*pointMap);
  // Crossing line: end points in drawing space first.
  if (!pointMap->is_object() || pointMap->size() < 2) return codecFailure<std::vector<DevicePoint>>("a crossing line lacks an end point");
  const auto dir = entry.find("dir");
  if (dir == entry.end() || !dir->is_number_integer()) return codecFailure<std::vector<DevicePoint>>("a crossing line has no integer \"dir\"");
  std::vector<DevicePoint> ends;
  for (const auto& [pointKey, point] : pointMap->items()) {
    const auto x = point.is_object() ? point.find("x") : point.end();
    const auto y = point.is_object() ? point.find("y") : point.end();
    if (x == point.end() || y == point.end() || !x->is_number() || !y->is_number()) {
      return codecFailure<std::vector<DevicePoint>>("a crossing line lacks an end point");
    }
    ends.push_back({x->get<double>(), y->get<double>()});
    if (ends.size() == 2) break;
  }
  const auto [mid, direction] = directionPoints(ends[0], ends[1], dir->get<int64_t>());
  return R::success({toServer(ends[0]), toServer(ends[1]), toServer(mid), toServer(direction)});
}

core::Result<OrderedJson> writeEntry(AreaLayout layout, const std::string& key, const OrderedJson& entry,
                                     const std::vector<AreaOrigin>& origins) {
  auto points = entryPoints(layout, key, entry, origins);
  if (!points) return codecFailure<OrderedJson>(points.errorMessage);
  const auto& list = *points.value;
  OrderedJson area{{"point", pointList(list)}};
  if (layout != AreaLayout::exitEdge) return core::Result<OrderedJson>::success(std::move(area));
  const auto selected = entry.find("selectedLine");
  if (selected == entry.end() || !selected->is_number_integer()) return codecFailure<OrderedJson>("an exit-edge area has no integer \"selectedLine\"");
  const int64_t s = selected->get<int64_t>();
  const bool inside = s >= 0 && s <= 2;
  const std::size_t start = inside ? static_cast<std::size_t>(s) : kExitEdgeCorners - 1;
  const std::size_t end = inside ? start + 1 : 0;
  if (list.size() < std::max(start, end) + 1) return codecFailure<OrderedJson>("an exit-edge area has too few points for its edge");
  area["exitline"] = OrderedJson{{"start_x", list[start].x}, {"start_y", list[start].y},
                                 {"end_x", list[end].x},     {"end_y", list[end].y}};
  return core::Result<OrderedJson>::success(std::move(area));
}

}  // namespace

OrderedJson drawnPoints(const std::vector<DevicePoint>& points) {
  OrderedJson map = OrderedJson::object();
  for (std::size_t j = 0; j < points.size(); ++j) map[std::to_string(j)] = drawPoint(points[j]);
  return map;
}

OrderedJson defaultAreaMap(AreaLayout layout) {
  const double width = AIDetectModel::canvasWidth();
  const double height = AIDetectModel::canvasHeight();
  const OrderedJson corners{{"0", drawPoint(0, 0)},
                            {"1", drawPoint(0, height)},
                            {"2", drawPoint(width, height)},
                            {"3", drawPoint(width, 0)}};
  switch (layout) {
    case AreaLayout::polygons:
      return OrderedJson{{"0", corners}};
    case AreaLayout::crossingLines:
      return OrderedJson{
          {"0", {{"point", {{"0", drawPoint(width / 2, 0)}, {"1", drawPoint(width / 2, height)}}}, {"dir", 1}}}};
    case AreaLayout::exitEdge:
      return OrderedJson{{"0", {{"point", corners}, {"selectedLine", kDefaultExitEdge}}}};
    case AreaLayout::none:
      break;
  }
  return OrderedJson::object();
}

core::Result<AreaRead> readAreas(AreaLayout layout, const Json& list) {
  if (!list.is_null() && !list.is_array()) return codecFailure<AreaRead>("the area list is not a list");
  AreaRead read;
  if (list.is_array()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto entry = readEntry(layout, list[i], std::to_string(i), read);
      if (!entry) return codecFailure<AreaRead>(entry.errorMessage);
    }
  }
  if (read.areaMap.empty()) read.areaMap = defaultAreaMap(layout);
  return core::Result<AreaRead>::success(std::move(read));
}

core::Result<OrderedJson> writeAreas(AreaLayout layout, const OrderedJson& areaMap,
                                     const std::vector<AreaOrigin>& origins) {
  OrderedJson list = OrderedJson::array();
  if (!areaMap.is_object()) return codecFailure<OrderedJson>("the area map is not a map");
  for (const auto& [key, entry] : areaMap.items()) {
    auto area = writeEntry(layout, key, entry, origins);
    if (!area) return area;
    list.push_back(std::move(*area.value));
  }
  return core::Result<OrderedJson>::success(std::move(list));
}

}  // namespace model
