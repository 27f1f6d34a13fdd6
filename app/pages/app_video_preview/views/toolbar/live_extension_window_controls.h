// The live extension windows' controls of the toolbar: the create button (a spinner
// while a creation runs, disabled while no window can be created) and one chip per
// open window, ordered by base position, to bring it forward or close it.
#pragma once

#include <QWidget>

namespace pages {

class LiveExtensionWindowService;

QWidget* buildLiveExtensionWindowControls(LiveExtensionWindowService& service, QWidget* parent = nullptr);

}  // namespace pages
