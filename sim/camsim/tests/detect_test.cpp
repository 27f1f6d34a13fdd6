// The detection families as a device: the motion alarm into get_params, refusals of
// values that are not whole numbers, plan kinds kept apart, capability flags.
#include "simulator_fixture.h"

namespace camsim::test {
namespace {

// Runs the detection command families against a simulated camera over a real client session and
// checks what the device refuses, keeps and reports. The fixture text sets up devices that differ
// in status flags and seeded values. Most tests send a write as a CGI line, look at its "result"
// and then read the value back, because a refusal must also leave the kept state alone. Two
// further routes reach the same device: control lines set faults or make it log its kept values,
// and the log entries are then searched for them. State lasts from one command to the next within
// a test, so the order of writes and reads matters.
constexpr const char* kDetectFixture = R"({"devices": [
  {"id": "DET1", "password": "pw", "status": {"support_mode_AiDetect": "1", "support_fire_smoke": "2"},
   "families": {"trans_cmd_string.cgi": {"detect": {"fire_app_code": "ABCDEFGHIJKLMN"}}}},
  {"id": "DET2", "password": "pw"},
  {"id": "TRG1", "password": "pw", "params": {"trigger_interval": "45"}},
  {"id": "NOTRG", "password": "pw", "families": {"trans_cmd_string.cgi": {"noTriggerInterval": true}}},
  {"id": "SEED1", "password": "pw", "families": {"trans_cmd_string.cgi": {"plans": [
    {"mark": "212", "type": 2, "values": {"motion_push_plan": [36504032, 538346792], "motion_push_plan_enable": 1}},
    {"mark": "212", "type": 6, "values": {"privacy_plan": [2136600576], "privacy_plan_enable": 1}}
  ]}}},
  {"id": "ZONE1", "password": "pw", "status": {"support_mutil_sensor_stream": "1"},
   "families": {"trans_cmd_string.cgi": {"zones": [{"command": 0, "sensor": 1, "rows": [0, 4194302]}]}}},
  {"id": "ZONE2", "password": "pw", "status": {"support_departDetect": "1", "support_Face_Recognition": "1"}},
  {"id": "RULE1", "password": "pw", "status": {"support_mode_AiDetect": "1"},
   "families": {"trans_cmd_string.cgi": {"ai_rules": {"1": {"enable": 1, "staytime": 90}, "3": "broken"}}}},
  {"id": "AIV2S", "password": "pw", "families": {"trans_cmd_string.cgi": {"detect": {"ai_v2": 1,
    "ai_v2_values": {"10": {"enable": 1, "sensitivity": 2}, "18": {"detect_type": "3"}}}}}}
]})";

// Each test gets its own object of this class, and SetUp starts the simulator from the fixture
// text again. A value one test writes to DET2 or SEED1 is therefore back at its seed or default in
// the next.
class DetectFamiliesTest : public SimulatorTest {
 protected:
  void SetUp() override { startWith(kDetectFixture); }

  // Sends one CGI line and takes the text of the reply with the given message id. The default
  // 0x60D1 is the id the trans_cmd_string.cgi tests read; set_alarm.cgi is read as 0x600C and
  // get_params.cgi as 0x6002. Where no reply is expected the tests call sendCgi directly and check
  // that nothing arrives.
  std::string ask(CommandClient& client, const std::string& text, uint32_t id = 0x60D1) {
    client.sendCgi(text);
    return replyText(client, id);
  }
};

