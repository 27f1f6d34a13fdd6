// Every method of "app_player_desktop" with good and with bad argument shapes: the
// reply, and what reached the composition manager, the device players and page
// share (fakes), or, in this build's own setup, that none of them is there.
#include <gtest/gtest.h>

#include <algorithm>

#include "plugin/file_attributes.h"
#include "plugin_harness.h"
#include "record_bytes.h"

namespace {

using namespace playertest;
using Calls = std::vector<std::string>;

struct Row {
  const char* method;
  EncodableValue arguments;
  Reply reply;
  Calls calls;
};

const EncodableValue kTrue(true);
const EncodableValue kFalse(false);
const EncodableValue kNull;

EncodableValue CaptureMap(const char* session, bool with_width = true) {
  EncodableMap map{{Str("sessionId"), Str(session)},     {Str("textureId"), I64(2027)},
                   {Str("height"), I32(720)},            {Str("framesPerSecond"), I32(30)},
                   {Str("bitrate"), I64(2000000)}};
  if (with_width) map[Str("width")] = I32(1280);
  return EncodableValue(map);
}

void RunTable(PluginHarness& h, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + engine::ToDebugString(row.arguments));
    const Reply reply = h.Call(row.method, row.arguments);
    EXPECT_TRUE(reply == row.reply) << Describe(reply) << ", expected " << Describe(row.reply);
    PluginHarness::Drain();
    EXPECT_EQ(h.log.Take(), row.calls);
  }
}

class MethodTable : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.Call("livePlay", List({I64(7)})) == Ok(kTrue));
    h.log.Take();
  }
  PluginHarness h{true};
};

