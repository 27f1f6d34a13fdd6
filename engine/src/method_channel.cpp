/*
 * Carries method calls over a binary messenger, using the standard method codec in both
 * directions. An outgoing call is encoded and sent, and the bytes that come back are decoded into
 * the caller's MethodResult. An incoming message is decoded and given to the handler with a
 * ReplyMethodResult, which encodes the handler's answer into the messenger's reply.
 */
#include "engine/method_channel.h"

namespace engine {
namespace {

// Answers an incoming call through the messenger reply. Destroyed unanswered, it
// answers NotImplemented.
class ReplyMethodResult : public MethodResult {
 public:
  explicit ReplyMethodResult(BinaryReply reply) : reply_(std::move(reply)) {}
  // Has to happen in this destructor: in the base destructor a virtual call would no longer reach
  // the override below. After an earlier answer it does nothing.
  ~ReplyMethodResult() override { NotImplemented(); }

 protected:
  void SuccessInternal(const EncodableValue& result) override {
    Reply(StandardMethodCodec::GetInstance().EncodeSuccessEnvelope(&result));
  }
  void ErrorInternal(const std::string& code, const std::string& message, const EncodableValue& details) override {
    Reply(StandardMethodCodec::GetInstance().EncodeErrorEnvelope(code, message, &details));
  }
  // Zero bytes stand for "not implemented", the same reply the messenger sends when the channel
  // has no handler.
  void NotImplementedInternal() override { Reply({}); }

 private:
  void Reply(const ByteBuffer& bytes) {
    if (reply_) reply_(bytes.data(), bytes.size());
    reply_ = nullptr;
  }
  BinaryReply reply_;
};

}  // namespace

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::InvokeMethod(const std::string& method, std::unique_ptr<EncodableValue> arguments,
                                 std::unique_ptr<MethodResult> result) const {
  MethodCall call(method, std::move(arguments));
  ByteBuffer bytes = StandardMethodCodec::GetInstance().EncodeMethodCall(call);
  BinaryReply reply;
  if (result) {
    // BinaryReply can be copied, so its captures must be copyable too; the unique_ptr therefore
    // becomes a shared_ptr.
    reply = [shared = std::shared_ptr<MethodResult>(std::move(result))](const uint8_t* data, size_t size) {
      StandardMethodCodec::GetInstance().DecodeAndProcessResponseEnvelope(data, size, shared.get());
    };
  }
  messenger_->Send(name_, bytes.data(), bytes.size(), std::move(reply));
}

void MethodChannel::SetMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger_->SetMessageHandler(name_, nullptr);
    return;
  }
  messenger_->SetMessageHandler(
      name_, [handler = std::move(handler)](const uint8_t* message, size_t size, BinaryReply reply) {
        const auto& codec = StandardMethodCodec::GetInstance();
        std::unique_ptr<MethodCall> call = codec.DecodeMethodCall(message, size);
        // An undecodable message is answered here and does not reach the handler.
        if (!call) {
          ByteBuffer error = codec.EncodeErrorEnvelope("decode_error", "Cannot decode the method call");
          reply(error.data(), error.size());
          return;
        }
        handler(*call, std::make_unique<ReplyMethodResult>(std::move(reply)));
      });
}

}  // namespace engine
