// Device lookup by alias and the texts of MCI error codes.
#include <cstring>

#include "platform/core/cp932.h"
#include "platform/media/mci_video.h"
#include "platform/media/movie_device.h"

namespace {

struct ErrorText {
  MCIERROR code;
  const char* text;
};

// Codes are distinct, so the scan below, which runs through the whole table without stopping,
// finds at most one match and row order has no effect.
constexpr ErrorText kErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "無効なデバイス ID です。"},
    {MCIERR_UNRECOGNIZED_COMMAND, "認識できないコマンドです。"},
    {MCIERR_HARDWARE, "メディア デバイスにハードウェアのエラーがあります。"},
    {MCIERR_INVALID_DEVICE_NAME, "デバイス名が無効です。"},
    {MCIERR_CANNOT_LOAD_DRIVER, "デバイス ドライバを読み込めません。"},
    {MCIERR_MISSING_PARAMETER, "コマンドに必要なパラメータがありません。"},
    {MCIERR_UNSUPPORTED_FUNCTION, "このデバイスではその機能を使えません。"},
    {MCIERR_FILE_NOT_FOUND, "ファイルが見つかりません。"},
    {MCIERR_DEVICE_NOT_READY, "デバイスの準備ができていません。"},
    {MCIERR_OUTOFRANGE, "値が範囲外です。"},
    {MCIERR_DUPLICATE_ALIAS, "その別名はすでに使われています。"},
    {MCIERR_BAD_TIME_FORMAT, "時間の形式が無効です。"},
    {MCIERR_INVALID_FILE, "ファイルを再生できません。ファイルが壊れているか、形式が違います。"},
    {MCIERR_NO_WINDOW, "表示するウィンドウがありません。"},
};

constexpr const char* kUnknownError = "不明なエラーです。";

}  // namespace

// The search runs over the open movie devices and ignores case; a null name gives 0.
MCIDEVICEID mciGetDeviceIDA(LPCSTR name) { return platform::movie::movieDeviceOfAlias(name); }

// The return value tells only whether the code is in the table. A null buffer or zero length skips
// the copy but not that answer.
BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT length) {
  const char* text = kUnknownError;
  BOOL known = FALSE;
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == error) {
      text = entry.text;
      known = TRUE;
    }
  }
  if (buffer && length > 0) {
    // One byte is held back for the terminator, so a length of 1 passes a limit of 0.
    std::size_t n = cp932::safeCutLength(text, length - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
  }
  return known;
}
