// Geometry between device and drawing space and the three area codecs.
#include "model/view_model/ai_area_codec.h"

#include <gtest/gtest.h>

#include "model/view_model/ai_detect_model_base.h"
#include "model/view_model/main_window_size.h"

namespace model {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// Turns both outcomes into text, so a failed write shows its message in the comparison instead of
// stopping the test. The origins go along with the map because unedited areas are written from
// them. Use it only where the coordinates stay finite: the compact writer's result is taken
// without a check.
std::string written(AreaLayout layout, const AreaRead& read) {
  const auto areas = writeAreas(layout, read.areaMap, read.origins);
  return areas ? *writeCompactJson(*areas.value).value : "error: " + areas.errorMessage;
}

// The window size is process-wide state read at each transform, so nothing may cache a canvas. A
// test that depends on geometry has to set the size first, or it inherits the one left by the test
// before.
TEST(AiGeometry, TransformsFollowTheWindowAtEveryCall) {
  MainWindowSize::set(1280, 720);  // landscape: canvas 1024 x 576
  EXPECT_EQ(AIDetectModel::xTransformToDraw(0.5), 512.0);
  EXPECT_EQ(AIDetectModel::yTransformToDraw(0.5), 288.0);
  EXPECT_EQ(AIDetectModel::xTransformToServer(512.0), 0.5);
  EXPECT_EQ(AIDetectModel::yTransformToServer(288.0), 0.5);
  // 100 / 1024 is 0.09765625; values going to the device are rounded to six decimal places.
  EXPECT_EQ(AIDetectModel::xTransformToServer(100.0), 0.097656);

  // In portrait the canvas takes the full window width and 9/16 of it as height: 800 * 9 / 16 =
  // 450. The window's own height plays no part.
  MainWindowSize::set(800, 800);  // square counts as portrait: canvas 800 x 450
  EXPECT_EQ(AIDetectModel::xTransformToDraw(1), 800.0);
  EXPECT_EQ(AIDetectModel::yTransformToDraw(1), 450.0);

  // Here the size comes from a callable rather than stored numbers: 400 * 9 / 16 = 225, although
  // the window is 900 high.
  MainWindowSize::install([] { return LogicalSize{400, 900}; });  // portrait, from the window
  EXPECT_EQ(AIDetectModel::yTransformToDraw(1), 225.0);
  EXPECT_EQ(AIDetectModel::canvasWidth(), 400.0);
}

TEST(AiAreaCodec, DefaultAreaIsTheWholeCanvasInBothOrientations) {
  const char* whole = R"([{"point":[{"x":0.0,"y":0.0},{"x":0.0,"y":1.0},{"x":1.0,"y":1.0},{"x":1.0,"y":0.0}]}])";
  for (const LogicalSize size : {LogicalSize{800, 800}, LogicalSize{1280, 720}, LogicalSize{720, 1280}}) {
    MainWindowSize::set(size.width, size.height);
    // A null list and an empty list both mean that no area is configured, and both give the
    // default polygon.
    for (const char* empty : {"null", "[]"}) {
      const auto read = readAreas(AreaLayout::polygons, parse(empty));
      ASSERT_TRUE(read.ok());
      EXPECT_EQ(written(AreaLayout::polygons, *read.value), whole) << size.width << "x" << size.height;
    }
    const auto line = readAreas(AreaLayout::crossingLines, Json());
    EXPECT_EQ(line.value->areaMap["0"]["dir"], 1);
    // Only the two line ends are compared. The direction point lies 50 drawing units from the
    // midpoint, so its device value depends on the canvas: 450 / 800 = 0.5625, but 562 / 1024 is
    // about 0.5488.
    EXPECT_EQ(written(AreaLayout::crossingLines, *line.value).substr(0, 43),
              R"([{"point":[{"x":0.5,"y":0.0},{"x":0.5,"y":1)");
    // Edge 2 runs from corner 2 to corner 3, which is x = 1 from y = 1 to y = 0 in device values.
    const auto exit = readAreas(AreaLayout::exitEdge, Json());
    EXPECT_EQ(exit.value->areaMap["0"]["selectedLine"], 2);
  }
  MainWindowSize::set(800, 800);
  EXPECT_EQ(defaultAreaMap(AreaLayout::polygons).dump(),
            R"({"0":{"0":{"x":0.0,"y":0.0},"1":{"x":0.0,"y":450.0},"2":{"x":800.0,"y":450.0},"3":{"x":800.0,"y":0.0}}})");
}

TEST(AiAreaCodec, PolygonsReadIntegersAndIgnoreOtherKeysAndKeepEmptyAreas) {
  MainWindowSize::set(800, 800);
  // The second area has a point list without points. It must stay an empty area and not be
  // replaced by the default, which applies only when the whole list is missing or empty.
  const auto read = readAreas(AreaLayout::polygons, parse(R"([{"point":[{"x":1,"y":0,"z":"?"},{"x":0.5,"y":1}]},{"point":[]}])"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value->areaMap.dump(), R"({"0":{"0":{"x":800.0,"y":0.0},"1":{"x":400.0,"y":450.0}},"1":{}})");
  EXPECT_EQ(written(AreaLayout::polygons, *read.value), R"([{"point":[{"x":1.0,"y":0.0},{"x":0.5,"y":1.0}]},{"point":[]}])");
}

TEST(AiAreaCodec, UneditedAreasKeepTheirDeviceValuesEditedOnesAreConverted) {
  MainWindowSize::set(1280, 720);
  // Seven decimals are deliberate here: a conversion would round 0.1234567 to 0.123457, so finding
  // it unchanged in the output proves that the device value was copied.
  auto read = readAreas(AreaLayout::polygons, parse(R"([{"point":[{"x":0.1234567,"y":0.3}]},{"point":[{"x":0.2,"y":0.4}]}])"));
  ASSERT_TRUE(read.ok());
  MainWindowSize::set(1920, 1080);
  EXPECT_EQ(written(AreaLayout::polygons, *read.value), R"([{"point":[{"x":0.1234567,"y":0.3}]},{"point":[{"x":0.2,"y":0.4}]}])");
  // The page moves a point of area 1; only that area is converted.
  MainWindowSize::set(1280, 720);
  // Edits are in drawing units of the window at write time, hence the return to 1280 x 720 first:
  // 512 / 1024 = 0.5. The untouched y of the same point is converted too, 230.4 / 576 = 0.4.
  read.value->areaMap["1"]["0"]["x"] = 512.0;
  EXPECT_EQ(written(AreaLayout::polygons, *read.value), R"([{"point":[{"x":0.1234567,"y":0.3}]},{"point":[{"x":0.5,"y":0.4}]}])");
}

TEST(AiAreaCodec, CrossingLineDirectionPointsAndTheirReadingBack) {
  MainWindowSize::set(800, 800);  // canvas 800 x 450
  // The expected direction point is the midpoint plus or minus 50 units along the normal (dy, -dx)
  // / length, plus for dir 1. For (100,0) to (100,200) the normal is (1,0), so dir 1 gives
  // (150,100) and dir 0 gives (50,100). Swapping the two ends would therefore reverse the
  // direction.
  const struct {
    double x0, y0, x1, y1;
    int dir;
    double cx, cy;
  } cases[] = {{100, 0, 100, 200, 1, 150, 100},
               {100, 0, 100, 200, 0, 50, 100},
               {0, 100, 200, 100, 1, 100, 50},
               {0, 100, 200, 100, 0, 100, 150}};
  for (const auto& c : cases) {
    const OrderedJson map{{"0", {{"point", {{"0", {{"x", c.x0}, {"y", c.y0}}}, {"1", {{"x", c.x1}, {"y", c.y1}}}}}, {"dir", c.dir}}}};
    const auto list = writeAreas(AreaLayout::crossingLines, map, {});
    ASSERT_TRUE(list.ok()) << list.errorMessage;
    const OrderedJson& points = (*list.value)[0]["point"];
    ASSERT_EQ(points.size(), 4u);
    // The device format has no direction field; the side on which the fourth point lies is the
    // sole carrier of it, and reading back recovers dir from that side.
    EXPECT_FALSE((*list.value)[0].contains("dir"));
    EXPECT_EQ(points[2]["x"], AIDetectModel::xTransformToServer((c.x0 + c.x1) / 2));
    EXPECT_EQ(points[3]["x"], AIDetectModel::xTransformToServer(c.cx)) << c.dir;
    EXPECT_EQ(points[3]["y"], AIDetectModel::yTransformToServer(c.cy)) << c.dir;
    const auto back = readAreas(AreaLayout::crossingLines, Json::parse(list.value->dump()));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value->areaMap["0"]["dir"], c.dir);
  }
}

TEST(AiAreaCodec, CrossingLineMidpointIsNotReadAndStandsInWhenMalformed) {
  MainWindowSize::set(800, 800);
  // The third entry may be anything and entries after the fourth are ignored. The fourth lies at y
  // = 0.9, on the positive y side of a line running along x, which is the dir 0 side.
  const auto read = readAreas(AreaLayout::crossingLines,
                              parse(R"([{"point":[{"x":0,"y":0},{"x":1,"y":0},"mid",{"x":0.5,"y":0.9},{"x":"extra"}]}])"));
  ASSERT_TRUE(read.ok()) << read.errorMessage;
  EXPECT_EQ(read.value->areaMap["0"]["dir"], 0);
  // The midpoint is computed anew as (0.5, 0), while the direction point keeps its device value of
  // 0.9; a converted one would be 50 / 450 = 0.111111.
  EXPECT_EQ(written(AreaLayout::crossingLines, *read.value),
            R"([{"point":[{"x":0.0,"y":0.0},{"x":1.0,"y":0.0},{"x":0.5,"y":0.0},{"x":0.5,"y":0.9}]}])");
  // The fourth point must be complete, since the direction cannot be derived without its x.
  EXPECT_FALSE(readAreas(AreaLayout::crossingLines, parse(R"([{"point":[{"x":0,"y":0},{"x":1,"y":0},{"x":0.5,"y":0},{"y":1}]}])")).ok());
}

TEST(AiAreaCodec, ExitEdgeWritesItsEdgeAndReadsTheFirstMatchingStart) {
  MainWindowSize::set(800, 800);
  const OrderedJson corners{{"0", {{"x", 0.0}, {"y", 0.0}}},
                            {"1", {{"x", 0.0}, {"y", 450.0}}},
                            {"2", {{"x", 800.0}, {"y", 450.0}}},
                            {"3", {{"x", 800.0}, {"y", 0.0}}}};
  // An index outside 0 to 3 writes the same edge as 3, from corner 3 back to corner 0, so 7 and -1
  // read back as 3.
  for (const int selected : {3, 7, -1}) {
    const auto list = writeAreas(AreaLayout::exitEdge, OrderedJson{{"0", {{"point", corners}, {"selectedLine", selected}}}}, {});
    ASSERT_TRUE(list.ok());
    EXPECT_EQ((*list.value)[0]["exitline"].dump(), R"({"start_x":1.0,"start_y":0.0,"end_x":0.0,"end_y":0.0})");
    const auto back = readAreas(AreaLayout::exitEdge, Json::parse(list.value->dump()));
    EXPECT_EQ(back.value->areaMap["0"]["selectedLine"], 3) << selected;
  }
  const auto edge = writeAreas(AreaLayout::exitEdge, OrderedJson{{"0", {{"point", corners}, {"selectedLine", 1}}}}, {});
  EXPECT_EQ((*edge.value)[0]["exitline"].dump(), R"({"start_x":0.0,"start_y":1.0,"end_x":1.0,"end_y":1.0})");

  // Corners 1 and 3 coincide on purpose, so a start at (0.5, 0.5) matches twice and the lower
  // index wins. The exit lines below give no end: the start alone selects the edge, and a start
  // that matches no corner falls back to edge 0.
  const char* points = R"("point":[{"x":0,"y":0},{"x":0.5,"y":0.5},{"x":1,"y":1},{"x":0.5,"y":0.5}])";
  const auto unmatched = readAreas(AreaLayout::exitEdge, Json::parse(std::string("[{") + points + R"(,"exitline":{"start_x":0.3,"start_y":0}}])"));
  EXPECT_EQ(unmatched.value->areaMap["0"]["selectedLine"], 0);
  const auto twice = readAreas(AreaLayout::exitEdge, Json::parse(std::string("[{") + points + R"(,"exitline":{"start_x":0.5,"start_y":0.5}}])"));
  EXPECT_EQ(twice.value->areaMap["0"]["selectedLine"], 1);
  const auto wholeNumber = readAreas(AreaLayout::exitEdge, Json::parse(std::string("[{") + points + R"(,"exitline":{"start_x":1.0,"start_y":1}}])"));
  EXPECT_EQ(wholeNumber.value->areaMap["0"]["selectedLine"], 2);
}

TEST(AiAreaCodec, MalformedAreasAreErrors) {
  MainWindowSize::set(800, 800);
  const struct {
    AreaLayout layout;
    const char* list;
  } cases[] = {
      {AreaLayout::polygons, R"({"point":[]})"},
      {AreaLayout::polygons, R"([{"points":[]}])"},
      {AreaLayout::polygons, R"([7])"},
      {AreaLayout::polygons, R"([{"point":{"x":1,"y":1}}])"},
      {AreaLayout::polygons, R"([{"point":[{"x":1}]}])"},
      {AreaLayout::polygons, R"([{"point":[{"x":"1","y":1}]}])"},
      {AreaLayout::polygons, R"([{"point":[[1,1]]}])"},
      {AreaLayout::crossingLines, R"("line")"},
      {AreaLayout::crossingLines, R"([{"point":[{"x":0,"y":0},{"x":1,"y":1},{"x":0.5,"y":0.5}]}])"},
      {AreaLayout::exitEdge, R"([{"point":[{"x":0,"y":0}]}])"},
      {AreaLayout::exitEdge, R"([{"point":[{"x":0,"y":0}],"exitline":[0,0]}])"},
  };
  for (const auto& c : cases) EXPECT_FALSE(readAreas(c.layout, parse(c.list)).ok()) << c.list;
  // With no points there is no edge to choose, so the missing exit line is accepted; the table
  // above refuses it as soon as the area has a point.
  EXPECT_TRUE(readAreas(AreaLayout::exitEdge, parse(R"([{"point":[]}])")).ok());
}

TEST(AiAreaCodec, UnwritableAreasAreErrors) {
  MainWindowSize::set(800, 800);
  const OrderedJson three{{"0", {{"x", 0.0}, {"y", 0.0}}}, {"1", {{"x", 1.0}, {"y", 1.0}}}, {"2", {{"x", 2.0}, {"y", 2.0}}}};
  // An edge needs both of its corners. With points 0 to 2, edge 3 lacks its start and edge 2 its
  // end, while edge 1 joins points 1 and 2 and can be written.
  EXPECT_FALSE(writeAreas(AreaLayout::exitEdge, OrderedJson{{"0", {{"point", three}, {"selectedLine", 3}}}}, {}).ok());
  EXPECT_FALSE(writeAreas(AreaLayout::exitEdge, OrderedJson{{"0", {{"point", three}, {"selectedLine", 2}}}}, {}).ok());
  EXPECT_TRUE(writeAreas(AreaLayout::exitEdge, OrderedJson{{"0", {{"point", three}, {"selectedLine", 1}}}}, {}).ok());
  const OrderedJson oneEnd{{"0", {{"point", {{"0", {{"x", 1.0}, {"y", 1.0}}}}}, {"dir", 1}}}};
  EXPECT_FALSE(writeAreas(AreaLayout::crossingLines, oneEnd, {}).ok());

  // Coinciding ends: no normal, the direction point is not a number.
  const OrderedJson point{{"x", 10.0}, {"y", 10.0}};
  const auto same = writeAreas(AreaLayout::crossingLines, OrderedJson{{"0", {{"point", {{"0", point}, {"1", point}}}, {"dir", 1}}}}, {});
  ASSERT_TRUE(same.ok());
  // The area writer itself succeeds; the non-finite number is caught only when the text is made,
  // so callers must check both results.
  EXPECT_FALSE(writeCompactJson(*same.value).ok());

  // A window of zero width: the default area cannot be converted.
  MainWindowSize::set(0, 0);
  const auto read = readAreas(AreaLayout::polygons, Json());
  // The default corners are all 0 here and 0 / 0 is not a number, which again surfaces in the text
  // step and not in this one.
  const auto list = writeAreas(AreaLayout::polygons, read.value->areaMap, read.value->origins);
  ASSERT_TRUE(list.ok());
  EXPECT_FALSE(writeCompactJson(*list.value).ok());
}

}  // namespace
}  // namespace model
