// The command line: one table of options, read in order.
#include "tools/ov_host/options.h"

#include <cstdio>
#include <limits>
#include <string>

#include "tools/asm/asm.h"
#include "tools/ov_host/commands.h"
#include "tools/ov_host/host.h"

namespace ov_host {
namespace {

// Turns the command line into an Options record and builds the help text, both from the one table
// kOptions. ParseOptions walks the arguments once, left to right, finds each option's row by name
// and hands the value to that row's apply function. Most apply functions go through SetNumber or
// SetText, which report a bad value by returning false; ParseOptions then words the error with the
// row's help. HelpText prints the same rows, so a new row is both parsed and documented. Defaults
// live in Options itself, and an option given twice keeps the later value.
bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& out) {
  int32_t v = 0;
  if (!ov_asm::ParseNumber(text, v) || v < low || v > high) return false;
  out = v;
  return true;
}

// One option: its name, its value's name (null for a switch), its help, and
// what it sets.
struct OptionRow {
  const char* name;
  const char* value;
  const char* help;
  // Returns false to reject v. A plain function pointer, so a row's lambda cannot capture
  // anything.
  bool (*apply)(Options& o, const std::string& v);
};

// The cast to T is unchecked, so low and high must fit the field's type. On failure the field
// keeps its earlier value.
template <class T>
bool SetNumber(T& field, const std::string& v, int64_t low, int64_t high) {
  int64_t n = 0;
  if (!ParseInt(v, low, high, n)) return false;
  field = static_cast<T>(n);
  return true;
}

// A text value: any but the empty one.
bool SetText(std::string& field, const std::string& v) {
  // Stored before the test, so an empty value still overwrites the field although the option is
  // then refused.
  field = v;
  return !v.empty();
}

constexpr int32_t kMaxSide = 8192;

const OptionRow kOptions[] = {
    {"--headless", nullptr, "write the frames as PNG files, even with a display",
     [](Options& o, const std::string&) {
       // Shares one field with --windowed, so the last of the two on the command line wins.
       o.display = Display::kHeadless;
       return true;
     }},
    {"--windowed", nullptr, "show the frames in a window; fail without a display",
     [](Options& o, const std::string&) {
       o.display = Display::kWindowed;
       return true;
     }},
    {"--frames", "N", "stop after N frames (default 1 headless, no limit windowed)",
     [](Options& o, const std::string& v) {
       // The low bound of 1 keeps the default -1, which marks "not given", from being set by hand.
       return SetNumber(o.frames, v, 1, std::numeric_limits<int32_t>::max());
     }},
    {"--out", "DIR", "folder for the headless frames (default ./frames)",
     [](Options& o, const std::string& v) { return SetText(o.outDir, v); }},
    {"--dump-presented", "DIR", "windowed: also write each presented frame, read back, as PNG",
     [](Options& o, const std::string& v) { return SetText(o.dumpDir, v); }},
    {"--size", "WxH", "the screen's size (default 640x480)",
     [](Options& o, const std::string& v) {
       // Splits at the first x: 800x600 gives x = 3, width from "800" and height from "600".
       const std::size_t x = v.find('x');
       // The npos test must come first: npos + 1 wraps to 0, so "800" would otherwise be read as
       // both width and height. A bad height is found only after the width is stored.
       return x != std::string::npos && SetNumber(o.width, v.substr(0, x), 1, kMaxSide) &&
              SetNumber(o.height, v.substr(x + 1), 1, kMaxSide);
     }},
    {"--format", "F",
     "the screen's pixel format: 1 5-6-5, 2 5-5-5, 3 24-bit, 4 32-bit (default), "
     "5 32-bit with alpha",
     [](Options& o, const std::string& v) { return SetNumber(o.format, v, 1, 5); }},
    {"--fixed-ms", "MS",
     "the timer advances MS a frame (default 16 headless); 0: a real clock "
     "(default windowed)",
     [](Options& o, const std::string& v) { return SetNumber(o.fixedMs, v, 0, 60000); }},
    {"--mouse", "PATH",
     "scripted mouse, one point a frame, the last one held: \"x,y[,buttons] "
     "...\" (default: still at the centre headless, SDL's mouse windowed)",
     [](Options& o, const std::string& v) { return SetText(o.mousePath, v); }},
    {"--slice", "N", "counted instructions a VM_Execute call (default 10000)",
     [](Options& o, const std::string& v) { return SetNumber(o.slice, v, 1, 100000000); }},
    {"--frame-budget", "N",
     "headless: fail when a frame takes more than N counted "
     "instructions (default 1000000000; 0 no limit)",
     [](Options& o, const std::string& v) {
       // 0 is accepted here because it means no limit. The field has 64 bits, but ParseInt reads a
       // 32-bit number, hence this ceiling.
       return SetNumber(o.frameBudget, v, 0, std::numeric_limits<int32_t>::max());
     }},
    {"--lib-dir", "DIR",
     "where libOV_VM.so, libOV_RAST.so and libov_memdisplay.so are "
     "(default: found from the executable's place)",
     [](Options& o, const std::string& v) { return SetText(o.libDir, v); }},
    {"--list", nullptr, "print the assembled program and stop",
     [](Options& o, const std::string&) {
       o.listing = true;
       return true;
     }},
};

}  // namespace

