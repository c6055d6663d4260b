// The map editor's map document reader: the bytes as a map or intermediate file opened from the
// File menu. The document holds the sample map first; a refused file must leave it as it was.
#include <cstdlib>

#include "fuzz/document_digest.h"
#include "fuzz/editor_under_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static EditorUnderTest editor;
  const std::string path = editor.folder.writeFile("opened.krm", data, size);
  const std::vector<std::uint8_t> before = documentImage(editor.document);
  if (!editor.document.openMap(path.c_str())) {
    if (documentImage(editor.document) != before) std::abort();  // a refused file changed the map
    return 0;
  }
  // The opened map is written back the way the editor saves it (which fixes its production types),
  // and must read back as it was written.
  const std::string saved = editor.folder.storedFile("saved.krm");
  if (!editor.document.saveMap(saved.c_str())) std::abort();
  const std::vector<std::uint8_t> written = documentImage(editor.document);
  if (!editor.document.openMap(saved.c_str()) || documentImage(editor.document) != written) std::abort();
  editor.reset();
  return 0;
}
