// Constant names of the result codes.
#pragma once

namespace p2p::detail {
const char* errorName(int code);
}
