// The memory-card recording tab's rules without a device: the card's status line, bar
// and scale, the free share, plan time texts, resolution names and order, the NVR
// channel's settings as read, and the two orders of its hour grid.
#include <gtest/gtest.h>

#include "model/records/plan_model.h"
#include "pages/app_device_tf_video/nvr_video_conf.h"
#include "pages/app_device_tf_video/tf_video_rules.h"
#include "translations/app_translation_service.h"

namespace pages::tf_video_rules_test {
namespace {

using Text = std::optional<std::string>;

// The tests compare exact translated text, so each one starts from the same Chinese locale.
class TfVideoRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"zh", "Hans", "CN"}); }
  // The locale is set through a static call and outlives the fixture, so it is cleared here to
  // keep it from leaking into later tests.
  void TearDown() override { shell::AppTranslationService::setCurrentLocale(std::nullopt); }
};

TEST_F(TfVideoRulesTest, CardStatusLineBarAndScale) {
  struct Case {
    const char* name;
    // An absent value differs from an empty one: a missing status gives no view at all, while an
    // unknown code with empty sizes still gives the no-card line.
    Text status, total, free;
    QString line;
    // The bar shows the used share, from 0 to 1: total 1000 with 250 free gives 1 - 0.25 = 0.75.
    // It is empty when there is no total to divide by. Free 200 of 100 would give -1 and is held
    // at 0.
    std::optional<double> fill;
    bool scale;
  };
  const std::vector<Case> cases{
      {"usable card", "1", "1000", "250", "存储状态: 剩余 25%", 0.75, true},
      {"total 0", "1", "0", "0", "存储状态: 剩余 0%", std::nullopt, false},
      {"full card shows a full bar", "2", "1000", "0", "存储状态: 剩余 0%", 1.0, true},
      {"free above total", "1", "100", "200", "存储状态: 剩余 0%", 0.0, true},
      {"file system error", "3", "1000", "500", "文件系统错误", 0.0, false},
      {"formatting", "4", "1000", "500", "正在格式化", 0.0, true},
      {"not mounted", "5", "1000", "500", "未挂载", 0.0, false},
      {"no card", "0", "0", "0", "未检测到TF卡", std::nullopt, false},
      {"unknown code", "9", "", "", "未检测到TF卡", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const auto view = tf_video::cardView(c.status, c.total, c.free);
    ASSERT_TRUE(view) << c.name;
    EXPECT_EQ(view->line, c.line) << c.name;
    EXPECT_EQ(view->fill.has_value(), c.fill.has_value()) << c.name;
    if (view->fill && c.fill) { EXPECT_DOUBLE_EQ(*view->fill, *c.fill) << c.name; }
    EXPECT_EQ(view->scale, c.scale) << c.name;
  }
  EXPECT_FALSE(tf_video::cardView(std::nullopt, "1000", "10"));
  // The total comes first, then the free size: 1000 of 3000 is 33.3, shown as a whole percent.
  // Text that is not a number yields 0% rather than an error.
  EXPECT_EQ(tf_video::freeShare("3000", "1000"), "33%");
  EXPECT_EQ(tf_video::freeShare("abc", "1"), "0%");
}

TEST_F(TfVideoRulesTest, PlanTimeTextMarksTheNextDay) {
  const auto plan = [](const char* start, const char* end) {
    model::PlanModel p;
    p.startTime = start;
    p.endTime = end;
    return tf_video::timeString(p);
  };
  // An end that is not later than the start falls on the next day. Equal times count as next day
  // too, and minutes matter: 08:30 to 08:10 crosses midnight within the same hour.
  EXPECT_EQ(plan("22:00", "06:00"), "22:00- 次日 06:00");
  EXPECT_EQ(plan("08:00", "08:00"), "08:00- 次日 08:00");
  EXPECT_EQ(plan("08:00", "09:30"), "08:00-09:30");
  EXPECT_EQ(plan("08:30", "08:10"), "08:30- 次日 08:10");
  // Without a colon the times are joined as they stand, with no next-day mark even though 6 is
  // below 8.
  EXPECT_EQ(plan("8", "6"), "8-6");
}

TEST_F(TfVideoRulesTest, ResolutionNamesAndOrderByLanguage) {
  EXPECT_EQ(tf_video::resolutionName(0, "zh"), "录像时间超短-超高清");
  EXPECT_EQ(tf_video::resolutionName(2, "zh"), "录像时间长-普清");
  // From here on the texts come out in English whatever language code is passed; the code argument
  // only selects the form, such as the "-HD" ending that "fr" gets and "en" and "el" do not.
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  EXPECT_EQ(tf_video::resolutionName(1, "en"), "Short recording time");
  EXPECT_EQ(tf_video::resolutionName(1, "el"), "Short recording time");
  EXPECT_EQ(tf_video::resolutionName(1, "fr"), "Short recording time-HD");
  EXPECT_EQ(tf_video::resolutionName(3, "zh"), "");
  EXPECT_EQ(tf_video::resolutionOrder("pl"), (std::array<int64_t, 3>{2, 1, 0}));
  EXPECT_EQ(tf_video::resolutionOrder("en"), (std::array<int64_t, 3>{0, 1, 2}));
  EXPECT_EQ(tf_video::joinedText("TF卡", "格式化成功", "en"), "TF card formatted");
  // The locale is still English, so both pieces are translated, but "zh" joins them without a
  // space.
  EXPECT_EQ(tf_video::joinedText("TF卡", "格式化成功", "zh"), "TF cardformatted");
}

TEST_F(TfVideoRulesTest, PlanWordsArePaddedTo21Slots) {
  std::vector<std::shared_ptr<model::PlanModel>> plans;
  for (int64_t word : {11, 22, 33}) {
    auto plan = std::make_shared<model::PlanModel>();
    plan->sum = word;
    plans.push_back(plan);
  }
  // Three plans fill slots 0 to 2 in list order; slots 3 to 20 hold -1.
  const auto words = tf_video::planWords(plans);
  ASSERT_EQ(words.size(), 21U);
  EXPECT_EQ(words[2], 33);
  EXPECT_EQ(words[3], -1);
  EXPECT_EQ(words[20], -1);
}

TEST_F(TfVideoRulesTest, NvrSettingsAsRead) {
  // One character per hour of the week, 7 * 24 = 168, where 'f' marks an hour without recording.
  const std::string none(168, 'f');
  struct Case {
    const char* name;
    nlohmann::json reply;
    // Empty means the read succeeded but the reply did not settle a type, as when the grid is
    // missing.
    std::optional<NvrReLayRecordType> type;
  };
  // Only mode 2 is reinterpreted by the grid: all 'f' turns it into no recording, and a single
  // other character keeps it a plan. Mode 0 stays continuous even with an empty grid.
  const std::vector<Case> cases{
      {"plan mode with an empty grid is no recording", {{"rec_mode", 2}, {"rec_cus", none}, {"audio_enable", 1}},
       NvrReLayRecordType::noRecord},
      {"continuous with an empty grid", {{"rec_mode", 0}, {"rec_cus", none}}, NvrReLayRecordType::continuous},
      {"plan with hours", {{"rec_mode", 2}, {"rec_cus", std::string(167, 'f') + "0"}}, NvrReLayRecordType::plan},
      {"no grid", {{"rec_mode", 1}}, std::nullopt},
      {"nothing", nlohmann::json::object(), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto read = NvrVideoConfModel::fromJson(c.reply);
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read.value->recordType, c.type) << c.name;
  }
  // The grid is full length here, so the unknown mode alone fails the whole read.
  const auto bad = NvrVideoConfModel::fromJson({{"rec_mode", 9}, {"rec_cus", std::string(168, '0')}});
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.errorMessage, "无效的数值: 9");
  // A mode sent as a string is refused, not converted; the missing grid is not the cause, since
  // the "no grid" case reads fine.
  EXPECT_FALSE(NvrVideoConfModel::fromJson({{"rec_mode", "2"}}));
  const auto sound = NvrVideoConfModel::fromJson({{"chn", 2}, {"rec_mode", 2}, {"rec_cus", none}, {"audio_enable", 1}});
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound.value->audioEnable, 1);
  // Mode 2 is written back as received, although the type read from it is no recording.
  // nlohmann::json sorts object keys, which makes the exact string comparison stable.
  EXPECT_EQ(sound.value->toJson().dump(),
            R"({"audio_enable":1,"chn":2,"rec_cus":")" + none + R"(","rec_mode":2})");
}

