/*
 * Registers the control classes once per process and gives the window manager the functions that
 * paint and track scroll bars in window frames. Through std::call_once, a second thread calling
 * meanwhile waits until the registration is complete.
 */
#include "platform/controls/controls.h"

#include <mutex>

#include "platform/controls/registration.h"
#include "platform/controls/scroll_bars.h"
#include "platform/ui/nonclient.h"

namespace platform::controls {

void registerAll() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace detail;
    registerButton();
    registerStatic();
    registerEdit();
    registerListBox();
    registerComboBox();
    registerScrollBar();
    registerHeader();
    registerListView();
    registerToolTip();
    registerTabControl();
    registerTrackbar();
    registerProgress();
    ui::NonClientExtras extras;
    extras.paint = &paintWindowScrollBars;
    extras.scrollBarPress = &trackWindowScrollBar;
    ui::setNonClientExtras(extras);
  });
}

}  // namespace platform::controls