TEST_F(DetectFamiliesTest, MotionAlarmAnswers600CAndFillsTheParameters) {
  auto& client = connect("DET1");
  EXPECT_EQ(valueOf(ask(client, "set_alarm.cgi?motion_armed=1&motion_sensitivity=4&CloudVideoDuration=30&", 0x600C),
                    "result"),
            "0");
  // The write uses short names such as motion_armed, while get_params reports them with an
  // "alarm_" prefix. CloudVideoDuration has the same name on both sides.
  const auto params = ask(client, "get_params.cgi?", 0x6002);
  EXPECT_EQ(valueOf(params, "alarm_motion_armed"), "1");
  EXPECT_EQ(valueOf(params, "alarm_motion_sensitivity"), "4");
  EXPECT_EQ(valueOf(params, "CloudVideoDuration"), "30");
  // The cloud video duration is shared between families: 30 written through set_alarm.cgi must
  // also be what cmd 2106, command 8 reads.
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2106&command=8&"), "CloudVideoDuration"), "30");
  EXPECT_EQ(valueOf(ask(client, "set_alarm.cgi?motion_armed=x&", 0x600C), "result"), "-1");
  // The refused "x" must not clear or replace the 1 stored by the earlier write.
  EXPECT_EQ(valueOf(ask(client, "get_params.cgi?", 0x6002), "alarm_motion_armed"), "1");
}

TEST_F(DetectFamiliesTest, ValuesThatAreNotWholeNumbersAreRefusedAndChangeNothing) {
  auto& client = connect("DET1");
  // One bad write, the read that shows the same family's state, and the name to compare in that
  // read's reply. In the rows that mix good and bad values, the name belongs to a good one, so a
  // device that stored values before checking them all would be caught.
  struct Case {
    std::string write;
    std::string read;
    std::string name;
  };
  // In the first row record_plan1=5 is acceptable and record_plan2=x is not; reading record_plan1
  // back unchanged shows that the 5 was dropped too. The AiCfg row sends valid JSON that is an
  // array rather than an object. The last row sends an appCode that differs from DET1's fixture
  // code in its final letter alone.
  const Case cases[] = {
      {"cmd=2017&command=3&mark=212&record_plan1=5&record_plan2=x&", "cmd=2017&command=11&mark=212&type=3&",
       "record_plan1"},
      {"cmd=2123&command=0&sensor=0&md_reign0=1&md_reign1=a&", "cmd=2123&command=1&sensor=0&", "md_reign0"},
      {"cmd=2106&command=4&humanDetection=2&DistanceAdjust=far&", "cmd=2106&command=3&", "humanDetection"},
      {"cmd=2106&command=9&pirPushSwitch=1&pirPushSwitchVideo=1&CloudVideoDuration=x&", "cmd=2106&command=8&",
       "pirPushSwitch"},
      {"cmd=2126&command=0&sensitive=high&", "cmd=2126&command=1&", "sensitive"},
      {"cmd=2400&command=0&AiType=1&AiCfg=[1]&", "cmd=2400&command=1&AiType=1&", "AiCfg"},
      {"cmd=2206&command=1&fire_enable=1&appCode=ABCDEFGHIJKLMX&", "cmd=2017&command=11&mark=1&type=12&",
       "fire_plan_enable"},
  };
  for (const Case& c : cases) {
    // The value is read before the write instead of being spelled out, so the check holds whatever
    // default the family starts with.
    const auto before = valueOf(ask(client, "trans_cmd_string.cgi?" + c.read), c.name);
    EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?" + c.write), "result"), "-1") << c.write;
    EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?" + c.read), c.name), before) << c.write;
  }
  // The same command with the fixture's own code succeeds, so the refusal in the table came from
  // the code and not from DET1 lacking the fire family.
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2206&command=1&fire_enable=1&appCode=ABCDEFGHIJKLMN&"),
                    "result"),
            "0");
}

TEST_F(DetectFamiliesTest, NumbersTooLargeForTheirFieldAreRefusedAndTheDeviceGoesOn) {
  auto& client = connect("DET1");
  // 99999999999 does not fit a 32-bit integer. It is tried as a type, as a command number in two
  // families and as a sensor, and each must come back as an ordinary -1 reply. The session stays
  // usable, which the plan write that follows depends on.
  for (const char* text : {"cmd=2017&command=11&mark=212&type=99999999999&", "cmd=2123&command=99999999999&",
                           "cmd=4500&command=99999999999&", "cmd=2123&command=1&sensor=99999999999&"})
    EXPECT_EQ(valueOf(ask(client, std::string("trans_cmd_string.cgi?") + text), "result"), "-1") << text;
  // A plan word takes 31 bits: every day, 23:59 to 24:59 (end minute 1499).
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=2&mark=212&motion_push_plan1=2136847775&"),
                    "result"),
            "0");
  // 2136847775 is 127 << 24 for the seven days, plus 1499 << 12 for the end minute, plus 1439 for
  // the start minute. It must come back digit for digit, near the top of the 31-bit range.
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=11&mark=212&type=2&"), "motion_push_plan1"),
            "2136847775");
}

