/*
 * Registers the address of one notices object with static storage, so the pointer stays valid
 * while the program runs normally.
 */
#include "shell/notices/shell_notices.h"

#include "shell/main/game_notices.h"
#include "shell/main/game_sound.h"
#include "shell/main/main_window.h"
#include "shell/notices/defeat_notice.h"
#include "shell/notices/notice_dialog.h"
#include "world/model/building.h"
#include "world/model/game.h"

namespace {

KRVCShellNotices g_notices;

}  // namespace

void registerShellNotices() { registerGameNotices(&g_notices); }
