// Link faults: a stalled link sends and answers nothing while its connections stay
// open (its session requests wait) and takes up where it stood once resumed; a dropped
// link closes the sessions and refuses new ones as offline until its time is up; the
// whole simulator at once (its queries held too); an NVR channel camera behind its NVR.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <thread>

#include "simulator_fixture.h"

namespace camsim::test {
namespace {

using nlohmann::ordered_json;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Each test starts a fresh simulator from this fixture, then works it from two sides: control
// lines change the state of a link, while P2P clients and device queries see what a peer would
// see. Clients stay connected across the control lines, so the same session is watched before,
// during and after a fault. Silence is measured in two steps: one read empties what was already
// under way, and a second must find nothing. Exact P2P codes tell the faults apart, since a
// stalled and a dropped link both leave a reader without a message.
constexpr const char* kLinkFixture = R"({"devices": [
  {"id": "CAM1", "password": "pw", "media": {"width": 160, "height": 120, "fps": 15}},
  {"id": "CAM2", "password": "pw"},
  {"id": "NVR1", "kind": "nvr", "password": "pw",
   "channels": [{"status": {"alias": "gate"}}, {"status": {"alias": "yard"}, "media": {"width": 160, "height": 120, "fps": 15}}]}
]})";

class LinkFaultTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kLinkFixture); }

  // The verdict is the return value; pass `error` only where the text of the refusal matters.
  bool control(const std::string& line, std::string* error = nullptr) { return simulator->controlLine(line, error); }
  bool stall(const char* device, const char* state) {
    return control(ordered_json{{"cmd", "stall_link"}, {"device", device}, {"state", state}}.dump());
  }
  bool drop(const char* device, int ms) {
    return control(ordered_json{{"cmd", "drop_link"}, {"device", device}, {"ms", ms}}.dump());
  }
  // A session request that is answered within `ms`: its answer.
  int connectWithin(const std::string& device, int ms) {
    // The client lives only for this call, so a probe leaves no client object behind to affect
    // later steps. `ms` bounds the request, and the caller compares the returned P2P code.
    CommandClient client(simulator->initString(), device, ms);
    return client.connectAnswer();
  }
  // Asks the service about the device without opening a session, which is why it can succeed while
  // the device itself is silent. The result code and `info` have to be checked separately.
  int queryWithin(const std::string& device, int ms, p2p_device_info* info) {
    return p2p_query_device(device.c_str(), simulator->initString().c_str(), ms, info);
  }
  // Bytes on the live channel within `ms`.
  static size_t liveBytes(CommandClient& client, int ms) {
    // Runs for the whole window even when data comes early. The code of each read is ignored, so a
    // closed session also counts as 0 bytes; a test that needs to know the session is open checks
    // lastReadAnswer() as well.
    size_t total = 0;
    std::vector<char> buffer(64 * 1024);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      // Set again before each read, because the call overwrites it with the number of bytes it
      // delivered.
      int size = static_cast<int>(buffer.size());
      p2p_client_read(client.handle(), P2P_CHANNEL_LIVE, buffer.data(), &size, 50);
      total += static_cast<size_t>(std::max(size, 0));
    }
    return total;
  }
  // Looks through the whole log, so an entry from an earlier drop of the same device would also
  // match. The empty defaults let entries without these members pass by.
  bool loggedBack(const std::string& device) const {
    for (const auto& entry : logEntries())
      if (entry.value("event", "") == "link_fault" && entry.value("device", "") == device &&
          entry.value("fault", "") == "back")
        return true;
    return false;
  }
  // No message in time gives a null value and a payload that is not JSON gives a discarded one, so
  // neither throws here.
  json nextJson(CommandClient& client, int ms = 2000) {
    const auto message = client.next(ms);
    return message ? json::parse(message->payload, nullptr, false) : json();
  }
};

