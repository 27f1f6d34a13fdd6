// The page-share records: their rules, JSON forms and the readers' refusals.
#include <gtest/gtest.h>

#include <QDateTime>
#include <string>

#include "page_share/page_share_models.h"

namespace page_share {
namespace {

Json parsed(const std::string& text) { return Json::parse(text); }

// Repeats a whole piece, which std::string(n, c) cannot do for a UTF-8 character of several bytes.
std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(PageShareRecords, EnumerationsTravelByMemberNameAndShowTheirTextForm) {
  EXPECT_EQ(pageShareEnumName(PageShareStopReason::logout), "logout");
  EXPECT_EQ(pageShareEnumText(PageShareStopReason::logout), "PageShareStopReason.logout");
  EXPECT_EQ(pageShareEnumText(PageShareGuestMediaState::negotiating), "PageShareGuestMediaState.negotiating");
  // Lookup by name is exact: a different case or an empty name gives nullopt, not a default
  // member.
  EXPECT_EQ(pageShareEnumFromName<PageShareJoinStatus>("receiverLimitReached"), PageShareJoinStatus::receiverLimitReached);
  EXPECT_EQ(pageShareEnumFromName<PageShareJoinStatus>("Accepted"), std::nullopt);
  EXPECT_EQ(pageShareEnumFromName<PageShareJoinStatus>(""), std::nullopt);
  // The counts are pinned, so adding or removing a member in either enumeration fails here until
  // the number is changed on purpose.
  EXPECT_EQ(PageShareEnumTable<PageShareJoinStatus>::count, 10u);
  EXPECT_EQ(PageShareEnumTable<PageShareStopReason>::count, 7u);
}

TEST(PageShareRecords, LayoutCellCountsComeFromTheLayoutTable) {
  // The index is the layout type and the value its number of cells: type 2 shows 6 cells, type 7
  // shows 16. Types outside 0 to 11 are refused.
  const int cells[] = {1, 4, 6, 8, 9, 10, 13, 16, 25, 36, 49, 64};
  for (int type = 0; type < 12; ++type) EXPECT_EQ(pageShareLayoutCellCount(type).value, cells[type]);
  // These are the two nearest values outside the table. The refusal must name the argument and
  // carry the offending value as text.
  for (const int64_t bad : {int64_t{-1}, int64_t{12}}) {
    const auto result = pageShareLayoutCellCount(bad);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.errorCode, "argumentError");
    EXPECT_EQ(result.errorMessage, "unsupported page share layout");
    EXPECT_EQ(result.error->argumentName, "layoutType");
    EXPECT_EQ(result.error->value, std::to_string(bad));
  }
}

TEST(PageShareRecords, SourceChecksItsRangeBeforeTheLayoutAndThePageAgainstTheCapacity) {
  PageShareSource source;
  source.layoutType = 2;
  // Layout 2 shows 6 cells a page. Page 10 starts at cell 60, still inside a capacity of 64, while
  // page 11 would start at 66.
  source.page = 10;
  EXPECT_TRUE(source.validate());
  source.page = 11;
  auto refused = source.validate();
  EXPECT_EQ(refused.errorMessage, "page exceeds source capacity");
  EXPECT_EQ(refused.error->argumentName, "page");
  EXPECT_EQ(refused.error->value, "11");

  // Capacity and layout are both bad here, so the message shows which check comes first. Changing
  // the order of the checks would change the error a caller sees.
  source.capacity = 0;
  source.layoutType = 99;
  EXPECT_EQ(source.validate().errorMessage, "invalid page share source range");

  // Each entry is 64 divided by the layout's cells, rounded up: 6 cells give 11 pages and 9 give
  // 8, the last of them partly filled. Pages count from 0, so the last valid page is the entry
  // minus 1.
  const int pages[] = {64, 16, 11, 8, 8, 7, 5, 4, 3, 2, 2, 1};
  for (int type = 0; type < 12; ++type) {
    PageShareSource s{PageShareSourceType::mainWindow, 0, 0, 64, type, pages[type] - 1};
    EXPECT_TRUE(s.validate()) << type;
    s.page = pages[type];
    EXPECT_FALSE(s.validate()) << type;
  }
  const PageShareSource grid{PageShareSourceType::mainWindow, 0, 0, 64, 7, 1};
  // The key joins type, window, base position, capacity, layout and page in that order, so a
  // change in one of them gives another key.
  EXPECT_EQ(grid.stableKey(), "mainWindow:0:0:64:7:1");
  // The dump is compared as text, which fixes the order of the keys and not just their values.
  EXPECT_EQ(core::json::dump(grid.toJson()),
            R"({"type":"mainWindow","sourceWindowId":0,"basePosition":0,"capacity":64,"layoutType":7,"page":1})");
}

TEST(PageShareRecords, SourceReaderTakesExactTypesOnly) {
  // Layout 1 has 4 cells, so a capacity of 64 gives 16 pages and page 15 is the last one the
  // reader may accept.
  const auto good =
      PageShareSource::fromJson(parsed(R"({"type":"extensionWindow","sourceWindowId":2,"basePosition":64,)"
                                       R"("capacity":64,"layoutType":1,"page":15})"));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->type, PageShareSourceType::extensionWindow);
  EXPECT_EQ(good->basePosition, 64);
  // Each text breaks one rule: the case of the type name, 1.0 for an integer, a number in quotes,
  // a negative window, page 16 of 16 pages, a capacity beyond int64_t, and an array in place of
  // the object.
  for (const char* text : {
           R"({"type":"MainWindow","sourceWindowId":0,"basePosition":0,"capacity":64,"layoutType":1,"page":0})",
           R"({"type":"mainWindow","sourceWindowId":0,"basePosition":0,"capacity":64,"layoutType":1,"page":1.0})",
           R"({"type":"mainWindow","sourceWindowId":0,"basePosition":0,"capacity":64,"layoutType":"1","page":0})",
           R"({"type":"mainWindow","sourceWindowId":-1,"basePosition":0,"capacity":64,"layoutType":1,"page":0})",
           R"({"type":"mainWindow","sourceWindowId":0,"basePosition":0,"capacity":64,"layoutType":1,"page":16})",
           R"({"type":"mainWindow","sourceWindowId":0,"basePosition":0,"capacity":18446744073709551615,"layoutType":1,"page":0})",
           R"([])"}) {
    EXPECT_FALSE(PageShareSource::fromJson(parsed(text))) << text;
  }
}