TEST_F(MethodTable, SceneMethods) {
  EncodableMap bad_key{{I32(1), Str("x")}};
  RunTable(h, {
      {"initialOBS", List({Str("/app"), EncodableValue(1.5)}), Ok(kTrue), {"InitializeOBS(/app,1.5,,,[])", "OnStarted(1)"}},
      {"initialOBS", List({Str("/app"), EncodableValue(2.0), Str("c"), Str("p"), I32(1), I32(2), I32(3)}), Ok(kTrue),
       {"InitializeOBS(/app,2,c,p,[1 2 3])", "OnStarted(1)"}},
      {"initialOBS", List({Str("/app")}), Ok(kFalse), {}},
      {"initialOBS", List({I32(1), EncodableValue(1.0)}), Ok(kFalse), {}},
      {"initialOBS", Str("/app"), Ok(kFalse), {}},
      {"updateUserInfo",
       Map({{"id", Str("u")}, {"account", Str("a")}, {"n", I32(1)}, {"big", I64(5)}, {"b", kTrue},
            {"d", EncodableValue(1.5)}, {"l", List({})}}),
       Ok(kTrue), {"UpdateUserInfo({account=a b=1 big=5 d=1.500000 id=u n=1})"}},
      {"updateUserInfo", EncodableValue(bad_key), Ok(kFalse), {}},
      {"updateUserInfo", List({}), Ok(kFalse), {}},
      {"updateCurrMode", List({I32(2)}), Ok(kTrue), {"UpdateCurrMode(2)"}},
      {"updateCurrMode", List({I64(2)}), Ok(kFalse), {}},
      {"updateCurrMode", kNull, Ok(kFalse), {}},
      {"setLayoutType", List({I32(0), I32(3)}), Ok(kTrue), {"SetLayoutType(0,3)"}},
      {"setLayoutType", I32(0), Ok(kFalse), {}},
      {"setPageId", List({I32(1), I32(3), I32(2)}), Ok(kTrue), {"SetTargetLayoutCurrentPageId(3,2,1)"}},
      {"setPageId", List({I32(-1), I32(3), I32(2)}), Ok(kTrue), {"SetTargetLayoutCurrentPageId(3,2,current)"}},
      {"switchPosition", List({I32(0), I32(1), I32(5)}), Ok(kTrue), {"SwitchPosition(0,1,5)"}},
      {"switchPosition", List({I32(0), I32(1)}), Ok(kFalse), {}},
      {"releaseVideoSourceAtPosition", List({I32(0), I32(4), I32(2)}), Ok(kTrue), {"ReleaseVideoSourceAtPosition(4,0,2,)"}},
      {"releaseVideoSourceAtPosition", List({I32(-1), I32(4), I32(2)}), Ok(kTrue),
       {"ReleaseVideoSourceAtPosition(4,current,2,)"}},
      {"releaseVideoSourceAtPosition", List({I32(0), I32(4), I32(2), Str("p.jpg")}), Ok(kTrue),
       {"ReleaseVideoSourceAtPosition(4,0,2,p.jpg)"}},
      {"releaseVideoSourceAtPosition", List({I32(0), I32(4), I32(2), I32(1)}), Ok(kTrue),
       {"ReleaseVideoSourceAtPosition(4,0,2,)"}},
      {"releaseVideoSourceAtPosition", List({I32(0), I32(4)}), Ok(kFalse), {}},
      {"expandLiveSources", List({I32(16)}), Ok(kTrue), {"ExpandLiveSources(16)"}},
      {"expandLiveSources", List({}), Ok(kFalse), {}},
      {"expandLiveSources", List({I64(16)}), Ok(kFalse), {}},
      {"renderScene", List({I32(0), I32(1)}), Ok(I64(2027)), {"RenderScene(0,1,-1)"}},
      {"renderScene", List({I32(-1), I32(1)}), Ok(I64(2027)), {"RenderScene(current,1,-1)"}},
      {"renderScene", List({I32(0), I32(1), I32(9)}), Ok(I64(2027)), {"RenderScene(0,1,9)"}},
      {"renderScene", List({I32(0), I32(1), Str("9")}), Ok(I64(2027)), {"RenderScene(0,1,-1)"}},
      {"renderScene", Str("x"), Ok(I32(-1)), {}},
      {"renderRegisterScene2", List({I32(0), I32(1), I32(0), I32(1)}), Ok(I64(2027)), {"RenderRegisterScene2(0,1,0,1)"}},
      {"renderRegisterScene2", List({I32(0), I32(1), I32(0)}), Ok(I32(-1)), {}},
      {"renderRegisterRangeScene", List({I32(0), I32(1), I32(8), I32(4), I32(2), I32(1)}), Ok(I64(2027)),
       {"RenderRegisterRangeScene(0,1,8,4,2,1)"}},
      {"renderRegisterRangeScene", List({I32(0)}), Ok(I32(-1)), {}},
      {"unregistRenderScene", List({I64(2027)}), Ok(kTrue), {"UnRenderRegisterScene(2027,-1)"}},
      {"unregistRenderScene", List({I64(2027), I32(5)}), Ok(kTrue), {"UnRenderRegisterScene(2027,5)"}},
      {"unregistRenderScene", List({I32(2027)}), Ok(kFalse), {}},
      {"unregistRenderScene", Str("x"), Ok(kFalse), {}},
      {"setRenderSceneSendFrameEnabled", List({I32(5), kTrue}), Ok(kTrue), {"SetRenderSceneSendFrameEnabled(5,1)"}},
      {"setRenderSceneSendFrameEnabled", List({I64(5)}), Ok(kFalse), {}},
      {"getMediaDurationSeconds", Str("a.mp4"), Ok(I32(42)), {"GetMediaDurationSeconds(a.mp4)"}},
      {"getMediaDurationSeconds", List({Str("a.mp4")}), Ok(kNull), {}},
      {"createIpcServer", List({Str("preview.renderpipe.1")}), Ok(kTrue), {"CreateIpcServer(preview.renderpipe.1)"}},
      {"createIpcServer", List({}), Ok(kFalse), {}},
      {"createIpcClient", List({Str("{}")}), Ok(kTrue), {"SetTextureRegistrar(1)", "CreateIpcClient({})"}},
      {"createIpcClient", Str("{}"), Ok(kFalse), {}},
  });
  h.compositor->result = false;
  RunTable(h, {
      {"initialOBS", List({Str("/app"), EncodableValue(1.5)}), Ok(kFalse), {"InitializeOBS(/app,1.5,,,[])"}},
      {"unregistRenderScene", List({I64(2027)}), Failed("UNREGISTER_FAILED", "Failed to unregister Scene texture"),
       {"UnRenderRegisterScene(2027,-1)"}},
      {"getMediaDurationSeconds", Str("a.mp4"), Ok(kNull), {"GetMediaDurationSeconds(a.mp4)"}},
  });
}

