// The app messenger that the process-wide platform bindings (AppInfo::getAppInfo,
// AppCloudFile) use. Set once by the app entry; UI thread only.
#pragma once

namespace engine {
class BinaryMessenger;
}

namespace platform {

// Installing another messenger drops what the bindings kept from the previous one
// (the app information future).
void setPlatformMessenger(engine::BinaryMessenger* messenger);
engine::BinaryMessenger* platformMessenger();

// Bumped by every setPlatformMessenger; bindings compare it to know their cache is stale.
unsigned platformMessengerGeneration();

}  // namespace platform