TEST(PageShareRecords, QualityAndPermissions) {
  const PageShareQualityProfile standard = PageShareQualityProfile::standard();
  EXPECT_EQ(core::json::dump(standard.toJson()),
            R"({"width":1920,"height":1080,"frameRate":15,"fallbackWidth":1280,"fallbackHeight":720,"fallbackFrameRate":10})");
  PageShareQualityProfile bad = standard;
  bad.frameRate = 0;
  EXPECT_EQ(bad.validate().errorMessage, "invalid primary page share quality");
  // Starting again from the standard profile leaves the fallback height as the one fault, so the
  // message must be the fallback's.
  bad = standard;
  bad.fallbackHeight = 0;
  EXPECT_EQ(bad.validate().errorMessage, "invalid fallback page share quality");
  EXPECT_TRUE(PageShareQualityProfile::fromJson(Json::parse(core::json::dump(standard.toJson()))));
  // A width of 1920.0 is refused although its value is whole: the reader looks at the JSON type,
  // not at whether the number could be converted.
  EXPECT_FALSE(PageShareQualityProfile::fromJson(parsed(
      R"({"width":1920.0,"height":1080,"frameRate":15,"fallbackWidth":1280,"fallbackHeight":720,"fallbackFrameRate":10})")));

  // The reader does not take viewVideo from the JSON: a stored false still reads as true. The text
  // "true" does not grant audio, because a real boolean is needed, and a missing key counts as not
  // granted.
  const auto read = PageSharePermissions::fromJson(parsed(R"({"viewVideo": false, "listenDeviceAudio": "true"})"));
  EXPECT_TRUE(read.viewVideo);
  EXPECT_FALSE(read.listenDeviceAudio);
  EXPECT_FALSE(read.requestTalkToDevice);
  const auto granted = PageSharePermissions::fromJson(parsed(R"({"listenDeviceAudio":true,"requestTalkToDevice":true})"));
  EXPECT_TRUE(granted.listenDeviceAudio && granted.requestTalkToDevice);
  // Even null in place of an object reads as the default permissions, so this reader has no
  // refusal for callers to handle here.
  EXPECT_TRUE(PageSharePermissions::fromJson(parsed("null")).viewVideo);
}

