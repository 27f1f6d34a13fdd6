/*
 * Holds the process's current messenger, not owned, with a count of installations.
 */
#include "platform/platform_messenger.h"

namespace platform {
namespace {

struct Installed {
  engine::BinaryMessenger* messenger = nullptr;
  unsigned generation = 0;
};

Installed& installed() {
  static Installed state;
  return state;
}

}  // namespace

void setPlatformMessenger(engine::BinaryMessenger* messenger) {
  installed().messenger = messenger;
  // Counts every call, even one that installs the same pointer or null, so cached bindings are
  // rebuilt.
  ++installed().generation;
}

engine::BinaryMessenger* platformMessenger() { return installed().messenger; }

unsigned platformMessengerGeneration() { return installed().generation; }

}  // namespace platform
