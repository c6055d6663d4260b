// What the network dialogs share: the counted notice box, the version line, the participant list,
// the refusal of a participant, the names remembered between sessions and the dialog whose
// "チャットウィンドウ" box follows the chat window.
#pragma once

#include <string>
#include <vector>

#include "framework/dialog/dialog.h"
#include "network/net_player_table.h"
#include "platform/core/win_types.h"
#include "platform/ui/resources.h"

class DPlay;

// A network dialog that lives with the session: counted among the game's open dialogs, a once-a-
// second look at the session, the session's events, and a close box that leaves. The derived
// dialog says what each of these does.
class KRVCNetSessionDialog : public qkCModalDialog {
 public:
  KRVCNetSessionDialog(int templateId, qkCWindow* parent, DPlay& session);
  ~KRVCNetSessionDialog() override;
  int onMessage(qkCMessage& msg) override;

 protected:
  void startTimer();
  void stopTimer();
  virtual void onTimer() = 0;
  virtual void onNetEvent(int event, DPID player) = 0;
  virtual void finish(int result) = 0;
  // The window is going: what the dialog still has to let go of.
  virtual void onDestroyed() {}
  HWND item(int id) const { return GetDlgItem(m_hWnd, id); }

  DPlay& m_session;

 private:
  UINT_PTR m_nTimer = 0;
};

// Registers a session dialog's template once: a modal frame 292 units wide with a close box and the
// caption, height and items given.
void registerSessionDialogTemplate(int templateId, const char* caption, short height,
                                   std::vector<platform::ui::DialogItemTemplate> items);

// A box with an OK button, counted in the game's open dialogs while it shows.
int showNetBox(HWND owner, const char* text, const char* caption = "注意", UINT type = 0);
// "現在のバージョン 1.01c".
std::string netVersionText();
// Another machine's player was turned away (refused, or with another game version): the chat and a
// box say so, a player of another version hears why, and the slot is freed.
void turnAwayPlayer(DPlay& session, HWND owner, KRVCNetPlayerTable::Slot& slot, DWORD player, bool mismatch);
// Refills a list box with the display names of the used slots (only the ready ones when asked), in
// slot order, keeping the selected row.
void fillParticipantList(HWND list, const KRVCNetPlayerTable& table, bool readyOnly);
// The slot shown in a row of that list: the row-th used (and, when asked, ready) slot; -1 none.
int participantSlotOfRow(const KRVCNetPlayerTable& table, int row, bool readyOnly);
// The host's "参加拒否" on the selected row of the participant list.
void refuseSelectedParticipant(HWND dialog, HWND list, DPlay& session, bool readyOnly);
// The settings HostName and PlayerName, with their defaults (the machine's and the user's names).
std::string readHostNameSetting();
void writeHostNameSetting(const std::string& name);
std::string readPlayerNameSetting();
void writePlayerNameSetting(const std::string& name);
// The addresses a client last looked at ("host[:port]" separated by commas).
std::string readJoinAddressSetting();
void writeJoinAddressSetting(const std::string& addresses);

// The network dialog that shows now, and the id of its "チャットウィンドウ" box.
void setCurrentNetDialog(HWND dialog, int chatBoxId);
void clearCurrentNetDialog(HWND dialog);
// The chat window was closed by its own close box: the box is unchecked.
void uncheckNetDialogChatBox();