TEST(PageShareRecords, CreateOptionsTrimTheTitleAndKeepThePasswordOnlyWhenRequired) {
  const auto optionsWith = [](const std::string& title, bool requiresPassword, const std::string& password) {
    Json json = {{"title", title}, {"isPublic", true}, {"requiresPassword", requiresPassword},
                 {"permissions", Json::object()}, {"password", password}};
    return PageShareCreateOptions::fromJson(json);
  };
  // A two-letter password would break the rule, but with requiresPassword false it is dropped
  // unchecked and the options still read. The same password with the flag set refuses the whole
  // record.
  const auto noPassword = optionsWith("Door", false, "ab");
  ASSERT_TRUE(noPassword);
  EXPECT_FALSE(noPassword->password.has_value());
  EXPECT_FALSE(optionsWith("Door", true, "ab"));
  const auto withPassword = optionsWith("Door", true, " secret ");
  ASSERT_TRUE(withPassword);
  // Unlike the title, the password keeps its outer blanks; trimming it would turn it into a
  // different password.
  EXPECT_EQ(withPassword->password, " secret ");

  // The title is trimmed before it is measured. Here 81 letters remain and are refused; below, 80
  // letters between blanks and a tab pass and are stored without them.
  EXPECT_FALSE(optionsWith("  " + std::string(81, 'x') + "  ", false, ""));
  const auto eighty = optionsWith("  " + std::string(80, 'x') + "\t", false, "");
  ASSERT_TRUE(eighty);
  EXPECT_EQ(eighty->title, std::string(80, 'x'));
  // Lengths count UTF-16 code units: a character above U+FFFF counts two.
  EXPECT_TRUE(optionsWith(repeat("\xF0\x9F\x98\x80", 40), false, ""));
  // 41 characters of two units each make 82, over the limit of 80, while the 40 above make exactly
  // 80.
  EXPECT_FALSE(optionsWith(repeat("\xF0\x9F\x98\x80", 41), false, ""));
  // Each of these takes three bytes in UTF-8 but one UTF-16 unit, so 240 bytes still count as 80.
  EXPECT_TRUE(optionsWith(repeat("\xE9\x97\xA8", 80), false, ""));
  EXPECT_FALSE(optionsWith(" \xE3\x80\x80 ", false, ""));  // only white space, U+3000 included

  PageShareCreateOptions options{"Door", false, true, {}, std::string("secret1"), true};
  EXPECT_EQ(core::json::dump(options.toJson()),
            R"({"title":"Door","isPublic":false,"requiresPassword":true,"permissions":{"viewVideo":true,)"
            R"("listenDeviceAudio":false,"requestTalkToDevice":false},"allowPersistentAuthorization":true,"password":"secret1"})");
  // The record still holds its password, but toJson follows the flag and leaves the key out, so a
  // stale password is not written.
  options.requiresPassword = false;
  EXPECT_EQ(options.toJson().count("password"), 0u);
}

