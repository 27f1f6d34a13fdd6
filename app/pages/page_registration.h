// Puts the shell's pages into the main window's route table: "/main", "/home" and the
// stand-in of "/login". Called once before the start-up runs.
#pragma once

namespace pages {

void registerShellPages();

}  // namespace pages
