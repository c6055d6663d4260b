/*
 * Builds the settings dialog from tables and moves values between its controls and the game's
 * environment record. createControls() makes the windows listed in kControls, updateData() loads
 * or stores them through tables that pair ids with value pointers, and applyDependencies() greys
 * out what the current choices or the state of the game rule out. The control id ties these tables
 * together, so a new setting needs an entry in each table that concerns it. OK stores the
 * settings, whereas moving a slider changes only the sound being played. The painting code also
 * copes with a missing background picture.
 */
#include "windows/environment/environment_dialog.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include "framework/base/error.h"
#include "framework/control/control.h"
#include "framework/control/skin/skin_button.h"
#include "framework/gdi/dc.h"
#include "framework/gdi/font.h"
#include "framework/sound/direct_music.h"
#include "framework/sound/sound_manager.h"
#include "platform/controls/controls.h"
#include "platform/ui/resources.h"
#include "platform/win32.h"
#include "windows/common/moving_rect.h"
#include "windows/common/shadow_shape.h"
#include "world/data/data_path.h"
#include "world/model/game.h"
#include "windows/common/picture_window.h"

namespace {

constexpr int kWidth = 456, kHeight = 496;
// The ids named here are those the code handles singly. The others are plain numbers that must
// agree between kControls, kDependencies, updateData() and onCommand().
constexpr int kMusicSlider = 1024, kEffectSlider = 1025, kMoneyEdit = 1038, kHelBox = 1049;
constexpr int kOk = 1000, kCancel = 1001;

// RadioFirst opens a new radio group and each Radio after it joins that group, so the order of
// entries in kControls decides which buttons exclude each other.
enum Kind { Check, RadioFirst, Radio, Slider, MoneyEdit, Label };

struct ControlSpec {
  // Labels use 0, as nothing looks them up by id.
  int id;
  Kind kind;
  const char* text;
  int x, y, w, h;
};

// The captions of the controls stand beside them; the rectangles are those of the layout.
constexpr ControlSpec kControls[] = {
    {1042, RadioFirst, "絵柄", 52, 49, 59, 14}, {1043, Radio, "記号", 124, 49, 73, 14},
    {1007, Check, "部隊数表示", 24, 67, 109, 14}, {1008, Check, "爆撃アニメーション", 24, 85, 146, 14},
    {1009, Check, "地形ラベル表示", 24, 103, 145, 14}, {1010, RadioFirst, "小", 124, 119, 29, 14},
    {1011, Radio, "大", 172, 119, 27, 14}, {1018, Check, "勝敗条件ラベル表示", 24, 137, 174, 14},
    {1019, RadioFirst, "小", 124, 153, 29, 14}, {1020, Radio, "大", 172, 153, 27, 14},
    {1026, Check, "夜間表示", 24, 171, 109, 14}, {1027, Check, "移動中の戦闘を表示", 24, 189, 167, 14},
    {1015, Check, "収入報告", 24, 242, 138, 14}, {1039, Check, "建設ダイアログ", 24, 260, 138, 14},
    {1002, Check, "戦闘を表示する", 14, 294, 163, 14}, {1003, RadioFirst, "戦闘シーン", 52, 327, 92, 14},
    {1004, Radio, "簡易表示", 52, 345, 74, 14}, {1005, RadioFirst, "自軍関連のみ", 52, 381, 100, 14},
    {1006, Radio, "すべての戦闘", 52, 399, 97, 14}, {1032, Check, "攻撃武装を選択する", 14, 420, 184, 14},
    {1033, RadioFirst, "両方", 32, 438, 52, 14}, {1034, Radio, "攻撃", 92, 438, 52, 14},
    {1035, Radio, "防御", 152, 438, 52, 14}, {1041, Check, "攻撃予測を表示", 14, 460, 154, 14},
    {1012, Check, "BGMを鳴らす", 232, 31, 125, 14}, {1013, Check, "効果音を鳴らす", 232, 49, 125, 14},
    {1014, Check, "時報を鳴らす", 232, 67, 125, 14}, {1028, RadioFirst, "6時間", 248, 84, 48, 14},
    {1029, Radio, "12時間", 308, 84, 53, 14}, {1030, Radio, "24時間", 368, 84, 54, 14},
    {1037, Check, "資金警告", 232, 103, 166, 14}, {kMoneyEdit, MoneyEdit, "", 312, 122, 72, 20},
    {0, Label, "BGM", 232, 168, 54, 14}, {kMusicSlider, Slider, "", 288, 168, 138, 14},
    {0, Label, "効果音", 232, 186, 54, 14}, {kEffectSlider, Slider, "", 288, 186, 138, 14},
    {1016, RadioFirst, "移動", 248, 240, 40, 14}, {1017, Radio, "固定", 312, 240, 40, 14},
    {1021, RadioFirst, "なし", 248, 280, 53, 14}, {1022, Radio, "普通", 312, 280, 52, 14},
    {1023, Radio, "詳細", 376, 280, 62, 14}, {kHelBox, Check, "表示方法の変更", 222, 302, 128, 14},
    {1031, Check, "自動保存", 232, 355, 90, 14}, {1036, Check, "履歴を記録", 232, 375, 110, 14},
    {1040, Check, "通信ログを記録", 232, 395, 196, 14}, {0, Label, "回線切断 60 120 180 240 300秒", 232, 418, 200, 12},
    {1044, RadioFirst, "", 248, 434, 33, 14}, {1045, Radio, "", 286, 434, 34, 14}, {1046, Radio, "", 324, 434, 34, 14},
    {1047, Radio, "", 362, 434, 34, 14}, {1048, Radio, "", 400, 434, 35, 14},
};

// Check boxes and the controls they enable.
struct Dependency {
  int parent;
  std::initializer_list<int> children;
};
// A parent listed here also needs a case in onCommand(), or a click on it would not update its
// children.
const Dependency kDependencies[] = {
    {1009, {1010, 1011}}, {1018, {1019, 1020}}, {1002, {1003, 1004, 1005, 1006}},
    {1014, {1028, 1029, 1030}}, {1032, {1033, 1034, 1035}}, {1037, {kMoneyEdit}},
};

bool checked(HWND d, int id) { return SendDlgItemMessageA(d, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void check(HWND d, int id, bool on) { SendDlgItemMessageA(d, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
void enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on); }

}  // namespace

void registerEnvironmentDialogTemplate() {
  // Makes repeated calls harmless, as each dialog object registers the template again.
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_ENVIRONMENT))) return;
  platform::ui::DialogTemplate t;
  t.style = WS_POPUP | DS_SETFONT;
  // Only a nominal size in dialog units; onInitDialog() gives the window its real size of 456 by
  // 496 pixels.
  t.cx = 187;
  t.cy = 94;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_ENVIRONMENT), t);
}