TEST(PageShareRecords, DeviceTargetReaderChecksTheComputedTargetId) {
  const auto read = [](const std::string& text) { return PageShareDeviceTarget::fromJson(parsed(text)); };
  // The id is the cell, device and channel joined by colons, here 3, NVR1 and 2. The reader works
  // it out again from the three fields and compares.
  const auto target = read(R"({"targetId":"3:NVR1:2","cellIndex":3,"deviceId":"NVR1","title":"  Yard ","channel":2,"isNvr":true})");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->title, "Yard");
  // clientPtr is not part of the JSON, so a target that was read has -1, whatever the sender's
  // value was.
  EXPECT_EQ(target->clientPtr, -1);
  EXPECT_EQ(target->audioControlKey(), "NVR1:2");
  EXPECT_EQ(core::json::dump(target->toJson()),
            R"({"targetId":"3:NVR1:2","cellIndex":3,"deviceId":"NVR1","title":"Yard","channel":2,"isNvr":true})");
  // For a recorder the audio key includes the channel, giving "NVR1:2"; for a single camera it is
  // the device id alone. The 77 is the local clientPtr, which must not be written.
  const PageShareDeviceTarget camera{3, "ABC123", "Door", 0, false, 77};
  EXPECT_EQ(camera.targetId(), "3:ABC123:0");
  EXPECT_EQ(camera.audioControlKey(), "ABC123");
  EXPECT_EQ(camera.toJson().count("clientPtr"), 0u);

  const std::string longId(129, 'd');
  // In order: an id that names cell 1 for cell 2, cell 64, channel 64, an empty device id, one of
  // 129 characters, a blank title, 128 letters after a blank, and 0 for a boolean. Where the id
  // could also disagree it is made to match, so the other rule is what refuses the target.
  for (const std::string& text : std::vector<std::string>{
           std::string(R"({"targetId":"1:A:0","cellIndex":2,"deviceId":"A","title":"t","channel":0,"isNvr":false})"),
           std::string(R"({"targetId":"64:A:0","cellIndex":64,"deviceId":"A","title":"t","channel":0,"isNvr":false})"),
           std::string(R"({"targetId":"1:A:64","cellIndex":1,"deviceId":"A","title":"t","channel":64,"isNvr":false})"),
           std::string(R"({"targetId":"1::0","cellIndex":1,"deviceId":"","title":"t","channel":0,"isNvr":false})"),
           R"({"targetId":"1:)" + longId + R"(:0","cellIndex":1,"deviceId":")" + longId +
               R"(","title":"t","channel":0,"isNvr":false})",
           std::string(R"({"targetId":"1:A:0","cellIndex":1,"deviceId":"A","title":"  ","channel":0,"isNvr":false})"),
           R"({"targetId":"1:A:0","cellIndex":1,"deviceId":"A","title":" )" + std::string(128, 't') +
               R"(","channel":0,"isNvr":false})",
           std::string(R"({"targetId":"1:A:0","cellIndex":1,"deviceId":"A","title":"t","channel":0,"isNvr":0})")}) {
    EXPECT_FALSE(read(text)) << text;
  }
}

TEST(PageShareRecords, ReceiverIdentityRules) {
  const std::string id(22, 'r');
  // The client instance id has 20 characters, the shortest length that passes; 19 is refused
  // below. The blanks around the name pass validation and are removed when the record is read.
  const PageShareReceiverIdentity good{id, std::string(20, 'c'), "  Office PC "};
  EXPECT_TRUE(good.validate());
  const auto read = PageShareReceiverIdentity::fromJson(Json::parse(core::json::dump(good.toJson())));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->displayName, "Office PC");

  // The second and third have 22 characters, a length the good identity also has, so they are
  // refused for the '.' and the '=' and not for their size.
  for (const std::string& bad : std::vector<std::string>{std::string(19, 'r'), std::string(21, 'r') + ".", std::string(21, 'r') + "=",
                                std::string(129, 'r')}) {
    const PageShareReceiverIdentity identity{bad, id, "PC"};
    EXPECT_EQ(identity.validate().errorMessage, "invalid page share receiver identity") << bad;
  }
  // Both ids are valid here, so the refusal must come from the name, which is blank once trimmed,
  // and must point at displayName.
  const PageShareReceiverIdentity blank{id, id, "   "};
  const auto refused = blank.validate();
  EXPECT_EQ(refused.errorMessage, "invalid receiver display name");
  EXPECT_EQ(refused.error->argumentName, "displayName");
  EXPECT_FALSE((PageShareReceiverIdentity{id, id, std::string(65, 'n')}.validate()));
  EXPECT_FALSE(PageShareReceiverIdentity::fromJson(parsed(R"({"receiverId":1,"clientInstanceId":"x","displayName":"y"})")));
}

PageShareSession sampleSession() {
  PageShareSession session;
  session.sessionId = "AAAAAAAAAAAAAAAAAAAAAA";
  session.title = "Front";
  session.source = {PageShareSourceType::mainWindow, 0, 0, 64, 7, 1};
  session.isPublic = true;
  session.permissions.listenDeviceAudio = true;
  session.createdAt = PageShareTime(std::chrono::microseconds(1714555800250000));
  session.status = PageShareSessionStatus::active;
  session.sceneTextureId = 12;
  session.receiverId = "receiver-receiver-01";
  session.receiverName = "Office";
  return session;
}

