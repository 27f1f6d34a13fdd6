// A change-notifying object: observers bound to a context object are told when the
// owner announces a change (for the device provider, a change of the device list).
#pragma once

#include "core/rx.h"

namespace model {

struct Changed {};

class ChangeNotifier : public core::RxListeners<Changed> {
 public:
  void notifyListeners() { notify(Changed{}); }
};

}  // namespace model
