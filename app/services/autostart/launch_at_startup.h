// Start at sign-in, Linux form: an XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/<app name>.desktop" (~/.config when the variable is unset
// or not absolute) that runs the executable. On means the entry is there and not
// "Hidden=true". The entry is written by the desktop-entry rules (the name escaped,
// the path quoted) to a temporary file renamed over the old one. UI thread.
#pragma once

#include <QString>

#include "core/result.h"

namespace services {

class LaunchAtStartup {
 public:
  // `configHome` empty: the XDG rule above.
  LaunchAtStartup(QString appName, QString executablePath, QString configHome = {});

  QString entryPath() const;
  bool isEnabled() const;
  [[nodiscard]] core::Result<> enable();
  // Removes the entry; an absent entry is already off.
  [[nodiscard]] core::Result<> disable();

 private:
  QString appName_;
  QString executablePath_;
  QString configHome_;
};

}  // namespace services
