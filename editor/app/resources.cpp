/*
 * Builds the main menu and the keyboard shortcuts in code and hands them, along with the dialog
 * templates, to the platform layer under resource numbers. Small helpers turn texts and command
 * ids into a nested item tree, and one function registers the whole set. It has to run before a
 * window looks any of these numbers up. Menu entries and shortcuts share their command ids, so one
 * handler serves both.
 */
#include "editor/app/resources.h"

#include "editor/dialogs/dialog_templates.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace {

using Item = platform::ui::MenuTemplateItem;
// An item with every field left at its default stands for a separator line.
const Item kSeparator{};

// The id stays 0 because opening a submenu sends no command of its own.
Item popup(const char* text, std::vector<Item> children) { return Item{text, 0, 0, std::move(children)}; }
// In the text, & marks the letter that picks the entry. What follows the tab is only shown; the
// key itself works through the accelerator table.
Item item(const char* text, UINT id) { return Item{text, id, 0, {}}; }

// Within one popup each marked letter occurs once, so pressing it picks the entry at once; a new
// entry needs a letter still free there.
platform::ui::MenuTemplate editorMenu() {
  return {
      popup("ﾌｧｲﾙ(&F)", {item("新規作成(&N)\tCtrl+N", ID_FILE_NEW), kSeparator, item("下絵を開く(&D)", ID_OPEN_UNDERLAY),
                         item("下絵を貼り付ける(&U)", ID_PASTE_UNDERLAY), kSeparator,
                         item("ﾏｯﾌﾟを開く(&O)\tCtrl+O", ID_FILE_OPEN), item("蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く(&E)", ID_OPEN_SERIES_MAP),
                         kSeparator, item("中間ﾌｧｲﾙで上書き保存(&S)\tCtrl+S", ID_SAVE_INTERMEDIATE),
                         item("中間ﾌｧｲﾙで名前を付けて保存(&A)", ID_SAVE_INTERMEDIATE_AS),
                         item("ﾏｯﾌﾟﾌｧｲﾙとして上書き保存(&V)", ID_SAVE_MAP), item("ﾏｯﾌﾟﾌｧｲﾙとして保存(&W)", ID_SAVE_MAP_AS),
                         kSeparator,
                         popup("生産ﾀｲﾌﾟ(&P)", {item("編集(&E)", ID_PRODUCT_EDIT), item("読込(&R)", ID_PRODUCT_READ),
                                                item("書出(&W)", ID_PRODUCT_WRITE)}),
                         item("ﾙｰﾙ作成(&R)", ID_RULE_LIST), kSeparator, item("終了(&X)", ID_EXIT)}),
      popup("編集(&E)", {item("元に戻す(&U)\tCtrl+Z", ID_UNDO), item("やり直し(&R)\tCtrl+Y", ID_REDO), kSeparator,
                         item("地形配置ﾓｰﾄﾞ(&A)", ID_MODE_TERRAIN), item("部隊配置ﾓｰﾄﾞ(&B)", ID_MODE_TROOP),
                         item("ﾗﾍﾞﾙ配置ﾓｰﾄﾞ(&D)", ID_MODE_LABEL), kSeparator, item("ﾏｯﾌﾟｻｲｽﾞの変更(&Z)", ID_MAP_SIZE),
                         item("部隊番号の整列(&Q)", ID_RENUMBER_TROOPS), kSeparator, item("ﾏｯﾌﾟ設定(&M)", ID_MAP_SETTINGS),
                         item("ﾏｯﾌﾟﾁｪｯｸ(&H)", ID_MAP_CHECK)}),
      popup("ｳｨﾝﾄﾞｳ(&W)", {item("ﾂｰﾙ(&O)", ID_TOOL), item("HQﾏｯﾌﾟ(&H)", ID_HQ), item("地形ﾊﾟﾚｯﾄ(&P)", ID_LANDPALETTE),
                            item("部隊ﾊﾟﾚｯﾄ(&T)", ID_TROOPPALETTE), item("建物数情報(&C)", ID_BUILDCNT),
                            item("部隊表(&B)", ID_TROOPLIST), item("兵器一覧(&W)", ID_WEAPONLIST),
                            item("地形ﾗﾍﾞﾙ一覧(&L)", ID_LABELLIST), item("地形情報(&I)", ID_LANDLIST),
                            item("地形移動表(&M)", ID_LANDMOVELIST), item("地形回避表(&A)", ID_AVOIDLIST),
                            item("輸送可能地形(&Y)", ID_TRANSPORTLIST)}),
      popup("表示(&V)", {item("拡大表示(&L)", ID_VIEW_ZOOM_IN), item("広域表示(&S)", ID_VIEW_ZOOM_OUT), kSeparator,
                         item("ヘックス枠(&F)", ID_VIEW_HEXFRAME), item("部隊表示(&T)", ID_VIEW_TROOPS),
                         item("地形ﾗﾍﾞﾙ表示(&P)", ID_VIEW_LANDLABELS), item("勝敗条件ﾗﾍﾞﾙ表示(&W)", ID_VIEW_WINLABELS)}),
      popup("ﾂｰﾙ(&T)",
            {popup("描画種類(&D)", {item("ﾍﾟﾝ(&P)", ID_TOOL_PEN), item("線(&L)", ID_TOOL_LINE), item("箱塗り(&B)", ID_TOOL_BOX),
                                    item("塗りつぶし(&A)", ID_TOOL_FILL), item("ｺﾋﾟｰ(&C)", ID_TOOL_COPY),
                                    item("道路削除(&R)", ID_TOOL_ROAD_DELETE)}),
             popup("ﾍﾟﾝ種類(&P)", {item("ｼﾝｸﾞﾙﾍｯｸｽ(&S)", ID_PEN_SINGLE), item("ﾒｶﾞﾍｯｸｽ(&M)", ID_PEN_MEGA)}),
             popup("部隊描画種類(&T)", {item("部隊配置(&P)", ID_TROOP_PLACE), item("部隊移動(&M)", ID_TROOP_MOVE),
                                        item("部隊削除(&D)", ID_TROOP_DELETE)}),
             popup("ﾏｯﾌﾟの描画方法(&M)", {item("下絵のみ(&U)", ID_DRAW_UNDERLAY), item("ﾏｯﾌﾟのみ(&M)", ID_DRAW_MAP),
                                          item("透過(&T)", ID_DRAW_BLEND)})}),
      popup("ﾍﾙﾌﾟ(&H)", {item("ﾍﾙﾌﾟ(&H)", ID_HELP), kSeparator, item("ﾊﾞｰｼﾞｮﾝ情報(&A)", ID_ABOUT)}),
  };
}

}  // namespace

void registerEditorResources() {
  platform::ui::registerMenuTemplate(MAKEINTRESOURCEA(KRVMEC_MENU), editorMenu());
  // With FVIRTKEY the letters below are virtual key codes, which match capitals only: a small 'n'
  // would mean the keypad's decimal key.
  constexpr BYTE kCtrl = FVIRTKEY | FCONTROL | FNOINVERT;
  // A key changed here must be changed in the menu text too. Ctrl+S writes the intermediate file;
  // saving as a map file has no shortcut.
  platform::ui::registerAcceleratorTable(MAKEINTRESOURCEA(KRVMEC_ACCELERATORS),
                                         {{kCtrl, 'N', ID_FILE_NEW},
                                          {kCtrl, 'O', ID_FILE_OPEN},
                                          {kCtrl, 'S', ID_SAVE_INTERMEDIATE},
                                          {kCtrl, 'Y', ID_REDO},
                                          {kCtrl, 'Z', ID_UNDO}});
  // This call does its work only once, so it does not matter whether startSharedWindows has
  // already made it.
  registerEditorDialogTemplates();
}
