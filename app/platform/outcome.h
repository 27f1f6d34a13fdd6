// The result of a platform call: the app's one result type (core/result.h).
#pragma once

#include "core/result.h"

namespace platform {

template <typename T>
using Outcome = core::Result<T>;

}  // namespace platform
