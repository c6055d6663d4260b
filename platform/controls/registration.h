// The registration of each control class; registerAll() calls them all.
#pragma once

namespace platform::controls::detail {
void registerButton();
void registerStatic();
void registerEdit();
void registerListBox();
void registerComboBox();
void registerScrollBar();
void registerHeader();
void registerListView();
void registerToolTip();
void registerTabControl();
void registerTrackbar();
void registerProgress();
}  // namespace platform::controls::detail
