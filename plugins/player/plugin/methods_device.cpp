// Methods of the device players. Most take a list whose item [0] is the client
// handle; "find" rows answer an unknown handle themselves, "find or create" rows
// make the player on first use (and fail while this build has none).
#include <array>

#include "plugin/method_arguments.h"
#include "plugin/method_dispatcher.h"
#include "plugin/platform_version.h"
#include "plugin/player_log.h"
#include "plugin/pool_tasks.h"

namespace player {

namespace device_methods {

using engine::EncodableList;
using engine::EncodableValue;

// Which of these an early return gives differs between handlers for the same cause: an unknown
// handle is answered with true by QuitRecordPlay and false by QuitCloudReplay. The choice is part
// of each method's answer.
const EncodableValue kTrue(true);
const EncodableValue kFalse(false);

// "RecordPlay-" with handle 12 gives "RecordPlay-12", so tasks of different players have different
// names.
std::string TaskName(const char* prefix, int64_t handle) { return prefix + std::to_string(handle); }

// Logs "<what> exception, client_id:%lld error:%s" or the unknown form.
std::function<void(const char*)> ClientLogger(const char* what, int64_t handle) {
  // The pointer in what is captured, not its text, so it must outlive the task; the callers pass
  // string literals. A null error selects the unknown form.
  return [what, handle](const char* error) {
    if (error != nullptr) {
      // The cast matches %lld on platforms where int64_t is long.
      PLAYER_LOG(error, "%s exception, client_id:%lld error:%s", what, static_cast<long long>(handle), error);
    } else {
      PLAYER_LOG(error, "%s unknown exception, client_id:%lld", what, static_cast<long long>(handle));
    }
  };
}

// The counterpart of ClientLogger for a task that could not be queued, with the same rule for what
// and the same meaning of a null error.
std::function<void(const char*)> ScheduleLogger(const char* what, int64_t handle) {
  return [what, handle](const char* error) {
    if (error != nullptr) {
      PLAYER_LOG(error, "Failed to schedule %s, client_id:%lld error:%s", what, static_cast<long long>(handle), error);
    } else {
      PLAYER_LOG(error, "Failed to schedule %s with unknown exception, client_id:%lld", what,
                 static_cast<long long>(handle));
    }
  };
}

void UpdateDeviceInfo(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  const auto* map = arguments.GetIf<engine::EncodableMap>();
  // This and the other early returns each send the one reply and leave, so the reply at the end is
  // reached only after a completed update.
  if (map == nullptr) return reply->Success(kFalse);
  try {
    // Converted before the handle is looked up, so a key that is not text throws and ends in the
    // catch below, before a player is found or created.
    const StringMap info = ToStringMap(*map);
    const EncodableValue* handle_value = engine::FindKey(*map, "clientPtr");
    // An empty map is let through and goes on with handle 0. A map with entries but no "clientPtr"
    // is refused by way of the catch below.
    if (!map->empty() && handle_value == nullptr) throw std::invalid_argument("clientPtr is missing");
    // A "clientPtr" that is present but no integer also reads as 0.
    const int64_t handle = handle_value != nullptr ? handle_value->IntOr(0) : 0;
    const std::shared_ptr<DevicePlayer> device = plugin.FindOrCreateDevice(handle);
    if (device == nullptr) return reply->Success(kFalse);
    device->UpdateDeviceInfo(info);
    PLAYER_LOG(info, "设备信息已update: DID=%s", device->GetDeviceInfoValue("id", "").c_str());
  } catch (const std::exception& e) {
    PLAYER_LOG(error, "处理用设备息时出错: %s", e.what());
    return reply->Success(kFalse);
  }
  reply->Success(kTrue);
}

void LivePlay(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  // isList() is enough here, because none of the three reads below can mark the reader failed: a
  // missing or mistyped item gives handle 0, no positions or mask -1.
  if (args.isList()) {
    const int64_t handle = args.Handle();
    const std::vector<int32_t> positions = PositionsOf(args.Item(1));
    const int64_t mask = args.IntOrInt64Or(2, -1);
    // The call runs directly on the calling thread, not as a pool task. If there is no player,
    // nothing starts, and the reply below is still true.
    if (const auto device = plugin.FindOrCreateDevice(handle)) device->LivePlay(positions, plugin.LiveEvents(handle), mask);
  }
  reply->Success(kTrue);
}

void QuitLivePlay(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const int64_t handle = args.Handle();
  // Both numbers may be left out, giving channel -1 and code 0. If present with another type they
  // fail the reader.
  const int32_t channel = args.OptionalInt(1, -1);
  const int32_t code = args.OptionalInt(2, 0);
  // Arguments that are no list, a mistyped number and an unknown handle all end as a null device.
  // Each is answered with true and nothing is stopped.
  const std::shared_ptr<DevicePlayer> device = args.ok() ? plugin.FindDevice(handle) : nullptr;
  if (device == nullptr) return reply->Success(kTrue);
  ReplyTask task;
  task.name = TaskName("QuitLivePlay-", handle);
  task.failure = kFalse;
  // This is the one task here that sets replyAlways.
  task.replyAlways = true;
  // The shared pointer is copied into the task, so the player stays alive until the work has run,
  // even if the plugin lets go of it meanwhile.
  task.work = [device, channel, code] {
    return Guarded(
        [&] {
          device->QuitLivePlay(channel, code);
          return kTrue;
        },
        kFalse, [](const char* error) {
          if (error != nullptr) {
            PLAYER_LOG(error, "QuitLivePlay failed: %s", error);
          } else {
            PLAYER_LOG(error, "QuitLivePlay failed with unknown exception");
          }
        });
  };
  task.logScheduleFailure = [](const char* error) {
    PLAYER_LOG(error, "Failed to schedule QuitLivePlay: %s", error != nullptr ? error : "unknown exception");
  };
  SubmitReplyTask(plugin, reply, std::move(task));
}

void GetLivePositions(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const std::shared_ptr<DevicePlayer> device = args.isList() ? plugin.FindDevice(args.Handle()) : nullptr;
  // A null value, not an empty list, tells the caller that there is no such player.
  if (device == nullptr) return reply->Success(EncodableValue());
  reply->Success(EncodableValue(device->GetLivePositions()));
}

void SwitchRecordLive(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  if (!args.isList()) return reply->Success(kTrue);
  // The first number may have either width, the second must be 32-bit. Both are read before the
  // single ok() test, so a malformed list never reaches the player.
  const int64_t bits = args.IntOrInt64(1);
  const int32_t limit = args.Int(2);
  if (!args.ok()) return reply->Success(kTrue);
  const std::shared_ptr<DevicePlayer> device = plugin.FindDevice(args.Handle());
  // Unlike the malformed arguments above, an unknown handle is answered with false.
  if (device == nullptr) return reply->Success(kFalse);
  device->SwitchRecordLive(bits, limit);
  reply->Success(kTrue);
}

void RecordPlay(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  // Six items are needed; further ones are ignored.
  if (!args.isList() || args.size() < 6) return reply->Success(kFalse);
  const int64_t handle = args.Handle();
  const int64_t size = args.IntOrInt64(1);
  const int32_t param = args.Int(2);
  const int32_t type = args.Int(3);
  const int32_t key = args.Int(4);
  const std::string name = args.String(5);
  // Tested before FindOrCreateDevice, so a malformed call does not create a player.
  if (!args.ok()) return reply->Success(kFalse);
  const std::shared_ptr<DevicePlayer> device = plugin.FindOrCreateDevice(handle);
  if (device == nullptr) return reply->Success(kFalse);
  ReplyTask task;
  task.name = TaskName("RecordPlay-", handle);
  task.failure = kFalse;
  // The event receiver is made now, on the calling thread, while the plugin is at hand. The task
  // holds the receiver and the player but no reference to the plugin or the arguments.
  task.work = [device, handle, size, param, type, key, name, events = plugin.RecordEvents(handle)] {
    return Guarded(
        [&] {
          // The player takes the values in another order than the list. Items [7, 1000, 2, 0, 3,
          // "a"] are read as size 1000, param 2, type 0, key 3, and become RecordPlay(0, 1000, 2,
          // 3, "a", events).
          const int32_t result = device->RecordPlay(type, size, param, key, name, events);
          PLAYER_LOG(warn, "RecordPlay completed, client_id:%lld ret:%d", static_cast<long long>(handle), result);
          // The player's number is reduced to a bool: 0 and above is true, a negative result
          // false.
          return EncodableValue(result >= 0);
        },
        kFalse, ClientLogger("RecordPlay", handle));
  };
  task.logScheduleFailure = ScheduleLogger("RecordPlay", handle);
  SubmitReplyTask(plugin, reply, std::move(task));
}

void QuitRecordPlay(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  if (!args.isList() || args.size() < 2) return reply->Success(kFalse);
  const int64_t handle = args.Handle();
  // The item must be there, as the size test shows, but its type is free: anything that is not an
  // integer selects -1.
  const int64_t selector = args.IntOrInt64Or(1, -1);
  const std::shared_ptr<DevicePlayer> device = plugin.FindDevice(handle);
  // With no player there is nothing to quit, so this counts as done. FindDevice is used so that
  // quitting does not create a player.
  if (device == nullptr) return reply->Success(kTrue);
  ReplyTask task;
  task.name = TaskName("QuitRecordPlay-", handle);
  task.failure = kFalse;
  task.work = [device, handle, selector] {
    return Guarded(
        [&] {
          device->QuitRecordPlay(selector);
          return kTrue;
        },
        kFalse, ClientLogger("QuitRecordPlay", handle));
  };
  task.logScheduleFailure = ScheduleLogger("QuitRecordPlay", handle);
  SubmitReplyTask(plugin, reply, std::move(task));
}

void PlayFileByPath(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  // The fourth item must be present, yet a value that is no integer, such as null, is accepted
  // below and gives seek -1.
  if (!args.isList() || args.size() < 4) return reply->Success(kFalse);
  const int64_t handle = args.Handle();
  const std::string path = args.String(1);
  const bool sound = args.Bool(2);
  const int64_t seek = args.IntOrInt64Or(3, -1);
  if (!args.ok()) return reply->Success(kFalse);
  const std::shared_ptr<DevicePlayer> device = plugin.FindOrCreateDevice(handle);
  if (device == nullptr) return reply->Success(kFalse);
  ReplyTask task;
  task.name = TaskName("PlayFileByPath-", handle);
  task.failure = kFalse;
  // The path is copied into the work and into both loggers, since each may run after this function
  // has returned.
  task.work = [device, path, sound, seek, events = plugin.RecordEvents(handle)] {
    // The sound flag is passed as 1 or 0 and the seek value as 32 bits. As in RecordPlay, a result
    // of 0 or more is answered with true.
    return Guarded(
        [&] { return EncodableValue(device->PlayFileByPath(path, sound ? 1 : 0, static_cast<int32_t>(seek), events) >= 0); },
        kFalse, [path](const char* error) {
          if (error != nullptr) {
            PLAYER_LOG(error, "PlayFileByPath exception, file=%s error=%s", path.c_str(), error);
          } else {
            PLAYER_LOG(error, "PlayFileByPath unknown exception, file=%s", path.c_str());
          }
        });
  };
  task.logScheduleFailure = [path](const char* error) {
    if (error != nullptr) {
      PLAYER_LOG(error, "Failed to schedule PlayFileByPath, file=%s error=%s", path.c_str(), error);
    } else {
      PLAYER_LOG(error, "Failed to schedule PlayFileByPath with unknown exception, file=%s", path.c_str());
    }
  };
  SubmitReplyTask(plugin, reply, std::move(task));
}

void GetMediaVideoStreamCount(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  // The argument is the path itself, not a list, and no player is involved. Any other type is
  // answered with null.
  const std::string* path_value = arguments.GetIf<std::string>();
  if (path_value == nullptr) return reply->Success(EncodableValue());
  const std::string path = *path_value;
  ReplyTask task;
  // The one task here with a priority of its own; the others keep the default of ReplyTask.
  task.priority = kLoopPriority;
  task.name = "ProbeMediaStreams-" + path;
  // The failure value is an integer, not false, so the caller receives a number on this path too.
  task.failure = EncodableValue(int32_t{0});
  // The probe is copied out of the plugin, so the work does not refer to the plugin. An empty
  // probe is not called and gives 0.
  task.work = [probe = plugin.probe(), path] {
    return Guarded([&] { return EncodableValue(probe ? probe(path) : int32_t{0}); }, EncodableValue(int32_t{0}),
                   [path](const char* error) {
                     if (error != nullptr) {
                       PLAYER_LOG(error, "Probe media streams exception, file=%s error=%s", path.c_str(), error);
                     } else {
                       PLAYER_LOG(error, "Probe media streams unknown exception, file=%s", path.c_str());
                     }
                   });
  };
  task.logScheduleFailure = [path](const char* error) {
    if (error != nullptr) {
      PLAYER_LOG(error, "Failed to schedule media stream probe, file=%s error=%s", path.c_str(), error);
    } else {
      PLAYER_LOG(error, "Failed to schedule media stream probe with unknown exception, file=%s", path.c_str());
    }
  };
  SubmitReplyTask(plugin, reply, std::move(task));
}

void CloudReplay(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  if (!args.isList()) return reply->Success(kTrue);
  const int64_t handle = args.Handle();
  const int32_t format = args.Int(1);
  const int32_t offset = args.Int(2);
  const std::string name = args.String(3);
  std::vector<std::string> files;
  // The file list is optional. A missing item or one that is no list leaves it empty, and entries
  // that are not text are skipped without failing the call.
  if (const EncodableValue* list = args.Item(4); list != nullptr && list->Is<EncodableList>()) {
    for (const EncodableValue& file : *list->GetIf<EncodableList>()) {
      if (const std::string* text = file.GetIf<std::string>()) files.push_back(*text);
    }
  }
  // The local path is read through Item, not String, so leaving it out or giving another type
  // means an empty path and no failure.
  const EncodableValue* local = args.Item(5);
  const std::string local_path = local != nullptr && local->Is<std::string>() ? *local->GetIf<std::string>() : "";
  // Only items 1 to 3 can fail here. Malformed arguments are answered with true, while a missing
  // player below gives false.
  if (!args.ok()) return reply->Success(kTrue);
  const std::shared_ptr<DevicePlayer> device = plugin.FindOrCreateDevice(handle);
  if (device == nullptr) return reply->Success(kFalse);
  ReplyTask task;
  task.name = TaskName("CloudReplay-", handle);
  task.failure = kFalse;
  // The names and the file list are copied, as the arguments belong to the caller and the work
  // runs later.
  task.work = [device, handle, format, offset, name, files, local_path, events = plugin.CloudEvents(handle)] {
    return Guarded(
        [&] { return EncodableValue(device->CloudReplay(format, offset, name, files, local_path, events) >= 0); },
        kFalse, ClientLogger("CloudReplay", handle));
  };
  task.logScheduleFailure = ScheduleLogger("CloudReplay", handle);
  SubmitReplyTask(plugin, reply, std::move(task));
}

void QuitCloudReplay(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  if (!args.isList()) return reply->Success(kTrue);
  const int64_t handle = args.Handle();
  const std::shared_ptr<DevicePlayer> device = plugin.FindDevice(handle);
  // An unknown handle is false here, while arguments that are no list give true above.
  if (device == nullptr) return reply->Success(kFalse);
  ReplyTask task;
  task.name = TaskName("QuitCloudReplay-", handle);
  task.failure = kFalse;
  task.work = [device, handle] {
    return Guarded(
        [&] {
          device->QuitCloudReplay();
          return kTrue;
        },
        kFalse, ClientLogger("QuitCloudReplay", handle));
  };
  task.logScheduleFailure = ScheduleLogger("QuitCloudReplay", handle);
  SubmitReplyTask(plugin, reply, std::move(task));
}

void CacheRecordSource(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  // All seven items are required, the cloud flag and the export name included.
  if (!args.isList() || args.size() < 7) return reply->Success(kFalse);
  const int64_t handle = args.Handle();
  const int64_t size = args.IntOrInt64(1);
  const int32_t param = args.Int(2);
  const int32_t type = args.Int(3);
  const std::string name = args.String(4);
  const bool cloud = args.Bool(5);
  const std::string export_name = args.String(6);
  if (!args.ok()) return reply->Success(kFalse);
  const std::shared_ptr<DevicePlayer> device = plugin.FindOrCreateDevice(handle);
  if (device == nullptr) return reply->Success(kFalse);
  ReplyTask task;
  // Handle 7 gives "CacheRecordSource-7-cloud" or "CacheRecordSource-7-local", so the two kinds of
  // caching for one player have separate task names.
  task.name = TaskName("CacheRecordSource-", handle) + (cloud ? "-cloud" : "-local");
  task.failure = kFalse;
  task.work = [device, handle, size, param, type, name, cloud, export_name,
               events = plugin.CacheEvents(handle, cloud)] {
    return Guarded(
        [&] { return EncodableValue(device->CacheRecordSource(type, size, param, name, cloud, export_name, events)); },
        kFalse, ClientLogger("CacheRecordSource", handle));
  };
  task.logScheduleFailure = ScheduleLogger("CacheRecordSource", handle);
  SubmitReplyTask(plugin, reply, std::move(task));
}

void CancelCacheRecordSource(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  // Only the handle item is required; the scope after it may be left out.
  if (!args.isList() || args.size() < 1) return reply->Success(kFalse);
  const int64_t handle = args.Handle();
  const EncodableValue* scope = args.Item(1);
  // A missing scope or one that is no bool means the local cache, so only an explicit true cancels
  // the cloud one.
  const bool cloud = scope != nullptr && scope->Is<bool>() && *scope->GetIf<bool>();
  const std::shared_ptr<DevicePlayer> device = plugin.FindDevice(handle);
  // Nothing can be running for an unknown player, so the cancel counts as done.
  if (device == nullptr) return reply->Success(kTrue);
  ReplyTask task;
  task.name = TaskName("CancelCacheRecordSource-", handle) + (cloud ? "-cloud" : "-local");
  task.failure = kFalse;
  task.work = [device, handle, cloud] {
    return Guarded([&] { return EncodableValue(device->CancelCacheRecordSource(cloud)); }, kFalse,
                   ClientLogger("CancelCacheRecordSource", handle));
  };
  task.logScheduleFailure = ScheduleLogger("CancelCacheRecordSource", handle);
  SubmitReplyTask(plugin, reply, std::move(task));
}

// Controls on a found device: true when done, false for an unknown handle, true
// for arguments that are not a (well-formed) list.
template <typename Apply>
void Control(DeskPlayerPlugin& plugin, const EncodableValue& arguments, const ReplyPtr& reply, Apply apply) {
  ListReader args(arguments);
  if (!args.isList()) return reply->Success(kTrue);
  // The callback only reads the items and packs them into an action; the player is not touched
  // yet. This lets the ok() test below cover everything the callback has read, so a half-valid
  // list changes nothing.
  const std::function<void(DevicePlayer&)> action = apply(args);
  if (!args.ok()) return reply->Success(kTrue);
  const std::shared_ptr<DevicePlayer> device = plugin.FindDevice(args.Handle());
  if (device == nullptr) return reply->Success(kFalse);
  // The action runs on the calling thread, and the reply is sent after it returns.
  action(*device);
  reply->Success(kTrue);
}

void SetPause(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  // The return type is spelled out so that the lambda converts its inner one to the function type
  // Control expects. Items start at 1, as Control reads the handle itself.
  Control(plugin, arguments, reply, [](ListReader& a) -> std::function<void(DevicePlayer&)> {
    const int32_t mode = a.Int(1);
    const bool paused = a.Bool(2);
    const int32_t channel = a.Int(3);
    // The values are captured by copy, because the locals are gone when Control runs the action.
    // Items [7, 1, true, 0] give SetPause(1, true, 0) on player 7.
    return [=](DevicePlayer& d) { d.SetPause(mode, paused, channel); };
  });
}

void SetReplaySpeed(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  Control(plugin, arguments, reply, [](ListReader& a) -> std::function<void(DevicePlayer&)> {
    const int32_t mode = a.Int(1);
    // The speed must arrive as a double. An integer 2 fails the reader, and Control then answers
    // true without changing the speed.
    const double speed = a.Double(2);
    return [=](DevicePlayer& d) { d.SetReplaySpeed(mode, speed); };
  });
}

void SetAudioVolume(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  Control(plugin, arguments, reply, [](ListReader& a) -> std::function<void(DevicePlayer&)> {
    const int32_t mode = a.Int(1);
    const int32_t volume = a.Int(2);
    const EncodableValue* item = a.Item(3);
    // The channel is looked at directly, so a missing one or another type, a 64-bit integer
    // included, becomes -1. OptionalInt would fail the call for a wrong type.
    const int32_t channel = item != nullptr && item->Is<int32_t>() ? *item->GetIf<int32_t>() : -1;
    return [=](DevicePlayer& d) { d.SetAudioVolume(mode, volume, channel); };
  });
}

void SetAudioInputVolume(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  Control(plugin, arguments, reply, [](ListReader& a) -> std::function<void(DevicePlayer&)> {
    const int32_t volume = a.Int(1);
    return [=](DevicePlayer& d) { d.SetAudioInputVolume(volume); };
  });
}

void SwitchAudio(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  Control(plugin, arguments, reply, [](ListReader& a) -> std::function<void(DevicePlayer&)> {
    const int32_t mode = a.Int(1);
    const bool on = a.Bool(2);
    const EncodableValue* item = a.Item(3);
    // The same lenient channel as in SetAudioVolume: -1 unless a 32-bit integer is given.
    const int32_t channel = item != nullptr && item->Is<int32_t>() ? *item->GetIf<int32_t>() : -1;
    return [=](DevicePlayer& d) { d.SwitchAudio(mode, on, channel); };
  });
}

void Snapshot(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  Control(plugin, arguments, reply, [](ListReader& a) -> std::function<void(DevicePlayer&)> {
    const int32_t mode = a.Int(1);
    const int32_t channel = a.Int(2);
    const std::string path = a.String(3);
    // Item is asked first because Double would mark an absent item as a failure. A scale that is
    // present must be a double, or the call is dropped.
    const double scale = a.Item(4) != nullptr ? a.Double(4) : 1.0;
    // The test order matters: Bool is not called for an absent item, so leaving it out means false
    // and no failure.
    const bool original = a.Item(5) != nullptr && a.Bool(5);
    // The path is copied into the action with the numbers, so it outlives the callback that read
    // it.
    return [=](DevicePlayer& d) {
      if (original) {
        d.SnapshotOriginal(mode, channel, path, scale);
      } else {
        d.Snapshot(mode, channel, path, scale);
      }
    };
  });
}

void SwitchInputAudio(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  const int64_t handle = args.Handle();
  const bool on = args.Bool(1);
  const std::shared_ptr<DevicePlayer> device = args.ok() ? plugin.FindDevice(handle) : nullptr;
  // The microphone events are made only when a player was found, as && stops at a null device.
  // Malformed arguments and unknown handles are both false here, unlike in Control.
  reply->Success(EncodableValue(device != nullptr && device->SwitchInputAudio(on, plugin.MicrophoneEvents(handle))));
}

void DigitalZoom(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  // Exactly four items are accepted, not at least four. Arguments that are no list have size 0 and
  // are refused here as well.
  if (args.size() != 4) return reply->Success(kFalse);
  const int32_t mode = args.Int(1);
  const int32_t channel = args.Int(2);
  const int32_t level = args.Int(3);
  const std::shared_ptr<DevicePlayer> device = args.ok() ? plugin.FindDevice(args.Handle()) : nullptr;
  reply->Success(EncodableValue(device != nullptr && device->DigitalZoom(mode, channel, level)));
}

void SetModeFrameHook(DeskPlayerPlugin& plugin, const EncodableValue& arguments, ReplyPtr reply) {
  ListReader args(arguments);
  // Item 0 is the mode, not a client handle: the setting is passed to the plugin as a whole and no
  // single player is looked up.
  const int32_t mode = args.Int(0);
  const bool enabled = args.Bool(1);
  if (!args.ok()) return reply->Success(kFalse);
  plugin.SetModeFrameHookAll(mode, enabled);
  reply->Success(kTrue);
  // Done after the reply, so the answer is sent before the trimming starts, and only when the hook
  // is switched off.
  if (!enabled) TrimWorkingSet();
}

// The count must match the rows. Too many rows do not compile, while too few leave entries with an
// empty name and a null handler at the end.
constexpr std::array<MethodEntry, 22> kDeviceMethods{{
    {"updateDeviceInfo", UpdateDeviceInfo},
    {"livePlay", LivePlay},
    {"quitLivePlay", QuitLivePlay},
    {"getLivePositions", GetLivePositions},
    {"switchRecordLive", SwitchRecordLive},
    {"recordPlay", RecordPlay},
    {"quitRecordPlay", QuitRecordPlay},
    {"playFileByPath", PlayFileByPath},
    {"getMediaVideoStreamCount", GetMediaVideoStreamCount},
    {"cloudReplay", CloudReplay},
    {"quitCloudReplay", QuitCloudReplay},
    {"cacheRecordSource", CacheRecordSource},
    {"cancelCacheRecordSource", CancelCacheRecordSource},
    {"setPause", SetPause},
    {"setReplaySpeed", SetReplaySpeed},
    {"setAudioVolume", SetAudioVolume},
    {"setAudioInputVolume", SetAudioInputVolume},
    {"switchAudio", SwitchAudio},
    {"switchInputAudio", SwitchInputAudio},
    {"digitalZoom", DigitalZoom},
    {"snapshot", Snapshot},
    {"setModeFrameHook", SetModeFrameHook},
}};

}  // namespace device_methods

// The span refers to the constant table, which lives as long as the program, so the dispatcher may
// keep views of its names.
std::span<const MethodEntry> DeviceMethods() { return device_methods::kDeviceMethods; }

}  // namespace player
