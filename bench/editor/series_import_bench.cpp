// The import of a sibling map file into a document that holds a map: taken, and refused at its
// size (after the converter has written into the map) and at its length (before it has).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "editor/document/document.h"
#include "platform/core/message_box.h"

namespace {

constexpr int kLandCount = 44;

class ImportBench {
 public:
  ImportBench() : m_doc(std::string(), KRVMECDataLoad::None) {
    KRVCGameTables& t = m_doc.tables();
    for (int i = 0; i < kLandCount; ++i) {
      KRVCLand l{};
      l.image = static_cast<std::uint16_t>(100 + i);
      t.lands.push_back(l);
    }
    t.specialLands = findSpecialLands(t.lands);
    t.ruleSets[0].reset(0);
    t.ruleSets[1].reset(1);
    m_doc.newMap();
    m_previous = platform::setMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDOK; });
  }
  ~ImportBench() {
    platform::setMessageBoxHandler(m_previous);
    std::filesystem::remove(m_path);
  }

  void write(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
  bool import() { return m_doc.importSeriesMapFile(m_path.c_str()); }

 private:
  KRVMECDocument m_doc;
  platform::MessageBoxHandler m_previous;
  std::string m_path = (std::filesystem::temp_directory_path() / ("import_bench_" + std::to_string(::getpid()) + ".map")).string();
};

// A whole 64 x 64 KWMAP file: every hex terrain 0, no sides, no labels.
std::string wholeKwmap() {
  std::string b(185092 + 200 * 78, '\0');
  b.replace(0, 5, "KWMAP");
  b[14] = 102;
  return b;
}

void run(benchmark::State& state, const std::string& bytes, bool taken) {
  ImportBench bench;
  bench.write(bytes);
  for (auto _ : state) {
    if (bench.import() != taken) {
      state.SkipWithError("the import did not end as expected");
      break;
    }
  }
}

void BM_ImportTaken(benchmark::State& state) { run(state, wholeKwmap(), true); }
// The text converter writes the message and the name before it reads the size it refuses.
void BM_ImportRefusedAtSize(benchmark::State& state) {
  run(state, "KRVERMINAMAP0004\r\nmessage\r\nname\r\n0,0,0,0\r\n", false);
}
void BM_ImportRefusedShort(benchmark::State& state) { run(state, wholeKwmap().substr(0, 4096), false); }

BENCHMARK(BM_ImportTaken)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportRefusedAtSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportRefusedShort)->Unit(benchmark::kMicrosecond);

}  // namespace
