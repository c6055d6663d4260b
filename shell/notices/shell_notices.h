// The notices the game program shows, registered with the main window at start-up.
#pragma once

void registerShellNotices();
