// Init strings and device ids accepted by the client.
#include <gtest/gtest.h>

#include "net_address.h"
#include "p2p/p2p_types.h"

namespace {

using p2p::detail::isValidDeviceId;
using p2p::detail::parseInitString;

// Host and port of a row with ok false are never compared. The 70000 row lies above 65535, the
// largest value a uint16_t port can hold.
TEST(InitStringTest, FormsAndRejections) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"127.0.0.1:4000", true, "127.0.0.1", 4000},
      {"host=127.0.0.1;port=4001", true, "127.0.0.1", 4001},
      {" port = 4002 ; host=127.0.0.1; extra=1 ", true, "127.0.0.1", 4002},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:70000", false, "", 0},
      {"localhost:4000", false, "", 0},
      {"host=127.0.0.1", false, "", 0},
      {"127.0.0.1:40a", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    const auto parsed = parseInitString(c.text);
    // ASSERT ends the test at the first mismatch, so the dereferences below never meet an empty
    // optional.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  }
  // The same text fails in the table above: port 0 passes only with the second argument set, as
  // for a listener that lets the system pick a port.
  EXPECT_TRUE(parseInitString("127.0.0.1:0", true).has_value());
}

TEST(InitStringTest, DeviceIds) {
  EXPECT_TRUE(isValidDeviceId("ABCD-123456-EFGH"));
  EXPECT_TRUE(isValidDeviceId("NVR001_3"));
  EXPECT_FALSE(isValidDeviceId(""));
  EXPECT_FALSE(isValidDeviceId("a/b"));
  EXPECT_FALSE(isValidDeviceId("a b"));
  EXPECT_FALSE(isValidDeviceId(std::string(P2P_DEVICE_ID_MAX + 1, 'a')));
}

}  // namespace
