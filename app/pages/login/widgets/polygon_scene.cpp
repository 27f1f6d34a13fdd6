/*
 * Simulates a field of drifting circles and convex polygons without drawing anything.
 * ensureScene() has to come first with a non-empty size, since it creates the bodies; advance()
 * then moves them by the time since the previous call, wraps them round the edges, separates
 * colliding pairs and brings speeds back into range. Random choices are drawn from uniform_, so a
 * repeatable source gives a repeatable scene. A body's radius encloses its shape, which lets
 * placement and the first collision test treat it as a circle.
 */
#include "pages/login/widgets/polygon_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pages {

namespace {

constexpr double kPi = 3.14159265358979323846;

double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }
double length(QPointF v) { return std::hypot(v.x(), v.y()); }
QPointF rotate(QPointF v, double t) {
  return {v.x() * std::cos(t) - v.y() * std::sin(t), v.x() * std::sin(t) + v.y() * std::cos(t)};
}

struct Range {
  double min;
  double max;
};
// The shadow of a shape on a unit axis. No points leave the range inverted, with min above max.
Range project(const std::vector<QPointF>& points, QPointF axis) {
  Range range{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const QPointF& p : points) {
    const double d = dot(p, axis);
    range.min = std::min(range.min, d);
    range.max = std::max(range.max, d);
  }
  return range;
}

// Radii of 30 and 20 at a distance of 45 give a depth of 5; circles that only touch do not
// collide.
std::optional<PolygonCollision> circles(const PolygonBody& a, const PolygonBody& b) {
  const QPointF delta = b.center - a.center;
  const double d = length(delta);
  const double depth = a.radius + b.radius - d;
  if (depth <= 0) return std::nullopt;
  // Centres that coincide have no direction between them, and dividing by their distance would
  // fail, so a fixed axis is used.
  return PolygonCollision{d <= 0.001 ? QPointF(1, 0) : delta / d, depth};
}

// Separating-axis test: one axis on which the two shadows do not overlap proves the shapes apart,
// and otherwise the axis of least overlap is the shortest way out. It holds only for convex
// polygons, which corners placed in order on a circle are.
std::optional<PolygonCollision> circlePolygon(const PolygonBody& circle, const PolygonBody& polygon) {
  const std::vector<QPointF> corners = polygon.worldVertices();
  if (corners.size() < 2) return std::nullopt;
  std::vector<QPointF> axes;
  for (size_t i = 0; i < corners.size(); ++i) {
    const QPointF edge = corners[(i + 1) % corners.size()] - corners[i];
    const double l = length(edge);
    if (l > 0.001) axes.emplace_back(-edge.y() / l, edge.x() / l);
  }
  size_t nearest = 0;
  for (size_t i = 1; i < corners.size(); ++i)
    if (length(corners[i] - circle.center) < length(corners[nearest] - circle.center)) nearest = i;
  const QPointF toCorner = corners[nearest] - circle.center;
  // Edge normals alone would report false hits near corners. A circle of radius 10 at 0,0 overlaps
  // a square starting at 8,8 by 2 on both x and y, yet the corner is 11.3 away; on this axis the
  // shadows part.
  if (length(toCorner) > 0.001) axes.push_back(toCorner / length(toCorner));
  std::optional<PolygonCollision> best;
  for (const QPointF& axis : axes) {
    const double c = dot(circle.center, axis);
    const Range range = project(corners, axis);
    const double overlap = std::min(c + circle.radius, range.max) - std::max(c - circle.radius, range.min);
    if (overlap <= 0) return std::nullopt;
    if (!best || overlap < best->depth) best = PolygonCollision{axis, overlap};
  }
  // An axis may point either way; the normal has to run from the circle to the polygon.
  if (best && dot(polygon.center - circle.center, best->normal) < 0) best->normal = -best->normal;
  return best;
}

