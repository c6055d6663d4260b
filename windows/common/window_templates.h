// The dialog templates of the shared windows. Their controls are made in code, so the templates
// hold only the frame and caption.
#pragma once

enum KRVCWindowTemplate {
  KRVC_DLG_EMPTY_POPUP = 101,
  KRVC_DLG_RULE_SETTING = 108,
  KRVC_DLG_PRODUCTION = 109,
  KRVC_DLG_TROOP_RENAME = 110,
  KRVC_DLG_WEAPON_INFO = 111,
  KRVC_DLG_TROOP_INFO = 112,
  KRVC_DLG_FIGHT_PANEL = 113,  // the attack forecast and the battle-result windows
  KRVC_DLG_ARM_CHANGE = 115,
  KRVC_DLG_END_REPORT = 117,
  KRVC_DLG_MERGE = 118,
  KRVC_DLG_RULE_EDIT = 123,
  KRVC_DLG_RULE_INFO = 125,
};

// Registers the templates above that the program has not registered itself.
void registerSharedWindowTemplates();
