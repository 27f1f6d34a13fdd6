// Fuzz target of the refresh reply reader: any bytes read as a refreshDataRsp; the
// reply's data then goes through the JSON and UTF-8 readers the dispatcher uses.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "model/providers/push/label_blocks.h"
#include "model/providers/push/refresh_reply.h"
#include "refresh_api.pb.h"

std::vector<std::string> pushFuzzSeeds() {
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
  add("IMC", -1, R"({"unreadCount_IM":{"a":1}})", "RUVO");
  add("labelSystem", 2, R"({"startPage":"CAESAWk="})", "CORVANE");
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto reply = model::push::decodeRefreshReply(std::span<const uint8_t>(data, size));
  if (!reply) return 0;
  const auto json = model::push::parsePushJson(reply->data);
  if (json && json->is_discarded()) std::abort();
  (void)model::push::isUtf8(reply->data);
  if (reply->name == "labelSystem") (void)model::push::decodeLabelBlocks(reply->data, reply->appType == "GWO");
  return 0;
}
