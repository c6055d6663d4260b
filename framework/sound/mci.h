// One open multimedia device, opened by device type and element (file) name; the game plays its
// MIDI music through the "sequencer" device.
#pragma once

#include "framework/base/error.h"
#include "platform/media/mci.h"

class qkCMCIError : public qkCError {
 public:
  enum Code { OpenFailed = 0 };
  qkCMCIError(int code, const char* message) : qkCError(code, message) {}
  int report(HWND owner, const char* text = nullptr) override;
  static const char* textOf(int code);
};

class qkCMCI {
 public:
  // Throws qkCMCIError 0 with the element name as message when the device cannot be opened.
  qkCMCI(const char* deviceType, const char* elementName);
  ~qkCMCI();
  qkCMCI(const qkCMCI&) = delete;
  qkCMCI& operator=(const qkCMCI&) = delete;

  MCIERROR close();
  MCIERROR send(UINT message, DWORD_PTR flags, DWORD_PTR parameters);
  // With a notify window: returns at once and the window gets MM_MCINOTIFY; without: waits.
  MCIERROR play(HWND notifyWindow);
  MCIERROR setTimeFormat(DWORD timeFormat, HWND notifyWindow);
  // dwReturn of MCI_STATUS for the item, 0 when the command fails.
  DWORD getStatus(DWORD item);
  MCIERROR command(UINT message, HWND notifyWindow);
  MCIDEVICEID getDevice() const { return m_device; }

 private:
  MCIDEVICEID m_device = 0;
};
