// The reference host: start-up in the libraries' order, the program, the
// main loop of budgeted VM_Execute slices and hand-backs, and the frame
// front ends (PNG files, or an SDL window).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/asm/asm.h"
#include "tools/ov_host/follow_mouse.h"
#include "tools/ov_host/frame_image.h"
#include "tools/ov_host/imports.h"
#include "tools/ov_host/options.h"

namespace ov_host {

// Where finished frames go and where the window's messages come from.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // The window object of the window record.
  virtual OV_Window* Window() = 0;
  // Window messages since the last call: the mouse (when `followInput`)
  // goes into `mouse`; returns the close requests that arrived.
  virtual int32_t Pump(FollowMouse& mouse, bool followInput) = 0;
  // Shows or writes frame number `index`; false with a message.
  virtual bool Present(const Frame& frame, int64_t index, std::string& error) = 0;
};

// Writes frame_NNNN.png into the output folder and names each file on
// standard output; the window is memdisplay's.
std::unique_ptr<Frontend> MakeHeadlessFrontend(const Imports& lib, const Options& options,
                                               std::string& error);
// An SDL window showing the frames; null with a message when SDL2 was not
// found at build time or there is no display.
std::unique_ptr<Frontend> MakeWindowedFrontend(const Options& options, std::string& error);
// True when the host was built with SDL2.
bool WindowedFrontendBuilt();

// What a command does to the main loop.
enum class Step { kNext, kFrame, kStop, kFail };

// Everything the commands work on.
struct Session {
  Session(const Imports& imports, const Options& opts) : lib(imports), options(opts) {}

  const Imports& lib;
  const Options& options;
  Frontend* front = nullptr;
  std::string programDir;     // image paths are relative to it
  std::vector<int32_t> code;  // the program's words, the closing end included
  VM_Program* program = nullptr;
  int32_t screen = 0;  // the screen bank
  int32_t window = 0;  // the window bank
  int32_t depth = 0;   // the screen's bits per pixel
  std::unique_ptr<FollowMouse> mouse;
  std::vector<CRF_FontRecord*> fonts;  // font k + 1 is fonts[k]; banks, freed with the others
  int64_t frames = 0;                  // frames presented
  uint32_t startMs = 0;                // Timer() at the start, for a real clock
  std::string error;                   // why a command failed
};

// One command at a hand-back: its decoded operands, read and written
// through the program's variables by the core's conversion rules.
class Call {
 public:
  Call(Session& session, const ov_asm::Instruction& ins) : s(session), ins_(ins) {}

  int32_t Int(std::size_t k) const;
  float Float(std::size_t k) const;
  uint32_t Colour(std::size_t k) const { return static_cast<uint32_t>(Int(k)); }
  int32_t Word(std::size_t k) const { return ins_.operands[k].a; }
  std::string Text(std::size_t k) const;
  void SetInt(std::size_t k, int32_t value) const;
  void SetFloat(std::size_t k, float value) const;
  std::size_t Count() const { return ins_.operands.size(); }
  const ov_asm::Operand& Operand(std::size_t k) const { return ins_.operands[k]; }
  // Records why the command failed.
  Step Fail(const std::string& why) const;

  Session& s;

 private:
  const ov_asm::Instruction& ins_;
};

// Performs the command; the Instruction's info names which.
Step Perform(Call& call, int32_t code);

// The program's variable tables: indices 0 to kVariables - 1 in each.
inline constexpr int32_t kVariables = 4096;

// Checks the assembled words as the core and the commands will run them:
// every instruction decodes, variable and table indices lie in the tables,
// jump targets land on instructions, stored lists lie inside the code;
// false with a message naming the position.
bool CheckProgram(const std::vector<int32_t>& code, std::string& error);

// The whole run: start-up, program, main loop, shut-down; the exit status.
int RunHost(const Options& options);

}  // namespace ov_host
