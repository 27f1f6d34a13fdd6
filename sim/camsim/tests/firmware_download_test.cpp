// A camera's firmware download: fetched from a loopback file host in the test, a file
// that came whole is installed (new version, restart, a pause without sessions); one
// cut short, refused or on another address changes nothing.
#include <httplib.h>

#include <thread>

#include "simulator_fixture.h"

namespace camsim::test {
namespace {

// Tests a camera's firmware download from end to end: a small HTTP server in the test offers the
// files, the client sends the download command, and the simulated camera fetches, judges and
// perhaps installs them. The command's reply and the download's outcome are separate, so the tests
// read the outcome and version straight from the simulator's device. The fixture maps file names
// to the version an install would bring. The server must be bound before the simulator starts,
// since its port goes into the download address.
constexpr const char* kFixture = R"({"devices": [
  {"id": "FWC1", "password": "pw", "status": {"sys_ver": "3.2.1"},
   "families": {"auto_download_file.cgi": {"reboot_ms": 600,
                                           "versions": {"cam.bin": "3.2.2", "cut.bin": "9.9.9", "gone.bin": "9.9.8"}}}}
]})";

constexpr size_t kFileSize = 200000;

class FirmwareDownloadTest : public SimulatorTest {
 protected:
  void SetUp() override {
    files_.Get("/files/cam.bin", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(kFileSize, 'f'), "application/octet-stream");
    });
    // Promises the whole file, sends part of it and drops the link.
    files_.Get("/files/cut.bin", [](const httplib::Request&, httplib::Response& response) {
      // The provider is called again until the promised 200000 bytes are out. The first call, at
      // offset 0, writes 1000 bytes; the next comes with offset 1000 and returns false, which
      // makes the server drop the connection early.
      response.set_content_provider(kFileSize, "application/octet-stream",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset > 0) return false;
                                      const std::string part(1000, 'f');
                                      sink.write(part.data(), part.size());
                                      return true;
                                    });
    });
    // Binding to a free port before the thread starts means port_ is known and settled once SetUp
    // goes on; the thread then does nothing but serve.
    port_ = files_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { files_.listen_after_bind(); });
    startWith(kFixture);
  }
  void TearDown() override {
    files_.stop();
    // stop() has to come first, as it is what lets listen_after_bind return. The joinable check
    // covers a SetUp that ended at the port assertion, because TearDown runs then too.
    if (thread_.joinable()) thread_.join();
    SimulatorTest::TearDown();
  }

  // Returns the reply's "result", which tells that the command was taken. It is "0" even for
  // downloads that later fail, so success has to be judged by outcome() and version().
  std::string download(CommandClient& client, const std::string& server, const std::string& file) {
    client.sendCgi("auto_download_file.cgi?server=" + server + "&file=" + file + "&type=0&resevered1=&");
    return valueOf(replyText(client, 0x6002), "result");
  }
  std::string server() const { return "http://127.0.0.1:" + std::to_string(port_) + "/files/"; }
  std::string version() const {
    for (const auto& [name, value] : simulator->fixture().find("FWC1")->statusValues())
      if (name == "sys_ver") return value;
    return {};
  }
  // Gives "none" as long as the device has recorded no download, which keeps that case apart from
  // the recorded outcomes.
  std::string outcome() const {
    return simulator->fixture().find("FWC1")->familyValue("firmware/download").value_or("none");
  }
  size_t refusals() const {
    size_t count = 0;
    for (const auto& entry : logEntries()) count += entry.value("event", "") == "session_refused";
    return count;
  }

  httplib::Server files_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(FirmwareDownloadTest, AWholeFileIsInstalledWithARestartAndAPause) {
  auto& client = connect("FWC1");
  EXPECT_EQ(download(client, server(), "cam.bin"), "0");
  EXPECT_FALSE(client.next(3000)) << "the restart closes the session";
  EXPECT_EQ(outcome(), "installed");
  EXPECT_EQ(version(), "3.2.2");

  // A second client tries to connect within the 600 ms pause set by reboot_ms. It exists to be
  // refused and is never asked for a reply.
  CommandClient during(simulator->initString(), "FWC1");
  // Polls up to 100 times with 20 ms between, about two seconds at most, and checks once more at
  // the end.
  const auto waitFor = [&](auto done) {
    for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
  };
  EXPECT_TRUE(waitFor([&] { return refusals() >= 1; })) << "no session while it restarts";
  // The pause began before the refusal was seen, so another 700 ms is sure to outlast its 600 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  auto& after = connect("FWC1");
  after.sendCgi("get_status.cgi?");
  EXPECT_EQ(valueOf(replyText(after, 0x6001), "sys_ver"), "3.2.2");
}

TEST_F(FirmwareDownloadTest, AFileThatDidNotComeWholeChangesNothing) {
  auto& client = connect("FWC1");
  struct Case {
    std::string server;
    const char* file;
    const char* outcome;
  };
  // "incomplete" stands for a fetch that was tried and failed, "not fetched" for an address the
  // camera does not try: a host other than loopback, or a scheme other than http. The fixture's
  // 9.9.9 and 9.9.8 for the first two files would show in version() if one were installed.
  const Case cases[] = {
      {server(), "cut.bin", "incomplete"},                      // cut short
      {server(), "gone.bin", "incomplete"},                     // 404
      {"http://127.0.0.1:1/files/", "cam.bin", "incomplete"},  // nothing listens
      {"http://fw.example.invalid/files/", "cam.bin", "not fetched"},
      {"http://10.0.0.1:" + std::to_string(port_) + "/files/", "cam.bin", "not fetched"},
      {"ftp://127.0.0.1/files/", "cam.bin", "not fetched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server + c.file);
    EXPECT_EQ(download(client, c.server, c.file), "0");
    // The camera takes its next command once the download ended.
    client.sendCgi("get_status.cgi?");
    // This reply comes after the download has ended, so the outcome read next is the final one for
    // this case and not the one before.
    EXPECT_EQ(valueOf(replyText(client, 0x6001), "sys_ver"), "3.2.1") << "the session goes on";
    EXPECT_EQ(outcome(), c.outcome);
    EXPECT_EQ(version(), "3.2.1");
  }
  // A restart would have brought a pause with refused sessions; none across the six cases means
  // the camera never restarted.
  EXPECT_EQ(refusals(), 0u);
}

}  // namespace
}  // namespace camsim::test