// A start that throws on the pool still answers: false, with the failure line,
// and the texture hand-over does not happen.
TEST_F(MethodTable, StartThatThrowsRepliesFalse) {
  struct Case {
    int throwKind;
    const char* line;
  };
  for (const Case& c : {Case{1, "IniteObs failed: no display"}, Case{2, "IniteObs failed with unknown exception"}}) {
    SCOPED_TRACE(c.line);
    h.compositor->throwOnStart = c.throwKind;
    testing::internal::CaptureStdout();
    const Reply reply = h.Call("initialOBS", List({Str("/app"), EncodableValue(1.5)}));
    PluginHarness::Drain();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(reply == Ok(kFalse)) << Describe(reply);
    EXPECT_EQ(h.log.Take(), Calls{"InitializeOBS(/app,1.5,,,[])"});
    EXPECT_NE(output.find(c.line), std::string::npos) << output;
  }
  h.compositor->throwOnStart = 0;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(h.Call("initialOBS", List({Str("/app"), EncodableValue(1.5)})) == Ok(kTrue));
  PluginHarness::Drain();
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("IniteObs:1 ,App Path:/app"), std::string::npos) << output;
}

TEST_F(MethodTable, PageShareMethods) {
  EncodableMap long_id = *CaptureMap("").GetIf<EncodableMap>();
  long_id[Str("sessionId")] = EncodableValue(std::string(129, 's'));
  RunTable(h, {
      {"startPageShareNativeWebRtc", EncodableValue(long_id), Ok(kFalse), {}},
      {"startPageShareNativeWebRtc", CaptureMap("s1", false), Ok(kFalse), {}},
      {"startPageShareNativeWebRtc", List({}), Ok(kFalse), {}},
      {"startPageShareNativeWebRtc", CaptureMap("s1"), Ok(kTrue),
       {"EnsureStarted()", "MakePublisher(s1,2027,1280,720,30,2000000)", "Start(s1)"}},
      {"startPageShareNativeWebRtc", CaptureMap("s1"), Ok(kTrue),
       {"Stop(s1)", "MakePublisher(s1,2027,1280,720,30,2000000)", "Start(s1)"}},
      {"setPageShareNativeWebRtcAnswer", Map({{"sessionId", Str("s1")}, {"sdp", Str("v=0")}}), Ok(kTrue),
       {"SetRemoteAnswer(s1,v=0)"}},
      {"setPageShareNativeWebRtcAnswer", Map({{"sessionId", Str("zz")}, {"sdp", Str("v=0")}}), Ok(kFalse), {}},
      {"setPageShareNativeWebRtcAnswer", Map({{"sessionId", Str("s1")}}), Ok(kFalse), {}},
      {"setPageShareNativeWebRtcOffer", Map({{"sessionId", Str("s1")}, {"sdp", Str("o")}}), Ok(kTrue),
       {"SetRemoteOffer(s1,o)"}},
      {"addPageShareNativeWebRtcCandidate", Map({{"sessionId", Str("s1")}, {"candidate", Str("c")}, {"sdpMid", Str("0")}}),
       Ok(kTrue), {"AddRemoteCandidate(s1,c,0,0)"}},
      {"addPageShareNativeWebRtcCandidate",
       Map({{"sessionId", Str("s1")}, {"candidate", Str("c")}, {"sdpMid", Str("0")}, {"sdpMLineIndex", I64(1)}}),
       Ok(kTrue), {"AddRemoteCandidate(s1,c,0,1)"}},
      {"addPageShareNativeWebRtcCandidate", Map({{"sessionId", Str("s1")}, {"candidate", Str("c")}}), Ok(kFalse), {}},
      {"setPageShareNativeTalkTarget",
       Map({{"sessionId", Str("s1")}, {"enabled", kTrue}, {"clientPtr", I64(7)}, {"channel", I32(2)}}), Ok(kTrue),
       {"SetTalkTarget(s1,1,7,2)"}},
      {"setPageShareNativeTalkTarget", Map({{"sessionId", Str("s1")}, {"enabled", kTrue}, {"clientPtr", I64(99)}}),
       Ok(kFalse), {}},
      {"setPageShareNativeTalkTarget", Map({{"sessionId", Str("s1")}, {"enabled", kTrue}}), Ok(kFalse), {}},
      {"setPageShareNativeTalkTarget", Map({{"sessionId", Str("s1")}, {"enabled", kFalse}}), Ok(kTrue),
       {"SetTalkTarget(s1,0,-1,-1)"}},
      {"setPageShareNativeTalkTarget", Map({{"sessionId", Str("s1")}, {"clientPtr", I64(7)}}), Ok(kFalse), {}},
      {"setPageShareNativeListeningTarget", Map({{"sessionId", Str("s1")}, {"enabled", kTrue}, {"clientPtr", I32(7)}}),
       Ok(kTrue), {"SetListeningTarget(s1,1,7,-1)"}},
      {"startPageShareH264", CaptureMap("s2"), Ok(kTrue), {"StartPageShareH264(2027,s2,1280,720,30,2000000)"}},
      {"startPageShareH264", CaptureMap("s2", false), Ok(kFalse), {}},
      {"stopPageShareH264", Map({{"sessionId", Str("s2")}}), Ok(kTrue), {"StopPageShareCapture(-1,s2)"}},
      {"stopPageShareH264", Map({{"sessionId", Str("s2")}, {"textureId", I32(9)}}), Ok(kTrue),
       {"StopPageShareCapture(9,s2)"}},
      {"stopPageShareH264", Map({}), Ok(kFalse), {}},
      {"stopPageShareNativeWebRtc", Map({{"sessionId", Str("s1")}}), Ok(kTrue), {"Stop(s1)"}},
      {"stopPageShareNativeWebRtc", Map({{"sessionId", Str("s1")}}), Ok(kFalse), {}},
      {"stopPageShareNativeWebRtc", Map({{"sessionId", Str("")}}), Ok(kFalse), {}},
      {"stopPageShareNativeWebRtc", Map({}), Ok(kFalse), {}},
  });
  h.pageShare->nextStartResult = false;
  RunTable(h, {
      {"startPageShareNativeWebRtc", CaptureMap("s3"), Ok(kFalse),
       {"MakePublisher(s3,2027,1280,720,30,2000000)", "Start(s3)", "Stop(s3)"}},
      {"setPageShareNativeWebRtcOffer", Map({{"sessionId", Str("s3")}, {"sdp", Str("o")}}), Ok(kFalse), {}},
  });
}

