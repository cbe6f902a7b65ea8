// Packaging tool: copies an executable and writes the packaging kind into the
// copy's bundle marker.
//   pigmora_mark_bundle <in> <out> <kind>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "host/config/bundle/mark_bundle.h"

// Exits with 2 for a wrong argument count, 1 when reading, marking or writing fails, and 0 on
// success.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <in> <out> <kind>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mark_bundle: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Marking happens before the output is opened, so a refused image does not create or truncate
  // the output file.
  if (std::string error = pigmora::config::write_bundle_kind(image, argv[3]); !error.empty()) {
    std::fprintf(stderr, "mark_bundle: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  // Closing flushes the buffered bytes, so a late write error shows up in the stream state tested
  // next. The chmod is needed because a newly created stream file is not executable.
  out.close();
  if (!out || chmod(argv[2], 0755) != 0) {
    std::fprintf(stderr, "mark_bundle: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
