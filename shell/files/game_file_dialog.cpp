/*
 * Runs the dialogs that choose a map, a save to resume or a file to write, with a preview of the
 * selected file beside the list. The entry points set the mode flags and options and pass
 * gameFileDialogHook to the dialog. The hook builds the preview controls, and on a new selection
 * the file is read into the current dialog's m_map, to which the drawing controls are then
 * pointed. When a map or save has been chosen, its sides are compared with the players of the
 * session before the choice is accepted.
 */
#include "shell/files/game_file_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ctime>
#include <sys/stat.h>

#include "framework/app/application.h"
#include "network/dplay.h"
#include "network/net_player_table.h"
#include "network/net_shell.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/resources.h"
#include "platform/win32.h"
#include "windows/common/map_preview_controls.h"
#include "windows/common/file_preview_panel.h"
#include "windows/common/window_context.h"
#include "world/files/saved_game.h"
#include "world/model/game.h"
#include "world/model/small_services.h"

namespace {

constexpr int kChildTemplate = 105;
constexpr DWORD kOwnerDrawn = 0x1000000b;  // visible + owner draw, created disabled
// A filter is a list of label and pattern, each ended by a null, and the list itself ends with one
// more. The literal's own closing null is that last one, so the written \0 after the pattern must
// stay.
constexpr const char* kMapFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.krm)\0*.krm\0";
constexpr const char* kSaveFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.rkd)\0*.rkd\0";
constexpr const char* kNetworkSaveFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅﾈｯﾄﾜｰｸ(*.rkn)\0*.rkn\0";

// One dialog at a time: the hook reaches its mode through these.
bool g_bNetworkMode = false;
bool g_bSavedGameMode = false;
// The session whose events the open dialog hears, and the listener it had before.
DPlay* g_pSession = nullptr;
// Filled when the dialog opens and given back to the session on WM_DESTROY.
HWND g_hPreviousListener = nullptr;

void registerChildTemplate() {
  // The template stays registered after the first dialog, so later ones find it here. It holds no
  // controls; buildPreviewArea creates them once the pane exists.
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(kChildTemplate))) return;
  platform::ui::DialogTemplate preview;
  preview.style = WS_CHILD | DS_CONTROL;
  preview.cx = 100;
  preview.cy = 40;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kChildTemplate), preview);
}

template <class Control>
Control* controlOf(HWND hook, int id) {
  // Gives null both when the pane has no such control and when the window found is of another
  // class, so callers test the result.
  return dynamic_cast<Control*>(qkCWindow::fromHandle(GetDlgItem(hook, id)));
}

void pointControls(HWND hook, KRVCGameFileDialog* state) {
  auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001);
  auto* counts = controlOf<KRVCBuildingCountControl>(hook, 1009);
  const KRVCMapInfo* info = state ? &state->m_map.info : nullptr;
  // The controls receive bare pointers into the dialog's m_map and own nothing. Whenever m_map is
  // replaced its hexes may sit at another address, so this must run again before the next drawing.
  // An empty list is passed as null, and without a dialog both pointers are cleared.
  const KRVCMapHex* hexes = state && !state->m_map.hexes.empty() ? state->m_map.hexes.data() : nullptr;
  if (preview) {
    preview->m_pFileInfo = info;
    preview->m_pFileHexes = hexes;
  }
  if (counts) {
    counts->m_pFileInfo = info;
    counts->m_pFileHexes = hexes;
  }
}

