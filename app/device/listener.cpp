#include "device/listener.h"

#include <atomic>

namespace device {

ListenerIdentity ListenerIdentity::unique() {
  static std::atomic<uint64_t> next{1};
  ListenerIdentity identity;
  identity.serial_ = next++;
  return identity;
}

}  // namespace device
