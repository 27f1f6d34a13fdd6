// Methods of the composition manager: engine start, user information, layouts,
// scenes and the render pipe. Without a compositor each gives its failure value.
#include <array>
#include <optional>

#include "basedeps/main_thread_runner.h"
#include "plugin/method_arguments.h"
#include "plugin/method_dispatcher.h"
#include "plugin/player_log.h"
#include "plugin/pool_tasks.h"

namespace player {

namespace scene_methods {

using engine::EncodableValue;

const EncodableValue kTrue(true);
const EncodableValue kFalse(false);
const EncodableValue kNoTexture(int32_t{-1});

// The channel's mode -1 stands for the current mode.
std::optional<int32_t> ModeOrCurrent(int32_t mode) {
  return mode == -1 ? std::nullopt : std::optional<int32_t>(mode);
}

void InitialObs(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  if (!args.isList() || args.size() < 2) return reply->Success(kFalse);
  const std::string app_path = args.String(0);
  const double dpi = args.Double(1);
  std::string company;
  std::string product;
  if (args.size() >= 4) {
    company = args.String(2);
    product = args.String(3);
  }
  std::vector<int32_t> pools;
  if (args.size() >= 7) pools = {args.Int(4), args.Int(5), args.Int(6)};
  if (!args.ok()) return reply->Success(kFalse);
  plugin.SetAppPath(app_path);
  std::shared_ptr<Compositor> compositor = plugin.sharedCompositor();
  engine::TextureRegistrar* registrar = plugin.textureRegistrar();
  ReplyTask task;
  task.name = "InitializeOBS";
  task.failure = kFalse;
  task.work = [compositor, app_path, dpi, company, product, pools, registrar, alive = plugin.alive()] {
    // An exception must still end in a reply: the pool would swallow it silently.
    return Guarded(
        [&] {
          const bool started =
              compositor != nullptr && compositor->InitializeOBS(app_path, dpi, company, product, pools);
          PLAYER_LOG(info, "IniteObs:%d ,App Path:%s", started ? 1 : 0, app_path.c_str());
          // The hand-over runs on the UI thread before the reply.
          PostToMainThread([compositor, registrar, alive, started] {
            if (started && alive->load()) compositor->OnStarted(registrar);
          });
          return EncodableValue(started);
        },
        kFalse,
        [](const char* error) {
          if (error != nullptr) {
            PLAYER_LOG(error, "IniteObs failed: %s", error);
          } else {
            PLAYER_LOG(error, "IniteObs failed with unknown exception");
          }
        });
  };
  task.logScheduleFailure = [](const char* error) {
    if (error != nullptr) {
      PLAYER_LOG(error, "Failed to schedule IniteObs: %s", error);
    } else {
      PLAYER_LOG(error, "Failed to schedule IniteObs with unknown exception");
    }
  };
  SubmitReplyTask(plugin, reply, std::move(task));
}

void UpdateUserInfo(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const auto* map = arguments.GetIf<engine::EncodableMap>();
  if (map == nullptr) return reply->Success(kFalse);
  try {
    const StringMap info = ToStringMap(*map);
    Compositor* compositor = plugin.compositor();
    if (compositor != nullptr) compositor->UpdateUserInfo(info);
    const std::string id = compositor != nullptr ? compositor->GetUserInfo("id", "") : "";
    const std::string account = compositor != nullptr ? compositor->GetUserInfo("account", "") : "";
    PLAYER_LOG(info, "用户信息已更新: ID=%s, 账号=%s", id.c_str(), account.c_str());
  } catch (const std::exception& e) {
    PLAYER_LOG(error, "处理用户信息时出错: %s", e.what());
    return reply->Success(kFalse);
  }
  reply->Success(kTrue);
}

// Rows whose operation returns nothing: true once the arguments were read.
template <typename Apply>
void InlineVoid(DeskPlayerPlugin& plugin, const EncodableValue& arguments, const ReplyPtr& reply, Apply apply) {
  ListReader args(arguments);
  if (!args.isList()) return reply->Success(kFalse);
  Compositor* compositor = plugin.compositor();
  if (!apply(args, compositor)) return reply->Success(kFalse);
  reply->Success(kTrue);
}

void UpdateCurrMode(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  InlineVoid(plugin, arguments, reply, [](ListReader& a, Compositor* c) {
    const int32_t mode = a.Int(0);
    if (a.ok() && c != nullptr) c->UpdateCurrMode(mode);
    return a.ok();
  });
}

void SetLayoutType(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  InlineVoid(plugin, arguments, reply, [](ListReader& a, Compositor* c) {
    const int32_t mode = a.Int(0);
    const int32_t layout = a.Int(1);
    if (a.ok() && c != nullptr) c->SetLayoutType(mode, layout);
    return a.ok();
  });
}

void SetPageId(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  InlineVoid(plugin, arguments, reply, [](ListReader& a, Compositor* c) {
    const int32_t mode = a.Int(0);
    const int32_t layout = a.Int(1);
    const int32_t page = a.Int(2);
    if (a.ok() && c != nullptr) c->SetTargetLayoutCurrentPageId(layout, page, ModeOrCurrent(mode));
    return a.ok();
  });
}

void SwitchPosition(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  InlineVoid(plugin, arguments, reply, [](ListReader& a, Compositor* c) {
    const int32_t mode = a.Int(0);
    const int32_t from = a.Int(1);
    const int32_t to = a.Int(2);
    if (a.ok() && c != nullptr) c->SwitchPosition(mode, from, to);
    return a.ok();
  });
}

void ReleaseVideoSourceAtPosition(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  InlineVoid(plugin, arguments, reply, [](ListReader& a, Compositor* c) {
    if (a.size() < 3) return false;
    const int32_t mode = a.Int(0);
    const int32_t position = a.Int(1);
    const int32_t state = a.Int(2);
    const EncodableValue* picture = a.Item(3);
    const std::string* path = picture != nullptr ? picture->GetIf<std::string>() : nullptr;
    if (a.ok() && c != nullptr) {
      c->ReleaseVideoSourceAtPosition(position, ModeOrCurrent(mode), state, path ? *path : "");
    }
    return a.ok();
  });
}

void ExpandLiveSources(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const int32_t count = args.Int(0);
  Compositor* compositor = plugin.compositor();
  reply->Success(EncodableValue(args.ok() && compositor != nullptr && compositor->ExpandLiveSources(count)));
}

// Texture ids as int64; the int -1 for malformed arguments.
template <typename Render>
void RenderRow(DeskPlayerPlugin& plugin, const EncodableValue& arguments, const ReplyPtr& reply, size_t min_items,
               Render render) {
  ListReader args(arguments);
  if (!args.isList() || args.size() < min_items) return reply->Success(kNoTexture);
  const std::optional<int64_t> id = render(args, plugin.compositor());
  if (!id) return reply->Success(kNoTexture);
  reply->Success(EncodableValue(*id));
}

void RenderScene(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  RenderRow(plugin, arguments, reply, 0, [](ListReader& a, Compositor* c) -> std::optional<int64_t> {
    const int32_t mode = a.Int(0);
    const int32_t layout = a.Int(1);
    const int64_t source = a.IntOrInt64Or(2, -1);
    if (!a.ok()) return std::nullopt;
    return c != nullptr ? c->RenderScene(ModeOrCurrent(mode), layout, source) : -1;
  });
}

void RenderRegisterScene2(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  RenderRow(plugin, arguments, reply, 4, [](ListReader& a, Compositor* c) -> std::optional<int64_t> {
    const int32_t mode = a.Int(0);
    const int32_t layout = a.Int(1);
    const int32_t page = a.Int(2);
    const int32_t kind = a.Int(3);
    if (!a.ok()) return std::nullopt;
    return c != nullptr ? c->RenderRegisterScene2(mode, layout, page, kind) : -1;
  });
}

void RenderRegisterRangeScene(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  RenderRow(plugin, arguments, reply, 6, [](ListReader& a, Compositor* c) -> std::optional<int64_t> {
    const int32_t mode = a.Int(0);
    const int32_t layout = a.Int(1);
    const int32_t base = a.Int(2);
    const int32_t capacity = a.Int(3);
    const int32_t page = a.Int(4);
    const int32_t kind = a.Int(5);
    if (!a.ok()) return std::nullopt;
    return c != nullptr ? c->RenderRegisterRangeScene(mode, layout, base, capacity, page, kind) : -1;
  });
}

void UnregistRenderScene(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const int64_t texture = args.Int64(0);
  const int64_t source = args.IntOrInt64Or(1, -1);
  if (!args.ok()) return reply->Success(kFalse);
  auto done = [reply](bool ok) {
    if (ok) {
      reply->Success(kTrue);
    } else {
      reply->Error("UNREGISTER_FAILED", "Failed to unregister Scene texture");
    }
  };
  Compositor* compositor = plugin.compositor();
  if (compositor == nullptr) return done(false);
  compositor->UnRenderRegisterScene(texture, source, done);
}

void SetRenderSceneSendFrameEnabled(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  if (!args.isList() || args.size() < 2) return reply->Success(kFalse);
  const int64_t texture = args.IntOrInt64(0);
  const bool enabled = args.Bool(1);
  Compositor* compositor = plugin.compositor();
  reply->Success(
      EncodableValue(args.ok() && compositor != nullptr && compositor->SetRenderSceneSendFrameEnabled(texture, enabled)));
}

void GetMediaDurationSeconds(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const std::string* path = arguments.GetIf<std::string>();
  Compositor* compositor = plugin.compositor();
  const std::optional<int32_t> seconds =
      path != nullptr && compositor != nullptr ? compositor->GetMediaDurationSeconds(*path) : std::nullopt;
  reply->Success(seconds ? EncodableValue(*seconds) : EncodableValue());
}

void CreateIpcServer(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const std::string name = args.String(0);
  Compositor* compositor = plugin.compositor();
  reply->Success(EncodableValue(args.ok() && compositor != nullptr &&
                                compositor->CreateIpcServer(name, plugin.PictureTexts())));
}

void CreateIpcClient(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const std::string json = args.String(0);
  Compositor* compositor = plugin.compositor();
  if (!args.ok() || compositor == nullptr) return reply->Success(kFalse);
  compositor->SetTextureRegistrar(plugin.textureRegistrar());
  reply->Success(EncodableValue(compositor->CreateIpcClient(json, plugin.PictureTexts())));
}

constexpr std::array<MethodEntry, 16> kSceneMethods{{
    {"initialOBS", InitialObs},
    {"updateUserInfo", UpdateUserInfo},
    {"updateCurrMode", UpdateCurrMode},
    {"setLayoutType", SetLayoutType},
    {"setPageId", SetPageId},
    {"switchPosition", SwitchPosition},
    {"releaseVideoSourceAtPosition", ReleaseVideoSourceAtPosition},
    {"expandLiveSources", ExpandLiveSources},
    {"renderScene", RenderScene},
    {"renderRegisterScene2", RenderRegisterScene2},
    {"renderRegisterRangeScene", RenderRegisterRangeScene},
    {"unregistRenderScene", UnregistRenderScene},
    {"setRenderSceneSendFrameEnabled", SetRenderSceneSendFrameEnabled},
    {"getMediaDurationSeconds", GetMediaDurationSeconds},
    {"createIpcServer", CreateIpcServer},
    {"createIpcClient", CreateIpcClient},
}};

}  // namespace scene_methods

std::span<const MethodEntry> SceneMethods() { return scene_methods::kSceneMethods; }

}  // namespace player
