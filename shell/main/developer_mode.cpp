#include "shell/main/developer_mode.h"

#include "framework/base/ini_key.h"
#include "platform/core/messages.h"
#include "platform/ui/window_manager.h"

bool isDeveloperMode() { return qkCIniKey{"Environment", "WINTER_GATE"}.readSwitch(); }

bool isShiftDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }
