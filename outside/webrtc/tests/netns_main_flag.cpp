// Whether the binary runs in its private network namespace, and the re-run that
// enters one.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "netns_main.h"

extern char** environ;

namespace rtc_test {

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

bool insidePrivateNetwork() {
  const char* value = std::getenv(kInsideSwitch);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void enterPrivateNetwork(int argc, char** argv) {
  if (std::getenv(kInsideSwitch) != nullptr) return;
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

}  // namespace rtc_test