KRVCEnvironmentDialog::KRVCEnvironmentDialog(qkCWindow* parent, KRVCGame& game, const KRVCSoundAccess* sound)
    : qkCModalDialog(KRVC_DLG_ENVIRONMENT, parent, nullptr), m_game(game) {
  registerEnvironmentDialogTemplate();
  // The guard is a member, so it is held until the dialog object is destroyed.
  m_counted.emplace();
  if (sound) m_sound = *sound;
  m_pBackground = std::make_unique<qkCBitmap>();
  try {
    m_pBackground->loadFile(makeDataPath("env.bmp", KRVCDataFolderBitmap).c_str());
  } catch (qkCError* error) {
    error->report(parent ? parent->getHandle() : nullptr, nullptr);
    delete error;
    m_pBackground.reset();
  }
}

KRVCEnvironmentDialog::~KRVCEnvironmentDialog() {
  if (m_hBackgroundBrush) DeleteObject(m_hBackgroundBrush);
}

int KRVCEnvironmentDialog::onInitDialog() {
  // The dialog is centred on the parent's client area, or on the whole screen without a parent
  // window. A client area of 1000 by 700 at (100, 50) puts it at 100 + 272 = 372 and 50 + 102 =
  // 152.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (m_pParent && m_pParent->getHandle()) {
    GetClientRect(m_pParent->getHandle(), &area);
    POINT origin{0, 0};
    // GetClientRect() gives a rectangle that starts at 0, 0, so it must be moved to its place on
    // the screen.
    ClientToScreen(m_pParent->getHandle(), &origin);
    OffsetRect(&area, origin.x, origin.y);
  }
  moveInWorkArea(area.left + (area.right - area.left - kWidth) / 2, area.top + (area.bottom - area.top - kHeight) / 2, kWidth,
                 kHeight, FALSE, 1);
  settleDialogPlacement(*this);
  if (m_pBackground) {
    qkCMemoryDC dc;
    HGDIOBJ previous = SelectObject(dc, m_pBackground->getHandle());
    // The top left pixel of the picture gives the colour that WM_CTLCOLORSTATIC later supplies
    // behind the sliders.
    m_hBackgroundBrush = CreateSolidBrush(GetPixel(dc, 0, 0));
    // GDI lets a bitmap be selected into only one device context at a time, so it is released here
    // for the painting code.
    SelectObject(dc, previous);
  }
  // The tool tip must exist before createControls(), which adds the tip of kHelBox to it.
  m_pToolTip = new qkCToolTip(this);
  m_pToolTip->create();
  createControls();
  new qkCSkinEnvBtn(this, 0, kOk, 268, 458);
  new qkCSkinEnvBtn(this, 1, kCancel, 360, 458);
  setShape();
  // The template style has no WS_VISIBLE, so the window is shown here, once its controls and shape
  // are in place.
  ShowWindow(m_hWnd, SW_SHOW);
  return 1;
}

