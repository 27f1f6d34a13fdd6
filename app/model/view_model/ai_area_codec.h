// The three area layouts of the AI rules, between the device's JSON (device space)
// and the area map that the AI detection page draws and edits (drawing space):
//  - polygons: "region" [{"point":[{x,y}...]}] <-> {"0":{"0":{x,y},...},...}
//  - crossing lines: "crosslineArr" [{"point":[end 0, end 1, midpoint, direction
//    point]}] <-> {"0":{"point":{"0":{x,y},"1":{x,y}},"dir":0|1},...}
//  - polygon with an exit edge: "region" [{"point":[...],"exitline":{start_x,
//    start_y,end_x,end_y}}] <-> {"0":{"point":{...},"selectedLine":s},...}
// Each area read keeps the device-space values it came with; an area the page has
// not changed since is written back with those values, whatever the window size is
// now. Only changed (and default) areas are converted from drawing space.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "model/view_model/model_json_writer.h"

namespace model {

enum class AreaLayout { none, polygons, crossingLines, exitEdge };

struct DevicePoint {
  double x = 0.0;
  double y = 0.0;
};

// One area as read: its key, its drawing-space entry as built at reading, and its
// points in device space as received (a crossing line: end points, midpoint,
// direction point).
struct AreaOrigin {
  std::string key;
  OrderedJson drawn;
  std::vector<DevicePoint> points;
};

struct AreaRead {
  OrderedJson areaMap = OrderedJson::object();
  std::vector<AreaOrigin> origins;
};

// Reads the value of the rule's area key (null when the key is missing); an empty
// list gives the default area.
core::Result<AreaRead> readAreas(AreaLayout layout, const Json& list);

// The value of the rule's area key for the device.
core::Result<OrderedJson> writeAreas(AreaLayout layout, const OrderedJson& areaMap,
                                     const std::vector<AreaOrigin>& origins);

// The area map that stands in when the device has none: the whole canvas (one
// polygon, or the vertical middle line with "dir" 1, or the polygon with the exit
// edge from point 2 to point 3).
OrderedJson defaultAreaMap(AreaLayout layout);

// A drawing-space point map {"0":{x,y},...} of device-space points.
OrderedJson drawnPoints(const std::vector<DevicePoint>& points);

}  // namespace model