TEST_F(MethodTable, DeviceMethods) {
  RunTable(h, {
      {"updateDeviceInfo", Map({{"clientPtr", I64(7)}, {"id", Str("CAM1")}, {"isNvr", I32(0)}}), Ok(kTrue),
       {"7:UpdateDeviceInfo({clientPtr=7 id=CAM1 isNvr=0})"}},
      {"updateDeviceInfo", Map({{"clientPtr", I32(8)}}), Ok(kTrue), {"8:UpdateDeviceInfo({clientPtr=8})"}},
      {"updateDeviceInfo", Map({{"id", Str("x")}}), Ok(kFalse), {}},
      {"updateDeviceInfo", List({}), Ok(kFalse), {}},
      {"livePlay", List({I64(7), List({I32(1), I64(2), Str("x"), I32(3)}), I32(5)}), Ok(kTrue), {"7:LivePlay([1 2 3],5)"}},
      {"livePlay", List({I64(7), EncodableValue(std::vector<int64_t>{4, 5})}), Ok(kTrue), {"7:LivePlay([4 5],-1)"}},
      {"livePlay", List({I32(7), EncodableValue(std::vector<int32_t>{6}), I64(3)}), Ok(kTrue), {"7:LivePlay([6],3)"}},
      {"livePlay", Str("x"), Ok(kTrue), {}},
      {"quitLivePlay", List({I64(7)}), Ok(kTrue), {"7:QuitLivePlay(-1,0)"}},
      {"quitLivePlay", List({I64(7), I32(2), I32(1)}), Ok(kTrue), {"7:QuitLivePlay(2,1)"}},
      {"quitLivePlay", List({I64(99)}), Ok(kTrue), {}},
      {"quitLivePlay", kNull, Ok(kTrue), {}},
      {"getLivePositions", List({I64(7)}), Ok(EncodableValue(std::vector<int32_t>{3, 0, 12})), {}},
      {"getLivePositions", List({I64(99)}), Ok(kNull), {}},
      {"getLivePositions", Str("x"), Ok(kNull), {}},
      {"switchRecordLive", List({I64(7), I64(5), I32(60)}), Ok(kTrue), {"7:SwitchRecordLive(5,60)"}},
      {"switchRecordLive", List({I64(99), I32(1), I32(60)}), Ok(kFalse), {}},
      {"switchRecordLive", Str("x"), Ok(kTrue), {}},
      {"recordPlay", List({I64(7), I64(100), I32(1), I32(0), I32(0), Str("f")}), Ok(kTrue), {"7:RecordPlay(0,100,1,0,f)"}},
      {"recordPlay", List({I64(7), I32(100), I32(1), I32(0), I32(0), I32(1)}), Ok(kFalse), {}},
      {"recordPlay", List({I64(7)}), Ok(kFalse), {}},
      {"quitRecordPlay", List({I64(7), I64(-1)}), Ok(kTrue), {"7:QuitRecordPlay(-1)"}},
      {"quitRecordPlay", List({I64(7), Str("x")}), Ok(kTrue), {"7:QuitRecordPlay(-1)"}},
      {"quitRecordPlay", List({I64(99), I32(1)}), Ok(kTrue), {}},
      {"quitRecordPlay", List({I64(7)}), Ok(kFalse), {}},
      {"playFileByPath", List({I64(7), Str("/x.kq"), kTrue, I32(5)}), Ok(kTrue), {"7:PlayFileByPath(/x.kq,1,5)"}},
      {"playFileByPath", List({I64(7), Str("/x.kq"), kFalse, Str("5")}), Ok(kTrue), {"7:PlayFileByPath(/x.kq,0,-1)"}},
      {"playFileByPath", List({I64(7), Str("/x.kq"), kTrue}), Ok(kFalse), {}},
      {"getMediaVideoStreamCount", Str("two.mp4"), Ok(I32(2)), {}},
      {"getMediaVideoStreamCount", I32(5), Ok(kNull), {}},
      {"cloudReplay", List({I64(7), I32(1), I32(0), Str("n"), List({Str("u1"), Str("u2")}), Str("/c")}), Ok(kTrue),
       {"7:CloudReplay(1,0,n,[u1 u2],/c)"}},
      {"cloudReplay", List({I64(7), I32(1), I32(0), Str("n")}), Ok(kTrue), {"7:CloudReplay(1,0,n,[],)"}},
      {"cloudReplay", Str("x"), Ok(kTrue), {}},
      {"quitCloudReplay", List({I64(7)}), Ok(kTrue), {"7:QuitCloudReplay()"}},
      {"quitCloudReplay", List({I64(99)}), Ok(kFalse), {}},
      {"quitCloudReplay", Str("x"), Ok(kTrue), {}},
      {"cacheRecordSource", List({I64(7), I32(100), I32(0), I32(1), Str("n"), kTrue, Str("e")}), Ok(kTrue),
       {"7:CacheRecordSource(1,100,0,n,1,e)"}},
      {"cacheRecordSource", List({I64(7)}), Ok(kFalse), {}},
      {"cancelCacheRecordSource", List({I64(7), kTrue}), Ok(kTrue), {"7:CancelCacheRecordSource(1)"}},
      {"cancelCacheRecordSource", List({I64(7), I32(1)}), Ok(kTrue), {"7:CancelCacheRecordSource(0)"}},
      {"cancelCacheRecordSource", List({I64(99)}), Ok(kTrue), {}},
      {"cancelCacheRecordSource", List({}), Ok(kFalse), {}},
      {"setPause", List({I64(7), I32(0), kTrue, I32(-1)}), Ok(kTrue), {"7:SetPause(0,1,-1)"}},
      {"setPause", List({I64(99), I32(0), kTrue, I32(-1)}), Ok(kFalse), {}},
      {"setPause", Str("x"), Ok(kTrue), {}},
      {"setReplaySpeed", List({I64(7), I32(1), EncodableValue(2.0)}), Ok(kTrue), {"7:SetReplaySpeed(1,2)"}},
      {"setAudioVolume", List({I64(7), I32(0), I32(150)}), Ok(kTrue), {"7:SetAudioVolume(0,150,-1)"}},
      {"setAudioVolume", List({I64(7), I32(0), I32(150), I32(2)}), Ok(kTrue), {"7:SetAudioVolume(0,150,2)"}},
      {"setAudioInputVolume", List({I64(7), I32(80)}), Ok(kTrue), {"7:SetAudioInputVolume(80)"}},
      {"setAudioInputVolume", List({I64(99), I32(80)}), Ok(kFalse), {}},
      {"switchAudio", List({I64(7), I32(0), kTrue}), Ok(kTrue), {"7:SwitchAudio(0,1,-1)"}},
      {"switchInputAudio", List({I64(7), kTrue}), Ok(kTrue), {"7:SwitchInputAudio(1)"}},
      {"switchInputAudio", List({I64(99), kTrue}), Ok(kFalse), {}},
      {"switchInputAudio", Str("x"), Ok(kFalse), {}},
      {"digitalZoom", List({I64(7), I32(0), I32(1), I32(2)}), Ok(kTrue), {"7:DigitalZoom(0,1,2)"}},
      {"digitalZoom", List({I64(7), I32(0), I32(1), I32(2), I32(5)}), Ok(kFalse), {}},
      {"digitalZoom", List({I64(99), I32(0), I32(1), I32(2)}), Ok(kFalse), {}},
      {"snapshot", List({I64(7), I32(0), I32(1), Str("/s.jpg")}), Ok(kTrue), {"7:Snapshot(0,1,/s.jpg,1)"}},
      {"snapshot", List({I64(7), I32(0), I32(1), Str("/s.jpg"), EncodableValue(0.5), kTrue}), Ok(kTrue),
       {"7:SnapshotOriginal(0,1,/s.jpg,0.5)"}},
      {"snapshot", List({I64(99), I32(0), I32(1), Str("/s.jpg")}), Ok(kFalse), {}},
      {"snapshot", Str("x"), Ok(kTrue), {}},
      {"setModeFrameHook", List({I32(1)}), Ok(kFalse), {}},
  });
  // Every device player hears the frame hook.
  EXPECT_TRUE(h.Call("setModeFrameHook", List({I32(1), kFalse})) == Ok(kTrue));
  Calls hooked = h.log.Take();
  std::sort(hooked.begin(), hooked.end());
  EXPECT_EQ(hooked, (Calls{"7:SetModeFrameHook(1,0)", "8:SetModeFrameHook(1,0)"}));

  h.devices[7]->intResult = -1;
  h.devices[7]->throwNext = true;
  RunTable(h, {
      {"recordPlay", List({I64(7), I64(100), I32(1), I32(0), I32(0), Str("f")}), Ok(kFalse), {"7:RecordPlay(0,100,1,0,f)"}},
      {"quitLivePlay", List({I64(7)}), Ok(kFalse), {"7:QuitLivePlay(-1,0)"}},
  });
}