TEST_F(DetectFamiliesTest, SeededAiRulesStandUntilAWrite) {
  auto& client = connect("RULE1");
  const std::string read = "trans_cmd_string.cgi?cmd=2400&command=1&AiType=";
  EXPECT_EQ(valueOf(ask(client, read + "1&"), "AiCfg"), "{enable:1,staytime:90}");  // the reply reader drops quotes
  EXPECT_EQ(valueOf(ask(client, read + "3&"), "AiCfg"), "broken");  // reported as the firmware gave it
  // AiType 0 has no seed in RULE1, so the read gives the default rule, which is just a disabled
  // one.
  EXPECT_EQ(valueOf(ask(client, read + "0&"), "AiCfg"), "{enable:0}");
  ASSERT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2400&command=0&AiType=1&AiCfg={\"enable\":0}&"), "result"), "0");
  // The write replaces the whole rule: staytime 90 from the seed is gone and not merged with the
  // new enable value.
  EXPECT_EQ(valueOf(ask(client, read + "1&"), "AiCfg"), "{enable:0}");
}

// V2 values start with the fixture's whole-number seeds and hold what a set stores.
TEST_F(DetectFamiliesTest, SeededV2ValuesStandUntilASet) {
  auto& client = connect("AIV2S");
  // The seeds are keyed by read command, so "10" in the fixture is what command 10 answers with.
  // The matching set is command 11.
  const std::string human = "trans_cmd_string.cgi?cmd=4500&command=10&";
  EXPECT_EQ(valueOf(ask(client, human), "enable"), "1");
  EXPECT_EQ(valueOf(ask(client, human), "sensitivity"), "2");
  // The seed for command 10 names enable and sensitivity but not frame, and an unseeded value
  // reads as 0.
  EXPECT_EQ(valueOf(ask(client, human), "frame"), "0");
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=4500&command=18&"), "detect_type"), "0");  // a text seed is not a number
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=4500&command=1&"), "human_detect"), "1");
  ASSERT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=4500&command=11&enable=0&"), "result"), "0");
  EXPECT_EQ(valueOf(ask(client, human), "enable"), "0");
  // The set named enable alone, so sensitivity keeps its seeded 2. V2 sets change the named
  // values, unlike an AiCfg write, which replaces the rule.
  EXPECT_EQ(valueOf(ask(client, human), "sensitivity"), "2");
}

TEST_F(DetectFamiliesTest, PlanKindsAreKeptApartByMarkAndType) {
  auto& client = connect("DET1");
  // Command 14 writes a plan for both marks, and both plans have type 14; the mark alone tells
  // them apart. The two writes use different plan names and the distinct values 77 and 88, so a
  // store keyed by type alone would show up in the reads below.
  ASSERT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=14&mark=212&mode_plan1=77&mode_switch_plan_enable=1&"),
                    "result"),
            "0");
  ASSERT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=14&mark=1&region_entry_plan1=88&"
                                "region_entry_plan_enable=1&"),
                    "result"),
            "0");
  const auto work = ask(client, "trans_cmd_string.cgi?cmd=2017&command=11&mark=212&type=14&");
  EXPECT_EQ(valueOf(work, "type"), "14");
  EXPECT_EQ(valueOf(work, "mode_plan1"), "77");
  EXPECT_EQ(valueOf(work, "region_entry_plan1"), "<absent>");
  const auto ai = ask(client, "trans_cmd_string.cgi?cmd=2017&command=11&mark=1&type=14&");
  EXPECT_EQ(valueOf(ai, "region_entry_plan1"), "88");
  EXPECT_EQ(valueOf(ai, "mode_plan1"), "<absent>");
  // The AOV write's "record_plan_enable" is its own, not the continuous plan's.
  ask(client, "trans_cmd_string.cgi?cmd=2017&command=3&mark=212&record_plan_enable=1&");
  // Both writes carry the name record_plan_enable, the first with 1 and this one with 0. If the
  // device stored them under one key, the type 3 read below would give 0.
  ask(client, "trans_cmd_string.cgi?cmd=2017&command=25&mark=212&time_lapse_record_plan_enable=0&record_plan_enable=0&");
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=11&mark=212&type=3&"), "record_plan_enable"), "1");
  // Type 3 exists under mark 212, but mark 7 is unknown, and the pair is refused as a whole.
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=11&mark=7&type=3&"), "result"), "-1");
}

