// libFuzzer target: arbitrary bytes as a circuit file for the importers, the
// first byte choosing the format.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string broken = gatesim::fuzz::CheckImport({reinterpret_cast<const char*>(data), size});
  if (!broken.empty()) {
    std::fprintf(stderr, "broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
