// ov_host: the reference host. Loads OV_VM and OV_RAST, runs a program
// written in the assembler's text form, and shows its frames in a window or
// writes them as PNG files. ov_host --help lists the options and commands.
#include <cstdio>

#include "tools/ov_host/host.h"
#include "tools/ov_host/options.h"

int main(int argc, char** argv) {
  ov_host::Options options;
  std::string error;
  switch (ov_host::ParseOptions(argc, argv, options, error)) {
    case ov_host::Parsed::kDone:
      return 0;
    case ov_host::Parsed::kError:
      std::fprintf(stderr, "ov_host: %s\n", error.c_str());
      return 2;
    case ov_host::Parsed::kRun:
      break;
  }
  return ov_host::RunHost(options);
}
