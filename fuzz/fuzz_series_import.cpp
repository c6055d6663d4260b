// The map editor's import of the sibling map formats: the bytes as a file chosen for import. The
// document holds the sample map first; a refused file must leave it as it was.
#include <cstdlib>

#include "fuzz/document_digest.h"
#include "fuzz/editor_under_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static EditorUnderTest editor;
  const std::string path = editor.folder.writeFile("imported.map", data, size);
  const std::vector<std::uint8_t> before = documentImage(editor.document);
  if (!editor.document.importSeriesMapFile(path.c_str())) {
    if (documentImage(editor.document) != before) std::abort();  // a refused file changed the map
    return 0;
  }
  // What was imported must save as a map file the editor reads back.
  const std::string saved = editor.folder.storedFile("saved.krm");
  if (!editor.document.saveMap(saved.c_str()) || !editor.document.openMap(saved.c_str())) std::abort();
  editor.reset();
  return 0;
}
