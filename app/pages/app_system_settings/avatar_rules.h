// The avatar's rules: only ".jpg" pictures (any case), stored again as JPEG at quality
// 80, at most 102400 bytes, written in the per-user temporary folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "model/interface/i_user_provider.h"

namespace pages::system_settings {

inline constexpr int64_t kMaxAvatarBytes = model::IUserProvider::kMaxHeadImageBytes;
inline constexpr int kAvatarJpegQuality = 80;

bool isAcceptedAvatarFile(const QString& path);
bool avatarTooLarge(int64_t bytes);
// The picture decoded and encoded again as JPEG at kAvatarJpegQuality; none when it
// cannot be decoded.
std::optional<QByteArray> compressAvatar(const QByteArray& picture);
// "裁剪后图片大小必须小于100KB，当前大小: 100.00KB" (the words translated).
QString avatarTooLargeText(int64_t bytes);

}  // namespace pages::system_settings
