// Files named on the command line of a file-player start: which arguments are file
// paths, and the entry file with the playlist of its folder.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>

namespace shell {

struct FileLaunchArgs {
  QString entryFile;     // shown first; may be empty (a "--file-player" start without files)
  QStringList playlist;  // absolute paths, the entry first

  bool hasEntryFile() const { return !entryFile.isEmpty(); }
  bool operator==(const FileLaunchArgs&) const = default;
};

// "--file=" / "--open-file=" values and bare arguments, trimmed, unquoted, "file://"
// URIs turned into paths; other "--" switches and blanks are dropped.
QStringList normalizeLaunchInputs(const QStringList& args);

// The extension of a path from its last ".", lower-cased (".mp4"); empty without ".".
QString fileExtension(const QString& path);
bool isSupportedVideo(const QString& path);
bool isSupportedPicture(const QString& path);

// The first existing file with a supported extension is the entry; the playlist holds
// the named files and the files of the entry's folder of the entry's group (pictures
// or videos), sorted by lower-cased path, the entry moved to the front. None without
// an entry.
std::optional<FileLaunchArgs> buildFileLaunchArgs(const QStringList& paths);

// None for an empty argument list, else buildFileLaunchArgs of the normalised inputs.
std::optional<FileLaunchArgs> parseFileLaunchArgs(const QStringList& args);

using FileLaunchResolver = std::function<std::optional<FileLaunchArgs>(const QStringList& args)>;

}  // namespace shell
