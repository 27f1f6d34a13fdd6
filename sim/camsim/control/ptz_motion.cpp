/*
 * Keeps pan and tilt motors as JSON values on the device and works out their positions from
 * elapsed time, so no timer or thread runs while a motor moves. A command takes the shared mutex,
 * loads the motor's state, settles it up to now, changes it, then stores and logs it. Settling has
 * to come before the change, because the time already run belongs to the old direction and speed.
 * Presets are separate values that hold a copy of motor 0's position.
 */
#include "control/ptz_motion.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "control_state.h"
#include "media/media_log.h"

namespace camsim::control {
namespace ptz_motion {

using nlohmann::ordered_json;

constexpr int64_t kMaxPan = 3600;
constexpr int64_t kMaxTilt = 900;
constexpr int64_t kStepsPerSpeed = 10;  // steps a second per unit of speed

// One motor's state, kept as JSON among the device's family values.
std::string motorKey(int motor) { return "ptz/motor" + std::to_string(motor); }
// Holds the stored position, unlike the similarly named "ptz_preset0" style values in
// ptz_families.cpp, which hold a "1" or "0" mark.
std::string presetKey(int preset) { return "ptz/preset" + std::to_string(preset); }

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Read-modify-write of the motor values is one step for every session.
std::mutex& stateMutex() {
  // One mutex serves all cameras and motors. It is not recursive, so the functions that lock it
  // must not call one another.
  static std::mutex mutex;
  return mutex;
}

ordered_json motorOf(const Device& camera, int motor) {
  const auto kept = camera.familyValue(motorKey(motor));
  // Text that does not parse gives a discarded value instead of an exception, and then falls back
  // to the starting state below, as an absent value does.
  ordered_json state = kept ? ordered_json::parse(*kept, nullptr, false) : ordered_json();
  if (!state.is_object()) {
    // A fixture may say where motor 0 starts: families."decoder_control.cgi".start {"pan", "tilt"}.
    const auto& settings = camera.familySettings("decoder_control.cgi");
    const ordered_json start = motor == 0 && settings.is_object() ? settings.value("start", ordered_json()) : ordered_json();
    state = {{"motion", "stopped"}, {"speed", kPtzDefaultSpeed}, {"lens", nullptr},
             {"pan", start.is_object() ? start.value("pan", kMaxPan / 2) : kMaxPan / 2},
             {"tilt", start.is_object() ? start.value("tilt", kMaxTilt / 2) : kMaxTilt / 2},
             {"preset", nullptr}, {"since", 0}};
  }
  return state;
}

// Moves the position on by the time the running move has run.
void settle(ordered_json& state) {
  const std::string motion = state.value("motion", "stopped");
  const int64_t now = nowMs();
  // Milliseconds times steps a second, over 1000: speed 5 for 2000 ms gives 2000 * 5 * 10 / 1000 =
  // 100 steps.
  const int64_t steps = (now - state.value("since", now)) * state.value("speed", kPtzDefaultSpeed) * kStepsPerSpeed / 1000;
  // Stamped even for a motor standing still, so that a move started next counts from now and not
  // from the idle time before it.
  state["since"] = now;
  if (motion == "stopped" || steps <= 0) return;
  int64_t pan = state.value("pan", int64_t{0});
  int64_t tilt = state.value("tilt", int64_t{0});
  if (motion == "left") pan -= steps;
  if (motion == "right") pan += steps;
  if (motion == "up") tilt -= steps;
  if (motion == "down") tilt += steps;
  // A move that reaches the end stays there: pan 3500 going right at speed 10 for 2 s would be
  // 3700 and becomes 3600. The motion still reads "right" until a stop.
  state["pan"] = std::clamp<int64_t>(pan, 0, kMaxPan);
  state["tilt"] = std::clamp<int64_t>(tilt, 0, kMaxTilt);
  state["preset"] = nullptr;  // moved away from it
}

void keep(Device& camera, int motor, const ordered_json& state) {
  camera.setFamilyValue(motorKey(motor), state.dump());
  ordered_json entry{{"event", "ptz"}, {"device", camera.id()}, {"motor", motor}};
  // at() throws for a missing name, so a state passed here must carry these six members. "since"
  // is stored but not logged.
  for (const char* name : {"motion", "speed", "lens", "pan", "tilt", "preset"}) entry[name] = state.at(name);
  media::logMediaEvent(entry);
}

const char* nameOf(PtzDirection direction) {
  switch (direction) {
    case PtzDirection::up: return "up";
    case PtzDirection::down: return "down";
    case PtzDirection::left: return "left";
    case PtzDirection::right: return "right";
  }
  return "stopped";
}

}  // namespace ptz_motion

using namespace ptz_motion;

void startPtzMove(Device& camera, int motor, PtzDirection direction, int64_t speed, std::optional<int64_t> lens) {
  std::lock_guard<std::mutex> guard(stateMutex());
  ordered_json state = motorOf(camera, motor);
  settle(state);
  state["motion"] = nameOf(direction);
  state["speed"] = speed;
  state["lens"] = lens ? ordered_json(*lens) : ordered_json();
  keep(camera, motor, state);
}

void stopPtzMove(Device& camera, int motor) {
  std::lock_guard<std::mutex> guard(stateMutex());
  ordered_json state = motorOf(camera, motor);
  settle(state);
  state["motion"] = "stopped";
  keep(camera, motor, state);
}

void storePtzPreset(Device& camera, int preset) {
  std::lock_guard<std::mutex> guard(stateMutex());
  ordered_json state = motorOf(camera, 0);
  settle(state);
  camera.setFamilyValue(presetKey(preset), ordered_json{{"pan", state["pan"]}, {"tilt", state["tilt"]}}.dump());
  // Set after settle, which clears the preset of a moving motor. If the move goes on, a later
  // settle clears this one too.
  state["preset"] = preset;
  keep(camera, 0, state);
}

bool goToPtzPreset(Device& camera, int preset) {
  std::lock_guard<std::mutex> guard(stateMutex());
  const auto kept = camera.familyValue(presetKey(preset));
  ordered_json spot = kept ? ordered_json::parse(*kept, nullptr, false) : ordered_json();
  if (!spot.is_object()) {
    // Presets the fixture stores: families."decoder_control.cgi".presets {"N": {"pan", "tilt"}}.
    const auto& settings = camera.familySettings("decoder_control.cgi");
    const ordered_json listed = settings.is_object() ? settings.value("presets", ordered_json()) : ordered_json();
    if (listed.is_object()) spot = listed.value(std::to_string(preset), ordered_json());
  }
  // A missing or non-integer coordinate counts as no preset. Returning before the motor's state is
  // loaded leaves a running move untouched and logs nothing.
  if (!spot.is_object() || !spot.value("pan", ordered_json()).is_number_integer() ||
      !spot.value("tilt", ordered_json()).is_number_integer())
    return false;
  ordered_json state = motorOf(camera, 0);
  settle(state);
  state["motion"] = "stopped";
  // The position jumps to the preset at once, with no travel time, and is clamped because a
  // fixture's numbers may lie outside the range.
  state["pan"] = std::clamp<int64_t>(spot["pan"].get<int64_t>(), 0, kMaxPan);
  state["tilt"] = std::clamp<int64_t>(spot["tilt"].get<int64_t>(), 0, kMaxTilt);
  state["preset"] = preset;
  keep(camera, 0, state);
  return true;
}

void logPtzRefusal(const Device& camera, const std::string& argument) {
  media::logMediaEvent(ordered_json{{"event", "ptz"}, {"device", camera.id()}, {"refused", argument}});
}

}  // namespace camsim::control