void buildPreviewArea(HWND hook) {
  using Kind = filepreview::Field::Kind;
  qkCWindow& panel = filepreview::attachPanel(hook);
  HFONT font = getWindowContext().font12();
  const auto note = g_bSavedGameMode ? filepreview::Note::FileInfo : filepreview::Note::Comment;
  for (const filepreview::Field& field : filepreview::layout(note, SS_LEFT)) {
    if (field.kind == Kind::Picture) {
      // The two drawn fields have control classes of their own; the remaining kinds are plain
      // system controls, created further down.
      if (field.id == filepreview::kThumbnail) new KRVCMapPreviewControl(&panel, field.id, field.x, field.y, kOwnerDrawn);
      else new KRVCBuildingCountControl(&panel, field.id, field.x, field.y, kOwnerDrawn);
      continue;
    }
    const char* cls = field.kind == Kind::Label ? WC_STATICA : field.kind == Kind::NoteEdit ? WC_EDITA : WC_BUTTONA;
    // Only the radio kinds get the automatic button style, which lets the system clear the others
    // of the group when one is chosen. Labels and edits must not get it, because the same bits
    // mean something else to their classes.
    const DWORD kindStyle = field.kind == Kind::FirstRadio || field.kind == Kind::Radio ? BS_AUTORADIOBUTTON : 0;
    HWND control = CreateWindowExA(0, cls, field.text, WS_CHILD | WS_VISIBLE | kindStyle | field.style, field.x, field.y, field.width,
                                   field.height, hook, reinterpret_cast<HMENU>(static_cast<INT_PTR>(field.id)), nullptr, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (field.kind == Kind::FirstRadio) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
  }
  // The controls exist only from here on, so they can now be given whatever the current dialog
  // holds.
  pointControls(hook, KRVCGameFileDialog::current());
}

void redrawPreview(HWND hook) {
  if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) {
    preview->drawPreview();
    InvalidateRect(preview->getHandle(), nullptr, FALSE);
  }
}

bool readMapSelection(HWND hook, const std::string& path) {
  KRVCMapData map;
  KRVCMapFileDescriptor reader;
  reader.assign(&map);
  // The file is read into a local map first, so a failed read leaves the dialog's m_map as it was.
  if (!reader.readFile(path.c_str())) return false;
  KRVCGameFileDialog* state = KRVCGameFileDialog::current();
  if (state) state->m_map = std::move(map);
  // After the move the local map no longer owns its contents, so the fields are filled from the
  // dialog's copy; the local one serves only when there is no current dialog.
  const KRVCMapInfo& info = state ? state->m_map.info : map.info;
  filepreview::showMapFields(hook, info);
  filepreview::showComment(hook, info);
  return true;
}

bool showSavedGameInfo(HWND hook, const std::string& path, bool network) {
  const KRVCGame* game = getGame();
  KRVCSavedGamePreview preview;
  // Only a preview is taken from the file, through a const game, so looking through saves does not
  // disturb the world in memory.
  if (!game || !game->peekSavedGame(path.c_str(), preview, network)) return false;
  if (KRVCGameFileDialog* state = KRVCGameFileDialog::current()) {
    state->m_map.info = preview.info;
    state->m_map.hexes = preview.hexes;
  }
  filepreview::showMapFields(hook, preview.info);
  std::tm local{};
  struct stat info {};
  // The date shown is the file's last change. If it cannot be read, local stays zero and the text
  // shows 00/01/00 and 00:00:00.
  if (stat(platform::hostPath(path).c_str(), &info) == 0) localtime_r(&info.st_mtime, &local);
  // tm counts years from 1900 and months from 0, hence the two additions.
  const std::string text = formatSavedGameInfo(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                               local.tm_sec, preview.status.m_clock, preview.info.m_dayLimit);
  SetDlgItemTextA(hook, 1013, text.c_str());
  return true;
}

