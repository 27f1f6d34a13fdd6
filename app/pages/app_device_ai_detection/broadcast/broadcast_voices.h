// The voice a V2 detection broadcasts when it fires: the name shown for each detection,
// the voice lists the dialog offers (the built-in voices of the language, the account's
// uploaded voices, newest first, and "no voice"), a pick sent to the camera's voice slot,
// and the upload of a custom ".wav" voice.
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/interface/provider_types.h"
#include "model/providers/settings/voice_type.h"
#include "model/records/small_feature_models.h"

namespace model {
class DeviceModel;
}

namespace pages::broadcast {

using model::Json;
using model::JsonList;
using model::JsonMap;

struct DesktopBroadcastVoiceOptions {
  model::VoiceModel disabledOption;  // "无", no address: no broadcast
  std::vector<model::VoiceModel> localVoices;
  std::vector<model::VoiceModel> customVoices;
};

// Whether the broadcast row is offered for a detection with voice slot `slot`: a device
// reporting voice types (`supportVoiceTypedef` 1) whose user may change its settings.
bool supportsV2BroadcastContent(const model::DeviceModel* device, model::VoiceType slot);

// A value of a voice as text: a string as it is, nothing or null as the empty text.
std::string textOf(const nlohmann::ordered_json& value);

// Nothing, the empty text and "无" read "关闭"; the old wording of the private-area
// voice reads as the new one; anything else as it is.
QString _normalizeBroadcastName(const std::optional<QString>& name);
// The voice's name as shown: "无" as "关闭".
QString _voiceDisplayName(const model::VoiceModel& voice);

// Appends a voice with a name and an address that the list does not hold yet.
void _appendVoiceOptionIfValid(std::vector<model::VoiceModel>& list, model::VoiceModel voice);
// A payload map as it is, JSON text that decodes to a map (depth bounded), else nothing.
std::optional<Json> _decodeCustomVoicePayload(const Json& payload);
// The built-in voices of the answer's "list".
std::vector<model::VoiceModel> localVoicesFrom(const std::optional<JsonMap>& answer);
// The account's voices (the payload's name and save time taking precedence), sorted by
// save time as text, newest first; voices without one last.
std::vector<model::VoiceModel> customVoicesFrom(const std::optional<JsonList>& answer);

// The signed-in account's voices; empty without the providers or a user.
QCoro::Task<std::vector<model::VoiceModel>> _loadCustomBroadcastVoiceOptions();
// Every list the dialog shows; never fails (without a device or a voice slot, or on any
// error, what was gathered so far).
QCoro::Task<DesktopBroadcastVoiceOptions> loadV2BroadcastVoiceGroups(bool hasDevice, model::VoiceType slot);

// The detection's broadcast voice: the name is shown at once, the camera's slot is
// written (address, file name, switch, slot, play now), and a refusal puts the earlier
// name back with "操作失败，请稍后再试".
QCoro::Task<void> setV2BroadcastContent(std::shared_ptr<model::DeviceModel> device, std::string itemId,
                                        model::VoiceType slot, model::VoiceModel voice,
                                        core::RxMap<std::string, std::string>& names, core::Rx<bool>& saving);

// The picked file's last path component when it is a ".wav" (any case), else nothing.
std::optional<std::string> wavFileNameOf(const std::string& path);
// The voice name of a file: its name without ".wav", trimmed; else the time in ms.
std::string _customVoiceNameFromFile(const std::string& fileName, int64_t nowMs);
// Uploads the file for the signed-in account; false without the providers, a user, a
// path or a name, or on any error.
QCoro::Task<bool> uploadCustomBroadcastVoiceFile(std::string path, std::string name);

}  // namespace pages::broadcast