// The methods that need the composition manager, device players or page share,
// in this build's own setup where none of them is there yet.
TEST(MethodTableWithoutServices, AnswersAsTheTableSaysWhenTheServiceIsMissing) {
  PluginHarness h(false);
  RunTable(h, {
      {"initialOBS", List({Str("/app"), EncodableValue(1.5)}), Ok(kFalse), {}},
      {"updateUserInfo", Map({{"id", Str("u")}}), Ok(kTrue), {}},
      {"updateCurrMode", List({I32(2)}), Ok(kTrue), {}},
      {"setLayoutType", List({I32(0), I32(3)}), Ok(kTrue), {}},
      {"setPageId", List({I32(1), I32(3), I32(2)}), Ok(kTrue), {}},
      {"switchPosition", List({I32(0), I32(1), I32(5)}), Ok(kTrue), {}},
      {"releaseVideoSourceAtPosition", List({I32(0), I32(4), I32(2)}), Ok(kTrue), {}},
      {"expandLiveSources", List({I32(16)}), Ok(kFalse), {}},
      {"renderScene", List({I32(0), I32(1)}), Ok(I64(-1)), {}},
      {"renderRegisterScene2", List({I32(0), I32(1), I32(0), I32(1)}), Ok(I64(-1)), {}},
      {"renderRegisterRangeScene", List({I32(0), I32(1), I32(8), I32(4), I32(2), I32(1)}), Ok(I64(-1)), {}},
      {"unregistRenderScene", List({I64(2027)}), Failed("UNREGISTER_FAILED", "Failed to unregister Scene texture"), {}},
      {"setRenderSceneSendFrameEnabled", List({I32(5), kTrue}), Ok(kFalse), {}},
      {"getMediaDurationSeconds", Str("a.mp4"), Ok(kNull), {}},
      {"createIpcServer", List({Str("p")}), Ok(kFalse), {}},
      {"createIpcClient", List({Str("{}")}), Ok(kFalse), {}},
      {"startPageShareNativeWebRtc", CaptureMap("s1"), Ok(kFalse), {}},
      {"stopPageShareNativeWebRtc", Map({{"sessionId", Str("")}}), Ok(kFalse), {}},
      {"setPageShareNativeWebRtcAnswer", Map({{"sessionId", Str("s1")}, {"sdp", Str("v")}}), Ok(kFalse), {}},
      {"setPageShareNativeWebRtcOffer", Map({{"sessionId", Str("s1")}, {"sdp", Str("v")}}), Ok(kFalse), {}},
      {"addPageShareNativeWebRtcCandidate", Map({{"sessionId", Str("s1")}, {"candidate", Str("c")}, {"sdpMid", Str("0")}}),
       Ok(kFalse), {}},
      {"setPageShareNativeTalkTarget", Map({{"sessionId", Str("s1")}, {"enabled", kFalse}}), Ok(kFalse), {}},
      {"setPageShareNativeListeningTarget", Map({{"sessionId", Str("s1")}, {"enabled", kFalse}}), Ok(kFalse), {}},
      {"startPageShareH264", CaptureMap("s2"), Ok(kFalse), {}},
      {"stopPageShareH264", Map({{"sessionId", Str("s2")}}), Ok(kFalse), {}},
      {"updateDeviceInfo", Map({{"clientPtr", I64(7)}, {"id", Str("CAM1")}}), Ok(kFalse), {}},
      {"livePlay", List({I64(7), List({I32(1)})}), Ok(kTrue), {}},
      {"quitLivePlay", List({I64(7)}), Ok(kTrue), {}},
      {"getLivePositions", List({I64(7)}), Ok(kNull), {}},
      {"switchRecordLive", List({I64(7), I32(1), I32(60)}), Ok(kFalse), {}},
      {"recordPlay", List({I64(7), I64(100), I32(1), I32(0), I32(0), Str("f")}), Ok(kFalse), {}},
      {"quitRecordPlay", List({I64(7), I32(-1)}), Ok(kTrue), {}},
      {"playFileByPath", List({I64(7), Str("/x.kq"), kTrue, I32(0)}), Ok(kFalse), {}},
      {"getMediaVideoStreamCount", Str("two.mp4"), Ok(I32(0)), {}},
      {"cloudReplay", List({I64(7), I32(1), I32(0), Str("n")}), Ok(kFalse), {}},
      {"quitCloudReplay", List({I64(7)}), Ok(kFalse), {}},
      {"cacheRecordSource", List({I64(7), I64(100), I32(0), I32(0), Str("n"), kFalse, Str("e")}), Ok(kFalse), {}},
      {"cancelCacheRecordSource", List({I64(7)}), Ok(kTrue), {}},
      {"setPause", List({I64(7), I32(0), kTrue, I32(-1)}), Ok(kFalse), {}},
      {"setReplaySpeed", List({I64(7), I32(1), EncodableValue(2.0)}), Ok(kFalse), {}},
      {"setAudioVolume", List({I64(7), I32(0), I32(150)}), Ok(kFalse), {}},
      {"setAudioInputVolume", List({I64(7), I32(80)}), Ok(kFalse), {}},
      {"switchAudio", List({I64(7), I32(0), kTrue}), Ok(kFalse), {}},
      {"switchInputAudio", List({I64(7), kTrue}), Ok(kFalse), {}},
      {"digitalZoom", List({I64(7), I32(0), I32(1), I32(2)}), Ok(kFalse), {}},
      {"snapshot", List({I64(7), I32(0), I32(1), Str("/s.jpg")}), Ok(kFalse), {}},
      {"setModeFrameHook", List({I32(1), kTrue}), Ok(kTrue), {}},
      {"noOperation", kNull, Ok(kTrue), {}},
      {"", kNull, NotImplemented(), {}},
      {"LivePlay", List({I64(7)}), NotImplemented(), {}},
      {"livePlay ", List({I64(7)}), NotImplemented(), {}},
  });
  const Reply version = h.Call("getPlatformVersion");
  ASSERT_EQ(version.kind, Reply::Kind::success);
  EXPECT_EQ(version.value.GetIf<std::string>()->rfind("Linux ", 0), 0u);
}

