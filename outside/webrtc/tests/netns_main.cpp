// The main of the WebRTC tests: ICE would gather on the machine's real interfaces, so
// the binary first enters a user and network namespace of its own whose loopback is
// up, and gathers there on 127.0.0.1 only. Where such namespaces cannot be made, the
// binary runs as it is and every case that needs the network skips.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kInsideSwitch = "CORVANE_RTC_TEST_NETNS";

// Whether `unshare -rn` works here: tried in a child first, since after the exec
// of the real run there is no way back.
bool namespacesWork() {
  char unshare[] = "unshare";
  char flags[] = "-rn";
  char truth[] = "true";
  char* args[] = {unshare, flags, truth, nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "unshare", nullptr, nullptr, args, environ) != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kInsideSwitch) == nullptr) {
    if (namespacesWork()) {
      setenv(kInsideSwitch, "1", 1);
      char unshare[] = "unshare";
      char flags[] = "-rn";
      char shell[] = "sh";
      char dashC[] = "-c";
      char script[] = "ip link set lo up && exec \"$0\" \"$@\"";
      std::vector<char*> args{unshare, flags, shell, dashC, script};
      for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
      args.push_back(nullptr);
      execvp("unshare", args.data());
    }
    setenv(kInsideSwitch, "0", 1);  // no namespace: the cases skip
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
