// A /dev/shm of the process's own, shared with its children only.
//
// JACK keeps its server registry there (eight servers for the whole machine) and names
// a client's notification socket there after the client alone, not its server: two
// test processes, each with a JACK server of its own, that open clients of one name at
// once (the recorder's, the product's, or ALSA's plug-in's, whose name is cut to 31
// characters pid and all) take each other's sockets, and a client open fails. With a
// /dev/shm of its own a process's servers and clients meet no other.
#pragma once

#include <string>

namespace testsupport {

// A new mount namespace (inside a user namespace when not root, own_namespace.h) whose
// mounts no longer propagate, with a fresh tmpfs on /dev/shm. Call while the process has
// one thread; empty on success, else why the machine's /dev/shm stays.
std::string enterPrivateSharedMemory();

}  // namespace testsupport