TEST_F(TfVideoRulesTest, GridOrders) {
  // Monday 00 is character 24 of the NVR's grid and 1 of the dialog's; Saturday 23 is
  // the last of both.
  std::string nvr(168, 'f');
  nvr[24] = '0';
  nvr[167] = '1';
  // The NVR index is day * 24 + hour with Sunday as day 0; the dialog index is hour * 7 + day.
  // Sunday 05 therefore moves from 5 to 5 * 7 + 0 = 35.
  nvr[5] = '1';  // Sunday 05
  const auto dialog = nvr_record::transpose7x24To24x7(nvr);
  ASSERT_TRUE(dialog);
  EXPECT_EQ((*dialog)[1], '0');
  EXPECT_EQ((*dialog)[167], '1');
  EXPECT_EQ((*dialog)[35], '1');
  EXPECT_EQ(nvr_record::transpose24x7To7x24(*dialog), nvr);
  // A grid shorter than 168 characters is refused in both directions, while characters past the
  // 168th are ignored.
  EXPECT_FALSE(nvr_record::transpose7x24To24x7(std::string(167, 'f')));
  EXPECT_FALSE(nvr_record::transpose24x7To7x24(""));
  EXPECT_EQ(nvr_record::transpose7x24To24x7(nvr + "xyz"), dialog);
}

}  // namespace
}  // namespace pages::tf_video_rules_test
