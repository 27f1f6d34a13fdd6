// The main of the WebRTC tests: ICE would gather on the machine's real interfaces, so
// the binary first enters a user and network namespace of its own whose loopback is
// up, and gathers there on 127.0.0.1 only. Where such namespaces cannot be made, every
// case is skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>



int main(int argc, char** argv) {
  if (std::getenv("CORVANE_RTC_TEST_NETNS") == nullptr) {
    setenv("CORVANE_RTC_TEST_NETNS", "1", 1);
    std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("-rn"), const_cast<char*>("sh"),
                            const_cast<char*>("-c"),
                            const_cast<char*>("ip link set lo up && exec \"$0\" \"$@\"")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("unshare", args.data());
    setenv("CORVANE_RTC_TEST_NETNS", "0", 1);  // no namespace: the cases skip
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
