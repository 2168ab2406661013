// The host's command line.
#pragma once

#include <cstdint>
#include <string>

namespace ov_host {

enum class Display { kAuto, kHeadless, kWindowed };

struct Options {
  std::string program;  // the .ovs file
  Display display = Display::kAuto;
  int64_t frames = -1;  // frames to run; -1: 1 headless, no limit windowed
  std::string outDir = "frames";
  std::string dumpDir;  // windowed: presented pixels read back, as PNG
  int32_t width = 640;
  int32_t height = 480;
  int32_t format = 4;     // the screen's pixel format
  int32_t fixedMs = -1;   // ms a frame for the timer; 0 a real clock; -1: 16 headless, 0 windowed
  std::string mousePath;  // scripted mouse points, one a frame
  int32_t slice = 10000;  // counted instructions a VM_Execute call
  int64_t frameBudget = 1000000000;  // counted instructions a frame may take headless; 0 no limit
  std::string libDir;
  bool listing = false;  // print the assembled program and stop
};

enum class Parsed { kRun, kDone, kError };

// kDone after --help or --commands-markdown (printed to standard output),
// kError with a message.
Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error);

std::string HelpText();

}  // namespace ov_host