void onSelectionChanged(HWND hook, HWND dialog) {
  const std::string path = filepreview::selectedPath(dialog);
  bool savedGame = g_bSavedGameMode;
  bool shown = false;
  if (filepreview::fileExists(path) && isGameFileName(path, g_bNetworkMode)) {
    // A network start may be offered maps and saved games alike, so the first bytes decide which
    // reader fills the preview, not the name. Outside network mode the dialog's own mode decides.
    if (g_bNetworkMode) {
      char magic[16] = {};
      if (FILE* f = std::fopen(platform::hostPath(path).c_str(), "rb")) {
        if (std::fread(magic, 1, sizeof magic, f) == sizeof magic && checkSavedGameMagic(magic, true) >= 0) savedGame = true;
        std::fclose(f);
      }
    }
    shown = savedGame ? showSavedGameInfo(hook, path, g_bNetworkMode) : readMapSelection(hook, path);
  }
  // An unsuitable name, a missing file and a failed read all end here, so the details of the
  // previous selection do not stay beside the new one.
  if (!shown) {
    resetFileDialogPreview(hook);
    return;
  }
  // Reading the file replaced m_map, so the old pointers are renewed before either control draws
  // from it.
  pointControls(hook, KRVCGameFileDialog::current());
  if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) preview->m_bHasContent = 1;
  redrawPreview(hook);
  if (auto* counts = controlOf<KRVCBuildingCountControl>(hook, 1009)) {
    counts->drawCounts();
    InvalidateRect(counts->getHandle(), nullptr, FALSE);
  }
}

// While the dialog is open it hears the session's events, except in play, where the main window
// must go on hearing who leaves.
void listenToSession(HWND hook) {
  if (!g_pSession) return;
  g_hPreviousListener = g_pSession->getListener();
  // The phase is looked at once, on opening.
  const bool playing = g_pSession->table().phase.load() == NETPHASE_PLAYING;
  g_pSession->setListener(playing ? qkCApplication::mainWindowHandle() : hook);
}

// A player who leaves, or a session lost, while the dialog is open ends the network game: the
// dialog is cancelled and the session stopped.
void onSessionEvent(HWND hook, WPARAM event, LPARAM player) {
  if (!g_pSession) return;
  if (event == NETEVENT_PLAYER_LEFT) {
    g_pSession->reportLineCut(static_cast<DPID>(player), "対戦を終了します。");
  } else if (event == NETEVENT_SESSION_LOST) {
    // The main window tells the player and leaves the session.
    if (HWND main = qkCApplication::mainWindowHandle()) SendMessageA(main, WM_NET_EVENT, NETEVENT_SESSION_LOST, 0);
  } else {
    // Other events leave both the dialog and the session as they are.
    return;
  }
  g_pSession->leave();
  g_pSession->setListener(nullptr);
  // The pane is a child of the file dialog, so the cancel goes to its parent. It is posted, not
  // sent, so the dialog closes after this handler has returned.
  PostMessageA(GetParent(hook), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

}  // namespace

void setFileDialogSession(DPlay* session) { g_pSession = session; }

bool isGameFileName(const std::string& path, bool network) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("\\/");
  // The extension must be three characters long, and a dot inside a folder name does not count: in
  // C:\a.b\map the dot lies before the last slash, so the name is refused.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot != 4) return false;
  std::string ext;
  // The cast to unsigned char matters for bytes above 127, which tolower may not be given as
  // negative values.
  for (std::size_t i = dot + 1; i < path.size(); ++i) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  const std::string two = ext.substr(0, 2);
  // Case is already gone, so A.KRM passes in both modes. A name ending in .rkd passes only outside
  // network mode, while .rkn passes in both, as it begins with rk.
  if (network) return ext == "rkn" || two == "kr";
  return two == "kr" || two == "rk";
}

std::string formatSavedGameInfo(int year, int month, int day, int hour, int minute, int second, int clock, int dayLimit) {
  // The clock counts minutes, 1440 to a day, and is held to the last minute of the final day. With
  // a limit of 3 days, last is 4319, so a clock of 4320 shows day 3, 23:59. A limit of 0 makes
  // last -1 and turns the bound off.
  const int last = dayLimit * 1440 - 1;
  if (clock > last && last >= 0) clock = last;
  char date[32], time[32], game[64], text[192];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", year % 100, month, day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
  // Days are counted from 1: a clock of 1500 gives day 2, 01:00.
  std::snprintf(game, sizeof game, "%2d日目\r\n　　　　%02d:%02d", clock / 1440 + 1, (clock / 60) % 24, clock % 60);
  std::snprintf(text, sizeof text, "日　付：%s\r\n時　間：%s\r\n日  時：%s", date, time, game);
  return text;
}

