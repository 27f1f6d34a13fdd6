// Namespaces of a test process's own, for what it would otherwise share with every
// other process of the machine (private_network.h, private_shared_memory.h).
#pragma once

#include <string>

namespace testsupport {

// unshare(2) of `flags` (CLONE_NEW…): as root those alone, else inside a new user
// namespace whose root is the caller. Empty on success, else the step that failed and
// why. The user namespace needs a process of one thread.
std::string enterOwnNamespaces(int flags);

}  // namespace testsupport
