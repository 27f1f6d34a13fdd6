// How the file player names and compares files. Every path it stores or compares is
// first normalised: trimmed, made absolute against the current folder and resolved by
// the file system (links followed) where that works, else left absolute. Each distinct
// text gets one form per process (`FilePlayerPaths` caches it). Resolving asks the file
// system, which may be a network share that no longer answers: it runs off the UI
// thread (`resolve`), for the paths that come in (picked, opened, appended), and a text
// normalised before it was resolved keeps its plain absolute form.
//
// Two paths are the same file when their identity keys are equal: the normalised path
// with "\" turned into "/", its letter case kept (on Linux "/v/a.mp4" and "/v/A.mp4" are
// two files).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace file_player {

// The eleven video extensions, lower case ("kq" is the devices' recording container).
const QStringList& videoExtensions();

// The six picture extensions, lower case.
const QStringList& imageExtensions();

// The last path component after "\" became "/", a trailing separator ignored.
QString fileNameOf(const QString& path);
// The text after the last "." anywhere in the path, lower case; empty without a ".".
// A "." only in a folder name gives text with a "/" in it, which matches no type.
QString fileExtOf(const QString& path);
bool hasVideoExtension(const QString& path);
bool hasImageExtension(const QString& path);

class FilePlayerPaths {
 public:
  // The text's form: the resolved one when `resolve` saw it first, else trimmed and
  // absolute (no file system access).
  QString normalize(const QString& path);
  // The texts of `texts` that have no form yet, trimmed, each once.
  QStringList unseen(const QStringList& texts) const;
  // The resolved forms of trimmed texts (file system work: for a thread other than the
  // UI's); the absolute path where a link cannot be followed.
  static QStringList resolvedForms(const QStringList& texts);
  // Gives the text its form unless it has one already.
  void remember(const QString& text, const QString& form);
  // The identity key of an already normalised path.
  static QString identityKeyOfNormalized(const QString& normalized);
  QString identityKey(const QString& path) { return identityKeyOfNormalized(normalize(path)); }
  bool isSamePath(const QString& a, const QString& b) { return identityKey(a) == identityKey(b); }

 private:
  QHash<QString, QString> cache_;
};

}  // namespace file_player
