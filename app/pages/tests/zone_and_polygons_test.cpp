// The region dialog's search, letter jumps and list reader, and the polygon scene's
// generation, motion, wrap, collisions and resizing (seeded).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pages/login/app_login_page.h"
#include "pages/login/widgets/polygon_scene.h"
#include "pages/zone/app_zone_logic.h"
#include "pages/zone/country_dialog.h"
#include "pages/zone/phone_country_code_entity.h"

namespace pages {
namespace zone_polygons_test {

using nlohmann::json;

// The two-letter code goes into city_code, the field a click in the dialog hands back; code holds
// the numeric one.
json entry(const char* name, const char* code, const char* alpha2) {
  return json{{"code", code}, {"name", name}, {"id", 1}, {"groupCode", "X"}, {"city_code", alpha2}, {"phonecode", "1"}};
}

// Three groups of 3, 2 and 2 entries, with lower-case names so that the upper-casing of the index
// letters shows. The offsets expected below depend on these counts, so adding an entry shifts
// them.
std::string regionList() {
  return json{{"code", 200},
              {"message", "ok"},
              {"data",
               {{{"name", "a"},
                 {"listData", {entry("Aland", "248", "AX"), entry("Albania", "008", "AL"), entry("Andorra", "020", "AD")}}},
                {{"name", "b"}, {"listData", {entry("Bach", "999", "BQ"), entry("Belgium", "056", "BE")}}},
                {{"name", "c"}, {"listData", {entry("Chad", "148", "TD"), json{{"code", "1"}}}}}}}}
      .dump();
}

TEST(AppZoneLogic, SearchAndLetterJumps) {
  AppZoneLogic logic;
  // The groups as received (no English regrouping), an entry without a name among them.
  const auto entity = PhoneCountryCodeEntity::fromText(regionList());
  ASSERT_TRUE(entity && entity->data);
  logic.setRegionGroups(*entity->data);
  EXPECT_EQ(logic.state().letters.value(), (std::vector<QString>{"A", "B", "C"}));
  struct Case {
    const char* text;
    std::optional<int> offset;
  };
  // An offset is groups before * 46 + entries in those groups * 45 + place in its own group * 45 +
  // 50. Belgium is the second entry of the second group, after three entries: 46 + 135 + 45 + 50 =
  // 276.
  const Case cases[] = {
      {"bel", 1 * 46 + 3 * 45 + 1 * 45 + 50},  // 276
      {"BEL", 276},
      {"ch", 2 * 46 + 5 * 45 + 0 + 50},  // Chad's prefix beats Bach's earlier "ch"
      {"ndo", 0 * 46 + 0 + 2 * 45 + 50},  // a contains match
      {"zz", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    logic.state().content.set(QString::fromUtf8(c.text));
    EXPECT_EQ(logic.firstMatchOffset(), c.offset) << c.text;
  }
  EXPECT_EQ(logic.letterOffset(1), 183);
  EXPECT_EQ(logic.letterOffset(0), 0);
  EXPECT_FALSE(logic.letterOffset(3));
  // A drag far above or below the letters stays on the first or last group.
  EXPECT_EQ(logic.dragIndex(-500, 69, 1000), 0);
  // Three letters in 69 pixels give cells of 23; (5000 + 34 - 500 - 40) / 23 = 195, which is
  // clamped to 2.
  EXPECT_EQ(logic.dragIndex(5000, 69, 1000), 2);
  // 2 / 3 is 0 in whole numbers, and a cell of 0 would be a division by zero, so there is no
  // index.
  EXPECT_FALSE(logic.dragIndex(500, 2, 1000)) << "a column shorter than its letters";
  EXPECT_TRUE(CountryDialog::indexOnTheLeft("ar", "en"));
  // Persian as the device language is enough, whatever the UI language is.
  EXPECT_TRUE(CountryDialog::indexOnTheLeft("en", "fa"));
  EXPECT_FALSE(CountryDialog::indexOnTheLeft("en", "en"));
}

TEST(PhoneCountryCodeEntity, ReadsWhatItCanAndRefusesTheRest) {
  // The list mixes good and bad items: the number 1 among the groups and the string "y" among the
  // entries are dropped, while group B stays although it has no listData.
  const auto read = PhoneCountryCodeEntity::fromText(
      R"({"code":200,"data":[1,{"name":"A","listData":[{"name":"Aland","id":"x"},"y"]},{"name":"B"}],"message":null})");
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->data);
  ASSERT_EQ(read->data->size(), 2u);
  EXPECT_EQ((*read->data)[0].listData.size(), 1u);
  EXPECT_FALSE((*read->data)[0].listData[0].id) << "a value of another type reads as none";
  EXPECT_TRUE((*read->data)[1].listData.empty());
  // Writing and reading again must lose nothing more, so the two are compared as JSON.
  const auto again = PhoneCountryCodeEntity::fromJson(json::parse(read->toJson().dump()));
  EXPECT_EQ(again.toJson(), read->toJson());
  EXPECT_FALSE(PhoneCountryCodeEntity::fromText(std::string(40, '[') + std::string(40, ']')));
  // Valid JSON is still refused when its top level is an array and not an object.
  EXPECT_FALSE(PhoneCountryCodeEntity::fromText("[1,2]"));
  EXPECT_FALSE(PhoneCountryCodeEntity::fromText(std::string(PhoneCountryCodeEntity::kMaxTextBytes + 1, ' ')));
  // A missing data field is no reading error here; setRegionListText is the one that turns such a
  // list down.
  EXPECT_FALSE(PhoneCountryCodeEntity::fromText(R"({"code":200})")->data);
}

TEST(LoginGeometry, EditionNumbers) {
  EXPECT_EQ(LoginGeometry::pexoCardWidth(700), 380);
  EXPECT_EQ(LoginGeometry::pexoCardWidth(1000), 480);
  EXPECT_EQ(LoginGeometry::pexoCardWidth(1460), 520);
  EXPECT_EQ(LoginGeometry::faldorPanel(QSize(600, 400)), QSize(432, 312));
  EXPECT_EQ(LoginGeometry::faldorFieldWidth(432), 336);
  EXPECT_EQ(LoginGeometry::faldorPanel(QSize(1400, 900)).width(), 480);
  EXPECT_EQ(LoginGeometry::faldorFieldWidth(480), 378);
  EXPECT_EQ(LoginGeometry::corvaneInset(400), 36);
  // 400 and 500 give 9% of the width; 800 would give 72 and is held to 56.
  EXPECT_EQ(LoginGeometry::corvaneInset(500), 45);
  EXPECT_EQ(LoginGeometry::corvaneInset(800), 56);
  EXPECT_EQ(LoginGeometry::historyHeight(3), 144);
  // Three rows take 48 each, 144 in all; six would take 288 and are held to 260.
  EXPECT_EQ(LoginGeometry::historyHeight(6), 260);
}

// Builds a scene whose random numbers come from a generator with a fixed seed, so a run can be
// repeated. The distribution's output may differ between standard libraries, so the tests check
// limits and relations, not exact shapes.
class PolygonSceneTest : public ::testing::Test {
 protected:
  PolygonSceneTest()
      : scene_(CorvanePolygonFieldConfig{}, [this] { return std::uniform_real_distribution<double>(0, 1)(random_); }) {}
  // Must stay declared before scene_: members are built in this order, and the scene's callback
  // draws from this generator.
  std::mt19937 random_{20261217};
  PolygonScene scene_;
};

double edgeLength(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

TEST_F(PolygonSceneTest, ShapesAreMadeAtTheFirstPositiveSizeWithinTheirLimits) {
  // An empty size makes no shapes, so a later call with a real size can still create them.
  scene_.ensureScene(QSizeF(0, 0));
  EXPECT_TRUE(scene_.bodies().empty());
  scene_.ensureScene(QSizeF(800, 600));
  const auto& bodies = scene_.bodies();
  EXPECT_GE(bodies.size(), 15u);
  EXPECT_LE(bodies.size(), 20u);
  for (const PolygonBody& body : bodies) {
    const auto [left, top, right, bottom] = body.bounds();
    EXPECT_GE(left, -1e-9);
    EXPECT_GE(top, -1e-9);
    EXPECT_LE(right, 800 + 1e-9);
    EXPECT_LE(bottom, 600 + 1e-9);
    EXPECT_GE(body.area, 3800);
    EXPECT_LE(body.area, 20000);
    // The checks below are for corners and edges, which a circle does not have.
    if (body.shapeType == FloatingShapeType::circle) continue;
    ASSERT_GE(body.localVertices.size(), 4u);
    ASSERT_LE(body.localVertices.size(), 5u);
    for (size_t i = 0; i < body.localVertices.size(); ++i) {
      const QPointF p = body.localVertices[i];
      // The corners lie on a circle of the body's radius around its local origin.
      EXPECT_NEAR(std::hypot(p.x(), p.y()), body.radius, 1e-6);
      // The modulo joins the last corner to the first, so the closing edge is measured too.
      const double edge = edgeLength(p, body.localVertices[(i + 1) % body.localVertices.size()]);
      EXPECT_GE(edge, 10 - 1e-6);
      EXPECT_LE(edge, 320 + 1e-6);
    }
  }
}

TEST_F(PolygonSceneTest, FramesMoveByVelocityWithALongGapCappedAndReducedMotionStill) {
  scene_.ensureScene(QSizeF(800, 600));
  // Without collisions and turning, each body keeps its velocity, and its next position can be
  // worked out by hand.
  for (PolygonBody& body : scene_.bodies()) {
    body.collidesWithPolygons = false;
    body.curveTurnRate = 0;
  }
  const auto before = scene_.bodies();
  // The first frame only sets the starting time, so nothing moves yet.
  scene_.advance(std::chrono::seconds(1));
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(scene_.bodies()[i].center, before[i].center) << "first frame";
  scene_.advance(std::chrono::seconds(3));  // a 2 s gap
  for (size_t i = 0; i < before.size(); ++i) {
    // The 2 s gap counts as 1/30 s: at 30 pixels a second a body moves 1 pixel, not 60.
    const QPointF expected = before[i].center + before[i].velocity / 30.0;
    const auto [l, t, r, b] = scene_.bodies()[i].bounds();
    if (l < 0 || t < 0 || r > 800 || b > 600) continue;  // may have wrapped
    EXPECT_NEAR(scene_.bodies()[i].center.x(), expected.x(), 1e-9);
    EXPECT_NEAR(scene_.bodies()[i].center.y(), expected.y(), 1e-9);
    const double speed = std::hypot(scene_.bodies()[i].velocity.x(), scene_.bodies()[i].velocity.y());
    EXPECT_GE(speed, 15 - 1e-9);
    EXPECT_LE(speed, 30 + 1e-9);
  }
  scene_.setAnimationsDisabled(true);
  const auto still = scene_.bodies();
  scene_.advance(std::chrono::seconds(4));
  scene_.advance(std::chrono::seconds(5));
  for (size_t i = 0; i < still.size(); ++i) EXPECT_EQ(scene_.bodies()[i].center, still[i].center);
  // The frame after motion is switched on again counts as a first frame, so the time spent still
  // is not made up.
  scene_.setAnimationsDisabled(false);
  scene_.advance(std::chrono::seconds(6));
  for (size_t i = 0; i < still.size(); ++i) EXPECT_EQ(scene_.bodies()[i].center, still[i].center) << "no jump";
}

TEST_F(PolygonSceneTest, WrapCollisionAndResize) {
  scene_.ensureScene(QSizeF(800, 600));
  PolygonBody circle;
  circle.radius = 40;
  // The right edge is at -41 + 40 = -1, just out of view, so the circle comes back with its left
  // edge at 800. The second case mirrors this on the other side.
  circle.center = QPointF(-41, 300);
  scene_.wrap(circle);
  EXPECT_DOUBLE_EQ(circle.center.x() - circle.radius, 800);
  circle.center = QPointF(841, 300);
  scene_.wrap(circle);
  EXPECT_DOUBLE_EQ(circle.center.x() + circle.radius, 0);

  PolygonBody a;
  a.radius = 40;
  a.center = QPointF(300, 300);
  a.velocity = QPointF(20, 0);
  a.inverseMass = 1.0 / 5000;
  PolygonBody b = a;
  b.center = QPointF(370, 300);
  b.velocity = QPointF(-20, 0);
  b.angularVelocity = 0.044;
  b.inverseMass = 1.0 / 10000;
  const auto collision = PolygonScene::findCollision(a, b);
  ASSERT_TRUE(collision);
  // The centres are 70 apart and the radii add up to 80, so the overlap is 10; the normal points
  // from a to b.
  EXPECT_DOUBLE_EQ(collision->depth, 10);
  EXPECT_EQ(collision->normal, QPointF(1, 0));
  const QPointF relativeBefore = b.velocity - a.velocity;
  scene_.applyCollision(a, b, *collision);
  // The centres end 80.15 apart: the overlap of 10 is removed and 0.15 is added, so the two no
  // longer touch.
  EXPECT_NEAR(b.center.x() - a.center.x(), 70 + 10.15, 1e-9);
  // The relative speed turns round and keeps 82%: -40 becomes 32.8. With unequal masses only this
  // difference is checked, not how the two bodies share it.
  EXPECT_NEAR((b.velocity - a.velocity).x(), -0.82 * relativeBefore.x(), 1e-9);
  EXPECT_LE(std::abs(b.angularVelocity), 0.045);
  // Already moving apart: only separated.
  PolygonBody c = a;
  PolygonBody d = b;
  c.velocity = QPointF(-20, 0);
  d.velocity = QPointF(20, 0);
  // Puts the two back into an overlap of 10, so that a collision is found although they are moving
  // apart.
  d.center = QPointF(c.center.x() + 70, 300);
  scene_.applyCollision(c, d, *PolygonScene::findCollision(c, d));
  EXPECT_EQ(c.velocity, QPointF(-20, 0));

  // Halving both sides halves the centres. A body that would then stick out is moved inside, so
  // the exact position is compared only where the halved centre leaves room for the radius on both
  // sides.
  const auto before = scene_.bodies();
  scene_.ensureScene(QSizeF(400, 300));
  for (size_t i = 0; i < before.size(); ++i) {
    const PolygonBody& now = scene_.bodies()[i];
    const auto [l, t, r, bottom] = now.bounds();
    EXPECT_GE(l, -1e-9);
    EXPECT_LE(r, 400 + 1e-9);
    EXPECT_GE(t, -1e-9);
    EXPECT_LE(bottom, 300 + 1e-9);
    const double halfX = before[i].center.x() / 2;
    if (halfX - now.radius > 0 && halfX + now.radius < 400) {
      EXPECT_NEAR(now.center.x(), halfX, 1e-9);
    }
  }
}

}  // namespace zone_polygons_test
}  // namespace pages