TEST_F(LinkFaultTest, AStalledLinkAnswersNothingKeepsItsConnectionsAndGoesOnWhereItStood) {
  auto& stalled = connect("CAM1");
  auto& other = connect("CAM2");
  stalled.sendCgi("livestream.cgi?streamid=10&substream=2&");  // not answered: the stream starts
  // Must hold first: the zero expected during the stall proves nothing unless media was flowing
  // before it.
  ASSERT_GT(liveBytes(stalled, 400), 0u);

  ASSERT_TRUE(stall("CAM1", "stall"));
  (void)liveBytes(stalled, 200);  // what was on the way
  // At the fixture's 15 pictures a second, a running stream would send about nine in these 600 ms.
  EXPECT_EQ(liveBytes(stalled, 600), 0u) << "no media";
  stalled.sendCgi("get_status.cgi?");
  EXPECT_FALSE(stalled.next(600)) << "no answer";
  // A missing message alone could also mean a closed session; the timeout code rules that out.
  EXPECT_EQ(stalled.lastReadAnswer(), P2P_ERR_TIMEOUT) << "the session stays open";
  EXPECT_EQ(connectWithin("CAM1", 500), P2P_ERR_TIMEOUT) << "a new session request waits unanswered";
  other.sendCgi("get_status.cgi?");
  EXPECT_TRUE(other.next()) << "another device answers";
  p2p_device_info info{};
  // Only the device is stalled here. With "*" the same query times out, as the whole-simulator
  // test shows.
  EXPECT_EQ(queryWithin("CAM1", 1000, &info), P2P_OK) << "the service answers for a stalled device";

  // A request made during the stall is answered once the link goes on.
  auto waiting = std::async(std::launch::async, [this] { return connectWithin("CAM1", 5000); });
  // Gives the other thread time to send its request while the link is still stalled. The request's
  // own limit of 5000 ms leaves ample room for the resume.
  std::this_thread::sleep_for(300ms);
  // If this assertion leaves the test early, the destructor of `waiting` still blocks until the
  // request ends, so the thread does not outlive the fixture it uses.
  ASSERT_TRUE(stall("CAM1", "resume"));
  EXPECT_EQ(waiting.get(), P2P_OK);
  // The status request is not sent again: this reply belongs to the one sent during the stall. The
  // same holds for the stream below, which no new livestream command starts.
  EXPECT_FALSE(replyText(stalled, 0x6001).empty()) << "the command sent during the stall is answered";
  EXPECT_GT(liveBytes(stalled, 1000), 0u) << "the media flows again on the same session";
}

TEST_F(LinkFaultTest, ADroppedLinkClosesItsSessionsRefusesNewOnesAsOfflineUntilItsTimeIsUp) {
  auto& dropped = connect("CAM1");
  auto& other = connect("CAM2");
  // The offline checks below have to fit into these 1200 ms, including the wait for the close; a
  // shorter drop could end before they have run.
  ASSERT_TRUE(drop("CAM1", 1200));
  EXPECT_FALSE(dropped.next(1000));
  EXPECT_EQ(dropped.lastReadAnswer(), P2P_ERR_SESSION_CLOSED_REMOTE) << "the session closed";
  EXPECT_EQ(connectWithin("CAM1", 1000), P2P_ERR_DEVICE_OFFLINE);
  p2p_device_info info{};
  // The query itself succeeds for a dropped device; that it is offline shows in `info`, not in the
  // code.
  ASSERT_EQ(queryWithin("CAM1", 1000, &info), P2P_OK);
  EXPECT_EQ(info.wake_state, P2P_WAKE_OFFLINE);
  // Both times count whole seconds and the drop lies a little in the past, so a small gap is
  // allowed: a drop at second 100 checked at second 101 gives 1.
  EXPECT_LE(std::llabs(static_cast<long long>(info.last_contact - std::time(nullptr))), 2) << "last seen at the drop";
  other.sendCgi("get_status.cgi?");
  EXPECT_TRUE(other.next()) << "another device goes on";

  // Bounds the polling, so a link that does not return fails the assertion below instead of
  // hanging the test.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!loggedBack("CAM1") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(loggedBack("CAM1"));
  EXPECT_EQ(connectWithin("CAM1", 1000), P2P_OK) << "back: sessions open again";
}

