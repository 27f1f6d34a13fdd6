// Three network namespaces of one test, made as root with `ip netns` and removed again:
// "host" and "peer" share a veth link with private addresses, and "outside" reaches
// the host from 203.0.113.2, an address outside every private range. On request a fourth,
// "second peer", is on a second private link of the host (a second machine of the LAN
// with an mDNS stack of its own). The calling thread can enter the host namespace, so the
// sockets the test's code opens live there; helper processes run in any of them by
// `ip netns exec`.
#pragma once

#include <QStringList>
#include <memory>
#include <string>

namespace test_support {

class LanNamespaces {
 public:
  enum class Side { host, peer, outside, secondPeer };

  static constexpr const char* kHostAddress = "10.94.0.1";
  static constexpr const char* kPeerAddress = "10.94.0.2";
  static constexpr const char* kHostOutsideAddress = "203.0.113.1";
  static constexpr const char* kOutsideAddress = "203.0.113.2";
  static constexpr const char* kHostSecondAddress = "10.94.1.1";
  static constexpr const char* kSecondPeerAddress = "10.94.1.2";

  // Makes the namespaces and their links; null with `error` set when this machine does
  // not allow it (not root, no `ip`, no veth).
  static std::unique_ptr<LanNamespaces> create(std::string* error, bool withSecondPeer = false);
  // Leaves the host namespace if entered, then removes them all.
  ~LanNamespaces();
  LanNamespaces(const LanNamespaces&) = delete;
  LanNamespaces& operator=(const LanNamespaces&) = delete;

  // The namespace's name under /run/netns.
  const std::string& name(Side side) const;
  // `ip netns exec NAME`, to put before a program and its arguments.
  QStringList execPrefix(Side side) const;
  // Moves the calling thread (and the threads and sockets it makes from then on) into
  // the host namespace, until `leaveHost` or the destructor; false when setns refused.
  bool enterHost();
  void leaveHost();

 private:
  LanNamespaces(std::string stem, bool withSecondPeer);
  bool build(std::string* error);

  static constexpr int kCount = 4;
  std::string names_[kCount];
  int count_ = 3;
  int originalNamespace_ = -1;
  bool made_[kCount] = {false, false, false, false};
};

// Whether a test that cannot have its namespaces fails (under CI, where they must work)
// rather than skips (a developer's machine without the rights).
bool lanNamespacesRequired();

}  // namespace test_support

// Makes `var` (with the second peer when `secondPeer`) or ends the test: a failure under
// CI, a skip elsewhere.
#define CORVANE_LAN_NAMESPACES_OF(var, secondPeer)                               \
  std::string var##Error;                                                        \
  auto var = ::test_support::LanNamespaces::create(&var##Error, secondPeer);     \
  if (!var) {                                                                    \
    if (::test_support::lanNamespacesRequired()) FAIL() << var##Error;           \
    GTEST_SKIP() << "network namespaces are not available here: " << var##Error; \
  }
#define CORVANE_LAN_NAMESPACES(var) CORVANE_LAN_NAMESPACES_OF(var, false)