void resetFileDialogPreview(HWND hook) {
  filepreview::clearTexts(hook);
  if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) {
    // The mark is dropped before clear and the repaint, so the control no longer counts as having
    // a file to show.
    preview->m_bHasContent = 0;
    preview->clear();
    InvalidateRect(preview->getHandle(), nullptr, FALSE);
  }
  if (auto* counts = controlOf<KRVCBuildingCountControl>(hook, 1009)) {
    counts->clearCounts();
    InvalidateRect(counts->getHandle(), nullptr, FALSE);
  }
}

UINT_PTR gameFileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      filepreview::fitDialog(hook);
      // The session's events are taken over as soon as the pane exists and handed back in
      // WM_DESTROY; the two must stay paired, or the session would go on sending to a window that
      // is gone.
      listenToSession(hook);
      buildPreviewArea(hook);
      return 1;
    case WM_NET_EVENT:
      onSessionEvent(hook, wParam, lParam);
      return 1;
    case WM_DESTROY:
      if (g_pSession) g_pSession->setListener(g_hPreviousListener);
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (wParam != 1001 && wParam != 1009) return 0;
      if (auto* control = dynamic_cast<qkCControl*>(qkCWindow::fromHandle(item->hwndItem))) control->drawItem(item);
      // A dialog procedure's return value says only that the message was handled; the answer for
      // the sender has to be stored in DWLP_MSGRESULT.
      SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1002 || LOWORD(wParam) == 1003) {
        // The two buttons choose between terrain rows 0 and 1. The building counts do not depend
        // on this, so just the map picture is redrawn.
        if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) preview->m_terrainRow = LOWORD(wParam) == 1002 ? 0 : 1;
        redrawPreview(hook);
        return 1;
      }
      return 0;
    case WM_NOTIFY: {
      auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
      if (notice->hdr.code == CDN_SELCHANGE) {
        onSelectionChanged(hook, notice->hdr.hwndFrom);
        return 0;
      }
      // This comes when the player confirms, while the dialog is still open, so the outcome of the
      // check is returned from the hook.
      if (notice->hdr.code == CDN_FILEOK)
        return filepreview::refuseMissingFile(hook, *notice, 128, [hook](const char* text, const char* caption) {
          getWindowContext().showMessageBox(hook, text, caption, MB_OK | MB_ICONEXCLAMATION);
        });
      return 0;
    }
    default: return 0;
  }
}

