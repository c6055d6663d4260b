/*
 * Shows both sides of a pending fight and lets the player change the weapon slots before
 * answering. onInitDialog settles which sides are visible, draws everything, then adds buttons for
 * the selectable slots. A click reaches chooseSlot, which writes the slot into the caller's combat
 * record, has the record recalculated and redraws the value panels and unit rows. The losses of
 * both sides are kept in m_expectedLosses, and side 1 has to be worked out before side 0, because
 * side 0 may depend on it. The dialog closes with 1 to go ahead and with 0 to call off.
 */
#include "windows/battle/attack_forecast_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/combat/combat_values.h"
#include "framework/app/application.h"
#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/core/timer.h"
#include "platform/ui/window_manager.h"
#include "windows/battle/fight_panels.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_templates.h"
#include "world/model/game.h"
#include "windows/common/picture_window.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 368;
constexpr int kGuided = 0x40;


// A bonus in light blue, or "  0"; " --" when the rule is off.
void drawBonus(HDC dc, bool ruleOn, int value, bool minus, int left, int y) {
  if (!ruleOn) {
    drawCellText(dc, " --", left, y, left + 24, y + 12);
    return;
  }
  // Reductions are passed as positive amounts: 15 with minus set is drawn as "-15%" in red. Zero
  // and negative values both end up as the plain 0.
  if (value > 0) {
    SetTextColor(dc, minus ? KRVC_RED : KRVC_LIGHT_BLUE);
    drawCellText(dc, formatNumber(minus ? "-%2d%%" : "+%2d%%", value).c_str(), left, y, left + 24, y + 12);
    // The cells drawn next rely on white, so the colour has to be put back here.
    SetTextColor(dc, KRVC_WHITE);
  } else {
    drawCellText(dc, "  0", left, y, left + 24, y + 12);
  }
}

}  // namespace

// The record is kept as a pointer and changed in place, so it must outlive the dialog. Any mode
// other than kForecast gets the panel_fig1 picture.
KRVCSelAttackArmsDialog::KRVCSelAttackArmsDialog(qkCWindow* owner, KRVCGame& game, KRVCCombatRecord* record,
                                                 std::uint8_t mode)
    : KRVCFightPanelDialog(owner, mode == kForecast ? "panel_fig3.bmp" : "panel_fig1.bmp"), m_game(game),
      m_pCombatRecord(record), m_mode(mode) {}

KRVCSelAttackArmsDialog::~KRVCSelAttackArmsDialog() = default;

int KRVCSelAttackArmsDialog::localCountry() const { return m_game.getLocalCountry(); }

// Both modes need two present troops, a weapon with ammunition in the slot, an attack value
// against the opponent's target kind, and the flag bit of the side: 0x08 for side 0, 0x10 for side
// 1. A forecast stops there, so it also offers slots that are out of range or still reloading.
bool KRVCSelAttackArmsDialog::isSelectable(int side, int slot) const {
  const KRVCCombatant& e = m_pCombatRecord->entries[side];
  const KRVCCombatant& o = m_pCombatRecord->entries[1 - side];
  if (e.list < 0 || o.list < 0) return false;
  const auto& tables = m_game.getTables();
  const KRVCTroop& t = m_game.getTroop(e.list, e.troop);
  if (!tables.hasArmament(e.weapon, slot) || t.getAmmo(slot) <= 0) return false;
  if (tables.getSlotAttack(e.weapon, slot, tables.getTargetKind(o.weapon)) <= 0) return false;
  const int flags = tables.getSlotFlags(e.weapon, slot);
  if ((flags & (side == 0 ? 0x08 : 0x10)) == 0) return false;
  if (m_mode == kForecast) return true;
  const int distance = getHexDistance(KRVCPoint{e.col, e.row}, KRVCPoint{o.col, o.row});
  if (!t.isFitForAction() || tables.getSlotRange(e.weapon, slot) < distance || t.getReloadCounter(slot) != 0) return false;
  // At distance 1 the slot also needs bit 0x01; from 2 hexes on, the range test above is enough.
  return distance != 1 || (flags & 0x01) != 0;
}

