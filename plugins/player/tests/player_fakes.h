// Stand-ins for the composition manager, the device players and page share: each
// writes the calls it gets, with their arguments, into one shared log.
#pragma once

#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/player_services.h"

namespace playertest {

// Records the calls made on the fakes and lets a test steer their answers. A fake turns a call
// into one line of text with Call and Join and adds it to the CallLog it holds by reference, so
// lines from different fakes stand in the order they were added, and the log has to outlive the
// fakes. Several callbacks are kept in public fields, which a test invokes to act as the device,
// compositor or publisher. Other public fields, set before a call, choose its return value or make
// it throw. Getters such as GetUserInfo answer without leaving a line.
class CallLog {
 public:
  // The text is complete before the lock is taken, so calls from several threads land whole, in
  // the order they get the mutex.
  void Add(std::string call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Swaps the list out under the lock and leaves the log empty, so a second Take returns only what
  // was added since the first.
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> calls;
    calls.swap(calls_);
    return calls;
  }

 private:
  // Guards calls_ in both Add and Take, so a fake can be called on one thread while the test takes
  // the log on another.
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// A mode as the fake logs it: its number, or "current".
inline std::string ModeText(std::optional<int32_t> mode) { return mode ? std::to_string(*mode) : "current"; }

// Builds the text tests compare against: Call("SetPause", 0, true, 2) gives "SetPause(0,1,2)".
// Bools print as 1 or 0 and doubles with the stream's default precision. Strings are neither
// quoted nor escaped, so a comma inside one looks like a separator.
template <typename... Args>
std::string Call(const char* name, const Args&... args) {
  std::ostringstream out;
  out << name << "(";
  // The fold runs left to right and clears this after the first argument; with no arguments it
  // does nothing and "name()" remains.
  bool first = true;
  ((out << (first ? "" : ",") << args, first = false), ...);
  out << ")";
  return out.str();
}

// Separates with spaces, not commas, so a list stays one argument inside a logged call: 3, 0, 12
// gives "[3 0 12]", and an empty list "[]".
inline std::string Join(const std::vector<int32_t>& values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) text += (i ? " " : "") + std::to_string(values[i]);
  return text + "]";
}

// Pairs follow the map's iteration order, and an empty map gives "{}". After the first pair the
// text holds at least "=", so the separator comes out right even for an empty key.
inline std::string Join(const player::StringMap& map) {
  std::string text;
  for (const auto& [k, v] : map) text += (text.empty() ? "" : " ") + k + "=" + v;
  return "{" + text + "}";
}

// The bool methods all return `result` and the three render methods all return `texture`, so one
// field changes the outcome of a whole group of calls.
class FakeCompositor : public player::Compositor {
 public:
  explicit FakeCompositor(CallLog& log) : log_(log) {}
  bool InitializeOBS(const std::string& app, double dpi, const std::string& company, const std::string& product,
                     const std::vector<int32_t>& pools) override {
    // Logged before the throws below, so a failed start still shows in the log.
    log_.Add(Call("InitializeOBS", app, dpi, company, product, Join(pools)));
    if (throwOnStart == 1) throw std::runtime_error("no display");
    // An int does not derive from std::exception, so a handler for that type misses it and only
    // catch (...) or catch (int) stops it.
    if (throwOnStart == 2) throw 7;
    return result;
  }
  // Logs only whether a registrar was given, 1 or 0, because an address would differ from run to
  // run.
  void OnStarted(engine::TextureRegistrar* r) override { log_.Add(Call("OnStarted", r != nullptr)); }
  void SetTextureRegistrar(engine::TextureRegistrar* r) override { log_.Add(Call("SetTextureRegistrar", r != nullptr)); }
  void ReleaseTextureRegistrar() override { log_.Add(Call("ReleaseTextureRegistrar")); }
  // Replaces the whole map: a key missing from the new info is gone, and GetUserInfo then returns
  // the fallback for it.
  void UpdateUserInfo(const player::StringMap& info) override {
    user = info;
    log_.Add(Call("UpdateUserInfo", Join(info)));
  }
  std::string GetUserInfo(const std::string& key, const std::string& fallback) override {
    // count comes first because operator[] alone would insert an empty value for an unknown key.
    return user.count(key) ? user[key] : fallback;
  }
  void UpdateCurrMode(int32_t m) override { log_.Add(Call("UpdateCurrMode", m)); }
  void SetLayoutType(int32_t m, int32_t l) override { log_.Add(Call("SetLayoutType", m, l)); }
  void SetTargetLayoutCurrentPageId(int32_t l, int32_t p, std::optional<int32_t> m) override {
    log_.Add(Call("SetTargetLayoutCurrentPageId", l, p, ModeText(m)));
  }
  void SwitchPosition(int32_t m, int32_t f, int32_t t) override { log_.Add(Call("SwitchPosition", m, f, t)); }
  void ReleaseVideoSourceAtPosition(int32_t p, std::optional<int32_t> m, int32_t s, const std::string& path) override {
    log_.Add(Call("ReleaseVideoSourceAtPosition", p, ModeText(m), s, path));
  }
  bool ExpandLiveSources(int32_t n) override {
    log_.Add(Call("ExpandLiveSources", n));
    return result;
  }
  int64_t RenderScene(std::optional<int32_t> m, int32_t l, int64_t s) override {
    log_.Add(Call("RenderScene", ModeText(m), l, s));
    return texture;
  }
  int64_t RenderRegisterScene2(int32_t m, int32_t l, int32_t p, int32_t k) override {
    log_.Add(Call("RenderRegisterScene2", m, l, p, k));
    return texture;
  }
  int64_t RenderRegisterRangeScene(int32_t m, int32_t l, int32_t b, int32_t c, int32_t p, int32_t k) override {
    log_.Add(Call("RenderRegisterRangeScene", m, l, b, c, p, k));
    return texture;
  }
  // Runs the callback before returning, on the caller's thread, so the caller meets its completion
  // while still inside this call.
  void UnRenderRegisterScene(int64_t t, int64_t s, std::function<void(bool)> done) override {
    log_.Add(Call("UnRenderRegisterScene", t, s));
    done(result);
  }
  bool SetRenderSceneSendFrameEnabled(int64_t t, bool e) override {
    log_.Add(Call("SetRenderSceneSendFrameEnabled", t, e));
    return result;
  }
  // With `result` false the duration is unknown (nullopt); otherwise it is 42 for whatever path is
  // asked.
  std::optional<int32_t> GetMediaDurationSeconds(const std::string& p) override {
    log_.Add(Call("GetMediaDurationSeconds", p));
    return result ? std::optional<int32_t>(42) : std::nullopt;
  }
  // Shares pictureTexts with CreateIpcClient, so the later of the two calls owns the callback. It
  // is stored even when `result` is false.
  bool CreateIpcServer(const std::string& name, player::PictureTextCallback on_text) override {
    log_.Add(Call("CreateIpcServer", name));
    pictureTexts = std::move(on_text);
    return result;
  }
  bool CreateIpcClient(const std::string& json, player::PictureTextCallback on_text) override {
    log_.Add(Call("CreateIpcClient", json));
    pictureTexts = std::move(on_text);
    return result;
  }
  bool StartPageShareH264(int64_t t, const std::string& s, int32_t w, int32_t h, int32_t f, int32_t b,
                          player::PageSharePacketCallback on_packet) override {
    log_.Add(Call("StartPageShareH264", t, s, w, h, f, b));
    packets = std::move(on_packet);
    return result;
  }
  // The frame callback is dropped, so a test can check the request but cannot send frames through
  // this fake.
  bool StartPageShareFrameSource(int64_t t, const std::string& s, int32_t w, int32_t h, int32_t f,
                                 player::PageShareFrameCallback) override {
    log_.Add(Call("StartPageShareFrameSource", t, s, w, h, f));
    return result;
  }
  bool StopPageShareCapture(int64_t t, const std::string& s) override {
    log_.Add(Call("StopPageShareCapture", t, s));
    return result;
  }
  void StopAllPageShareCaptures() override { log_.Add("StopAllPageShareCaptures()"); }
  void SetShuttingDown() override { log_.Add("SetShuttingDown()"); }
  bool SetSceneItemViewportTransform(int32_t m, int32_t l, int32_t p, double s, double x, double y) override {
    log_.Add(Call("SetSceneItemViewportTransform", m, l, p, s, x, y));
    return result;
  }
  bool ResetSceneItemViewportTransform(int32_t m, int32_t l, int32_t p) override {
    log_.Add(Call("ResetSceneItemViewportTransform", m, l, p));
    return result;
  }

