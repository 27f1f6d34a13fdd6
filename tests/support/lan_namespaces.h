// Three network namespaces of one test, made as root with `ip netns` and removed again:
// "host" and "peer" share a veth link with private addresses, and "outside" reaches
// the host from 203.0.113.2, an address outside every private range. The calling
// thread can enter the host namespace, so the sockets the test's code opens live there;
// helper processes run in any of the three by `ip netns exec`.
#pragma once

#include <QStringList>
#include <memory>
#include <string>

namespace test_support {

class LanNamespaces {
 public:
  enum class Side { host, peer, outside };

  static constexpr const char* kHostAddress = "10.94.0.1";
  static constexpr const char* kPeerAddress = "10.94.0.2";
  static constexpr const char* kHostOutsideAddress = "203.0.113.1";
  static constexpr const char* kOutsideAddress = "203.0.113.2";

  // Makes the three namespaces and their links; null with `error` set when this machine
  // does not allow it (not root, no `ip`, no veth).
  static std::unique_ptr<LanNamespaces> create(std::string* error);
  // Leaves the host namespace if entered, then removes all three.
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
  explicit LanNamespaces(std::string stem);
  bool build(std::string* error);

  std::string names_[3];
  int originalNamespace_ = -1;
  bool made_[3] = {false, false, false};
};

// Whether a test that cannot have its namespaces fails (under CI, where they must work)
// rather than skips (a developer's machine without the rights).
bool lanNamespacesRequired();

}  // namespace test_support

// Makes `var` or ends the test: a failure under CI, a skip elsewhere.
#define CORVANE_LAN_NAMESPACES(var)                                                  \
  std::string var##Error;                                                            \
  auto var = ::test_support::LanNamespaces::create(&var##Error);                     \
  if (!var) {                                                                        \
    if (::test_support::lanNamespacesRequired()) FAIL() << var##Error;               \
    GTEST_SKIP() << "network namespaces are not available here: " << var##Error;     \
  }