std::string HelpText() {
  std::string t =
      "usage: ov_host [options] PROGRAM.ovs\n"
      "\n"
      "Runs an Orvane program written in the assembler's text form: core instructions\n"
      "(OP_...) and the host's commands below. With a display (and SDL2 at build time)\n"
      "the frames are shown in a window, else written as PNG files.\n";
  t += WindowedFrontendBuilt() ? "This build has the window (SDL2).\n"
                               : "This build has no window (built without SDL2).\n";
  t += "\noptions:\n";
  for (const OptionRow& r : kOptions)
    t += HelpRow(std::string(r.name) + (r.value ? std::string(" ") + r.value : ""), r.help, 25);
  // These two have no table row, as ParseOptions answers them before the lookup, so their help is
  // added by hand.
  t += HelpRow("--commands-markdown", "print the command table in Markdown", 25);
  t += HelpRow("--help", "this text", 25);
  t += "\n"
       "commands, each with its code: an operand is a variable (i:N integer, f:N float)\n"
       "unless shown as a constant or \"text\". Colours are colour words 0x00RRGGBB; a mode\n"
       "is bit 0 outline, bit 1 filled, plus the ink in mode & 0xFFF0: 0 copy, 16 alpha,\n"
       "32 half, 64 add, 128 subtract, 256 AND, 512 OR, 1024 XOR, 2048 multiply,\n"
       "4096 reverse subtract.\n";
  t += CommandListing();
  return t;
}

// Options seen before an error stay applied, so options is only complete on kRun. It must arrive
// with an empty program, which stands for "none given yet".
Parsed ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      std::fputs(HelpText().c_str(), stdout);
      return Parsed::kDone;
    }
    if (arg == "--commands-markdown") {
      std::fputs(CommandMarkdown().c_str(), stdout);
      return Parsed::kDone;
    }
    // A lone "-" is too short to be an option and is taken as the program name.
    if (arg.size() > 1 && arg[0] == '-') {
      const OptionRow* row = nullptr;
      // The whole argument must match, so "--frames=5" is unknown; the value has to be the next
      // argument.
      for (const OptionRow& r : kOptions)
        if (arg == r.name) row = &r;
      if (row == nullptr) {
        error = "unknown option " + arg + " (see --help)";
        return Parsed::kError;
      }
      std::string value;
      if (row->value != nullptr) {
        if (k + 1 >= argc) {
          error = arg + " needs a value " + row->value;
          return Parsed::kError;
        }
        // Takes the next argument whatever it looks like and steps past it: "--out --help" names a
        // folder "--help" and prints no help.
        value = argv[++k];
      }
      // A switch gets an empty value, which its apply ignores.
      if (!row->apply(options, value)) {
        error = "bad value for ";
        error.append(arg).append(": '").append(value).append("' (").append(row->help).append(")");
        return Parsed::kError;
      }
      continue;
    }
    if (!options.program.empty()) {
      error = "more than one program: " + options.program + " and " + arg;
      return Parsed::kError;
    }
    options.program = arg;
  }
  if (options.program.empty()) {
    error = "no program given (see --help)";
    return Parsed::kError;
  }
  return Parsed::kRun;
}

}  // namespace ov_host
