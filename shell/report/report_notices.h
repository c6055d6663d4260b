// The game's notices together with the end-of-game report, registered with the main window.
#pragma once

void registerShellReports();