// A plan kind starts with the fixture's seeds; a slot that holds no plan word refuses
// the whole write, and family_values logs exactly what the device keeps.
TEST_F(DetectFamiliesTest, PlanSeedsWordChecksAndKeptValues) {
  auto& client = connect("SEED1");
  const auto seeded = ask(client, "trans_cmd_string.cgi?cmd=2017&command=11&mark=212&type=2&");
  // The array order in the fixture becomes slots counted from 1. The word 36504032 is (2 << 24) +
  // (720 << 12) + 480, one day bit with 08:00 to 12:00.
  EXPECT_EQ(valueOf(seeded, "motion_push_plan1"), "36504032");
  // This word is (32 << 24) + (360 << 12) + 1320: start 22:00, end 06:00. A start later than the
  // end is thus a valid plan word.
  EXPECT_EQ(valueOf(seeded, "motion_push_plan2"), "538346792");
  // A slot without a seed reads as -1, the value for an empty slot. That is why -1 is accepted in
  // writes while other negative numbers are not.
  EXPECT_EQ(valueOf(seeded, "motion_push_plan3"), "-1");
  // The reply calls this motion_push_enable, whereas the seed and the write use
  // motion_push_plan_enable.
  EXPECT_EQ(valueOf(seeded, "motion_push_enable"), "1");
  // Each entry breaks the word in its own way: negative but not -1, 2147483648 needing a 32nd bit,
  // 1500 as a start minute past the limit, 6144000 being 1500 << 12 and so an end minute past it,
  // and 4294967295, which is -1 only when squeezed into 32 bits.
  const char* notWords[] = {"-5", "-2147483648", "2147483648", "1500", "6144000", "4294967295"};
  for (const char* word : notWords) {
    // Slot 1 carries an acceptable -1 and slot 2 the bad word. After the loop slot 1 must still
    // hold 36504032; a device that stored slots as it went would read -1 there.
    const std::string write = std::string("trans_cmd_string.cgi?cmd=2017&command=2&mark=212&motion_push_plan1=-1&"
                                          "motion_push_plan2=") + word + "&motion_push_plan_enable=1&";
    EXPECT_EQ(valueOf(ask(client, write), "result"), "-1") << word;
  }
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=11&mark=212&type=2&"), "motion_push_plan1"),
            "36504032");
  // The record dialog's end 00:30 goes as minute 1470 and is taken.
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=2&mark=212&motion_push_plan1=6021120&"
                                "motion_push_plan2=0&motion_push_plan3=1&motion_push_plan_enable=1&"),
                    "result"),
            "0");
  // The control call puts the kept values into the log as one entry, so it has to come after the
  // writes it is meant to show.
  ASSERT_TRUE(simulator->control({{"cmd", "family_values"}, {"device", "SEED1"}}, nullptr));
  nlohmann::json kept;
  // Later matches overwrite earlier ones, so the newest entry wins. Without a match "kept" stays
  // null, and value() on a null JSON value throws, which fails the test instead of passing on
  // defaults.
  for (const auto& entry : logEntries())
    if (entry.value("event", "") == "family_values") kept = entry.at("values");
  // The keys are flat strings made of family, mark, type and name; the slashes are part of the key
  // and no path into nested objects.
  EXPECT_EQ(kept.value("plan/212/2/motion_push_plan1", ""), "6021120");
  EXPECT_EQ(kept.value("plan/212/2/motion_push_plan2", ""), "0");
  EXPECT_EQ(kept.value("plan/212/6/privacy_plan1", ""), "2136600576");
  EXPECT_EQ(kept.value("plan/212/6/privacy_plan_enable", ""), "1");
  EXPECT_FALSE(kept.contains("plan/seeded"));
}