  bool result = true;
  int throwOnStart = 0;  // 1: InitializeOBS throws a std::exception, 2: something else
  int64_t texture = 2027;
  player::StringMap user;
  // Unset until CreateIpcServer or CreateIpcClient has run; a test makes one of those calls before
  // firing it.
  player::PictureTextCallback pictureTexts;
  player::PageSharePacketCallback packets;

 private:
  CallLog& log_;
};

// One device, whose log lines start with its handle so that several devices can share a log. The
// audio listener and talk methods do nothing and leave no line; those that return a value refuse.
class FakeDevice : public player::DevicePlayer {
 public:
  FakeDevice(CallLog& log, int64_t handle) : log_(log), handle_(handle) {}
  void UpdateDeviceInfo(const player::StringMap& info) override {
    // The parameter hides the field of the same name, hence this->.
    this->info = info;
    Log(Call("UpdateDeviceInfo", Join(info)));
  }
  std::string GetDeviceInfoValue(const std::string& key, const std::string& fallback) override {
    return info.count(key) ? info[key] : fallback;
  }
  int32_t LivePlay(const std::vector<int32_t>& p, player::LiveEventCallback cb, int64_t mask) override {
    // Stored before the call is logged, so once the line is in the log the callback is in place.
    liveEvents = std::move(cb);
    Log(Call("LivePlay", Join(p), mask));
    return 0;
  }
  // Logs first, then throws while throwNext is set. The flag is not cleared here, so later calls
  // throw too until the test resets it.
  void QuitLivePlay(int32_t c, int32_t q) override {
    Log(Call("QuitLivePlay", c, q));
    if (throwNext) throw std::runtime_error("boom");
  }
  // A fixed, unsorted list that does not depend on the positions given to LivePlay.
  std::vector<int32_t> GetLivePositions() override { return {3, 0, 12}; }
  void SwitchRecordLive(int64_t bits, int32_t limit) override { Log(Call("SwitchRecordLive", bits, limit)); }
  int32_t RecordPlay(int32_t t, int64_t s, int32_t p, int32_t k, const std::string& f,
                     player::LiveEventCallback cb) override {
    recordEvents = std::move(cb);
    Log(Call("RecordPlay", t, s, p, k, f));
    return intResult;
  }
  void QuitRecordPlay(int64_t s) override { Log(Call("QuitRecordPlay", s)); }
  // The event callback is not kept, so no field can fire events for a file played this way.
  int32_t PlayFileByPath(const std::string& p, int32_t a, int32_t s, player::LiveEventCallback) override {
    Log(Call("PlayFileByPath", p, a, s));
    return intResult;
  }
  int32_t CloudReplay(int32_t f, int32_t o, const std::string& n, const std::vector<std::string>& files,
                      const std::string& local, player::LiveEventCallback cb) override {
    cloudEvents = std::move(cb);
    // File names are joined by spaces inside brackets, as in Join: "a" and "b" are logged as "[a
    // b]".
    std::string list;
    for (const auto& file : files) list += (list.empty() ? "" : " ") + file;
    Log(Call("CloudReplay", f, o, n, "[" + list + "]", local));
    return intResult;
  }
  void QuitCloudReplay() override { Log("QuitCloudReplay()"); }
  bool CacheRecordSource(int32_t t, int64_t s, int32_t p, const std::string& n, bool c, const std::string& e,
                         player::CacheEventCallback cb) override {
    cacheEvents = std::move(cb);
    Log(Call("CacheRecordSource", t, s, p, n, c, e));
    return true;
  }
  bool CancelCacheRecordSource(bool c) override {
    Log(Call("CancelCacheRecordSource", c));
    return true;
  }
  void SetPause(int32_t m, bool p, int32_t c) override { Log(Call("SetPause", m, p, c)); }
  void SetReplaySpeed(int32_t m, double s) override { Log(Call("SetReplaySpeed", m, s)); }
  void SetAudioVolume(int32_t m, int32_t p, int32_t c) override { Log(Call("SetAudioVolume", m, p, c)); }
  void SetAudioInputVolume(int32_t p) override { Log(Call("SetAudioInputVolume", p)); }
  void SwitchAudio(int32_t m, bool o, int32_t c) override { Log(Call("SwitchAudio", m, o, c)); }
  bool SwitchInputAudio(bool on, player::MicrophoneEventCallback cb) override {
    microphoneEvents = std::move(cb);
    Log(Call("SwitchInputAudio", on));
    return true;
  }
  bool DigitalZoom(int32_t m, int32_t c, int32_t l) override {
    Log(Call("DigitalZoom", m, c, l));
    return true;
  }
  void Snapshot(int32_t m, int32_t c, const std::string& p, double s) override { Log(Call("Snapshot", m, c, p, s)); }
  void SnapshotOriginal(int32_t m, int32_t c, const std::string& p, double s) override {
    Log(Call("SnapshotOriginal", m, c, p, s));
  }
  void SetModeFrameHook(int32_t m, bool e) override { Log(Call("SetModeFrameHook", m, e)); }
  bool AddAudioListener(const std::string&, int32_t, player::AudioSamplesCallback) override { return false; }
  void RemoveAudioListener(const std::string&) override {}
  bool AcquireTalk(const std::string&, player::TalkPreemptedCallback) override { return false; }
  void ReleaseTalk(const std::string&) override {}
  void PushTalkPcm(const std::string&, const int16_t*, int32_t, int32_t, uint64_t, uint64_t) override {}

