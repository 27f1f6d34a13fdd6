// The floating-polygons background as a small 2-D physics scene: 15 to 20 translucent
// circles and four- or five-sided polygons drift on turning paths, spin, wrap around
// the edges and push each other apart. Lengths in logical pixels (x right, y down),
// times in seconds, angles in radians. The random source is injected.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pages {

struct CorvanePolygonFieldConfig {
  int minPolygonCount = 15;
  int maxPolygonCount = 20;
  double circleProbability = 0.35;
  double minCircleRadius = 36.0;
  double maxCircleRadius = 76.0;
  int minSideCount = 4;
  int maxSideCount = 5;
  double minEdgeLength = 10.0;
  double maxEdgeLength = 320.0;
  double edgeLengthVariation = 0.9;
  double minPolygonArea = 3800.0;
  double maxPolygonArea = 20000.0;
  int maxAreaGenerationAttemptsPerPolygon = 80;
  double minMoveSpeed = 15.0;
  double maxMoveSpeed = 30.0;
  double minCurveTurnRate = 0.08;
  double maxCurveTurnRate = 0.22;
  double minAngularSpeed = 0.015;
  double maxAngularSpeed = 0.045;
  double polygonCollisionProbability = 0.7;
  bool coverWholeLoginPage = false;
  double polygonCollisionStrength = 0.82;
  double boundaryCollisionStrength = 0.88;
  double collisionSpinFactor = 0.18;
  int collisionIterations = 2;
  int placementAttempts = 80;
  double initialShapeSpacing = 16.0;
  double lightFillOpacity = 0.085;
  double darkFillOpacity = 0.13;
  double lightStrokeOpacity = 0.18;
  double darkStrokeOpacity = 0.25;
  std::vector<uint32_t> colors{0xFF1683F3, 0xFF13B9C7, 0xFFE5BE35, 0xFF53A875, 0xFFE77770, 0xFF8D75C9};
};

enum class FloatingShapeType { circle, polygon };

struct PolygonBody {
  FloatingShapeType shapeType = FloatingShapeType::circle;
  std::vector<QPointF> localVertices;
  QPointF center;
  QPointF velocity;
  double preferredMoveSpeed = 0;
  double curveTurnRate = 0;
  int orbitDirection = 1;
  double angle = 0;
  double angularVelocity = 0;
  double radius = 0;
  double inverseMass = 0;
  bool collidesWithPolygons = true;
  uint32_t color = 0;
  double opacityFactor = 1;
  double area = 0;

  std::vector<QPointF> worldVertices() const;
  // Left, top, right, bottom.
  std::array<double, 4> bounds() const;
};

struct PolygonCollision {
  QPointF normal;  // from the first shape towards the second
  double depth = 0;
};

class PolygonScene {
 public:
  using Uniform = std::function<double()>;  // uniform in [0, 1)
  static constexpr double kMaxStep = 1.0 / 30.0;

  PolygonScene(CorvanePolygonFieldConfig config, Uniform uniform);

  // A new size: shapes made at the first positive size, scaled afterwards.
  void ensureScene(QSizeF size);
  // A frame at `elapsed` animation time; the first frame (or time not advancing) only
  // records the time.
  void advance(std::chrono::microseconds elapsed);
  // Stops the motion; the next frame after it is cleared starts without a jump.
  void setAnimationsDisabled(bool disabled);
  bool animationsDisabled() const { return disabled_; }

  std::vector<PolygonBody>& bodies() { return bodies_; }
  const CorvanePolygonFieldConfig& config() const { return config_; }
  QSizeF size() const { return size_; }

  // The pieces of a frame, open to tests.
  static std::optional<PolygonCollision> findCollision(const PolygonBody& a, const PolygonBody& b);
  void applyCollision(PolygonBody& a, PolygonBody& b, const PolygonCollision& collision);
  void wrap(PolygonBody& body) const;
  void fitInside(PolygonBody& body) const;
  void clampMoveSpeed(PolygonBody& body);
  static double polygonArea(const std::vector<QPointF>& vertices);

 private:
  double randomDouble(double a, double b);
  int randomInt(int a, int b);
  void createPolygons();
  std::optional<PolygonBody> createShape();
  std::vector<QPointF> createLocalVertices(int n);
  std::vector<double> variedCentralAngles(int n, double variation);
  QPointF findInitialCenter(double radius);
  void resolveCollisions();

  CorvanePolygonFieldConfig config_;
  Uniform uniform_;
  std::vector<PolygonBody> bodies_;
  QSizeF size_{0, 0};
  std::optional<std::chrono::microseconds> lastElapsed_;
  bool disabled_ = false;
};

}  // namespace pages