// Zones start wholly watched unless seeded (per write command and sensor), a write must
// carry all 18 rows of 22 bits, a sensor the camera lacks and a zone fault are refused,
// and family_values shows the kept rows.
TEST_F(DetectFamiliesTest, ZonesBySensorSeedsChecksAndFaults) {
  auto& client = connect("ZONE1");
  // Writes and reads come in pairs, the read being the write's command plus one: 0 and 1 for the
  // motion rows (md_reign), 2 and 3 for the human rows (pd_reign).
  const auto fresh = ask(client, "trans_cmd_string.cgi?cmd=2123&command=1&sensor=0&");
  // 4194303 is 2^22 - 1: all 22 cells of the row are set.
  EXPECT_EQ(valueOf(fresh, "md_reign0"), "4194303");
  EXPECT_EQ(valueOf(fresh, "md_reign17"), "4194303");
  const auto seeded = ask(client, "trans_cmd_string.cgi?cmd=2123&command=1&sensor=1&");
  EXPECT_EQ(valueOf(seeded, "md_reign0"), "0");
  EXPECT_EQ(valueOf(seeded, "md_reign1"), "4194302");
  // The seed gives two rows, 0 and 4194302 (the lowest bit cleared). Rows past the end of the seed
  // array, from row 2 on, stay wholly watched.
  EXPECT_EQ(valueOf(seeded, "md_reign2"), "4194303");
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2123&command=3&sensor=1&"), "pd_reign0"), "4194303")
      << "the human zone is its own";
  // ZONE1 has sensors 0 and 1, so 2 is the first number past them.
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2123&command=1&sensor=2&"), "result"), "-1");

  // Builds a human zone write in which rows 0 to 16 hold their own row number, so a shifted row
  // would be noticed on reading. An empty lastRow leaves row 17 out altogether, which makes a
  // write of 17 rows.
  auto write = [](int sensor, const std::string& lastRow) {
    std::string text = "trans_cmd_string.cgi?cmd=2123&command=2&sensor=" + std::to_string(sensor) + "&";
    for (int row = 0; row < 17; ++row) text += "pd_reign" + std::to_string(row) + "=" + std::to_string(row) + "&";
    return lastRow.empty() ? text : text + "pd_reign17=" + lastRow + "&";
  };
  // The three cases are a missing row, 2^22 as the first value needing a 23rd bit, and -1. A zone
  // row has no empty value, so -1 is refused here although a plan slot takes it.
  for (const std::string& bad : {std::string(), std::string("4194304"), std::string("-1")})
    EXPECT_EQ(valueOf(ask(client, write(0, bad)), "result"), "-1") << "row 17: '" << bad << "'";
  EXPECT_EQ(valueOf(ask(client, write(2, "5")), "result"), "-1") << "no third sensor";
  // The text names the write command and the sensor: "zone/2/1" hits command 2 on sensor 1. The
  // same write to sensor 0 just below must still succeed.
  ASSERT_TRUE(simulator->control({{"cmd", "plan_fault"}, {"device", "ZONE1"}, {"text", "zone/2/1"}, {"state", "refuse"}},
                                 nullptr));
  EXPECT_EQ(valueOf(ask(client, write(1, "5")), "result"), "-1");
  EXPECT_EQ(valueOf(ask(client, write(0, "4194303")), "result"), "0");
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2123&command=3&sensor=0&"), "pd_reign5"), "5");

  ASSERT_TRUE(simulator->control({{"cmd", "family_values"}, {"device", "ZONE1"}}, nullptr));
  nlohmann::json kept;
  for (const auto& entry : logEntries())
    if (entry.value("event", "") == "family_values") kept = entry.at("values");
  EXPECT_EQ(kept.value("zone/2/0/pd_reign17", ""), "4194303");
  EXPECT_EQ(kept.value("zone/0/1/md_reign0", ""), "0") << "seeds are kept values";
  // Sensor 1's human rows were read once and refused once. Neither may leave a kept value behind:
  // defaults given in a reply are not stored.
  EXPECT_FALSE(kept.contains("zone/2/1/pd_reign0"));
  EXPECT_FALSE(kept.contains("zone/seeded"));
}

