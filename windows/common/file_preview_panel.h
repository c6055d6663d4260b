// The preview panel below the standard part of the file dialogs of both programs: the map's name,
// size, difficulty and day limit, a note (the comment, or a saved game's file information), the
// thumbnail and the building table. The panel lives in the dialog's child template window (the
// hook's window); each program makes the controls of its own kinds from the one layout here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/window/window.h"
#include "platform/ui/file_dialog.h"
#include "world/files/map_file.h"

namespace filepreview {

constexpr int kName = 1000;
constexpr int kThumbnail = 1001;
constexpr int kImageView = 1002;
constexpr int kBuildingView = 1003;
constexpr int kDayLimit = 1005;
constexpr int kDifficulty = 1007;
constexpr int kSize = 1008;
constexpr int kBuildingCounts = 1009;
constexpr int kNote = 1013;

// What the note field holds, if the panel has one.
enum class Note { Comment, FileInfo, None };

struct Field {
  enum class Kind { Label, FirstRadio, Radio, NoteEdit, Picture };
  int id;
  Kind kind;
  const char* text;
  DWORD style;  // styles beyond WS_CHILD | WS_VISIBLE and the kind's own
  int x, y, width, height;  // pictures: only the position
};

// The fields in creation order. captionAlign is the alignment of the three captions beside the
// view switch, the difficulty and the day limit (SS_LEFT or SS_RIGHT).
std::vector<Field> layout(Note note, DWORD captionAlign);

// Sizes the child to 510 x 170 and widens the common dialog around it to 510 when narrower.
void fitDialog(HWND hook);
// The object over the hook's window, which the panel's control objects take as their parent; it
// lives until the dialog has ended.
qkCWindow& attachPanel(HWND hook);
void releasePanel();

// Name, size, day limit and difficulty of the map.
void showMapFields(HWND hook, const KRVCMapInfo& info);
// The map's comment (its message field) in the note.
void showComment(HWND hook, const KRVCMapInfo& info);
// Back to "マップ名：" and "サイズ：", the values and the note emptied.
void clearTexts(HWND hook);

bool fileExists(const std::string& path);
// The file the common dialog has selected.
std::string selectedPath(HWND dialog);
// On the file-OK notice of a dialog whose file must exist: when the selected file does not exist,
// shows (through show, with the dialog's title cut to captionSize - 1 characters as caption) that it
// was not found and refuses the OK; answers whether it refused.
bool refuseMissingFile(HWND hook, const OFNOTIFYA& notice, std::size_t captionSize,
                       const std::function<void(const char* text, const char* caption)>& show);

}  // namespace filepreview