TEST(PageShareRecords, SessionWritesAllSeventeenKeysAndReadsThemBack) {
  const PageShareSession session = sampleSession();
  const OrderedJson json = session.toJson();
  std::vector<std::string> keys;
  // The keys are collected in the order they were written, so the comparison covers the order too.
  // Fields without a value must still appear, as null.
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "title", "source", "isPublic", "requiresPassword",
                                            "permissions", "allowPersistentAuthorization", "quality", "createdAt",
                                            "status", "sceneTextureId", "receiverLimit", "receiverId", "receiverName",
                                            "pendingReceiverCount", "stopReason", "errorMessage"}));
  EXPECT_TRUE(json["stopReason"].is_null());
  EXPECT_TRUE(json["errorMessage"].is_null());
  // The time is written as local time without a zone, so the expected text is worked out in the
  // machine's own zone and the test holds wherever it runs.
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(1714555800250, Qt::LocalTime);
  EXPECT_EQ(json["createdAt"], local.toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString());

  const auto read = PageShareSession::fromJson(Json::parse(core::json::dump(json)));
  ASSERT_TRUE(read);
  // Comparing the two dumps checks all the fields at once, including those not named in this test.
  EXPECT_EQ(core::json::dump(read->toJson()), core::json::dump(json));

  PageShareSession precise = session;
  // Seven microseconds more make the fraction six digits long. The last seven characters are then
  // the dot and those digits, ".250007", while whole milliseconds are written with three.
  precise.createdAt += std::chrono::microseconds(7);
  const std::string text = precise.toJson()["createdAt"];
  EXPECT_EQ(text.substr(text.size() - 7), ".250007");
  EXPECT_EQ(PageShareSession::fromJson(Json::parse(core::json::dump(precise.toJson())))->createdAt, precise.createdAt);
}

TEST(PageShareRecords, SessionReaderRefusesUnknownStopReasonsAndWrongTypes) {
  // The base is valid, so a refusal of any copy below comes from the one key that was changed.
  const Json base = Json::parse(core::json::dump(sampleSession().toJson()));
  Json stopped = base;
  stopped["stopReason"] = "logout";
  EXPECT_EQ(PageShareSession::fromJson(stopped)->stopReason, PageShareStopReason::logout);
  EXPECT_FALSE(PageShareSession::fromJson(base)->stopReason.has_value());

  // "2024-02-30" has the right form but names no real day, and it must be refused and not roll
  // over into March. 12.0 fails as a texture id because it is not a JSON integer.
  const std::vector<std::pair<std::string, Json>> refused = {
      {"stopReason", "paused"},      {"status", "Active"},        {"createdAt", "yesterday"},
      {"createdAt", "2024-02-30T10:00:00.000"}, {"sceneTextureId", 12.0}, {"receiverId", 5},
      {"isPublic", "true"},          {"quality", Json::array()},  {"source", Json::object()},
      {"title", nullptr},            {"pendingReceiverCount", "0"}};
  for (const auto& [key, value] : refused) {
    Json changed = base;
    changed[key] = value;
    EXPECT_FALSE(PageShareSession::fromJson(changed)) << key << "=" << value.dump();
  }
  // These fields do not refuse the session: viewVideo false is ignored, and "yes" is not a boolean
  // and so counts as false. A time with a Z is also accepted, although the writer gives none.
  Json lenient = base;
  lenient["permissions"] = {{"viewVideo", false}};
  lenient["allowPersistentAuthorization"] = "yes";
  lenient["createdAt"] = "2024-05-01T09:30:00Z";
  const auto read = PageShareSession::fromJson(lenient);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->permissions.viewVideo);
  EXPECT_FALSE(read->allowPersistentAuthorization);
  EXPECT_EQ(pageShareTimeToEpochMs(read->createdAt), 1714555800000);
}