int KRVCSelAttackArmsDialog::onInitDialog() {
  placeClientCentred(m_hWnd, kWidth, kHeight, m_pParent ? m_pParent->getHandle() : nullptr);
  settleDialogPlacement(*this, "SelAttackArms");
  for (int i = 0; i < 2; ++i) {
    const KRVCCombatant& e = m_pCombatRecord->entries[i];
    const KRVCCombatant& o = m_pCombatRecord->entries[1 - i];
    // A troop of another country is shown only if the opposing troop's country can see it. Both
    // flags must be set before drawAll and before the button loop, which looks at the flag of the
    // other side.
    m_visible[i] = e.list >= 0 && (e.country == localCountry() || m_game.isTroopVisibleTo(o.country, e.list, e.troop));
  }
  drawAll();
  for (int i = 0; i < 2; ++i) {
    const KRVCCombatant& e = m_pCombatRecord->entries[i];
    // In weapon selection only the local country's slots get buttons, and in either mode a side
    // gets none while its opponent is hidden.
    if (!((m_mode == kForecast || e.country == localCountry()) && m_visible[1 - i])) continue;
    for (int j = 0; j < KRVCTroop::kSlotCount; ++j) {
      if (!isSelectable(i, j)) continue;
      auto* button = new qkCSkinPanelBtn20x20(this, 0, static_cast<UINT>(slotControl(i, j)), 12 + 300 * i, 116 + 22 * j);
      // The disabled button marks the current choice; chooseSlot moves this mark along with the
      // slot.
      if (j == e.slot) EnableWindow(button->getHandle(), FALSE);
    }
  }
  new qkCSkinPanelBtn80x24(this, 0, kGo, 420, 338);
  auto* callOff = new qkCSkinPanelBtn80x24(this, 1, kCallOff, 512, 338);
  // The button is greyed when the local country only defends. If it holds both sides, the button
  // stays enabled.
  if (m_mode == kWeaponSelection && m_pCombatRecord->defender().country == localCountry() &&
      m_pCombatRecord->attacker().country != localCountry())
    EnableWindow(callOff->getHandle(), FALSE);
  if (qkCApplication* app = qkCApplication::get()) m_savedCursor = app->setCursor(nullptr);
  POINT p;
  // Setting the pointer to the place it already has makes Windows ask for the cursor again, so the
  // change shows without a mouse movement.
  GetCursorPos(&p);
  SetCursorPos(p.x, p.y);
  return 1;
}