TEST(MethodTableWithoutServices, FileMethods) {
  PluginHarness h(false);
  TempDir dir;
  const std::string path = (dir.path() / "rec.kq").string();
  Bytes recording = RecordBytes({.type = 0, .time = 1000});
  Append(recording, RecordBytes({.type = 1, .time = 3500}));
  WriteFile(path, recording);
  const EncodableValue p = Str(path.c_str());
  RunTable(h, {
      {"setFileAttribute", List({p, Str("duration"), Str("12")}), Ok(kTrue), {}},
      {"setFileAttribute", List({p, Str("duration")}), Ok(kFalse), {}},
      {"setFileAttribute", List({p, Str(""), Str("1")}), Ok(kFalse), {}},
      {"setFileAttribute", Str("x"), Ok(kFalse), {}},
      {"getFileAttribute", List({p, Str("duration")}), Ok(Str("12")), {}},
      {"getFileAttribute", List({p, Str("never")}), Ok(kNull), {}},
      {"getFileAttribute", List({p}), Ok(kNull), {}},
      {"getFileAttribute", List({p, I32(1)}), Ok(kNull), {}},
      {"listFileAttributes", List({p}), Ok(List({Str("duration")})), {}},
      {"listFileAttributes", List({}), Ok(List({})), {}},
      {"listFileAttributes", List({Str("/no/such/file")}), Ok(List({})), {}},
      {"removeFileAttribute", List({p, Str("duration")}), Ok(kTrue), {}},
      {"removeFileAttribute", List({p, Str("duration")}), Ok(kFalse), {}},
      {"removeFileAttribute", List({p}), Ok(kFalse), {}},
      {"computeKqFileDurationSeconds", p, Ok(I32(3)), {}},
      {"computeKqFileDurationSeconds", List({p}), Ok(kNull), {}},
      {"computeKqFileDurationSeconds", Str("/no/such.kq"), Ok(kNull), {}},
      {"getFileAttribute", List({p, Str("duration")}), Ok(Str("3")), {}},
  });
}

}  // namespace