// The off-post and face zones: kept under their own prefix by a camera that reports the
// kind, refused (write and read) by one that does not; rows of another kind's prefix are
// no write of this kind.
TEST_F(DetectFamiliesTest, FurtherZoneKindsNeedTheirCapability) {
  // ZONE2's two status flags are enough for the three kinds tried here. ZONE1 carries neither of
  // them, though it does have motion and human zones, so its refusals come from the kind and not
  // from zones as such.
  auto& with = connect("ZONE2");
  auto& without = connect("ZONE1");
  struct Kind {
    int write;
    const char* prefix;
  };
  for (const Kind kind : {Kind{4, "depart_"}, Kind{6, "face_detect_"}, Kind{8, "face_recognition_"}}) {
    const std::string head = "trans_cmd_string.cgi?cmd=2123&command=" + std::to_string(kind.write) + "&sensor=0&";
    const std::string read = "trans_cmd_string.cgi?cmd=2123&command=" + std::to_string(kind.write + 1) + "&sensor=0&";
    // Builds a complete write of 18 rows under the given prefix. Values are the write command
    // times 100 plus the row, so row 5 is 405, 605 or 805, and a value that landed in another kind
    // or row could be told by its number.
    auto rows = [&](const std::string& prefix) {
      std::string text = head;
      for (int row = 0; row < 18; ++row)
        text += prefix + "reign" + std::to_string(row) + "=" + std::to_string(kind.write * 100 + row) + "&";
      return text;
    };
    const std::string row5 = std::string(kind.prefix) + "reign5";
    EXPECT_EQ(valueOf(ask(with, read), row5), "4194303") << kind.prefix << " starts watched";
    // This uses the kind's own command with complete rows, but named for the motion zone. It must
    // be refused, and the later read of md_reign5 shows the rows did not slip into the motion zone
    // either.
    EXPECT_EQ(valueOf(ask(with, rows("md_")), "result"), "-1") << kind.prefix;
    EXPECT_EQ(valueOf(ask(with, rows(kind.prefix)), "result"), "0") << kind.prefix;
    EXPECT_EQ(valueOf(ask(with, read), row5), std::to_string(kind.write * 100 + 5)) << kind.prefix;
    EXPECT_EQ(valueOf(ask(with, "trans_cmd_string.cgi?cmd=2123&command=1&sensor=0&"), "md_reign5"), "4194303")
        << kind.prefix << " is apart from the motion zone";
    EXPECT_EQ(valueOf(ask(without, rows(kind.prefix)), "result"), "-1") << kind.prefix;
    EXPECT_EQ(valueOf(ask(without, read), "result"), "-1") << kind.prefix;
    EXPECT_EQ(valueOf(ask(without, read), row5), "<absent>") << kind.prefix;
  }
}