// The same test with the edge normals of both shapes. Shadows of 0 to 10 and 7 to 20 overlap by 3,
// and the smallest such overlap becomes the depth. The normal is turned to point from a to b.
std::optional<PolygonCollision> polygons(const PolygonBody& a, const PolygonBody& b) {
  const std::vector<QPointF> first = a.worldVertices();
  const std::vector<QPointF> second = b.worldVertices();
  std::optional<PolygonCollision> best;
  for (const std::vector<QPointF>* shape : {&first, &second}) {
    for (size_t i = 0; i < shape->size(); ++i) {
      const QPointF edge = (*shape)[(i + 1) % shape->size()] - (*shape)[i];
      const double l = length(edge);
      if (l == 0) continue;
      const QPointF axis(-edge.y() / l, edge.x() / l);
      const Range r1 = project(first, axis);
      const Range r2 = project(second, axis);
      const double overlap = std::min(r1.max, r2.max) - std::max(r1.min, r2.min);
      if (overlap <= 0) return std::nullopt;
      if (!best || overlap < best->depth) best = PolygonCollision{axis, overlap};
    }
  }
  if (best && dot(b.center - a.center, best->normal) < 0) best->normal = -best->normal;
  return best;
}

}  // namespace

std::vector<QPointF> PolygonBody::worldVertices() const {
  std::vector<QPointF> world;
  world.reserve(localVertices.size());
  // Rotation comes before the shift, as the local corners lie around 0,0 and the body turns about
  // its centre.
  for (const QPointF& p : localVertices) world.push_back(center + rotate(p, angle));
  return world;
}

// Left, top, right, bottom. A polygon's box depends on its angle, so it has to be taken anew after
// a turn.
std::array<double, 4> PolygonBody::bounds() const {
  if (shapeType == FloatingShapeType::circle)
    return {center.x() - radius, center.y() - radius, center.x() + radius, center.y() + radius};
  std::array<double, 4> box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const QPointF& p : worldVertices()) {
    box[0] = std::min(box[0], p.x());
    box[1] = std::min(box[1], p.y());
    box[2] = std::max(box[2], p.x());
    box[3] = std::max(box[3], p.y());
  }
  return box;
}

PolygonScene::PolygonScene(CorvanePolygonFieldConfig config, Uniform uniform)
    : config_(std::move(config)), uniform_(std::move(uniform)) {}

// Equal limits return without drawing, so they do not advance the random sequence.
double PolygonScene::randomDouble(double a, double b) { return a == b ? a : a + uniform_() * (b - a); }

// Both ends are included: for 4 to 6, a draw of 0.5 gives 4 + floor(1.5) = 5. The min() keeps a
// draw of exactly 1 from giving b + 1.
int PolygonScene::randomInt(int a, int b) {
  return std::min(b, a + int(std::floor(uniform_() * double(b - a + 1))));
}

// Shoelace formula, with abs() so that the corners may run in either direction. A square of side 4
// from 0,0 sums to 32 and gives 16.
double PolygonScene::polygonArea(const std::vector<QPointF>& v) {
  double sum = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const QPointF& p = v[i];
    const QPointF& q = v[(i + 1) % v.size()];
    sum += p.x() * q.y() - q.x() * p.y();
  }
  return sum == 0 ? 0 : std::abs(sum) / 2;
}

// An empty or unchanged size is ignored, so a collapsed widget keeps its last real size as the
// basis for rescaling. Later sizes move the bodies in proportion but do not resize them: going
// from 400 to 800 wide takes a centre from 100 to 200.
void PolygonScene::ensureScene(QSizeF size) {
  if (size.width() <= 0 || size.height() <= 0 || size == size_) return;
  if (!bodies_.empty() && size_.width() > 0 && size_.height() > 0) {
    const double sx = size.width() / size_.width();
    const double sy = size.height() / size_.height();
    // Set before the loop because fitInside() measures against size_.
    size_ = size;
    for (PolygonBody& body : bodies_) {
      body.center = QPointF(body.center.x() * sx, body.center.y() * sy);
      fitInside(body);
    }
    return;
  }
  size_ = size;
  createPolygons();
}

