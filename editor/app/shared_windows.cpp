#include "editor/app/shared_windows.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "editor/app/main_window.h"
#include "editor/windows/map/troop_menu.h"
#include "editor/dialogs/dialog_templates.h"
#include "editor/dialogs/map_settings_dialog.h"
#include "editor/windows/tools/first_placement.h"
#include "editor/document/messages.h"
#include "framework/app/application.h"
#include "world/data/data_path.h"
#include "windows/common/window_templates.h"
#include "windows/terrain/land_windows.h"
#include "windows/troops/troop_info_dialog.h"
#include "windows/troops/troop_list_option_window.h"
#include "windows/weapons/arm_change_dialog.h"
#include "windows/weapons/weapon_info_window.h"
#include "windows/weapons/weapon_list_window.h"
#include "windows/rules/rule_setting_dialog.h"

namespace {

KRVMECMainWindow* editorMainWindow() {
  qkCApplication* app = qkCApplication::get();
  return app ? dynamic_cast<KRVMECMainWindow*>(app->getMainWindow()) : nullptr;
}

void postToMain(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HWND main = qkCApplication::mainWindowHandle()) PostMessageA(main, message, wParam, lParam);
}

bool runRuleSettings(qkCWindow& parent, KRVMECDocument& document, KRVCRuleValues& rules) {
  KRVMECRuleTroops troops(document);
  KRVCRuleSettingDialog dialog(&parent, troops, rules, true);
  dialog.create();
  if (dialog.getResult() != 1) return false;
  const bool rearranged = dialog.m_rules.get(KRVCRuleStacking) != rules.get(KRVCRuleStacking);
  rules = dialog.m_rules;
  if (rearranged) {
    if (KRVCHexMask* mask = document.getRedrawMask()) mask->setAll();
    if (KRVMECMainWindow* main = editorMainWindow()) {
      main->refreshToolCoords();
      main->refreshTroopList();
      main->postToMap(WM_ED_CHILD_REFRESH);
    }
  }
  return true;
}

// The troop detail window on the document's lists: the map maker sees every side's troops.
class DocumentTroops : public KRVCTroopInfoSource {
 public:
  explicit DocumentTroops(const KRVMECDocument& document) : m_document(document) {}
  const KRVCTroop& getTroop(int list, int troop) const override { return m_document.troop(list, troop); }
  int getTroopCount(int list) const override { return m_document.getTroopCount(list); }
  bool isViewersList(int) const override { return true; }
  bool isExperienceOn() const override { return m_document.getRuleValue(KRVCGame::kRuleExperience) != 0; }
  int getUnits(const KRVCTroop& troop) const override { return troopUnits(m_document, troop); }

 private:
  const KRVMECDocument& m_document;
};

void runTroopInfo(KRVMECMainWindow& main, HWND parent, int side, int troop) {
  if (side < 0 || side >= kEditorSides || troop < 0 || troop >= main.document().getTroopCount(side)) return;
  DocumentTroops source(main.document());
  KRVCTroopInfoDialog dialog(qkCWindow::fromHandle(parent), source, side, troop);
  dialog.create();
}

qkCWindow* makeTroopListOption(KRVMECMainWindow& main, qkCWindow* troopList) {
  return new KRVCTroopListOptionWindow(&main, troopList, main.document().troopListOption,
                                       KRVCTroopListOptionWindow::kEditorForm);
}

template <class Window>
qkCWindow* makeSharedWindow(KRVMECMainWindow& main, bool) {
  // Each window makes itself and goes with its handle.
  return new Window(&main);
}