// A fault set by a control line: "refuse" answers -1 and keeps nothing, "unanswered"
// keeps the write and sends no reply, "none" ends it.
TEST_F(DetectFamiliesTest, PlanFaultsRefuseOrLeaveAWriteUnanswered) {
  auto& client = connect("SEED1");
  const std::string write = "trans_cmd_string.cgi?cmd=2017&command=6&mark=212&privacy_plan1=-1&privacy_plan_enable=0&";
  const std::string read = "trans_cmd_string.cgi?cmd=2017&command=11&mark=212&type=6&";
  // The fault's text is mark and type, here the privacy plan. It blocks the write while reads of
  // the same kind go on answering, which the next read relies on.
  ASSERT_TRUE(simulator->control({{"cmd", "plan_fault"}, {"device", "SEED1"}, {"text", "212/6"}, {"state", "refuse"}},
                                 nullptr));
  EXPECT_EQ(valueOf(ask(client, write), "result"), "-1");
  EXPECT_EQ(valueOf(ask(client, read), "privacy_plan1"), "2136600576");
  ASSERT_TRUE(simulator->control(
      {{"cmd", "plan_fault"}, {"device", "SEED1"}, {"text", "212/6"}, {"state", "unanswered"}}, nullptr));
  // Sent without ask, since no reply is due. The following read then proves two things: the write
  // was carried out, and its missing reply did not turn up late in place of the read's.
  client.sendCgi(write);
  EXPECT_FALSE(client.next(500));
  EXPECT_EQ(valueOf(ask(client, read), "privacy_plan1"), "-1");
  // Another kind is not touched by the fault.
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2017&command=2&mark=212&motion_push_plan1=-1&"), "result"),
            "0");
  ASSERT_TRUE(simulator->control({{"cmd", "plan_fault"}, {"device", "SEED1"}, {"text", "212/6"}, {"state", "none"}},
                                 nullptr));
  EXPECT_EQ(valueOf(ask(client, write), "result"), "0");
  std::string error;
  // An unknown state makes control return false and fill the error text; the calls that must
  // succeed pass nullptr because they have no use for it.
  EXPECT_FALSE(simulator->control({{"cmd", "plan_fault"}, {"device", "SEED1"}, {"text", "212/6"}, {"state", "late"}},
                                  &error));
  EXPECT_FALSE(error.empty());
}

// A trans command's fault: refused with -1 and nothing kept, or carried out unanswered;
// other commands of the cmd are left alone, and "none" ends it.
TEST_F(DetectFamiliesTest, ATransFaultRefusesOrSilencesOneCommand) {
  auto& client = connect("SEED1");
  // The text "2106/4" used below is the cmd and command of this write. The read is command 3 of
  // the same cmd, so it also shows that the fault stops at one command.
  const std::string write = "trans_cmd_string.cgi?cmd=2106&command=4&DistanceAdjust=3&";
  const std::string read = "trans_cmd_string.cgi?cmd=2106&command=3&";
  const std::string before = valueOf(ask(client, read), "DistanceAdjust");
  ASSERT_TRUE(simulator->control({{"cmd", "trans_fault"}, {"device", "SEED1"}, {"text", "2106/4"}, {"state", "refuse"}},
                                 nullptr));
  EXPECT_EQ(valueOf(ask(client, write), "result"), "-1");
  EXPECT_EQ(valueOf(ask(client, read), "DistanceAdjust"), before);  // the read is not touched
  ASSERT_TRUE(simulator->control(
      {{"cmd", "trans_fault"}, {"device", "SEED1"}, {"text", "2106/4"}, {"state", "unanswered"}}, nullptr));
  client.sendCgi(write);
  EXPECT_FALSE(client.next(500));
  EXPECT_EQ(valueOf(ask(client, read), "DistanceAdjust"), "3");  // carried out all the same
  ASSERT_TRUE(simulator->control({{"cmd", "trans_fault"}, {"device", "SEED1"}, {"text", "2106/4"}, {"state", "none"}},
                                 nullptr));
  EXPECT_EQ(valueOf(ask(client, "trans_cmd_string.cgi?cmd=2106&command=4&DistanceAdjust=1&"), "result"), "0");
  std::string error;
  // Both halves are required: the first text has no slash, the second no cmd, the third no
  // command.
  for (const char* text : {"2106", "/4", "2106/"}) {
    EXPECT_FALSE(simulator->control({{"cmd", "trans_fault"}, {"device", "SEED1"}, {"text", text}, {"state", "refuse"}},
                                    &error)) << text;
  }
  EXPECT_FALSE(simulator->control({{"cmd", "trans_fault"}, {"device", "SEED1"}, {"text", "2106/4"}, {"state", "late"}},
                                  &error));
  EXPECT_FALSE(error.empty());
}