void KRVCSelAttackArmsDialog::drawAll() {
  if (!m_canvas.exists()) return;
  {
    KRVCCanvas::Painter painter(m_canvas);
    HDC dc = painter.dc();
    for (int i = 0; i < 2; ++i) {
      const KRVCCombatant& e = m_pCombatRecord->entries[i];
      drawFightHeader(dc, m_game, *m_pCombatRecord, i, m_visible[i] != 0);
      // A hidden side gets its header only; its values, slots and expected losses are left out.
      if (!m_visible[i]) continue;
      drawValuePanel(dc, i);
      const KRVCTroop& t = m_game.getTroop(e.list, e.troop);
      for (int j = 0; j < KRVCTroop::kSlotCount; ++j) {
        const bool usable = m_game.getTables().getPackAmmo(e.weapon, t.m_pack, j) != 0 && isSelectable(i, j);
        drawSlotRow(dc, m_game, *m_pCombatRecord, i, j, usable);
        // Slots of another country have no buttons in weapon selection, so a marker shows which
        // one is chosen.
        if (usable && m_mode == kWeaponSelection && e.country != localCountry()) drawSlotMarker(dc, i, j, j == e.slot);
      }
    }
    // The defender's row first: an attacker firing from afar meets a defender already reduced.
    if (m_visible[1]) drawUnitsRow(dc, 1);
    if (m_visible[0]) drawUnitsRow(dc, 0);
  }
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Redraws the shots, attack and defence values of one side. The effective attack is the attack
// less the opponent's defence in percent, rounded down: 60 against a defence of 35 gives 60 * 65 /
// 100 = 39. Defence counts as 100 at most, so the result can't turn negative through it.
void KRVCSelAttackArmsDialog::drawValuePanel(HDC dc, int a) {
  const KRVCCombatant& e = m_pCombatRecord->entries[a];
  const KRVCCombatant& o = m_pCombatRecord->entries[1 - a];
  const int x0 = fightColumn(a);
  const RECT panel{x0 + 52, 244, x0 + 280, 324};
  // The piece of background goes back first, captions between the rows included, so that the old
  // figures vanish before new ones are drawn.
  if (HBITMAP back = m_background.handle()) copyPiece(dc, back, panel.left, panel.top, panel.right - panel.left, panel.bottom - panel.top, panel.left, panel.top);
  const bool experience = m_game.isRuleOn(KRVCRuleExperience);
  const int shots = e.slot >= 0 ? m_game.getTables().getSlotShots(e.weapon, e.slot) : 0;
  drawCellText(dc, formatNumber("%2d", shots).c_str(), x0 + 52, 244, x0 + 70, 256, DT_RIGHT);
  // Attack row.
  const int effective = e.attack * (100 - std::min<int>(o.defence, 100)) / 100;
  // The colour compares the final attack with its base: light blue when the modifiers raised it,
  // red when they lowered it, white when both are equal.
  SetTextColor(dc, e.factors.attackBase < e.attack ? KRVC_LIGHT_BLUE : e.factors.attackBase > e.attack ? KRVC_RED : KRVC_WHITE);
  drawCellText(dc, formatNumber("%3d", effective).c_str(), x0 + 52, 278, x0 + 70, 290);
  SetTextColor(dc, KRVC_WHITE);
  drawCellText(dc, formatNumber("%4d", e.factors.attackBase).c_str(), x0 + 100, 278, x0 + 124, 290);
  drawBonus(dc, experience, e.factors.attackRankBonus, false, x0 + 144, 278);
  // Evasion and jamming cover come from the opponent's entry, since they lower this side's attack;
  // the encirclement in the defence row is read from there too.
  drawBonus(dc, true, o.factors.evasion, true, x0 + 192, 278);
  drawBonus(dc, true, o.factors.ecmCover, true, x0 + 240, 278);
  // Defence row.
  SetTextColor(dc, e.factors.defenceBase < e.defence ? KRVC_LIGHT_BLUE : e.factors.defenceBase > e.defence ? KRVC_RED : KRVC_WHITE);
  drawCellText(dc, formatNumber("%3d", e.defence).c_str(), x0 + 52, 312, x0 + 70, 324);
  SetTextColor(dc, KRVC_WHITE);
  drawCellText(dc, formatNumber("%4d", e.factors.defenceBase).c_str(), x0 + 100, 312, x0 + 124, 324);
  drawBonus(dc, experience, e.factors.defenceRankBonus, false, x0 + 144, 312);
  drawBonus(dc, true, e.factors.terrainBonus, false, x0 + 192, 312);
  drawBonus(dc, m_game.isRuleOn(KRVCRuleEncirclement), o.factors.encirclement, true, x0 + 240, 312);
  if (m_hWnd) InvalidateRect(m_hWnd, &panel, FALSE);
}

// Estimates what side a loses to the slot chosen by its opponent. Without such a slot or without
// both troops there is no estimate: weapon selection then leaves 0, while a forecast keeps the
// earlier value.
void KRVCSelAttackArmsDialog::computeExpectedLosses(int a) {
  const KRVCCombatant& e = m_pCombatRecord->entries[a];
  const KRVCCombatant& o = m_pCombatRecord->entries[1 - a];
  if (m_mode == kWeaponSelection) m_expectedLosses[a] = 0;
  if (o.slot < 0 || e.list < 0 || o.list < 0) return;
  KRVCTroop* reduced = nullptr;
  std::uint8_t kept = 0;
  const KRVCCombatant& d = m_pCombatRecord->defender();
  if (m_mode == kWeaponSelection && a == 0 &&
      getHexDistance(KRVCPoint{e.col, e.row}, KRVCPoint{o.col, o.row}) >= 2 && m_expectedLosses[1] > 0) {
    // The defender returns fire with what it keeps after the attacker's volley.
    reduced = &m_game.getTroop(d.list, d.troop);
    kept = reduced->m_strength;
    const auto& tables = m_game.getTables();
    const int units = reduced->getFineUnits();
    const int left = units - m_expectedLosses[1];
    // Turns the remaining units back into strength. With 10 units, 3 expected losses, 10 strength
    // per unit and 10 units per troop, 7 * 10 * 10 / 10 gives 70. The clamp keeps the result
    // within the byte it is cast to.
    reduced->m_strength = static_cast<std::uint8_t>(std::clamp(
        left <= 0 ? 0 : left * tables.getStrengthPerUnit(d.weapon) * tables.getUnitsPerTroop(d.weapon) / 10, 0, 255));
  }
  m_expectedLosses[a] = estimateWeaponDamage(m_game, o.list, o.troop, e.list, e.troop, e.col, e.row, o.slot);
  // The reduced strength was written into the game's own troop for the estimate alone. A return
  // added before this line would leave the troop weakened in the world.
  if (reduced != nullptr) reduced->m_strength = kept;
}

void KRVCSelAttackArmsDialog::drawUnitsRow(HDC dc, int a) {
  computeExpectedLosses(a);
  const KRVCCombatant& e = m_pCombatRecord->entries[a];
  const KRVCTroop& t = m_game.getTroop(e.list, e.troop);
  const int x1 = fightColumn(a) + 12;
  drawUnitRow(dc, m_game, *m_pCombatRecord, a, t.getFineUnits(), m_expectedLosses[a]);
  const RECT row{x1, 72, x1 + 20 * t.getUnits(), 88};
  if (m_hWnd) InvalidateRect(m_hWnd, &row, FALSE);
}

// Both sides are redrawn after a change, because each effective attack uses the other's defence
// and each loss depends on the other's slot. Choosing the current slot again does nothing.
void KRVCSelAttackArmsDialog::chooseSlot(int side, int slot) {
  KRVCCombatant& e = m_pCombatRecord->entries[side];
  if (e.slot == slot) return;
  if (e.slot >= 0)
    if (HWND previous = GetDlgItem(m_hWnd, slotControl(side, e.slot))) EnableWindow(previous, TRUE);
  e.slot = static_cast<std::int16_t>(slot);
  if (HWND chosen = GetDlgItem(m_hWnd, slotControl(side, slot))) EnableWindow(chosen, FALSE);
  m_pCombatRecord->forecast(m_game);
  if (m_canvas.exists()) {
    KRVCCanvas::Painter painter(m_canvas);
    for (int i = 0; i < 2; ++i)
      if (m_visible[i]) drawValuePanel(painter.dc(), i);
    // Drawing this row also refreshes m_expectedLosses[1], which the estimate for side 0 reads.
    if (m_visible[1]) drawUnitsRow(painter.dc(), 1);
    if (m_visible[0]) drawUnitsRow(painter.dc(), 0);
  }
  UpdateWindow(m_hWnd);
}

int KRVCSelAttackArmsDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // Undoes slotControl: id 1009 is 7 past kFirstSlot, which gives side 1, slot 2. Each side has
  // five ids, so kSlotCount must not exceed 5.
  if (id >= kFirstSlot && id < kFirstSlot + 10) {
    chooseSlot(static_cast<int>(id - kFirstSlot) / 5, static_cast<int>(id - kFirstSlot) % 5);
    return 1;
  }
  switch (id) {
    case kGo: closeWithResult(1); return 1;
    case IDOK:
      // Greys the button and paints it at once, so that the keyboard answer shows before the
      // window closes.
      if (HWND go = GetDlgItem(m_hWnd, kGo)) {
        EnableWindow(go, FALSE);
        UpdateWindow(go);
      }
      closeWithResult(1);
      return 1;
    case kCallOff:
    case IDCANCEL: closeWithResult(0); return 1;
  }
  return 0;
}

int KRVCSelAttackArmsDialog::onMessage(qkCMessage& msg) {
  if (answerPaintAndDrag(msg)) return 1;
  switch (msg.message) {
    // The whole window counts as a title bar, so right clicks on it arrive as non-client messages;
    // hence both right-button cases below.
    case WM_NCHITTEST: msg.result = HTCAPTION; return 1;
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: closeWithResult(0); return 1;
    case WM_DESTROY: {
      savePlacement("SelAttackArms");
      // Gives back the cursor that onInitDialog replaced.
      if (qkCApplication* app = qkCApplication::get()) app->setCursor(m_savedCursor);
      POINT p;
      GetCursorPos(&p);
      SetCursorPos(p.x, p.y);
      return 0;
    }
  }
  return qkCModalDialog::onMessage(msg);
}
