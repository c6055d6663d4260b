/*
 * Holds the current notices object; registering null returns to the silent one, so gameNotices
 * always has an object to refer to.
 */
#include "shell/main/game_notices.h"

namespace {

KRVCGameNotices g_silentNotices;
KRVCGameNotices* g_notices = &g_silentNotices;

}  // namespace

void registerGameNotices(KRVCGameNotices* notices) { g_notices = notices ? notices : &g_silentNotices; }
KRVCGameNotices& gameNotices() { return *g_notices; }