namespace {

// The sides a map file lets take part (control set); a file that is no readable map has none.
int countMapSides(const std::string& path) {
  KRVCMapData map;
  KRVCMapFileDescriptor reader;
  reader.assign(&map);
  if (!reader.readFile(path.c_str())) return 0;
  int sides = 0;
  // The comparison yields 0 or 1, so the sum is the number of countries whose control is set.
  for (const KRVCMapCountry& country : map.countries) sides += country.control != 0;
  return sides;
}

// The sides taking part in a saved game; an unreadable one has none.
int countSavedGameSides(const std::string& path, bool network) {
  const KRVCGame* game = getGame();
  KRVCSavedGamePreview preview;
  if (!game || !game->peekSavedGame(path.c_str(), preview, network)) return 0;
  return preview.countriesTakingPart;
}

// Outside a network session any file will do, and it is not read here (a damaged one is reported
// once, by the load); in one, the file needs a side for every player of the session, or the player
// is told to choose again.
template <class CountSides>
bool fitsSessionPlayers(CountSides countSides) {
  const KRVCNetPlayerTable& table = netPlayerTable();
  // Taking a callable instead of a number is what leaves the file unread outside a session, as ||
  // stops before the call. Within one, 3 sides for 4 players brings the message and false, and the
  // caller's loop opens the dialog again.
  if (!table.networkOn.load() || countSides() >= table.countPlayers()) return true;
  getWindowContext().showMessageBox(GetActiveWindow(), "参加人数が多すぎます。マップを選択しなおしてください。", "注意", MB_OK);
  return false;
}

// One file dialog at a time: the dialogs share this module's state. A second asked for while one is
// open (from a message its loop handles) is refused. An open one counts as a modal box of the game.
bool g_bDialogOpen = false;

bool runGameDialog(KRVCGameFileDialog& state, OPENFILENAMEA& ofn, bool save) {
  if (g_bDialogOpen) return false;
  registerChildTemplate();
  // The destructor undoes both marks on every way out, an exception included. The game is looked
  // up once and kept, so the count goes down on the same object it went up on.
  struct OpenMark {
    OpenMark() : game(getGame()) {
      g_bDialogOpen = true;
      if (game) game->addOpenDialog(1);
    }
    ~OpenMark() {
      if (game) game->addOpenDialog(-1);
      g_bDialogOpen = false;
    }
    KRVCGame* game;
  } open;
  return state.runWithPreview(ofn, save, &gameFileDialogHook, MAKEINTRESOURCEA(kChildTemplate));
}

// The save and the load dialog of a saved game (a network one in network mode).
bool runSavedGameDialog(KRVCGameFileDialog& state, const std::string& initialFolder, bool network, bool save) {
  g_bNetworkMode = network;
  g_bSavedGameMode = true;
  OPENFILENAMEA ofn;
  ofn.hwndOwner = qkCApplication::mainWindowHandle();
  ofn.lpstrFilter = network ? kNetworkSaveFilter : kSaveFilter;
  ofn.lpstrInitialDir = initialFolder.c_str();
  if (save) ofn.lpstrTitle = network ? "ﾈｯﾄﾜｰｸｹﾞｰﾑを保存" : "名前を付けてｹﾞｰﾑを保存";
  else ofn.lpstrTitle = network ? "ﾈｯﾄﾜｰｸｹﾞｰﾑを再開する" : "ｹﾞｰﾑを再開する";
  ofn.lpstrDefExt = network ? "rkn" : "rkd";
  // A save may name a file that does not exist yet, so the flag is set for loading only.
  if (!save) ofn.Flags = OFN_FILEMUSTEXIST;
  return runGameDialog(state, ofn, save);
}

}  // namespace

bool KRVCGameFileDialog::openNewGame(const std::string& initialFolder, bool network) {
  g_bNetworkMode = network;
  g_bSavedGameMode = false;
  OPENFILENAMEA ofn;
  // Only this dialog can be given another owner and title; without them it belongs to the main
  // window and takes the title of its mode.
  ofn.hwndOwner = m_pOwner ? m_pOwner->getHandle() : qkCApplication::mainWindowHandle();
  ofn.lpstrFilter = kMapFilter;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = m_pTitle ? m_pTitle : network ? "新規ﾈｯﾄﾜｰｸｹﾞｰﾑ" : "新規ｹﾞｰﾑ";
  ofn.lpstrDefExt = "krm";
  ofn.Flags = OFN_FILEMUSTEXIST;
  // Cancelling ends the loop with false, while a map with too few sides opens the dialog again
  // with the same options.
  while (runGameDialog(*this, ofn, false)) {
    if (fitsSessionPlayers([this] { return countMapSides(m_path); })) return true;
  }
  return false;
}

bool KRVCGameFileDialog::saveGame(const std::string& initialFolder, bool network) {
  if (!runSavedGameDialog(*this, initialFolder, network, true)) return false;
  // Asked after the dialog has closed. Any answer but yes returns false, which the caller treats
  // like a cancel, so nothing is written.
  if (filepreview::fileExists(m_path) &&
      getWindowContext().showMessageBox(qkCApplication::mainWindowHandle(), "同じ名前のファイルが存在しています。\n上書きしますか？",
                                        "確認", MB_YESNO) != IDYES)
    return false;
  return true;
}

bool KRVCGameFileDialog::loadGame(const std::string& initialFolder, bool network) {
  while (runSavedGameDialog(*this, initialFolder, network, false)) {
    // The sides are counted from the preview of the save, so an unreadable file counts as 0 and is
    // turned down in a session that has players.
    if (fitsSessionPlayers([this, network] { return countSavedGameSides(m_path, network); })) return true;
  }
  return false;
}
