// tarn_packer <input folder> <output folder>: builds the bundles, manifests and GUID tables.
#include <cstdio>
#include <exception>

#include "tools/packer/packer.h"

// Exit codes separate a wrong argument count (2) from a failed pack (1) and success (0). Pack
// reports failure by throwing, so the catch turns it into one line on stderr, apart from the
// progress on stdout.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <input folder> <output folder>\n", argv[0]);
    return 2;
  }
  try {
    tarn::packer::PackOptions o;
    o.input = argv[1];
    o.output = argv[2];
    o.progress = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
    auto r = tarn::packer::Pack(o);
    std::printf("packed %zu bundles in %zu groups\n", r.bundles.size(), r.manifests.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "packer: %s\n", e.what());
    return 1;
  }
}
