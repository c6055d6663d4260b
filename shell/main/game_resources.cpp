/*
 * Builds the main menu, the accelerator table and the about box's template in code and registers
 * them under their resource ids. The menu is put together from small helpers as a tree of items,
 * each leaf carrying the command id the main window receives. Two further functions translate
 * between speed commands and speed indexes, because the speed ids are not one unbroken run.
 */
#include "shell/main/game_resources.h"

#include "platform/controls/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/core/messages.h"

namespace {

using Item = platform::ui::MenuTemplateItem;
// An item with neither text nor id, which gameMenu places between groups of commands.
const Item kSeparator{};

// A popup has children and id 0, while a plain item has an id and no children.
Item popup(const char* text, std::vector<Item> children) { return Item{text, 0, 0, std::move(children)}; }
Item item(const char* text, UINT id) { return Item{text, id, 0, {}}; }

const char* const kSideItems[8] = {"BLUE(&B)", "RED(&R)", "GREEN(&G)", "YELLOW(&Y)", "PURPLE(&P)", "CYAN(&C)", "ORANGE(&O)", "MAGENTA(&M)"};

// Item i gets the id first + i, so a handler finds the side by subtracting first. The eight ids
// from ID_ALLIANCE_FIRST are 40085 to 40092 and end right before ID_ALLIANCE_BREAK_FIRST at 40093,
// so a ninth side would run into that range.
std::vector<Item> sideItems(UINT first, bool purpleKey) {
  std::vector<Item> items;
  // Without purpleKey the fifth entry loses its (&P) shortcut letter; the other seven are the same
  // in both menus.
  for (int i = 0; i < 8; ++i) items.push_back(item(i == 4 && !purpleKey ? "PURPLE" : kSideItems[i], first + i));
  return items;
}

platform::ui::MenuTemplate gameMenu() {
  std::vector<Item> speeds = {item("1(速い)", ID_SPEED_1), item("2", ID_SPEED_2), item("3", ID_SPEED_3)};
  const char* const middle[] = {"4", "5", "6", "7", "8", "9"};
  // Relies on the ids from ID_SPEED_4 being consecutive: i = 5 gives 40076 for the label "9", and
  // ID_SPEED_10 follows at 40077.
  for (int i = 0; i < 6; ++i) speeds.push_back(item(middle[i], ID_SPEED_4 + i));
  speeds.push_back(item("10(遅い)", ID_SPEED_10));
  return {
      popup("ﾌｧｲﾙ(&F)", {item("新規ｹﾞｰﾑ(&N)", ID_NEW_GAME), item("ｹﾞｰﾑ再開(&O)", ID_OPEN_GAME), item("ｹﾞｰﾑ終了(&C)", ID_END_GAME),
                         kSeparator, item("上書きでｹﾞｰﾑ保存(&S)", ID_SAVE_GAME), item("名前を付けてｹﾞｰﾑ保存(&A)", ID_SAVE_GAME_AS),
                         kSeparator, item("通信ゲーム(&M)", ID_NETWORK_GAME), kSeparator, item("環境設定(&T)", ID_ENVIRONMENT),
                         kSeparator,
                         popup("生産タイプ(&P)", {item("編集(&E)", ID_PRODUCT_EDIT), item("読込(&R)", ID_PRODUCT_READ),
                                                 item("書出(&W)", ID_PRODUCT_WRITE)}),
                         item("ﾙｰﾙ作成(&R)", ID_RULE_LIST), kSeparator, item("終了(&X)", ID_EXIT)}),
      popup("情報(&I)", {item("兵器一覧(&W)\tF7", ID_WEAPON_LIST), item("地形情報(&L)\tF8", ID_LAND_INFO),
                         item("地形移動表(&M)", ID_LAND_MOVE), item("地形回避表(&A)", ID_LAND_AVOID),
                         item("輸送可能地形(&Y)", ID_LAND_TRANSPORT), item("部隊表(&T)\tF9", ID_TROOP_LIST),
                         item("陣営情報(&C)\tF10", ID_COUNTRY_INFO), item("状況表(&O)", ID_CONDITION_INFO),
                         item("履歴(&H)\tF11", ID_HISTORY), item("ﾙｰﾙ情報(&R)", ID_RULE_INFO)}),
      popup("検索(&S)", {item("次部隊(&T)\tF2", ID_NEXT_TROOP), item("次建物(&B)\tF3", ID_NEXT_BUILDING)}),
      popup("ｳｨﾝﾄﾞｳ(&W)", {item("ﾂｰﾙ(&T)\tF1", ID_TOOL)}),
      popup("表示(&V)", {item("拡大表示(&L)\tF4", ID_VIEW_ZOOM), item("広域表示(&S)\tF4", ID_VIEW_WIDE), kSeparator}),
      popup("ｹﾞｰﾑ(&G)", {item("再開(&R)\tF12", ID_RESUME), item("停止(&P)\tF12", ID_PAUSE), kSeparator,
                         popup("同盟締結(&A)", sideItems(ID_ALLIANCE_FIRST, true)),
                         popup("同盟破棄", sideItems(ID_ALLIANCE_BREAK_FIRST, false)), kSeparator,
                         item("降伏(&S)", ID_SURRENDER), kSeparator, item("ﾌﾟﾚｲﾔｰ変更(&C)", ID_CHANGE_PLAYER),
                         popup("ｹﾞｰﾑ進行速度(&V)", speeds)}),
      popup("ﾍﾙﾌﾟ(&H)", {item("ﾍﾙﾌﾟ(&H)", ID_HELP), kSeparator, item("Orvanet WEBﾍﾟｰｼﾞへ(&S)", ID_WEB_PAGE), kSeparator,
                         item("ﾊﾞｰｼﾞｮﾝ情報(&A)", ID_ABOUT)}),
  };
}

}  // namespace

