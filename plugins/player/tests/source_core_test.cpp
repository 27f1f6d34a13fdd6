// The read thread of a media source: a stop and a start in between reads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "p2p/source_core.h"

namespace {

using media::SourceUnit;
using media::UnitRecord;

// Two key frames, then the end. The first read is under way when the stop comes and
// returns its record only then.
class StopDuringReadUnit final : public SourceUnit {
 public:
  explicit StopDuringReadUnit(std::shared_ptr<std::atomic<bool>> reading) : reading_(std::move(reading)) {}
  Status Read(UnitRecord& out) override {
    if (next_ > 2) return Status::kComplete;
    if (next_ == 1) {
      *reading_ = true;
      while (!cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    out = UnitRecord{};
    out.frame.head.type = media::kFrameH264Key;
    out.frame.head.frameNumber = next_++;
    out.frame.payload = {0, 0, 0, 1, 0x65};
    return Status::kRecord;
  }
  std::unique_ptr<media::RecordStore> MakeStore(std::string*) override {
    return media::RecordStore::InMemory(1 << 20);
  }

 private:
  std::shared_ptr<std::atomic<bool>> reading_;
  uint32_t next_ = 1;
};

TEST(SourceCoreTest, ARecordReadWhileTheSourceStopsIsKeptForTheNextStart) {
  auto reading = std::make_shared<std::atomic<bool>>(false);
  auto unit = std::make_unique<StopDuringReadUnit>(reading);
  auto store = unit->MakeStore(nullptr);
  auto core = std::make_shared<media::SourceCore>(6, "stop-during-read", std::move(unit), std::move(store));
  core->Start();
  // The stop comes while the first read waits (however loaded the machine).
  for (int i = 0; i < 5000 && !*reading; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(*reading);
  core->Stop();
  core->Start();
  std::vector<uint32_t> numbers;
  for (int i = 0; i < 2000 && numbers.size() < 2; ++i) {
    app_source_frame frame;
    if (core->Read(media::SourceCore::Cursor::kVideo, 0, frame) > 0) {
      numbers.push_back(frame.head.frameNumber);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2}));
  core->Destroy();
}

}  // namespace
