// A stand-in for the native player on "app_player_desktop": records every call (method
// and arguments, as decoded from the wire) and answers from a table. Unlisted methods
// are answered with no value.
//
//   engine::Engine engine;
//   testsupport::FakePlayerChannel player(engine.native_messenger());
//   player.answer("initialOBS", engine::EncodableValue(true));
//   player.fail("renderScene", "RENDER_FAILED");
//   player.hold("cloudReplay");    // calls wait ...
//   player.release("cloudReplay"); // ... until now, then get their answer
#pragma once

#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "engine/encodable_value.h"

namespace engine {
class BinaryMessenger;
class MethodResult;
}

namespace testsupport {

class FakePlayerChannel {
 public:
  struct Call {
    std::string method;
    engine::EncodableValue arguments;
  };

  explicit FakePlayerChannel(engine::BinaryMessenger* nativeMessenger);
  ~FakePlayerChannel();  // unregisters the handler
  FakePlayerChannel(const FakePlayerChannel&) = delete;
  FakePlayerChannel& operator=(const FakePlayerChannel&) = delete;

  void answer(const std::string& method, engine::EncodableValue value);
  void fail(const std::string& method, std::string code, std::string message = {});
  void leaveUnanswered(const std::string& method);  // answered "not implemented"
  // Calls of `method` are recorded at once but answered only by release(), which
  // answers every held call (oldest first) from the table and stops holding.
  void hold(const std::string& method);
  void release(const std::string& method);
  size_t heldCount(const std::string& method) const;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsOf(const std::string& method) const;
  void clear() { calls_.clear(); }

 private:
  struct Answer {
    enum class Kind { value, error, notImplemented } kind = Kind::value;
    engine::EncodableValue value;
    std::string code;
    std::string message;
  };

  void reply(const std::string& method, engine::MethodResult& result) const;

  engine::BinaryMessenger* messenger_;
  std::map<std::string, Answer> answers_;
  std::set<std::string> holding_;
  std::map<std::string, std::vector<std::unique_ptr<engine::MethodResult>>> held_;
  std::vector<Call> calls_;
};

}  // namespace testsupport
