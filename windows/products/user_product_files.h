// Import and export of one production type through a user production file (*.upd), with the
// common file dialogs and the remembered folder.
#pragma once

#include "platform/core/win_types.h"

// Asks for a file and reads it into type id; 1 imported (the caller saves the library), 0 nothing
// imported (cancelled or not such a file, after a warning), -1 refused because of a weapon.
int importUserProductFile(HWND owner, int id);
// Asks for a file name and writes type id to it; true when written.
bool exportUserProductFile(HWND owner, int id);

// The file dialogs ask through this hook in tests: it gets the dialog's fields and fills the
// chosen path, returning false for a cancel. Null restores the common dialogs.
using KRVCProductFileChooser = bool (*)(bool save, char* path, int size);
void setProductFileChooserForTesting(KRVCProductFileChooser chooser);
