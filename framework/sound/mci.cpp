/*
 * Drives one MCI device by command messages. The constructor opens it and keeps the device id,
 * which the other methods pass on through mciSendCommandA, and the destructor closes it. Commands
 * with a notify window run in the background; the others block until done.
 */
#include "framework/sound/mci.h"

namespace {
DWORD notifyFlag(HWND window) { return window ? MCI_NOTIFY : MCI_WAIT; }
}  // namespace

const char* qkCMCIError::textOf(int code) {
  if (code == OpenFailed) return "マルチメディアデバイスをオープンできませんでした";
  return "マルチメディアデバイスにエラーが発生しました";
}

int qkCMCIError::report(HWND owner, const char*) { return qkCError::report(owner, textOf(m_nCode)); }

qkCMCI::qkCMCI(const char* deviceType, const char* elementName) {
  MCI_OPEN_PARMSA parms;
  parms.lpstrDeviceType = deviceType;
  parms.lpstrElementName = elementName;
  // The device id is 0 because none exists yet. MCI_WAIT makes sure the new id is in parms when
  // the call returns.
  if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)) != 0) {
    m_device = 0;
    // The destructor does not run after this throw, so no close is sent for a device that never
    // opened.
    throw new qkCMCIError(qkCMCIError::OpenFailed, elementName);
  }
  m_device = parms.wDeviceID;
}

qkCMCI::~qkCMCI() { close(); }

MCIERROR qkCMCI::close() { return mciSendCommandA(m_device, MCI_CLOSE, MCI_WAIT, 0); }

MCIERROR qkCMCI::send(UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
  return mciSendCommandA(m_device, message, flags, parameters);
}

MCIERROR qkCMCI::play(HWND notifyWindow) {
  MCI_PLAY_PARMS parms;
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow);
  return send(MCI_PLAY, notifyFlag(notifyWindow), reinterpret_cast<DWORD_PTR>(&parms));
}

MCIERROR qkCMCI::setTimeFormat(DWORD timeFormat, HWND notifyWindow) {
  MCI_SET_PARMS parms;
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow);
  parms.dwTimeFormat = timeFormat;
  return send(MCI_SET, MCI_SET_TIME_FORMAT | notifyFlag(notifyWindow), reinterpret_cast<DWORD_PTR>(&parms));
}

DWORD qkCMCI::getStatus(DWORD item) {
  MCI_STATUS_PARMS parms;
  parms.dwItem = item;
  // Must wait: dwReturn is read from the local block right after the call.
  if (send(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms)) != 0) return 0;
  return static_cast<DWORD>(parms.dwReturn);
}

// For messages that need no parameters beyond the callback window.
MCIERROR qkCMCI::command(UINT message, HWND notifyWindow) {
  MCI_GENERIC_PARMS parms;
  parms.dwCallback = reinterpret_cast<DWORD_PTR>(notifyWindow);
  return send(message, notifyFlag(notifyWindow), reinterpret_cast<DWORD_PTR>(&parms));
}
