// Fuzz target for the standard codec: arbitrary bytes go to every decoder and, as a
// method call, through a method channel handler. Decoded values must re-encode
// stably; a malformed call must come back as a "decode_error" reply.
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/codec.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "fuzz_target.h"

namespace {

using namespace engine;

[[noreturn]] void Fail() { std::abort(); }

// Counts answers and keeps the error code.
class CountingResult : public MethodResult {
 public:
  int answers = 0;
  bool success = false;
  std::string code;

 protected:
  void SuccessInternal(const EncodableValue&) override {
    ++answers;
    success = true;
  }
  void ErrorInternal(const std::string& c, const std::string&, const EncodableValue&) override {
    ++answers;
    code = c;
  }
  void NotImplementedInternal() override { ++answers; }
};

void CheckMessage(const uint8_t* data, size_t size) {
  const auto& codec = StandardMessageCodec::GetInstance();
  auto value = codec.DecodeMessage(data, size);
  if (!value) return;
  const ByteBuffer once = codec.EncodeMessage(*value);
  auto again = codec.DecodeMessage(once);
  if (!again || codec.EncodeMessage(*again) != once) Fail();
}

void CheckMethodCall(const uint8_t* data, size_t size) {
  const auto& codec = StandardMethodCodec::GetInstance();
  auto call = codec.DecodeMethodCall(data, size);
  if (!call) return;
  const ByteBuffer once = codec.EncodeMethodCall(*call);
  auto again = codec.DecodeMethodCall(once.data(), once.size());
  if (!again || again->method_name() != call->method_name()) Fail();
}

void CheckEnvelope(const uint8_t* data, size_t size) {
  CountingResult result;
  const bool ok = StandardMethodCodec::GetInstance().DecodeAndProcessResponseEnvelope(data, size, &result);
  if (result.answers != 1) Fail();
  if (!ok && result.code != "decode_error") Fail();
}

// One engine for the whole run, with a handler that echoes the arguments.
struct ChannelRig {
  Engine engine;
  MethodChannel native{engine.native_messenger(), "fuzz/method"};
  ChannelRig() {
    native.SetMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
      result->Success(*call.arguments());
    });
  }
};

ChannelRig& Rig() {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "codec_fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // lives for the whole process
  }
  static ChannelRig rig;
  return rig;
}

void CheckChannel(const uint8_t* data, size_t size) {
  const bool decodable = StandardMethodCodec::GetInstance().DecodeMethodCall(data, size) != nullptr;
  bool replied = false;
  Rig().engine.app_messenger()->Send("fuzz/method", data, size, [&](const uint8_t* reply, size_t reply_size) {
    CountingResult result;
    StandardMethodCodec::GetInstance().DecodeAndProcessResponseEnvelope(reply, reply_size, &result);
    if (decodable ? !result.success : result.code != "decode_error") Fail();
    replied = true;
  });
  int turns = 0;
  while (!replied) {
    if (++turns > 1000) Fail();  // the reply never came
    QCoreApplication::processEvents();
  }
}

}  // namespace

int codec_fuzz_input(const uint8_t* data, size_t size) {
  CheckMessage(data, size);
  CheckMethodCall(data, size);
  CheckEnvelope(data, size);
  CheckChannel(data, size);
  return 0;
}

FuzzSmokePlan codecSmokePlan();
CORVANE_FUZZ_TARGET(codec_fuzz, codecSmokePlan())
