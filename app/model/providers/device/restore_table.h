// Restoring a DeviceModel from the per-device store before the device has answered:
// one ordered table of rows (store read, model fields, rule). The list load runs the
// rows in the groups it names, with its own steps in between. Rows are synchronous
// (the store answers from memory); the follow-ups some rows start are not awaited.
#pragma once

#include <memory>
#include <string>

namespace stores {
class DeviceManager;
}

namespace model {

class DeviceModel;
class DeviceInfo;
class DeviceProvider;

struct RestoreContext {
  DeviceProvider& provider;
  std::shared_ptr<DeviceModel> model;
  DeviceInfo& entry;
  std::string id;
  std::string uid;  // the signed-in user's id, "" when nobody is signed in
  stores::DeviceManager& devices;
};

// Runs the rows numbered first..last in order. A stored integer that does not read is
// logged and treated as absent; the next row runs.
void runRestoreRows(int first, int last, RestoreContext& context);

}  // namespace model