// Shapes outside the area limits are thrown away and tried again. The total of attempts is
// bounded, so limits that are hard to meet give fewer bodies than wanted rather than an endless
// loop.
void PolygonScene::createPolygons() {
  bodies_.clear();
  if (size_.width() <= 0 || size_.height() <= 0) return;
  const int wanted = randomInt(config_.minPolygonCount, config_.maxPolygonCount);
  int attempts = 0;
  while (int(bodies_.size()) < wanted && attempts < wanted * config_.maxAreaGenerationAttemptsPerPolygon) {
    ++attempts;
    std::optional<PolygonBody> shape = createShape();
    if (!shape || shape->area < config_.minPolygonArea || shape->area > config_.maxPolygonArea) continue;
    PolygonBody& body = *shape;
    body.collidesWithPolygons = uniform_() < config_.polygonCollisionProbability;
    // The body is not in bodies_ yet, so it is measured only against those already placed.
    body.center = findInitialCenter(body.radius);
    const double speed = randomDouble(config_.minMoveSpeed, config_.maxMoveSpeed);
    const double heading = uniform_() * 2 * kPi;
    body.velocity = QPointF(std::cos(heading), std::sin(heading)) * speed;
    const double turn = randomDouble(config_.minCurveTurnRate, config_.maxCurveTurnRate);
    const double spin = randomDouble(config_.minAngularSpeed, config_.maxAngularSpeed);
    body.curveTurnRate = uniform_() < 0.5 ? turn : -turn;
    body.orbitDirection = uniform_() < 0.5 ? 1 : -1;
    body.angle = uniform_() * 2 * kPi;
    body.angularVelocity = uniform_() < 0.5 ? spin : -spin;
    // Area stands for mass, so larger bodies give way less; the floor of 1 keeps the quotient
    // finite.
    body.inverseMass = 1.0 / std::max(body.area, 1.0);
    // Colours go round in turn, so with three of them the fourth body gets the first again. The
    // list must not be empty, or the remainder divides by zero.
    body.color = config_.colors[bodies_.size() % config_.colors.size()];
    body.opacityFactor = randomDouble(0.86, 1.12);
    body.preferredMoveSpeed = speed;
    // Comes after the angle is set, because the bounds depend on it.
    fitInside(body);
    bodies_.push_back(std::move(body));
  }
}

std::optional<PolygonBody> PolygonScene::createShape() {
  PolygonBody body;
  if (uniform_() < config_.circleProbability) {
    body.shapeType = FloatingShapeType::circle;
    body.radius = randomDouble(config_.minCircleRadius, config_.maxCircleRadius);
    body.area = kPi * body.radius * body.radius;
    return body;
  }
  body.shapeType = FloatingShapeType::polygon;
  const int n = randomInt(config_.minSideCount, config_.maxSideCount);
  body.localVertices = createLocalVertices(n);
  // The farthest corner gives the enclosing radius.
  for (const QPointF& p : body.localVertices) body.radius = std::max(body.radius, length(p));
  body.area = polygonArea(body.localVertices);
  return body;
}

