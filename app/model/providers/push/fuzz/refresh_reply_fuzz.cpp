// Fuzz target of the push channel's refresh replies: any bytes as a publication on the
// account's refresh topic, through the reply, JSON and UTF-8 readers and then the
// dispatcher, whose category handlers write the real stores (dispatch_world.h). The
// reply's data also arrives as each notice. Every publication is handled to its end
// within 30 s of the clock; the clock then runs 10 s more, so that what a handler
// launched (a first-add connect, a do-not-disturb wait) ends before the next input.
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "dispatch_world.h"
#include "fuzz_target.h"
#include "model/providers/push/label_blocks.h"
#include "model/providers/push/refresh_reply.h"
#include "refresh_api.pb.h"

namespace {

using model::push::fuzzing::DispatchWorld;
using model::push::fuzzing::kFuzzUid;

constexpr int kStoreInputs = 2000;
constexpr int kHandleSeconds = 30;

DispatchWorld& world() {
  static int argc = 1;
  static char name[] = "refresh_reply_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static DispatchWorld world;
  return world;
}

void publish(const std::string& topic, std::span<const uint8_t> payload) {
  DispatchWorld& here = world();
  auto task = here.dispatcher().handle({topic, std::vector<uint8_t>(payload.begin(), payload.end())});
  if (here.finish(std::move(task), kHandleSeconds)) return;
  std::fprintf(stderr, "a publication on %s was still being handled after %d s\n", topic.c_str(), kHandleSeconds);
  std::abort();
}

}  // namespace

std::vector<std::string> refresh_reply_fuzz_seeds() {
  std::vector<std::string> seeds;
  const auto add = [&seeds](const char* name, int version, const char* data, const char* appType) {
    refreshDataRsp reply;
    reply.set_name(name);
    reply.set_version(version);
    reply.set_data(data);
    if (*appType) reply.set_apptype(appType);
    seeds.push_back(reply.SerializeAsString());
  };
  add("deviceList", 5, R"([{"did":"D1","disabled":true,"p2p":{"did":"P1"},"share":{"permissions":{}}}])", "");
  add("deviceList", 6, R"([{"did":"D9","p2p":{"did":"P9"}},{"did":"D2","disabled":1}])", "");
  add("IMC", -1, R"({"unreadCount_IM":{"a":1}})", "RUVO");
  add("labelSystem", 2, R"({"startPage":"CAESAWk="})", "CORVANE");
  add("adSwitch", 3, R"({"vip":true})", "");
  add("userFilterDevicePush", 4, R"([{"did":"D1","deadline":1715342400},{"did":"D2","deadline":"x"}])", "");
  add("userFilterDevicePush", 5, "[]", "");
  add("cloudService", 1, R"({"D1":{"state":1}})", "");
  add("discountCoupon", 1, R"([{"id":1}])", "");
  add("redMark", 9, "", "");
  add("userConfig", 1, R"({"channelId":12})", "");
  add("systemFilterDevicePush", 1, R"({"a":[]})", "");
  add("ota", 2, R"([{"did":"D1","version":"2.0","url":"https://h.example/f/a.bin","level":1}])", "");
  add("operationConfig", 1, "{}", "");
  add("autoRenew", 1, "{}", "");
  add("userInfo", 1, R"({"name":"n","email":null,"avatar":3,"createtime":"2024-05-10 12:00:00"})", "");
  add("capabilityConfig", 1, R"({"x":1})", "");
  return seeds;
}

int refresh_reply_fuzz_input(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto reply = model::push::decodeRefreshReply(bytes);
  if (reply) {
    const auto json = model::push::parsePushJson(reply->data);
    if (json && json->is_discarded()) std::abort();
    (void)model::push::isUtf8(reply->data);
    if (reply->name == "labelSystem") (void)model::push::decodeLabelBlocks(reply->data, reply->appType == "GWO");
  }
  world().beginInput(kStoreInputs);
  const std::string prefix = std::string("app/") + kFuzzUid;
  publish(prefix + "/refresh_data/resp", bytes);
  if (!reply) return 0;
  const auto text = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(reply->data.data()), reply->data.size());
  for (const char* notice : {"/notice/alarm", "/RTL", "/appUpdate"}) publish(prefix + notice, text);
  return 0;
}

FuzzSmokePlan pushSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(refresh_reply_fuzz, pushSmokePlan(refresh_reply_fuzz_seeds()))
