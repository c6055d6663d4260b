// The map editor's document on the fuzz process's program folder, holding the sample map: what
// the editor holds when the user opens or imports a file.
#pragma once

#include <cstdlib>

#include "editor/document/document.h"
#include "fuzz/program_folder.h"

struct EditorUnderTest {
  FuzzProgramFolder folder{"mapeditor"};
  KRVMECDocument document;

  EditorUnderTest() {
    silenceMessageBoxes();
    reset();
  }
  // Back to the sample map after an input replaced it.
  void reset() {
    if (!document.openMap(folder.storedFile("map/sample.krm").c_str())) std::abort();
  }
};