// Splits the full turn into n angles of varying width, where v = 0 gives equal ones. One narrow
// and one wide angle are chosen first to make the shape visibly irregular, the others share what
// is left, and a shuffle then keeps that pair from landing at the same corners each time.
std::vector<double> PolygonScene::variedCentralAngles(int n, double v) {
  const double base = 2 * kPi / n;
  if (v <= 0.001) return std::vector<double>(size_t(n), base);
  const double cap = std::min(base * (1 + 0.95 * v), 0.92 * kPi);
  const double u1 = randomDouble(0.2, 0.38);
  const double u2 = randomDouble(1.62, 1.95);
  const double narrow = base * (1 + (u1 - 1) * v);
  const double wide = std::min(cap, base * (1 + (u2 - 1) * v));
  std::vector<double> angles{narrow, wide};
  double remaining = 2 * kPi - narrow - wide;
  const double floor = base * (1 - 0.8 * v);
  while (int(angles.size()) < n) {
    const int k = n - int(angles.size());
    if (k == 1) {
      angles.push_back(remaining);
      break;
    }
    // These limits leave the remaining angles enough room without forcing them over the cap. In
    // degrees, for n = 4 and v = 1: after 30 and 150 there are 180 left, the floor is 18 and the
    // cap 165.6, so the third angle may be 18 to 162; if it is 100, the last becomes 80.
    const double lo = std::max(floor, remaining - cap * (k - 1));
    const double hi = std::min(cap, remaining - floor * (k - 1));
    const double angle = lo > hi ? remaining / k : randomDouble(lo, hi);
    angles.push_back(angle);
    remaining -= angle;
  }
  // Fisher-Yates with the scene's random source.
  for (size_t i = angles.size(); i > 1; --i) std::swap(angles[i - 1], angles[size_t(randomInt(0, int(i) - 1))]);
  return angles;
}

// Places n corners on a circle so that edge lengths stay within the configured limits. Each failed
// try lowers the variation, down to about 29 % of its start at the last one; after 80 tries a
// regular polygon with the average edge is used.
std::vector<QPointF> PolygonScene::createLocalVertices(int n) {
  const auto fromAngles = [](const std::vector<double>& angles, double r) {
    std::vector<QPointF> corners;
    // Starts straight up, as y grows downwards.
    double h = -kPi / 2;
    for (double angle : angles) {
      corners.emplace_back(r * std::cos(h), r * std::sin(h));
      h += angle;
    }
    return corners;
  };
  for (int k = 0; k < 80; ++k) {
    const double variation = config_.edgeLengthVariation * (1 - (k / 80.0) * 0.72);
    const std::vector<double> angles = variedCentralAngles(n, variation);
    double minR = 0;
    double maxR = std::numeric_limits<double>::infinity();
    for (double theta : angles) {
      // An edge is the radius times this chord, so each angle narrows the radii allowed. For edges
      // of 40 to 80, angles of 60 and 120 degrees have chords of 1 and 1.73, which leaves radii
      // from 40 to 46.2.
      const double chord = 2 * std::sin(theta / 2);
      minR = std::max(minR, config_.minEdgeLength / chord);
      maxR = std::min(maxR, config_.maxEdgeLength / chord);
    }
    if (minR <= maxR) return fromAngles(angles, randomDouble(minR, maxR));
  }
  const double edge = (config_.minEdgeLength + config_.maxEdgeLength) / 2;
  // An average edge of 60 with n = 4 gives a radius of 60 / (2 sin 45°), about 42.4.
  return fromAngles(std::vector<double>(size_t(n), 2 * kPi / n), edge / (2 * std::sin(kPi / n)));
}

// Tries random spots and takes the first with the wanted spacing, or else the one with the most
// clearance, which may still overlap. With nothing placed yet the clearance is infinite and the
// first spot wins.
QPointF PolygonScene::findInitialCenter(double r) {
  const double margin = r + 6;
  const double loX = std::min(margin, size_.width() / 2);
  // In a field too small for the margins both limits meet in the middle: a width of 80 and r = 50
  // give 40 for each.
  const double hiX = std::max(loX, size_.width() - margin);
  const double loY = std::min(margin, size_.height() / 2);
  const double hiY = std::max(loY, size_.height() - margin);
  QPointF best(size_.width() / 2, size_.height() / 2);
  double bestClearance = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < config_.placementAttempts; ++i) {
    const QPointF candidate(randomDouble(loX, hiX), randomDouble(loY, hiY));
    double clearance = std::numeric_limits<double>::infinity();
    for (const PolygonBody& placed : bodies_)
      clearance = std::min(clearance, length(candidate - placed.center) - placed.radius - r);
    if (clearance > bestClearance) {
      best = candidate;
      bestClearance = clearance;
    }
    if (clearance >= config_.initialShapeSpacing) return candidate;
  }
  return best;
}

