// Translating the texts the app shows, for the current UI locale.
//
//   label->setText(trKey("视频预览"));
//   trParams(text, {{"done", QString::number(done)}, {"total", QString::number(total)}});
//   constexpr const char* kTabs[] = {trNoop("云回放"), ...};  // a key kept for later
//
// where text is a literal key with the placeholders "@done" and "@total".
//
// The key is always a string literal written directly in the call: scripts/translation-keys
// finds the keys by these three names. (Not named "tr": inside a QObject class that name
// would silently resolve to QObject::tr.)
#pragma once

#include <QString>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace shell {

QString trKey(std::string_view key);
QString trParams(std::string_view key, std::initializer_list<std::pair<std::string_view, QString>> params);

// Marks a literal as a translation key without translating it now.
constexpr const char* trNoop(const char* key) { return key; }

}  // namespace shell