TEST(PageShareRecords, CopyWithTellsNotGivenFromCleared) {
  const PageShareSession session = sampleSession();
  // A field that is not named in the change keeps its value, so the receiver survives an update of
  // the pending count.
  const auto kept = session.copyWith({.pendingReceiverCount = 2});
  EXPECT_EQ(kept.receiverId, session.receiverId);
  EXPECT_EQ(kept.pendingReceiverCount, 2);
  // An optional field has three cases: not given keeps it, clear() empties it, and a value
  // replaces it. A plain std::optional could not tell the first two apart.
  const auto cleared = session.copyWith({.receiverId = PageShareOptionalChange<std::string>::clear(),
                                         .stopReason = PageShareStopReason::manual,
                                         .errorMessage = std::string("boom")});
  EXPECT_FALSE(cleared.receiverId.has_value());
  // Clearing the receiver's id does not touch the name; a caller that wants both gone must clear
  // both.
  EXPECT_EQ(cleared.receiverName, "Office");
  EXPECT_EQ(cleared.stopReason, PageShareStopReason::manual);
  EXPECT_EQ(cleared.errorMessage, "boom");
  EXPECT_EQ(cleared.sessionId, session.sessionId);
  EXPECT_EQ(cleared.createdAt, session.createdAt);
}

TEST(PageShareRecords, PublicSummaryIsReadOnlyFromItsOwnSender) {
  const PageShareLanEndpoint endpoint{std::string(43, 'S'), std::string(87, 'K'), "192.0.2.10", 47000};
  ASSERT_TRUE(endpoint.isValid());
  EXPECT_EQ(endpoint.signalUri().toString().toStdString(), "ws://192.0.2.10:47000/page-share/v1");
  const auto summary = PageSharePublicSummary::fromSession(endpoint, std::string("Alice"), endpoint.senderInstanceId,
                                                           sampleSession());
  EXPECT_FALSE(summary.receiverAvailable);
  const Json json = Json::parse(core::json::dump(summary.toJson()));
  // The summary carries the time as milliseconds since the epoch, not as the session's local text.
  // The sample's time has no smaller part, which is why it reads back equal below.
  EXPECT_EQ(json["createdAt"], 1714555800250);
  // The endpoint is not written. The reader takes it from its caller, so the address in a summary
  // that was read is the one the caller supplied.
  EXPECT_EQ(json.count("endpoint"), 0u);
  const auto read = PageSharePublicSummary::fromJson(json, endpoint);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->createdAt, summary.createdAt);
  EXPECT_EQ(read->layoutType, 7);
  EXPECT_EQ(read->endpoint.port, 47000);

  // Only the instance id differs from the sender named in the JSON, and that alone must refuse the
  // summary. Without this a summary could be attached to another sender's endpoint.
  PageShareLanEndpoint other = endpoint;
  other.senderInstanceId = std::string(43, 'T');
  EXPECT_FALSE(PageSharePublicSummary::fromJson(json, other));
  // Too long or blank texts, a negative page, a time out of range or with a fraction, and 1 in
  // place of a boolean each refuse the whole summary.
  const std::vector<std::pair<std::string, Json>> refused = {
      {"senderDisplayName", "  "}, {"senderDisplayName", std::string(65, 'n')}, {"title", " "},
      {"title", std::string(81, 't')}, {"page", -1},  {"createdAt", 8640000000000001},
      {"createdAt", 1.5},          {"receiverAvailable", 1}};
  for (const auto& [key, value] : refused) {
    Json changed = json;
    changed[key] = value;
    EXPECT_FALSE(PageSharePublicSummary::fromJson(changed, endpoint)) << key;
  }
  // A missing sender name is allowed and reads as no name, whereas the blank one above refuses the
  // summary.
  Json noName = json;
  noName.erase("senderDisplayName");
  EXPECT_FALSE(PageSharePublicSummary::fromJson(noName, endpoint)->senderDisplayName.has_value());

  // Each endpoint has one fault: an id of 19 characters, a blank host, and a port one above 65535.
  EXPECT_FALSE((PageShareLanEndpoint{std::string(19, 'S'), std::string(87, 'K'), "h", 1}.isValid()));
  EXPECT_FALSE((PageShareLanEndpoint{std::string(43, 'S'), std::string(87, 'K'), " ", 1}.isValid()));
  EXPECT_FALSE((PageShareLanEndpoint{std::string(43, 'S'), std::string(87, 'K'), "h", 65536}.isValid()));
}