// A terrain table that has no saved place yet opens where it covers none of the tool windows shown
// (the other tables among them), as the editor's own tool windows first do, instead of over the tool
// window at the top left of the client area; where no such place holds it whole (a smaller screen),
// smaller, in the largest free place that still shows its heading and a few rows, and always all
// that does not scroll: every row of a table that scrolls sideways, every column of one that scrolls
// down. Where no free place is left even for that, it covers least of the other tables, never a
// tool window. Once moved, it reopens where it was left.
template <class Window>
qkCWindow* makeTerrainTable(KRVMECMainWindow& main, bool visible) {
  qkCWindow* window = makeSharedWindow<Window>(main, visible);
  HWND table = window ? window->getHandle() : nullptr;
  if (!table) return window;
  char className[64] = {};
  GetClassNameA(table, className, sizeof className);
  constexpr int kUnsaved = std::numeric_limits<int>::min();
  if (qkCWindow::readPlacementValue(className, "WindowPosLeft", kUnsaved) != kUnsaved) return window;
  // The tables share the tool window's corner: they go beside it too.
  std::vector<RECT> tools = shownToolRects(main, table, true, false);
  if (qkCWindow* tool = main.getChild(KRVMECChildTool); tool && IsWindowVisible(tool->getHandle())) {
    RECT r;
    GetWindowRect(tool->getHandle(), &r);
    tools.push_back(r);
  }
  RECT r;
  GetWindowRect(table, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // The table's own sizing limits say what cannot be made smaller without hiding rows or columns.
  MINMAXINFO limits{};
  SendMessageA(table, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  constexpr int kSmallestWidth = 240, kSmallestHeight = 160;
  const int minWidth = std::min(width, std::max(kSmallestWidth, static_cast<int>(limits.ptMinTrackSize.x)));
  const int minHeight = std::min(height, std::max(kSmallestHeight, static_cast<int>(limits.ptMinTrackSize.y)));
  const RECT at = firstPlacementRect(placementArea(main), table, KRVMECCorner::TopLeft, width, height, minWidth,
                                     minHeight, tools, shownTerrainTableRects(main, table));
  SetWindowPos(table, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

qkCWindow* makeWeaponInfo(KRVMECMainWindow& main, int weapon, int slot) {
  auto* window = new KRVCWeaponInfoWindow(&main, weapon, slot);
  if (!window->create()) {
    delete window;
    return nullptr;
  }
  return window;
}

bool runArmChange(KRVMECMainWindow& main, HWND parent, int side, int troop, int currentPack, int& chosenPack) {
  const KRVCTroop& t = main.document().troop(side, troop);
  char name[sizeof(t.m_name) + 1] = {};
  std::memcpy(name, t.m_name, sizeof(t.m_name));
  KRVCArmChangeDialog dialog(qkCWindow::fromHandle(parent), t.m_weapon, currentPack, name);
  dialog.create();
  if (dialog.getResult() != 1) return false;
  chosenPack = dialog.m_chosenPack;
  return true;
}

}  // namespace

KRVMECWindowContext::KRVMECWindowContext(KRVMECDocument& document)
    : KRVCWindowContext(document.tables(), nullptr), m_document(document) {
  setWindowContext(this);
}

KRVMECWindowContext::~KRVMECWindowContext() = default;

std::string KRVMECWindowContext::bitmapPath(const char* fileName) const {
  std::string path;
  if (m_document.getDataFolder().empty()) makeDataPath(path, fileName, KRVCDataFolderBitmap);
  else makeDataPathIn(path, m_document.getDataFolder(), fileName, KRVCDataFolderBitmap);
  return path;
}

void KRVMECWindowContext::openWeaponInfo(int weapon) { postToMain(WM_ED_MAIN_OPEN_WEAPONINFO, static_cast<WPARAM>(weapon), 0); }
void KRVMECWindowContext::closeWeaponInfo(int slot) { postToMain(WM_ED_MAIN_CLOSE_WEAPONINFO, static_cast<WPARAM>(slot), 0); }
void KRVMECWindowContext::updateWeaponInfoSlot(int slot, int weapon) {
  if (KRVMECMainWindow* main = editorMainWindow()) main->setWeaponInfoWeapon(slot, weapon);
}
// Closed by itself (close box, right click): the tool window's button comes up again.
void KRVMECWindowContext::closeWeaponList() { postToMain(getChildSpec(KRVMECChildWeaponList).closeMessage, 1, 0); }
void KRVMECWindowContext::closeLandWindow(int kind) {
  static constexpr KRVMECChildWindow kKinds[] = {KRVMECChildLandList, KRVMECChildLandMoveList, KRVMECChildLandAvoidList,
                                                  KRVMECChildTransportList};
  if (kind >= 0 && kind < 4) postToMain(getChildSpec(kKinds[kind]).closeMessage, 1, 0);
}

bool KRVMECRuleTroops::hasTroopOnMap() const {
  for (int row = 0; row < m_document.getHeight(); ++row)
    for (int col = 0; col < m_document.getWidth(); ++col)
      for (std::uint16_t list : m_document.cell(col, row).layerList)
        if (list != 0) return true;
  return false;
}

std::unique_ptr<KRVMECWindowContext> startSharedWindows(KRVMECDocument& document) {
  // The editor's own templates first: where a number is taken twice, the editor's dialog keeps it.
  registerEditorDialogTemplates();
  registerSharedWindowTemplates();
  auto context = std::make_unique<KRVMECWindowContext>(document);
  registerRuleSettingsRunner(&runRuleSettings);
  registerChildFactory(KRVMECChildLandList, makeTerrainTable<KRVCLandListWindow>);
  registerChildFactory(KRVMECChildLandMoveList, makeTerrainTable<KRVCLandMoveListWindow>);
  registerChildFactory(KRVMECChildLandAvoidList, makeTerrainTable<KRVCLandAvoidListWindow>);
  registerChildFactory(KRVMECChildTransportList, makeTerrainTable<KRVCLandTransportListWindow>);
  registerChildFactory(KRVMECChildWeaponList, makeSharedWindow<KRVCWeaponListWindow>);
  registerWeaponInfoFactory(makeWeaponInfo);
  registerTroopListOptionFactory(makeTroopListOption);
  registerTroopDialogRunners(runTroopInfo, runArmChange);
  return context;
}