void KRVCEnvironmentDialog::createControls() {
  HFONT font12 = getWindowContext().font12();
  for (const ControlSpec& c : kControls) {
    const char* cls = WC_BUTTONA;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    DWORD exStyle = 0;
    switch (c.kind) {
      // The automatic button styles change their own check mark, so applyDependencies() already
      // reads the new state when the click is reported.
      case Check: style |= BS_AUTOCHECKBOX; break;
      case RadioFirst: style |= BS_AUTORADIOBUTTON | WS_GROUP; break;
      case Radio: style |= BS_AUTORADIOBUTTON; break;
      case Slider: cls = TRACKBAR_CLASSA; style |= TBS_NOTICKS; break;
      case MoneyEdit: cls = WC_EDITA; style |= WS_BORDER | ES_RIGHT | ES_NUMBER; break;
      // Assigns the style instead of adding to it, which drops WS_TABSTOP: a label takes no focus.
      case Label: cls = WC_STATICA; style = WS_CHILD | WS_VISIBLE | SS_LEFT; break;
    }
    HWND control = CreateWindowExA(exStyle, cls, c.text, style, c.x, c.y, c.w, c.h, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
    // Static, so the font is created once and outlives every control that uses it.
    static qkCFont font16(16, 400, "ＭＳ ゴシック");
    HFONT font = c.kind == MoneyEdit ? font16.getHandle() : font12;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // With digits only and at most eight of them, the largest amount is 99999999, which fits an
    // int and the 16-byte buffer in updateData().
    if (c.kind == MoneyEdit) SendMessageA(control, EM_LIMITTEXT, 8, 0);
    if (c.kind == Slider) {
      // One step is a hundredth of a decibel, as volumeOfPosition() expects. The slider starts at
      // its top end, full volume.
      SendMessageA(control, TBM_SETRANGE, TRUE, MAKELPARAM(0, 3000));
      SendMessageA(control, TBM_SETPOS, TRUE, 3000);
    }
    if (c.id == kHelBox) m_pToolTip->addTool(control, "環境によって表示速度が速くなる");
  }
}

void KRVCEnvironmentDialog::setShape() {
  // The face and its dotted shadow, whose right band starts below the face's top corner.
  setShadowedShape(m_hWnd, kWidth, kHeight, 16);
}

// Sets the enabled state of each dependent control afresh, so it can be called after any change.
// Disabling leaves the check mark alone, and updateData() still stores the state of a greyed
// control.
void KRVCEnvironmentDialog::applyDependencies() {
  for (const Dependency& d : kDependencies)
    for (int child : d.children) enable(m_hWnd, child, checked(m_hWnd, d.parent));
  // The limits set by the game come after the table, because the table would enable some controls
  // again. In a network game with 1032 checked, the loop above enables 1033 to 1035 and the one
  // below disables them.
  if (m_game.isRunning()) {
    enable(m_hWnd, 1042, false);
    enable(m_hWnd, 1043, false);
  }
  if (m_game.isNetworkGame())
    for (int id : {1032, 1033, 1034, 1035}) enable(m_hWnd, id, false);
}

// Direction 0 copies the settings into the controls; any other value copies the controls into the
// settings. Both ways use the same tables, whose pointers lead straight into the environment
// record.
int KRVCEnvironmentDialog::updateData(int direction) {
  KRVCEnvironment& env = m_game.environment();
  HWND d = m_hWnd;
  struct Flag {
    int id;
    std::uint8_t* value;
  };
  const Flag flags[] = {
      {1007, &env.MapOnTroopNum}, {1008, &env.MapOnBombAnim}, {1009, &env.MapOnLabel},     {1018, &env.MapOnWinLabel},
      {1026, &env.StageNight},    {1027, &env.MovingFight},   {1015, &env.ShowIncome},     {1039, &env.ShowBuildDialog},
      {1002, &env.ShowFight},     {1032, &env.SelArms},       {1041, &env.ShowAttackForecast}, {1012, &env.PlayBGM},
      {1013, &env.PlaySE},        {1014, &env.PlayChime},     {1037, &env.PlayMoneyAlarm}, {kHelBox, &env.HEL},
      {1031, &env.AutoSave},      {1036, &env.WriteHistory},  {1040, &env.NetworkLog},
  };
  // Two-valued groups: the radio that stands for 1, and the one shown for every other value.
  struct Pair {
    int one, other;
    std::uint8_t* value;
  };
  const Pair pairs[] = {{1042, 1043, &env.ShowUnitIcon}, {1011, 1010, &env.MapOnLabelSize}, {1020, 1019, &env.MapOnWinLabelSize},
                        {1003, 1004, &env.FightOnSkirmex}, {1006, 1005, &env.FightOfAll}};
  struct Group {
    std::initializer_list<std::pair<int, int>> radios;  // id, value; the last value applies when none is checked
    std::int32_t* value;
  };
  // Group points to 32-bit values, so the narrower SelArmsKind goes through a local copy and is
  // written back after the groups are read. The copy of TroopCommandFix only serves the loading
  // branch.
  std::int32_t selArmsKind = env.SelArmsKind, troopCommandFix = env.TroopCommandFix;
  const Group groups[] = {
      {{{1021, 0}, {1022, 1}, {1023, 2}}, &env.TroopMoveAnim},
      {{{1028, 6}, {1029, 12}, {1030, 24}}, &env.IntervalChime},
      {{{1033, 3}, {1034, 1}, {1035, 2}}, &selArmsKind},
      {{{1045, 120}, {1046, 180}, {1047, 240}, {1048, 300}, {1044, 60}}, &env.NetworkCutSecond},
  };
  if (direction == 0) {
    for (const Flag& f : flags) check(d, f.id, *f.value != 0);
    for (const Pair& p : pairs) {
      check(d, p.one, *p.value == 1);
      // Any value but 1 selects the second button: a stored 2 shows as that button and is stored
      // as 0 afterwards.
      check(d, p.other, *p.value != 1);
    }
    // Unlike the pairs above, a value other than 0 or 1 leaves both buttons clear; storing then
    // gives 0.
    check(d, 1016, troopCommandFix == 0);
    check(d, 1017, troopCommandFix == 1);
    for (const Group& g : groups)
      for (auto [id, value] : g.radios) check(d, id, *g.value == value);
    SetDlgItemTextA(d, kMoneyEdit, std::to_string(env.MoneyAlarm).c_str());
    SendDlgItemMessageA(d, kMusicSlider, TBM_SETPOS, TRUE, positionOfVolume(env.WaveVolume));
    SendDlgItemMessageA(d, kEffectSlider, TBM_SETPOS, TRUE, positionOfVolume(env.SeVolume));
    // Must follow the check marks, since it reads them to decide what is enabled.
    applyDependencies();
    return 1;
  }
  // Kept before the loop below overwrites it, so that a change can be noticed at the end.
  const std::uint8_t oldHel = env.HEL;
  for (const Flag& f : flags) *f.value = checked(d, f.id) ? 1 : 0;
  for (const Pair& p : pairs) *p.value = checked(d, p.one) ? 1 : 0;
  env.TroopCommandFix = checked(d, 1017) ? 1 : 0;
  for (const Group& g : groups) {
    // The last entry is the fallback, which is why 60 seconds stands at the end of its group. A
    // stored 90 checks no button on loading; if none is chosen, the search finds nothing and 60 is
    // stored.
    int chosen = std::prev(g.radios.end())->second;
    for (auto it = g.radios.begin(); it != std::prev(g.radios.end()); ++it)
      if (checked(d, it->first)) {
        chosen = it->second;
        break;
      }
    *g.value = chosen;
  }
  env.SelArmsKind = static_cast<std::uint8_t>(selArmsKind);
  char money[16] = {};
  GetDlgItemTextA(d, kMoneyEdit, money, sizeof money);
  // An empty field gives 0.
  env.MoneyAlarm = std::atoi(money);
  // Position 2500 gives -500, five decibels below full volume, and 3000 gives 0. Position 0 is a
  // special case that gives -10000, silence.
  env.WaveVolume = volumeOfPosition(static_cast<int>(SendDlgItemMessageA(d, kMusicSlider, TBM_GETPOS, 0, 0)));
  env.SeVolume = volumeOfPosition(static_cast<int>(SendDlgItemMessageA(d, kEffectSlider, TBM_GETPOS, 0, 0)));
  // The new value is already stored at this point; the message only tells the player that it takes
  // effect after a restart of the game.
  if (env.HEL != oldHel)
    getWindowContext().showMessageBox(d,
                                      "「表示方法の変更」の設定を有効にするためには、【OK】ボタンをクリックした後、\nお客様の操作により【ファイル】＞【終了】メニューを実行して本ゲームを終了し、 \n再度、ゲームを起動し直す必要があります。",
                                      "注意", MB_OK | MB_ICONWARNING);
  return 1;
}

// Changes the sound being played without touching the stored volumes, which updateData() reads
// from the sliders.
void KRVCEnvironmentDialog::applyLiveVolume(HWND slider) {
  const int volume = volumeOfPosition(static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0)));
  const bool music = GetDlgCtrlID(slider) == kMusicSlider;
  if (m_sound.music) {
    // The music object is preferred and takes 0 for music and 1 for effects. Without it the sound
    // manager is used, where music is number 0 and the effects are numbers 2 to 18, each set
    // singly.
    m_sound.music->setVolume(music ? 0 : 1, volume);
  } else if (m_sound.sounds) {
    if (music) {
      m_sound.sounds->setVolume(0, volume);
    } else {
      for (int id = 2; id <= 18; ++id) m_sound.sounds->setVolume(id, volume);
    }
  }
}

int KRVCEnvironmentDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kOk:
      // The controls must be read before destroy() takes them away.
      updateData(1);
      setResult(1);
      destroy();
      return 1;
    case kCancel:
    // IDCANCEL is the id that the Windows dialog keyboard handling sends for Esc.
    case IDCANCEL:
      setResult(0);
      destroy();
      return 1;
    case 1002:
    case 1009:
    case 1014:
    case 1018:
    case 1032:
    case 1037: applyDependencies(); return 1;
    default: return 0;
  }
}

int KRVCEnvironmentDialog::onMessage(qkCMessage& msg) {
  const UINT m = msg.message;
  // The tool tip learns of the mouse from the messages passed on to it. Relaying does not use the
  // message up, so it still reaches the handling below.
  if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDBLCLK && m_pToolTip) {
    MSG relay{m_hWnd, m, msg.wParam, msg.lParam, 0, {}};
    SendMessageA(m_pToolTip->getHandle(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
  }
  if (closeOnFaceRightClick(*this, msg)) return 1;
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint() and EndPaint() run even without a picture, because otherwise the area would
      // stay invalid and WM_PAINT would keep coming.
      HDC dc = BeginPaint(m_hWnd, &ps);
      if (m_pBackground) {
        qkCMemoryDC source;
        HGDIOBJ previous = SelectObject(source, m_pBackground->getHandle());
        const SIZE size = m_pBackground->getSize();
        BitBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
        SelectObject(source, previous);
      }
      EndPaint(m_hWnd, &ps);
      return 1;
    }
    case WM_ERASEBKGND: {
      if (m_pBackground) {
        RECT r;
        // Only the part to be erased is copied, from the same place in the picture, so that it
        // joins what is already on the screen.
        GetClipBox(reinterpret_cast<HDC>(msg.wParam), &r);
        qkCMemoryDC source;
        HGDIOBJ previous = SelectObject(source, m_pBackground->getHandle());
        BitBlt(reinterpret_cast<HDC>(msg.wParam), r.left, r.top, r.right - r.left, r.bottom - r.top, source, r.left, r.top, SRCCOPY);
        SelectObject(source, previous);
      }
      // A nonzero result tells Windows that the background needs no further erasing.
      msg.result = 1;
      return 1;
    }
    // The window has no caption, so its whole face answers as one and can be dragged. Windows then
    // reports mouse clicks there as non-client messages.
    case WM_NCHITTEST: msg.result = HTCAPTION; return 1;
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(msg.lParam);
      const int id = GetDlgCtrlID(control);
      // A disabled edit control sends this message as well, and the money field is to keep its
      // default colours.
      if (id == kMoneyEdit) return 0;
      SetBkMode(reinterpret_cast<HDC>(msg.wParam), TRANSPARENT);
      SetTextColor(reinterpret_cast<HDC>(msg.wParam), RGB(232, 232, 232));  // the face is dark
      // Check boxes, radio buttons and labels get an empty brush, so the picture shows through
      // behind their text. The sliders get the solid brush in the picture's corner colour.
      msg.result = reinterpret_cast<LRESULT>(id == kMusicSlider || id == kEffectSlider ? m_hBackgroundBrush
                                                                                          : GetStockObject(NULL_BRUSH));
      return 1;
    }
    case WM_CTLCOLORDLG: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_HSCROLL: {
      const int code = LOWORD(msg.wParam);
      // Covers clicks beside the thumb and dragging it. Other scroll codes cause no change in the
      // sound, but the final position still counts when OK reads the slider.
      if (code == TB_PAGEUP || code == TB_PAGEDOWN || code == TB_THUMBTRACK) applyLiveVolume(reinterpret_cast<HWND>(msg.lParam));
      return 1;
    }
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
      setResult(0);
      destroy();
      return 1;
    // lParam points to the drag rectangle itself, so correcting it in place limits where the
    // window goes.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 1;
    case WM_ACTIVATEAPP: return 1;
    default: return qkCModalDialog::onMessage(msg);
  }
}