TEST(PageShareRecords, JoinResultFollowsTheReceiversReadingRules) {
  Json targets = Json::array();
  // The three targets share a device and differ in their cell, which is enough to make their ids
  // differ.
  for (int cell = 0; cell < 3; ++cell) {
    targets.push_back(Json(PageShareDeviceTarget{cell, "CAM", "Cam", 0, false, 5}.toJson()));
  }
  // Six entries go in and three come out: the repeat, the number and the object without the needed
  // fields are skipped one by one, and the rest of the list is kept.
  targets.push_back(targets[1]);  // a repeat
  targets.push_back(42);          // not an object
  targets.push_back({{"targetId", "bad"}});
  // A title of the wrong type and a blank sender name are treated as missing and do not refuse the
  // result.
  Json json = {{"status", "accepted"},  {"sessionId", "s"},    {"permissions", {{"listenDeviceAudio", true}}},
               {"title", 7},            {"senderDisplayName", "  "}, {"layoutType", 4},
               {"isPublic", true},      {"deviceTargets", targets}};
  const auto read = PageShareJoinResult::fromJson(json);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, PageShareJoinStatus::accepted);
  EXPECT_EQ(read->deviceTargets.size(), 3u);
  EXPECT_FALSE(read->title.has_value());
  EXPECT_FALSE(read->senderDisplayName.has_value());
  EXPECT_TRUE(read->permissions->listenDeviceAudio);
  EXPECT_EQ(read->layoutType, 4);

  Json many = Json::array();
  // The cell wraps at 64, so entry 64 has cell 0 again, and the device number keeps its id unique.
  // Every entry is thus valid by itself, and only their number, 65, is too large.
  for (int cell = 0; cell < 65; ++cell) many.push_back(Json(PageShareDeviceTarget{cell % 64, "D" + std::to_string(cell), "t", 0, false, -1}.toJson()));
  json["deviceTargets"] = many;
  // A list that is too long is dropped as a whole, not cut to its first 64 entries, and the result
  // itself still reads.
  EXPECT_TRUE(PageShareJoinResult::fromJson(json)->deviceTargets.empty());
  json["deviceTargets"] = "none";
  EXPECT_TRUE(PageShareJoinResult::fromJson(json)->deviceTargets.empty());
  // An unknown status does refuse the result, unlike the faults in the optional fields above.
  json["status"] = "paused";
  EXPECT_FALSE(PageShareJoinResult::fromJson(json));

  // Fields without a value are left out here, where a session would write them as null; the target
  // list is written even when empty.
  EXPECT_EQ(core::json::dump(PageShareJoinResult::invalidInvite().toJson()),
            R"({"status":"invalidInvite","deviceTargets":[]})");
}

TEST(PageShareRecords, TimesReadTheIsoFormsAndRefuseTheRest) {
  // Gives the microseconds since the epoch, or nothing when the text is refused, so one comparison
  // checks both the reading and the zone.
  const auto utc = [](const char* text) {
    const auto time = parsePageShareTime(text);
    return time ? std::optional<int64_t>(time->time_since_epoch().count()) : std::nullopt;
  };
  EXPECT_EQ(utc("2024-05-01T09:30:00Z"), 1714555800000000);
  // The compact form reads too, and a short fraction is a decimal one: .25 means 250000
  // microseconds, not 25.
  EXPECT_EQ(utc("20240501T093000.25Z"), 1714555800250000);
  // The offset is subtracted: 11:30 at +02:00 is 09:30 UTC, and the last digit adds one
  // microsecond.
  EXPECT_EQ(utc("2024-05-01T11:30:00.000001+02:00"), 1714555800000001);
  EXPECT_EQ(utc("2024-05-01 09:30Z"), 1714555800000000);
  // Fields must have their full width and range, so a one-digit month, month 13 and hour 24 fail,
  // as do a dot without digits, a one-digit offset and text after the zone.
  for (const char* bad : {"", "2024-5-1", "2024-13-01", "2024-05-01T24:00:00", "2024-05-01T09:30:00.", "2024-05-01X",
                          "2024-05-01T09:30:00+2", "2024-05-01T09:30:00Zjunk"}) {
    EXPECT_FALSE(parsePageShareTime(bad)) << bad;
  }
  // Without a zone the text is taken as local time, and formatting turns it back into local time.
  // The round trip therefore does not depend on the machine's zone.
  const auto local = parsePageShareTime("2024-05-01T09:30:00.123456");
  ASSERT_TRUE(local);
  EXPECT_EQ(formatPageShareTime(*local), "2024-05-01T09:30:00.123456");
}

}  // namespace
}  // namespace page_share