// The check-interval read reports a trigger interval only for a camera that holds one:
// from its fixture, or once a write gave it one. The other keys come with their defaults.
TEST_F(DetectFamiliesTest, TheCheckIntervalReadReportsATriggerIntervalOnlyWhenHeld) {
  auto& plain = connect("DET2");
  auto& trigger = connect("TRG1");
  const std::string read = "trans_cmd_string.cgi?cmd=2106&command=3&";
  const std::string first = ask(plain, read);
  // The key must be missing from the reply, not empty or zero; valueOf gives "<absent>" for that.
  EXPECT_EQ(valueOf(first, "trigger_interval"), "<absent>");
  EXPECT_EQ(valueOf(first, "SleepCheckIntervalDuration"), "15");
  EXPECT_EQ(valueOf(ask(trigger, read), "trigger_interval"), "45");
  EXPECT_EQ(valueOf(ask(plain, "trans_cmd_string.cgi?cmd=2106&command=4&trigger_interval=20&"), "result"), "0");
  // One write is enough to make DET2 hold an interval, and from then on the read includes the key.
  EXPECT_EQ(valueOf(ask(plain, read), "trigger_interval"), "20");
}

// The trigger interval's own commands: a camera without one refuses both; the others
// read the default and keep a write within the maximum.
TEST_F(DetectFamiliesTest, ACameraWithoutATriggerIntervalRefusesItsCommands) {
  auto& without = connect("NOTRG");
  auto& plain = connect("DET2");
  const std::string read = "trans_cmd_string.cgi?cmd=2311&command=1&";
  const std::string write = "trans_cmd_string.cgi?cmd=2311&command=2&trigger_interval=20&";
  EXPECT_EQ(valueOf(ask(without, read), "result"), "-1");
  EXPECT_EQ(valueOf(ask(without, write), "result"), "-1");
  // Unlike the check-interval read, which leaves the key out for this camera, the interval's own
  // read answers with the default 10 before anything was written.
  EXPECT_EQ(valueOf(ask(plain, read), "trigger_interval"), "10");
  EXPECT_EQ(valueOf(ask(plain, write), "result"), "0");
  EXPECT_EQ(valueOf(ask(plain, read), "trigger_interval"), "20");
}

TEST_F(DetectFamiliesTest, CapabilityFlagsDecideWhatTheDeviceKnows) {
  auto& full = connect("DET1");
  auto& plain = connect("DET2");
  // The AI rule family needs support_mode_AiDetect, which DET1 has and DET2 lacks. The same line
  // sent to both isolates the flag as the cause.
  EXPECT_EQ(valueOf(ask(full, "trans_cmd_string.cgi?cmd=2400&command=1&AiType=0&"), "result"), "0");
  EXPECT_EQ(valueOf(ask(plain, "trans_cmd_string.cgi?cmd=2400&command=1&AiType=0&"), "result"), "-1");
  EXPECT_EQ(valueOf(ask(full, "trans_cmd_string.cgi?cmd=2127&command=1&"), "result"), "-1");
  EXPECT_EQ(valueOf(ask(full, "trans_cmd_string.cgi?cmd=2135&command=1&voicetype=1&"), "result"), "-1");
  // The code is the one DET1 accepts. DET2 has neither the fire flag nor a code of its own, so a
  // correct-looking code does not open the family.
  EXPECT_EQ(valueOf(ask(plain, "trans_cmd_string.cgi?cmd=2206&command=1&fire_enable=1&appCode=ABCDEFGHIJKLMN&"),
                    "result"),
            "-1");
  // A camera without the V2 family still answers the support query, with 0, so a client can ask
  // first. A value command of the same family is refused. Cmd 4600 follows the same pattern with
  // vehicle_support.
  const auto support = ask(full, "trans_cmd_string.cgi?cmd=4500&command=0&");
  EXPECT_EQ(valueOf(support, "support"), "0");
  EXPECT_EQ(valueOf(ask(full, "trans_cmd_string.cgi?cmd=4500&command=10&"), "result"), "-1");
  EXPECT_EQ(valueOf(ask(full, "trans_cmd_string.cgi?cmd=4600&command=0&"), "vehicle_support"), "0");
  EXPECT_EQ(valueOf(ask(full, "trans_cmd_string.cgi?cmd=4600&command=1&enable=1&"), "result"), "-1");
}

}  // namespace
}  // namespace camsim::test
