// Handlers of single "trans_cmd_string.cgi" cmds. The family echoes "cmd" and
// "command" (or "action") and then writes the handler's verdict and values; fixture
// values of the cmd still follow and may force the verdict.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "family_registry.h"

namespace camsim {

struct TransCmdAnswer {
  std::string result = "0";
  ValueList values;
  bool unanswered = false;  // carried out, but no reply goes out (a reply the app never gets)
};

using TransCmdHandler = std::function<void(FamilyContext& context, const Request& request, TransCmdAnswer& answer)>;

// A handler for the whole cmd, or for one "command" (or "action") value of it; the
// second kind lets families that share a cmd (2106, 2017, ...) live in files of
// their own. A handler for the command wins over one for the whole cmd.
void registerTransCmd(const std::string& cmd, TransCmdHandler handler);
void registerTransCmd(const std::string& cmd, const std::string& command, TransCmdHandler handler);
const TransCmdHandler* findTransCmd(std::string_view cmd, std::string_view command = {});

// A test's fault for one "cmd/command" (or "cmd/action") text: "refuse" answers -1 and
// keeps nothing, "unanswered" carries it out without a reply, "none" ends it. False for
// another state or a text that is not two parts.
bool setTransFault(Device& device, const std::string& text, const std::string& fault);
std::string transFaultKey(const std::string& cmd, const std::string& command);

}  // namespace camsim

namespace camsim {

// A key store shared by the families of one cmd: the write command keeps every listed
// key the request carries (a value that is not a whole number is refused with "-1"
// when the key is numeric), the read command reports every listed key, stored or its
// default, but those the device's families."trans_cmd_string.cgi".withoutKeys names (a
// firmware that leaves them out). Families of different files add their keys to the same store, so a set of
// one family is what the next read of the cmd reports, as on a device. A key that only
// some devices have is left out of the read until the device holds a value of it.
struct StoreKey {
  std::string name;
  std::string defaultValue;
  bool numeric = true;
  bool onlyWhenHeld = false;
};
void addTransCmdStoreKeys(const std::string& cmd, const std::string& readCommand, const std::string& writeCommand,
                          const std::vector<StoreKey>& keys);

}  // namespace camsim