int speedIndexOfCommand(UINT id) {
  if (id >= ID_SPEED_1 && id <= ID_SPEED_3) return static_cast<int>(id - ID_SPEED_1);
  // The ids 40069 and 40070 belong to the search commands, so the speeds continue at 40071 and the
  // index at 3. For example 40073 gives 2 + 3 = 5, the item labelled "6".
  if (id >= ID_SPEED_4 && id <= ID_SPEED_10) return static_cast<int>(id - ID_SPEED_4) + 3;
  return -1;
}

// The inverse of speedIndexOfCommand: index 5 gives 40071 + 2 = 40073. An index outside 0 to 9
// gives 0, which is no command's id.
UINT commandOfSpeedIndex(int index) {
  if (index >= 0 && index <= 2) return ID_SPEED_1 + index;
  if (index >= 3 && index <= 9) return ID_SPEED_4 + (index - 3);
  return 0;
}

void registerGameResources() {
  static bool done = false;
  // The about box's constructor calls this too, so a repeated call must leave the registered
  // resources as they are.
  if (done) return;
  done = true;
  platform::ui::registerMenuTemplate(MAKEINTRESOURCEA(KRVC_MAIN_MENU), gameMenu());
  // FVIRTKEY makes the table match virtual-key codes instead of characters, and FNOINVERT keeps
  // the menu bar from flashing when a key is used.
  constexpr BYTE kKey = FVIRTKEY | FNOINVERT;
  // F4 and F12 send ids of their own, ID_WIDE_TOGGLE and ID_PAUSE_KEY, because each key is shown
  // beside two opposite menu items. The key texts in gameMenu are only labels, so a changed key
  // must be changed in both places.
  platform::ui::registerAcceleratorTable(MAKEINTRESOURCEA(KRVC_ACCELERATORS),
                                         {{kKey, VK_F1, ID_TOOL},
                                          {kKey, VK_F2, ID_NEXT_TROOP},
                                          {kKey, VK_F3, ID_NEXT_BUILDING},
                                          {kKey, VK_F4, ID_WIDE_TOGGLE},
                                          {kKey, VK_F5, ID_VIEW_HEX_FRAME},
                                          {kKey, VK_F6, ID_LABEL_CYCLE},
                                          {kKey, VK_F7, ID_WEAPON_LIST},
                                          {kKey, VK_F8, ID_LAND_INFO},
                                          {kKey, VK_F9, ID_TROOP_LIST},
                                          {kKey, VK_F10, ID_COUNTRY_INFO},
                                          {kKey, VK_F11, ID_HISTORY},
                                          {kKey, VK_F12, ID_PAUSE_KEY}});
  // No items are listed because KRVCAboutDialog creates its controls in onInitDialog, where it
  // also replaces the size given here.
  platform::ui::DialogTemplate about;
  about.caption = "バージョン情報";
  about.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  about.cx = 150;
  about.cy = 50;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVC_ABOUT_TEMPLATE), about);
}