  player::StringMap info;
  // Returned by RecordPlay, PlayFileByPath and CloudReplay; LivePlay returns 0 regardless.
  int32_t intResult = 0;
  bool throwNext = false;
  // Each holds the callback of the latest play of its kind; a new play replaces it.
  player::LiveEventCallback liveEvents, recordEvents, cloudEvents;
  player::CacheEventCallback cacheEvents;
  player::MicrophoneEventCallback microphoneEvents;

 private:
  // Handle 7 gives lines such as "7:QuitCloudReplay()".
  void Log(const std::string& call) { log_.Add(std::to_string(handle_) + ":" + call); }
  CallLog& log_;
  int64_t handle_;
};

// Puts its session id first in its log lines, so publishers sharing a log can be told apart. Only
// Start can be made to fail.
class FakePublisher : public player::PageSharePublisher {
 public:
  FakePublisher(CallLog& log, std::string id) : log_(log), id_(std::move(id)) {}
  bool Start() override {
    log_.Add(Call("Start", id_));
    return startResult;
  }
  void Stop() override { log_.Add(Call("Stop", id_)); }
  bool SetRemoteAnswer(const std::string& sdp) override {
    log_.Add(Call("SetRemoteAnswer", id_, sdp));
    return true;
  }
  bool SetRemoteOffer(const std::string& sdp) override {
    log_.Add(Call("SetRemoteOffer", id_, sdp));
    return true;
  }
  bool AddRemoteCandidate(const std::string& c, const std::string& m, int32_t i) override {
    log_.Add(Call("AddRemoteCandidate", id_, c, m, i));
    return true;
  }
  // Logs whether a device was passed and does not keep the pointer, so the fake never prolongs the
  // device's life.
  bool SetTalkTarget(std::shared_ptr<player::DevicePlayer> d, int64_t h, int32_t c) override {
    log_.Add(Call("SetTalkTarget", id_, d != nullptr, h, c));
    return true;
  }
  bool SetListeningTarget(std::shared_ptr<player::DevicePlayer> d, int64_t h, int32_t c) override {
    log_.Add(Call("SetListeningTarget", id_, d != nullptr, h, c));
    return true;
  }
  bool startResult = true;

 private:
  CallLog& log_;
  std::string id_;
};

// Hands out FakePublishers that write to the same log as the factory.
class FakePageShare : public player::PageShareFactory {
 public:
  explicit FakePageShare(CallLog& log) : log_(log) {}
  bool EnsureStarted() override {
    log_.Add("EnsureStarted()");
    return startable;
  }
  void Release() override { log_.Add("Release()"); }
  std::shared_ptr<player::PageSharePublisher> MakePublisher(const player::PublisherSettings& s,
                                                            player::PageShareEventCallback on_event) override {
    log_.Add(Call("MakePublisher", s.sessionId, s.textureId, s.width, s.height, s.framesPerSecond, s.bitrate));
    // Only the newest publisher's callback is held. A test with several sessions copies this field
    // after each start.
    events = std::move(on_event);
    auto publisher = std::make_shared<FakePublisher>(log_, s.sessionId);
    // Copied when the publisher is made, so changing nextStartResult later affects only publishers
    // made afterwards.
    publisher->startResult = nextStartResult;
    return publisher;
  }
  bool startable = true;
  bool nextStartResult = true;
  player::PageShareEventCallback events;

 private:
  CallLog& log_;
};

}  // namespace playertest