void PolygonScene::setAnimationsDisabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  // Forgets the last time, so the pause does not count as elapsed when motion returns.
  lastElapsed_.reset();
}

void PolygonScene::advance(std::chrono::microseconds elapsed) {
  if (size_.width() <= 0 || size_.height() <= 0 || bodies_.empty() || disabled_) return;
  // The first call, or a time that has not moved forward, only sets the baseline, since there is
  // no positive step to apply.
  if (!lastElapsed_ || *lastElapsed_ >= elapsed) {
    lastElapsed_ = elapsed;
    return;
  }
  // The cap turns a long stall between calls into one small step; otherwise bodies would jump and
  // could pass through each other.
  const double dt = std::min(std::chrono::duration<double>(elapsed - *lastElapsed_).count(), kMaxStep);
  lastElapsed_ = elapsed;
  for (PolygonBody& body : bodies_) {
    // Turning the velocity bends the path but keeps the speed.
    body.velocity = rotate(body.velocity, body.curveTurnRate * dt);
    body.center += body.velocity * dt;
    body.angle += body.angularVelocity * dt;
    wrap(body);
  }
  resolveCollisions();
  // Done last because collisions change the speeds.
  for (PolygonBody& body : bodies_) clampMoveSpeed(body);
}

// The normal always points from a to b, as applyCollision() needs. circlePolygon() wants the
// circle first, so when b is the circle the arguments are swapped and the normal is turned back.
std::optional<PolygonCollision> PolygonScene::findCollision(const PolygonBody& a, const PolygonBody& b) {
  using T = FloatingShapeType;
  if (a.shapeType == T::circle && b.shapeType == T::circle) return circles(a, b);
  if (a.shapeType == T::circle) return circlePolygon(a, b);
  if (b.shapeType == T::circle) {
    std::optional<PolygonCollision> swapped = circlePolygon(b, a);
    if (swapped) swapped->normal = -swapped->normal;
    return swapped;
  }
  return polygons(a, b);
}

// Pushing one pair apart can press a body into a third, hence the repeated passes. A pair is
// skipped unless both bodies take part in collisions, and distances are not measured across the
// wrapped edges.
void PolygonScene::resolveCollisions() {
  for (int pass = 0; pass < config_.collisionIterations; ++pass) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
      for (size_t j = i + 1; j < bodies_.size(); ++j) {
        PolygonBody& a = bodies_[i];
        PolygonBody& b = bodies_[j];
        if (!a.collidesWithPolygons || !b.collidesWithPolygons) continue;
        // A cheap test with the enclosing circles that saves the corner work for distant pairs.
        if (length(b.center - a.center) > a.radius + b.radius) continue;
        if (const auto collision = findCollision(a, b)) applyCollision(a, b, *collision);
      }
    }
  }
}

// Moves the bodies apart, then reverses their approach, sharing both effects by inverse mass.
void PolygonScene::applyCollision(PolygonBody& a, PolygonBody& b, const PolygonCollision& collision) {
  const double w = a.inverseMass + b.inverseMass;
  if (w <= 0) return;
  const QPointF n = collision.normal;
  // The extra 0.15 leaves a small gap so that the pair does not still touch. With areas of 1000
  // and 3000 and a depth of 4, the 4.15 is split into about 3.11 for the smaller and 1.04 for the
  // larger.
  const QPointF correction = n * (collision.depth + 0.15);
  a.center -= correction * (a.inverseMass / w);
  b.center += correction * (b.inverseMass / w);
  const QPointF relative = b.velocity - a.velocity;
  const double vn = dot(relative, n);
  // Only an approaching pair bounces; reversing one that already separates would pull it together
  // again.
  if (vn < 0) {
    // Leaves the pair separating at the strength times its approach speed: with 0.8 and vn = -10
    // it parts at 8.
    const double j = -(1 + config_.polygonCollisionStrength) * vn / w;
    a.velocity -= n * (j * a.inverseMass);
    b.velocity += n * (j * b.inverseMass);
    const QPointF tangent(-n.y(), n.x());
    // Sideways motion at contact becomes opposite changes in spin, smaller for larger pairs.
    // `relative` was taken before the bounce.
    const double spin = dot(relative, tangent) * config_.collisionSpinFactor / std::max(a.radius + b.radius, 1.0);
    const auto limit = [this](double s) { return std::clamp(s, -config_.maxAngularSpeed, config_.maxAngularSpeed); };
    a.angularVelocity = limit(a.angularVelocity - spin);
    b.angularVelocity = limit(b.angularVelocity + spin);
  }
  // The correction may have pushed a body out of the field.
  wrap(a);
  wrap(b);
}

