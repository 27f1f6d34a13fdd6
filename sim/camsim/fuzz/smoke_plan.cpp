// What the camsim command-input smoke test feeds its fuzz target: CGI texts, NVR
// commands and envelopes, control lines, and deep nesting, mutated with the bytes
// the readers look for.
#include <string>

#include "fuzz_smoke.h"

FuzzSmokePlan camsimCommandSmokePlan() {
  // Valid and broken inputs for each reader. The channel 4294967297 is 2^32 + 1, which would pass
  // for channel 1 if cut to 32 bits; the last two seeds nest 80 arrays and 71 objects.
  const std::string seeds[] = {
      "get_status.cgi?",
      "set_users.cgi?user3=admin&pwd3=se%26cret&pass=a+b&#2",
      R"({"heart":{"timezone":480}})",
      R"({"ipc_trans":{"chn":3,"data":"set_params.cgi?key=1&alias=x"}})",
      R"(set_ipc_binding_info.cgi?binding_body={"authkey":"k","security":"v1.a+b","U":"7","x":[[{"psw":"p"}]]}&)",
      R"({"ipc_trans":{"chn":4294967297,"data":"get_status.cgi?"}})",
      R"({"ipc_trans":{"chn":-1,"data":"x"},"token":"t","list":[{"pwd":"p"}]})",
      R"({"cmd":"push","device":"CAM1","reply_id":29184,"values":{"alarm_type":1},"seq":3})",
      R"({"cmd":"push","device":5,"reply_id":-1,"fragment":"yes"})",
      R"({"cmd":"set_wake_state","device":"BAT1","state":"sleep","text":"a\"[{"})",
      std::string(80, '[') + std::string(80, ']'),
      "{\"a\":" + std::string(70, '{') + std::string(70, '}') + "}",
  };
  FuzzSmokePlan plan;
  for (const std::string& seed : seeds) plan.seeds.emplace_back(seed.begin(), seed.end());
  plan.randomByte = [](std::mt19937& rng) {
    // About half the bytes are syntax characters. The string holds 13 of them, so the index 0 to
    // 12 does not reach its terminating zero.
    return static_cast<uint8_t>(rng() % 2 ? "{}[]\":,?&=#%\\"[rng() % 13] : rng());
  };
  // Inserts a whole mark and overwrites nothing, so the input grows. at may equal the size, which
  // appends, but must not exceed it.
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    const std::string marks[] = {"{", "[", "\"", "\\", "&", "=", "#", "%2", "4294967296", "\"pwd\":"};
    const std::string& mark = marks[rng() % std::size(marks)];
    bytes.insert(bytes.begin() + static_cast<long>(at), mark.begin(), mark.end());
  };
  return plan;
}
