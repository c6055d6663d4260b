/*
 * Registers the templates of the editor's dialogs with the platform layer. Most are bare captioned
 * frames whose controls the dialog classes create later; only the save question carries its own
 * items. All sizes are in dialog units, which scale with the dialog's font, not in pixels.
 */
#include "editor/dialogs/dialog_templates.h"

#include "platform/controls/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace {

void registerEmpty(int id, const char* caption, short cx, short cy) {
  platform::ui::DialogTemplate t;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t.cx = cx;
  t.cy = cy;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(id), t);
}

}  // namespace

void registerEditorDialogTemplates() {
  // Later calls return at once, so templates registered under the same numbers in the meantime are
  // not touched again.
  static bool done = false;
  if (done) return;
  done = true;
  registerEmpty(KRVMECTemplateMapSettings, "マップ設定", 300, 300);
  registerEmpty(KRVMECTemplateLabel, "ラベル", 100, 60);
  registerEmpty(KRVMECTemplateAbout, "バージョン情報", 150, 50);
  registerEmpty(KRVMECTemplateMapCheck, "マップチェック", 240, 140);
  registerEmpty(KRVMECTemplateMapSize, "ﾏｯﾌﾟｻｲｽﾞの変更", 100, 80);
  registerEmpty(KRVMECTemplateMissile, "弾道ミサイル設定", 110, 60);
  platform::ui::DialogTemplate ruleEdit;
  // Set up by hand because its style differs from registerEmpty's: it has DS_SETFONT, but neither
  // DS_MODALFRAME nor WS_VISIBLE.
  ruleEdit.caption = "ルール編集";
  ruleEdit.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  ruleEdit.cx = 187;
  ruleEdit.cy = 94;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVMECTemplateRuleEdit), ruleEdit);

  // The save question: its text and buttons stand in the template itself.
  platform::ui::DialogTemplate confirm;
  confirm.caption = "確認";
  confirm.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE;
  confirm.cx = 186;
  confirm.cy = 56;
  // The button ids 6, 7 and 2 are IDYES, IDNO and IDCANCEL, so Escape counts as cancel. The
  // buttons fill the width evenly: 8 + 54 + 4 + 54 + 4 + 54 + 8 = 186.
  confirm.items = {
      {WC_STATICA, "編集中のマップを保存しますか？", -1, WS_VISIBLE, 0, 10, 10, 166, 10},
      {WC_BUTTONA, "はい", 6, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 8, 34, 54, 14},
      {WC_BUTTONA, "いいえ", 7, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 66, 34, 54, 14},
      {WC_BUTTONA, "ｷｬﾝｾﾙ", 2, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 124, 34, 54, 14},
  };
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVMECTemplateSaveConfirm), confirm);

  // The file dialogs' preview panel: an empty child that the hook fills.
  platform::ui::DialogTemplate preview;
  preview.style = WS_CHILD | DS_CONTROL;
  preview.cx = 100;
  preview.cy = 40;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVMECTemplateFilePreview), preview);
}