// A body leaves entirely before it comes back on the other side. In a field 800 wide, one from -50
// to -10 moves by 850 and then spans 800 to 840, just outside the right edge. The strict
// comparisons keep it from being sent straight back.
void PolygonScene::wrap(PolygonBody& body) const {
  const auto [left, top, right, bottom] = body.bounds();
  if (right < 0)
    body.center.rx() += size_.width() - left;
  else if (left > size_.width())
    body.center.rx() -= right;
  if (bottom < 0)
    body.center.ry() += size_.height() - top;
  else if (top > size_.height())
    body.center.ry() -= bottom;
}

// Brings a body wholly inside, for creation and resizing only; during motion wrap() lets bodies
// cross the edges. Each axis is handled alone, and a velocity is turned round only if it points
// outwards.
void PolygonScene::fitInside(PolygonBody& body) const {
  const double keep = config_.boundaryCollisionStrength;
  {
    const auto [left, top, right, bottom] = body.bounds();
    (void)top;
    (void)bottom;
    // A body as wide as the field cannot fit, so it is centred and stops moving along this axis.
    if (right - left >= size_.width()) {
      body.velocity.setX(0);
      body.center.rx() += size_.width() / 2 - (left + right) / 2;
    } else if (left < 0) {
      // With a left edge at -12 the centre moves right by 12.
      body.center.rx() += -left;
      if (body.velocity.x() < 0) body.velocity.setX(-body.velocity.x() * keep);
    } else if (right > size_.width()) {
      body.center.rx() -= right - size_.width();
      if (body.velocity.x() > 0) body.velocity.setX(-body.velocity.x() * keep);
    }
  }
  const auto [left, top, right, bottom] = body.bounds();
  (void)left;
  (void)right;
  // The same rules for the vertical axis.
  if (bottom - top >= size_.height()) {
    body.velocity.setY(0);
    body.center.ry() += size_.height() / 2 - (top + bottom) / 2;
  } else if (top < 0) {
    body.center.ry() += -top;
    if (body.velocity.y() < 0) body.velocity.setY(-body.velocity.y() * keep);
  } else if (bottom > size_.height()) {
    body.center.ry() -= bottom - size_.height();
    if (body.velocity.y() > 0) body.velocity.setY(-body.velocity.y() * keep);
  }
}

// Scales the velocity and keeps its direction: 3,4 has a speed of 5, so a minimum of 10 makes it
// 6,8. A body at rest has no direction to scale and gets a random one.
void PolygonScene::clampMoveSpeed(PolygonBody& body) {
  const double s = length(body.velocity);
  if (s == 0) {
    const double heading = uniform_() * 2 * kPi;
    body.velocity = QPointF(std::cos(heading), std::sin(heading)) * config_.minMoveSpeed;
  } else if (s < config_.minMoveSpeed) {
    body.velocity *= config_.minMoveSpeed / s;
  } else if (s > config_.maxMoveSpeed) {
    body.velocity *= config_.maxMoveSpeed / s;
  }
}

}  // namespace pages
