// A test binary's own network namespace, entered by its main before any thread starts
// (test_main_private_network.cpp): the client's lock port, the simulators' ports and
// mDNS are then this process's alone, so cases, and two copies of the suite, can run at
// the same time.
#pragma once

#include <string>

namespace testsupport {

// Moves the process into a new network namespace with its loopback up: as root a network
// namespace alone (the page-share case still makes its test LAN with `ip netns`), else a
// user namespace around it. Must be called while the process has one thread.
void enterPrivateNetwork();

// Why the process has no network namespace of its own; empty when it has one.
const std::string& privateNetworkError();

}  // namespace testsupport
