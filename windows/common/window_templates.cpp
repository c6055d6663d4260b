/*
 * Registers a bare frame template for each window id listed at the bottom, all of one small size
 * and differing in caption and frame style.
 */
#include "windows/common/window_templates.h"

#include "platform/core/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace {

void add(int id, const char* caption, DWORD style) {
  // An id that already has a template keeps it, so a second call changes nothing and an earlier
  // registration wins.
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(id))) return;
  platform::ui::DialogTemplate t;
  t.caption = caption;
  t.style = style | DS_SETFONT;
  t.cx = 187;
  t.cy = 94;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(id), t);
}

}  // namespace

void registerSharedWindowTemplates() {
  const DWORD captioned = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // The entries with an empty caption also take a style without a title bar.
  add(KRVC_DLG_EMPTY_POPUP, "", WS_POPUP);
  add(KRVC_DLG_RULE_SETTING, "ルール設定", captioned);
  add(KRVC_DLG_PRODUCTION, "生 産", captioned);
  add(KRVC_DLG_TROOP_RENAME, "", WS_POPUP | DS_MODALFRAME);
  add(KRVC_DLG_WEAPON_INFO, "兵器詳細情報", captioned);
  add(KRVC_DLG_TROOP_INFO, "部隊詳細情報", captioned);
  add(KRVC_DLG_FIGHT_PANEL, "", WS_POPUP);
  add(KRVC_DLG_ARM_CHANGE, "武装交換", captioned);
  add(KRVC_DLG_END_REPORT, "戦果報告", captioned);
  add(KRVC_DLG_MERGE, "合流", captioned);
  add(KRVC_DLG_RULE_EDIT, "ルール編集", captioned);
  add(KRVC_DLG_RULE_INFO, "選択ルール", captioned);
}
