// The broadcast voices: the names shown, the voice lists (built-in ones deduplicated,
// account voices named by their payload and sorted by save time as text), the upload's
// file names, and a pick or a press of "添加声音" in the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include "core/clock.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_user_provider.h"
#include "model/records/device_auth_model.h"
#include "model/records/user_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/broadcast/broadcast_voice_dialog.h"
#include "pages/app_device_ai_detection/broadcast/broadcast_voices.h"
#include "pages_test_support.h"
#include "widget_grab.h"

namespace pages::broadcast_voices_test {
namespace {

using namespace pages::broadcast;

// Keeps the list's own order, so a single EXPECT_EQ on the result checks both which voices are
// there and how they are sorted.
std::vector<std::string> namesOf(const std::vector<model::VoiceModel>& voices) {
  std::vector<std::string> names;
  for (const auto& voice : voices) names.push_back(textOf(voice.name));
  return names;
}

TEST(BroadcastVoices, NamesShownAndTheUploadsFileNames) {
  // An absent name, an empty one and "无" all have to read as the same "关闭", because a stored "no
  // voice" can take any of these forms.
  EXPECT_EQ(_normalizeBroadcastName(std::nullopt), "关闭");
  EXPECT_EQ(_normalizeBroadcastName(QString()), "关闭");
  EXPECT_EQ(_normalizeBroadcastName(QStringLiteral("无")), "关闭");
  // This wording is replaced by a second one, and the next line feeds the replacement back in: it
  // maps to itself, so normalizing twice changes nothing. A name without a rule, such as "Door
  // Bell", passes through.
  EXPECT_EQ(_normalizeBroadcastName(QStringLiteral("私人领域，禁止入内")), "私人区域，禁止入内");
  EXPECT_EQ(_normalizeBroadcastName(QStringLiteral("私人区域，禁止入内")), "私人区域，禁止入内");
  EXPECT_EQ(_normalizeBroadcastName(QStringLiteral("Door Bell")), "Door Bell");

  struct Case {
    std::string path;
    std::optional<std::string> name;  // none: refused before anything is sent
  };
  // The time is handed in as an argument, so the fallback name can be compared as an exact string.
  const int64_t now = 1766200000123;
  // The extension matches in any letter case and is cut off, then blanks are trimmed: " bark .wav"
  // gives "bark", while "  .Wav" leaves nothing and takes the time as its name. In the last path
  // ".wav" belongs to the folder, and only the final segment decides, so the file is refused.
  const std::vector<Case> cases{
      {"/home/u/sounds/Door Bell.WAV", "Door Bell"},
      {"/home/u/sounds/.wav", std::to_string(now)},
      {"/home/u/sounds/ bark .wav", "bark"},
      {"/home/u/sounds/  .Wav", std::to_string(now)},
      {"/home/u/sounds/chime.mp3", std::nullopt},
      {"/home/u/sounds.wav/chime", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto file = wavFileNameOf(c.path);
    // Presence is compared first, and the name only when both sides have one, so a wrong refusal
    // shows as a failed check instead of reading an empty optional.
    EXPECT_EQ(file.has_value(), c.name.has_value()) << c.path;
    if (file && c.name) { EXPECT_EQ(_customVoiceNameFromFile(*file, now), *c.name) << c.path; }
  }
}

TEST(BroadcastVoices, ListsDeduplicatedAndAccountVoicesNewestFirstAsText) {
  JsonMap local;
  // The two Bell entries differ only in "path", which does not make them separate voices. The Dog
  // entry drops out for its empty url and the bare string for not being a map; neither spoils the
  // entries after it. The last name comes back as stored, so this list does not apply the
  // rewording of _normalizeBroadcastName.
  local["list"] = Json::array({Json{{"name", "Bell"}, {"url", "https://x/bell.wav"}, {"path", "a"}},
                               Json{{"name", "Bell"}, {"url", "https://x/bell.wav"}},
                               Json{{"name", "Dog"}, {"url", ""}},
                               Json("not a map"),
                               Json{{"name", "私人领域，禁止入内"}, {"url", "https://x/private.wav"}}});
  EXPECT_EQ(namesOf(localVoicesFrom(local)), (std::vector<std::string>{"Bell", "私人领域，禁止入内"}));
  // A "list" that is not an array and a missing answer both end as an empty list, so callers need
  // no separate error path.
  EXPECT_TRUE(localVoicesFrom(JsonMap{{"list", Json("x")}}).empty());
  EXPECT_TRUE(localVoicesFrom(std::nullopt).empty());

  // The payload may be JSON text or already a map, and both forms must be read. f.wav has an empty
  // payload name, so it keeps its own name but still sorts by its 95, ahead of "90" and "100".
  // Entries b, d and e have no usable payload; they keep their own names and their input order at
  // the end.
  const JsonList custom{
      Json{{"name", "a.wav"}, {"url", "https://x/a"}, {"payload", R"({"name":"Ninety","saveTime":"90"})"}},
      Json{{"name", "b.wav"}, {"url", "https://x/b"}},
      Json{{"name", "c.wav"}, {"url", "https://x/c"}, {"payload", Json{{"name", "Hundred"}, {"saveTime", "100"}}}},
      Json{{"name", "d.wav"}, {"url", "https://x/d"}, {"payload", "{not json"}},
      Json{{"name", "e.wav"}, {"url", "https://x/e"}, {"payload", std::string(200, '[')}},
      Json{{"name", "f.wav"}, {"url", "https://x/f"}, {"payload", R"({"name":"","saveTime":95})"}},
  };
  // "90" > "100" as text; a number save time reads as its text; no save time comes last.
  EXPECT_EQ(namesOf(customVoicesFrom(custom)),
            (std::vector<std::string>{"f.wav", "Ninety", "Hundred", "b.wav", "d.wav", "e.wav"}));
  // Text that cannot be parsed gives an empty result and not an exception; that is what lets e.wav
  // above stay in the list under its own name.
  EXPECT_FALSE(_decodeCustomVoicePayload(Json(std::string(200, '['))));
  EXPECT_FALSE(_decodeCustomVoicePayload(Json("[1]"))) << "only a map";
  // Neither a name nor a save time is required for the decoding to succeed; the list code deals
  // with their absence.
  EXPECT_TRUE(_decodeCustomVoicePayload(Json(R"({"a":1})")));
}

TEST(BroadcastVoices, TheRowNeedsVoiceTypesAndTheSettingsRight) {
  using model::VoiceType;
  EXPECT_FALSE(supportsV2BroadcastContent(nullptr, VoiceType::HumanDetection));
  model::DeviceModel device("CAM1", nullptr);
  device.supportVoiceTypedef.set(1);
  // The positive checks below depend on fromString() without an argument giving an unexpired
  // authorization that includes the settings right. The refusal cases further down are copies of
  // it with one field changed.
  auto full = std::make_shared<model::DeviceAuthModel>(model::DeviceAuthModel::fromString());
  device.authModel = full;
  EXPECT_TRUE(supportsV2BroadcastContent(&device, VoiceType::HumanDetection));
  EXPECT_TRUE(supportsV2BroadcastContent(&device, VoiceType::VoiceTypeAreaIntrusion));
  EXPECT_FALSE(supportsV2BroadcastContent(&device, VoiceType::None)) << "a detection without a voice slot";
  device.supportVoiceTypedef.set(2);
  EXPECT_FALSE(supportsV2BroadcastContent(&device, VoiceType::HumanDetection)) << "voice types other than 1";
  // Put back to 1 so that the refusals that follow can come only from the authorization.
  device.supportVoiceTypedef.set(1);
  // A copy is changed, not the shared object: the device holds the same pointer, and the expired
  // case below needs an untouched original to start from.
  auto noSettings = std::make_shared<model::DeviceAuthModel>(*full);
  noSettings->_settingAuth = false;
  device.authModel = noSettings;
  EXPECT_FALSE(supportsV2BroadcastContent(&device, VoiceType::HumanDetection)) << "a share without the right";
  auto expired = std::make_shared<model::DeviceAuthModel>(*full);
  expired->validityTime = 1000;
  device.authModel = expired;
  EXPECT_FALSE(supportsV2BroadcastContent(&device, VoiceType::HumanDetection)) << "an expired share";
}

// An in-memory sound service. The account list is built from the recorded uploads, so a dialog
// that reloads after an upload sees the new voice, and one that does not reload fails the test.
class FakeSounds final : public model::INotiSoundProvider {
 public:
  std::vector<std::string> languages;
  // One entry per call with its four arguments in call order; the upload test reads them as user
  // id, user key, file path and voice name.
  std::vector<std::vector<std::string>> uploads;
  QCoro::Task<std::optional<JsonMap>> getLocalSoundFile(std::string language) override {
    languages.push_back(language);
    JsonMap map;
    map["list"] = Json::array({Json{{"name", "Bell"}, {"url", "https://x/bell.wav"}}});
    co_return map;
  }
  QCoro::Task<std::optional<JsonList>> getCustomeSoundFile(std::string, std::string) override {
    JsonList list;
    // Index 3 is the voice name. No payload is added, so these voices have no save time and stay
    // in upload order.
    for (const auto& upload : uploads)
      list.push_back(Json{{"name", upload[3]}, {"url", "https://x/" + upload[3]}});
    co_return list;
  }
  QCoro::Task<bool> uploadCustomeSoundFile(std::string a, std::string b, std::string c, std::string d) override {
    uploads.push_back({a, b, c, d});
    co_return true;
  }
};

class BroadcastDialogTest : public ::testing::Test {
 protected:
  // The fakes must be in the locator before open(), since the dialog loads its lists through them
  // as soon as it is shown. The id 300001 and "key-1" come back as the first two arguments of each
  // recorded upload.
  void SetUp() override {
    locator_->put<model::INotiSoundProvider>(sounds_, {}, true);
    locator_->put<model::IUserProvider>(users_, {}, true);
    users_->user = std::make_shared<model::UserModel>(300001, "key-1", "a@b.c", model::UserSignType{});
  }
  BroadcastVoiceDialog& open(QString selected = QStringLiteral("Bell")) {
    dialog_ = std::make_unique<BroadcastVoiceDialog>(true, model::VoiceType::HumanDetection, [selected] { return selected; });
    dialog_->show();
    // Loading is asynchronous, so the helper returns only after the lists have arrived or three
    // seconds have passed. It uses EXPECT because ASSERT needs a function returning void.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog_->loading() && dialog_->options(); }, 3000));
    return *dialog_;
  }
  // Gives null when no such button exists, so a button that may be missing is asserted before it
  // is used.
  QPushButton* button(const QString& name) { return dialog_->findChild<QPushButton*>(name); }

  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<FakeSounds> sounds_ = std::make_shared<FakeSounds>();
  std::shared_ptr<testing::FakeUserProvider> users_ = std::make_shared<testing::FakeUserProvider>();
  // Declared last and therefore destroyed first, while the fakes and the locator still exist.
  std::unique_ptr<BroadcastVoiceDialog> dialog_;
};

TEST_F(BroadcastDialogTest, ListsTheVoicesWithTheCurrentOneMarkedAndAPickCloses) {
  auto& dialog = open();
  EXPECT_EQ(dialog.size().width() >= BroadcastVoiceDialog::kContentSide, true);
  ASSERT_EQ(sounds_->languages.size(), 1u);
  EXPECT_FALSE(sounds_->languages[0].empty());
  EXPECT_TRUE(dialog.findChild<QLabel*>("broadcastVoiceCustomEmpty")) << "no account voice: the hint";
  ASSERT_TRUE(button("broadcastVoiceOff"));
  EXPECT_EQ(button("broadcastVoiceOff")->text(), "关闭");
  EXPECT_FALSE(button("broadcastVoiceOff")->isChecked());
  ASSERT_TRUE(button("broadcastVoiceLocal0"));
  EXPECT_TRUE(button("broadcastVoiceLocal0")->isChecked()) << "the row's voice is marked";
  // The click closes the dialog synchronously, so the result and the picked voice can be read on
  // the next lines without waiting.
  button("broadcastVoiceLocal0")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.picked());
  EXPECT_EQ(textOf(dialog.picked()->url), "https://x/bell.wav");
}

TEST_F(BroadcastDialogTest, AnUploadIsOnePickAtATimeAndOnlyOfAWav) {
  // The clock is frozen before the dialog exists, which makes the name of the nameless ".wav"
  // upload exactly 1766200000123.
  core::FakeClock clock(QDateTime::fromMSecsSinceEpoch(1766200000123, QTimeZone::utc()));
  core::ScopedClock scoped(clock);
  auto& dialog = open();
  std::vector<QString> answers{QStringLiteral("/tmp/sounds/chime.mp3"), QStringLiteral("/tmp/sounds/.wav"),
                               QStringLiteral("/tmp/sounds/Door Bell.WAV")};
  int picks = 0;
  dialog.setFilePicker([&](QWidget*) -> std::optional<QString> {
    // Counted before the nested launch, so the first press reads answers[0]. If the guard against
    // a second press were lost, the picker would enter itself again and the count would no longer
    // be 3.
    ++picks;
    // A second press while the picker is open is ignored.
    core::launch(dialog.uploadCustomVoice(), "second press");
    return answers[picks - 1];
  });
  for (size_t i = 0; i < answers.size(); ++i) {
    // A press during an upload is ignored, so the loop waits for an idle dialog before each click
    // as well as after it. Otherwise a dropped press would look like a missing picker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.uploading() && !dialog.loading(); }, 3000));
    button("broadcastVoiceAdd")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.uploading() && !dialog.loading(); }, 3000));
  }
  EXPECT_EQ(picks, 3) << "one picker per press";
  ASSERT_EQ(sounds_->uploads.size(), 2u) << "the MP3 is refused before anything is sent";
  EXPECT_EQ(sounds_->uploads[0], (std::vector<std::string>{"300001", "key-1", "/tmp/sounds/.wav", "1766200000123"}));
  EXPECT_EQ(sounds_->uploads[1][3], "Door Bell");
  ASSERT_TRUE(dialog.options());
  EXPECT_EQ(namesOf(dialog.options()->customVoices), (std::vector<std::string>{"1766200000123", "Door Bell"}))
      << "the lists are loaded again after an upload";
  // Buttons are numbered from 0, so this is the second account voice, Door Bell.
  EXPECT_TRUE(button("broadcastVoiceCustom1"));
  // Gives the event loop time to lay out and paint the rebuilt lists before the picture is taken.
  QTest::qWait(30);
  testsupport::grabWidgetPng(&dialog, QStringLiteral("broadcast_voice_dialog"));

  // The user is read at the time of the upload, so removing it now is enough to make the call
  // fail, and the count of 2 shows that the service was not reached.
  users_->user.reset();
  EXPECT_FALSE(QCoro::waitFor(uploadCustomBroadcastVoiceFile("/tmp/a.wav", "a"))) << "nobody signed in";
  EXPECT_EQ(sounds_->uploads.size(), 2u);
}

}  // namespace
}  // namespace pages::broadcast_voices_test