TEST_F(LinkFaultTest, TheWholeSimulatorStallsWithItsServiceAndDropsAtOnce) {
  auto& camera = connect("CAM2");
  auto& nvr = connect("NVR1");
  // "*" takes the place of a device id and covers every device together with the service.
  ASSERT_TRUE(stall("*", "stall"));
  camera.sendCgi("get_status.cgi?");
  nvr.sendNvr(R"({"heart":{}})");
  EXPECT_FALSE(camera.next(500));
  EXPECT_FALSE(nvr.next(300));
  p2p_device_info info{};
  EXPECT_EQ(queryWithin("CAM2", 500, &info), P2P_ERR_TIMEOUT) << "the service itself is silent";
  ASSERT_TRUE(stall("*", "resume"));
  // Both answers belong to the requests sent during the stall; nothing is sent again after the
  // resume.
  EXPECT_TRUE(camera.next()) << "answered after the resume";
  EXPECT_TRUE(nvr.next());

  ASSERT_TRUE(drop("*", 800));
  EXPECT_FALSE(camera.next(500));
  EXPECT_EQ(camera.lastReadAnswer(), P2P_ERR_SESSION_CLOSED_REMOTE);
  EXPECT_EQ(connectWithin("NVR1", 1000), P2P_ERR_DEVICE_OFFLINE);
  // The end of this drop is logged under "*", the name it was given, so that is the name to wait
  // for.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!loggedBack("*") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(connectWithin("CAM1", 1000), P2P_OK);
  EXPECT_EQ(connectWithin("NVR1", 1000), P2P_OK);
}

TEST_F(LinkFaultTest, AChannelCameraBehindItsNvrStallsAndDropsAlone) {
  auto& nvr = connect("NVR1");
  // `chns` is a bit mask: 2 is bit 1, so only channel 1 streams, the "yard" camera with media in
  // the fixture. With no other channel streaming, a plain byte count is enough to show that it
  // stops.
  nvr.sendNvr(R"({"live_start":{"chns":2,"streammask":0}})");
  ASSERT_TRUE(nvr.next());
  ASSERT_GT(liveBytes(nvr, 400), 0u);

  ASSERT_TRUE(stall("NVR1_1", "stall"));
  (void)liveBytes(nvr, 200);
  EXPECT_EQ(liveBytes(nvr, 600), 0u) << "its stream stops";
  nvr.sendNvr(R"({"ipc_trans":{"chn":1,"data":"get_status.cgi?"}})");
  nvr.sendNvr(R"({"ipc_trans":{"chn":0,"data":"get_status.cgi?"}})");
  // Channel 1 was asked first, so a first answer from channel 0 shows that the stalled channel was
  // passed over.
  EXPECT_EQ(nextJson(nvr)["ipc_trans"]["chn"], 0) << "only the other channel answers";
  ASSERT_TRUE(stall("NVR1_1", "resume"));
  EXPECT_GT(liveBytes(nvr, 1000), 0u);

  ASSERT_TRUE(drop("NVR1_1", 600));
  // The heart has to be the next message. A late answer to the command channel 1 got during its
  // stall would be read here instead and fail the checks.
  const json off = nextJson(nvr);  // the heart the NVR pushes
  EXPECT_EQ(off["heart"]["chninfo"]["1"]["addstate"], 2) << off.dump() << ": offline in the heart";
  EXPECT_EQ(off["heart"]["chninfo"]["0"]["addstate"], 1);
  // Nothing is requested here either: the NVR pushes a second heart when the 600 ms are over, well
  // within the 3000 ms allowed.
  const json back = nextJson(nvr, 3000);
  EXPECT_EQ(back["heart"]["chninfo"]["1"]["addstate"], 1) << back.dump() << ": back";
  EXPECT_TRUE(loggedBack("NVR1_1"));
}

TEST_F(LinkFaultTest, BadLinkFaultLinesAreRefused) {
  std::string error;
  EXPECT_FALSE(control(R"({"cmd":"stall_link","device":"CAM1","state":"maybe"})", &error));
  EXPECT_NE(error.find("stall or resume"), std::string::npos);
  EXPECT_FALSE(control(R"({"cmd":"stall_link","device":"NOPE","state":"stall"})", &error));
  EXPECT_NE(error.find("unknown device"), std::string::npos);
  // Pasted into the line without quotes, so each keeps its JSON type: zero, a negative number, a
  // fraction, a string, and one millisecond more than an hour.
  for (const char* ms : {"0", "-5", "1.5", "\"100\"", "3600001"}) {
    EXPECT_FALSE(control(std::string(R"({"cmd":"drop_link","device":"CAM1","ms":)") + ms + "}", &error)) << ms;
    EXPECT_NE(error.find("\"ms\""), std::string::npos) << error;
  }
  EXPECT_FALSE(control(R"({"cmd":"drop_link","device":"CAM1"})", &error));
  // A stall taken from the lines above would make this time out, and a drop would answer offline.
  EXPECT_EQ(connectWithin("CAM1", 1000), P2P_OK) << "nothing was applied";
}

}  // namespace
}  // namespace camsim::test
