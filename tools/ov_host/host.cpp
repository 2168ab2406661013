// The run: the program, the libraries started up in their order, the main
// loop and the shut-down.
#include "tools/ov_host/host.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tools/ov_host/commands.h"

namespace ov_host {
namespace {

namespace fs = std::filesystem;

// Turns a program's text into checked words, starts the libraries around it and runs it until it
// ends, fails, is closed or reaches its frame limit. RunHost loads the program first, then the
// libraries and a front end, and builds a Session that Runtime and Loop share by reference.
// Runtime::Start must succeed before Loop is built, because Loop uses the mouse, the banks and the
// program that Start puts in the session. The core then runs in slices; Loop decodes and performs
// each command handed back, and passes finished pixels to the front end.
constexpr int32_t kBankTableSize = 4096;  // banks the memory manager holds
constexpr int32_t kStackItems = 1024;     // the program's value stack
// 16u << 20 is 16777216 bytes; a file of exactly that size is still accepted.
constexpr std::uintmax_t kMaxProgramBytes = 16u << 20;
// A close request the program has not taken within a whole frame, or within
// this many slices while it presents nothing, ends the run.
constexpr int32_t kCloseSlices = 1000;

// Only prints; each caller chooses its own exit status.
void Report(const Options& options, const std::string& message) {
  std::fprintf(stderr, "ov_host: %s: %s\n", options.program.c_str(), message.c_str());
}

// The program's text assembled, with an end after its last word, checked.
bool LoadProgram(const Options& options, std::vector<int32_t>& code, std::string& error) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(options.program, ec);
  // Both calls share ec, so the message comes from whichever failed; with ec clear, the path
  // exists but is no regular file.
  if (ec || !fs::is_regular_file(options.program, ec)) {
    error = "cannot read the program: " + (ec ? ec.message() : std::string("not a file"));
    return false;
  }
  if (size > kMaxProgramBytes) {
    error = "the program is larger than " + std::to_string(kMaxProgramBytes) + " bytes";
    return false;
  }
  std::ifstream in(options.program, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that failed to open leaves the stream neither good nor at its end, so it is told apart
  // from an empty one.
  if (!in.good() && !in.eof()) {
    error = "cannot read the program";
    return false;
  }
  ov_asm::Assembly assembly = ov_asm::Assemble(text, kCommandOpcodes);
  if (!assembly.ok()) {
    error = assembly.error;
    return false;
  }
  code = std::move(assembly.words);
  code.push_back(CMD_end);  // running off the last word ends the program
  // Runs after the closing end is added, so the words checked are exactly the words that later
  // run.
  return CheckProgram(code, error);
}

// Why the core handed back one of its own instructions.
const char* WhyCoreStopped(const ov_asm::Instruction& ins) {
  switch (ins.info->code) {
    case OP_MOVE:
      return "its source is a host-managed variable, which this host does not keep";
    case OP_RETURN:
    case OP_CALL_RETURN:
      return "no return position on the value stack (a return without its call)";
    case OP_CALL:
      return "the value stack is full";
    default:
      return "the core handed it back";
  }
}

// Format 2 gives 16 bits, 3 gives 24 and 4 gives 32.
int32_t DepthOf(int32_t format) { return format <= 2 ? 16 : format == 3 ? 24 : 32; }

// The libraries started in their order, the screen, the window and the
// program; the destructor undoes it in reverse.
class Runtime {
 public:
  // Stores references and starts nothing; since the object is complete before Start runs, the
  // destructor also cleans up after a Start that failed half way.
  Runtime(const Imports& lib, Session& s) : lib_(lib), s_(s) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Each early return leaves what was already created in the members or the session, for the
  // destructor to undo. The session's front must be set beforehand, as the window record takes its
  // window object from it.
  bool Start(std::string& error) {
    const Options& o = s_.options;
    // VM_OpenMemoryManager binds the rasteriser itself; 0 means it could not.
    open_ = true;
    if (lib_.VM_OpenMemoryManager(kBankTableSize) != 1) {
      error = "OV_VM could not load and bind the rasteriser library";
      return false;
    }
    lib_.RAST_Init_Lib();
    lib_.GCF_Retrieve(reinterpret_cast<const void*>(lib_.GCF_INIT()));

    device_ = lib_.OVMD_CreateDevice(o.format);
    OV_PixelFormatDesc textureFormat{};
    lib_.OVMD_DescribeFormat(o.format, &textureFormat);
    textures_ = lib_.OVMD_CreateTextureDevice(&textureFormat, 1);
    // A null device gives a null surface, so the one check further down covers both.
    back_ = device_ ? lib_.OVMD_CreateSurface(device_, o.width, o.height, o.format) : nullptr;
    s_.screen = lib_.VM_TypedAlloc(static_cast<int32_t>(sizeof(ScreenRecord)), 8, 0);
    s_.window = lib_.VM_TypedAlloc(static_cast<int32_t>(sizeof(WindowRecord)), 0, 0);
    // Both banks are allocated before either pointer is taken, so no pointer is held across an
    // allocation; an id that is not positive becomes null.
    auto* screen = static_cast<ScreenRecord*>(s_.screen > 0 ? lib_.VM_BankPtr(s_.screen) : nullptr);
    auto* window = static_cast<WindowRecord*>(s_.window > 0 ? lib_.VM_BankPtr(s_.window) : nullptr);
    if (back_ == nullptr || textures_ == nullptr || screen == nullptr || window == nullptr) {
      error = "cannot create the screen";
      return false;
    }
    s_.depth = DepthOf(o.format);
    screen->size = {o.width, o.height, s_.depth};
    screen->viewport = {0, 0, o.width, o.height};
    screen->lock.format = o.format;
    screen->type = {0, OV_KIND_VIDEO};
    screen->directDraw = device_;
    screen->backSurface = back_;
    screen->device3D = textures_;
    s_.mouse = std::make_unique<FollowMouse>(o.width, o.height);
    screen->inputPresent = 1;
    // The record borrows this pointer. The session owns the mouse, and is declared before the
    // Runtime in RunHost, so it outlives it.
    screen->mouseDevice = s_.mouse.get();
    screen->mouseX = s_.mouse->StartX();
    screen->mouseY = s_.mouse->StartY();
    window->hwnd = s_.front->Window();
    lib_.OV_MouseAquire(s_.screen);
    lib_.OV_SetCurrentSurface(s_.screen);

    const auto words = static_cast<int32_t>(s_.code.size());
    s_.program = lib_.VM_AllocProgram(words, kStackItems, kVariables, kVariables);
    if (s_.program == nullptr) {
      error = "cannot allocate the program";
      return false;
    }
    // The words are copied into the core's program one by one; s_.code stays, because Loop decodes
    // the handed-back commands from it.
    for (int32_t k = 0; k < words; ++k)
      lib_.VM_PokeProgramMemory(s_.program, k, s_.code[static_cast<std::size_t>(k)]);
    // Read last, so start-up time does not count towards the program's clock.
    s_.startMs = lib_.Timer();
    return true;
  }

  // Null members mark steps that Start never reached. The program and the back surface go while
  // the manager is still open, and the device goes last, after the surface made from it.
  ~Runtime() {
    if (s_.program) lib_.VM_DeleteProgram(s_.program);
    if (back_) back_->ops->Release(back_);
    // Closing the manager drops the table, not the banks' data.
    if (open_) {
      lib_.VM_FreeALLBanks();
      lib_.VM_CloseMemoryManager();
    }
    if (textures_) lib_.OVMD_DestroyTextureDevice(textures_);
    if (device_) lib_.OVMD_DestroyDevice(device_);
  }

  // Looks the bank up at each call instead of keeping the pointer from Start.
  ScreenRecord* Screen() const { return static_cast<ScreenRecord*>(lib_.VM_BankPtr(s_.screen)); }
  WindowRecord* Window() const { return static_cast<WindowRecord*>(lib_.VM_BankPtr(s_.window)); }

 private:
  const Imports& lib_;
  Session& s_;
  bool open_ = false;
  OV_DisplayDevice* device_ = nullptr;
  OV_TextureDevice* textures_ = nullptr;
  OV_DisplaySurface* back_ = nullptr;
};

// The main loop: budgeted slices, the commands at each hand-back, the frames.
class Loop {
 public:
  Loop(Session& s, Runtime& rt, bool headless, MousePath path)
      : s_(s), rt_(rt), headless_(headless), path_(std::move(path)) {
    const Options& o = s.options;
    // An explicit count wins; otherwise a headless run stops after 1 frame and a windowed one has
    // no limit, written as 0.
    frameLimit_ = o.frames > 0 ? o.frames : headless ? 1 : 0;
    // Sets the mouse for frame 0 before the first instruction runs.
    FollowPath();
  }

  // The exit status.
  int Run() {
    const Imports& lib = s_.lib;
    const Options& o = s_.options;
    int32_t pc = 0;
    int64_t frameCycles = 0;
    for (;;) {
      // Execution resumes at the returned position. After a spent budget that position is used as
      // it is; after a command it is moved past the command below.
      pc = lib.VM_Execute(s_.program, pc, o.slice);
      // A command counts as one instruction, so a loop of commands that
      // never presents is caught as well.
      frameCycles += lib.VM_GetExecutedCycles(s_.program) + 1;
      // Applies to headless runs only, and a budget of 0 or less turns it off. The count spans
      // slices: two turns reporting 20 and 0 cycles add 21 and 1, so 22, until a present resets
      // it.
      if (headless_ && o.frameBudget > 0 && frameCycles > o.frameBudget)
        return Fail(pc, "frame " + std::to_string(s_.frames) + " ran more than " +
                            std::to_string(o.frameBudget) +
                            " counted instructions without presenting (see --frame-budget)");
      if (lib.VM_GetLastExecutionState(s_.program) == VM_STATE_BUDGET) {
        if (Pump(false)) return Closed();
        continue;
      }
      ov_asm::Instruction ins;
      const int32_t words = static_cast<int32_t>(s_.code.size());
      if (!ov_asm::Decode(s_.code.data(), words, pc, ins, kCommandOpcodes) || ins.info == nullptr)
        return Fail(pc, "unknown command opcode " +
                            std::to_string(
                                pc >= 0 && pc < words ? s_.code[static_cast<std::size_t>(pc)] : 0));
      // A core opcode here means the core could not carry out its own instruction, so it must not
      // reach Perform, which takes commands.
      if (ovm::FindOpcode(ins.info->code) != nullptr)
        return Fail(pc, std::string(ins.info->name) + " could not go on: " + WhyCoreStopped(ins));
      Call call(s_, ins);
      switch (Perform(call, ins.info->code)) {
        case Step::kNext:
          break;
        case Step::kStop:
          return Finish();
        case Step::kFail:
          return Fail(pc, s_.error);
        case Step::kFrame:
          if (!Present()) return Fail(pc, s_.error);
          frameCycles = 0;
          // Tested before the window messages, so a run that has reached its limit ends with
          // status 0 whether or not a close is waiting.
          if (frameLimit_ > 0 && s_.frames >= frameLimit_) return 0;
          if (Pump(true)) return Closed();
          break;
      }
      // Reached after kNext and kFrame alike; without it the same command would be handed back
      // again.
      pc += ins.length;
    }
  }

 private:
  int Fail(int32_t pc, const std::string& why) {
    Report(s_.options, "position " + std::to_string(pc) + ": " + why);
    return 1;
  }

  // Ending without a frame is still status 0; the message only explains the absent PNG.
  int Finish() {
    if (s_.frames == 0 && headless_)
      Report(s_.options, "the program ended without presenting a frame; no PNG was written");
    return 0;
  }

  int Closed() {
    std::fprintf(stderr, "ov_host: the window was closed\n");
    return 0;
  }

  // Frame n takes point n of the path, so this runs again each time the frame count changes. With
  // no path the mouse is left to the front end.
  void FollowPath() {
    if (path_.empty()) return;
    const MousePoint& p = path_.At(s_.frames);
    s_.mouse->SetTarget(p.x, p.y);
    s_.mouse->SetButtons(p.buttons);
  }

  // Window messages, after a slice or at a present; true when a close
  // request has been left waiting through a whole frame, or through
  // kCloseSlices slices.
  bool Pump(bool atPresent) {
    WindowRecord* window = rt_.Window();
    // Requests add up in the window record until they are taken from it. A given path stops the
    // front end from feeding real mouse input as well.
    window->closeRequests += s_.front->Pump(*s_.mouse, path_.empty());
    if (window->closeRequests <= 0) {
      framesWaiting_ = slicesWaiting_ = 0;
      return false;
    }
    // With a request left waiting, the first present makes framesWaiting_ 1 and the run goes on;
    // the second makes it 2 and ends it. Without presents, slice 1001 is the one that ends it.
    ++(atPresent ? framesWaiting_ : slicesWaiting_);
    return framesWaiting_ > 1 || slicesWaiting_ > kCloseSlices;
  }

  bool Present() {
    const ScreenRecord* screen = rt_.Screen();
    int32_t pitch = 0;
    const void* pixels = s_.lib.OVMD_Pixels(screen->backSurface, &pitch);
    Frame frame;
    if (!FrameFromPixels(pixels, pitch, s_.options.format, screen->size.width, screen->size.height,
                         frame)) {
      s_.error = "present: the screen's pixels cannot be read";
      return false;
    }
    // The index is the count before this frame, so the first is 0; a failed present does not
    // advance it.
    if (!s_.front->Present(frame, s_.frames, s_.error)) return false;
    ++s_.frames;
    FollowPath();
    return true;
  }

  Session& s_;
  Runtime& rt_;
  bool headless_;
  int64_t frameLimit_ = 0;
  MousePath path_;
  int32_t framesWaiting_ = 0;
  int32_t slicesWaiting_ = 0;
};

}  // namespace

int RunHost(const Options& given) {
  Options options = given;
  std::string error;
  std::vector<int32_t> code;
  if (!LoadProgram(options, code, error)) {
    Report(options, error);
    return 1;
  }
  // The listing needs only the assembled words, so it is printed before any library is looked for.
  if (options.listing) {
    std::fputs(ov_asm::Disassemble(code.data(), static_cast<int32_t>(code.size()), kCommandOpcodes)
                   .c_str(),
               stdout);
    return 0;
  }
  MousePath path;
  if (!options.mousePath.empty() && !path.Parse(options.mousePath, error)) {
    Report(options, "--mouse: " + error);
    return 1;
  }

  const std::string dir = FindLibraryDir(options.libDir);
  if (dir.empty()) {
    Report(options, "cannot find libOV_VM.so next to the executable (give --lib-dir)");
    return 1;
  }
  // Declared before the front end, session and runtime, so it is destroyed after them and the
  // library functions stay callable during their clean-up.
  Imports lib;
  if (!lib.Load(dir, error)) {
    Report(options, error);
    return 1;
  }

  std::unique_ptr<Frontend> front;
  bool headless = options.display == Display::kHeadless;
  if (!headless) {
    front = MakeWindowedFrontend(options, error);
    if (!front) {
      // Only an explicit request for a window makes a missing one fatal; otherwise the run falls
      // back to headless.
      if (options.display == Display::kWindowed) {
        Report(options, error);
        return 1;
      }
      std::fprintf(stderr, "ov_host: %s; running headless\n", error.c_str());
      headless = true;
    }
  }
  if (headless) {
    front = MakeHeadlessFrontend(lib, options, error);
    if (!front) {
      Report(options, error);
      return 1;
    }
  }
  // A negative value means none was chosen: 16 when headless, 0 with a window. It waits until here
  // because the fallback above can still change headless.
  if (options.fixedMs < 0) options.fixedMs = headless ? 16 : 0;

  Session session(lib, options);
  session.front = front.get();
  session.code = std::move(code);
  session.programDir = fs::path(options.program).parent_path().string();
  Runtime runtime(lib, session);
  if (!runtime.Start(error)) {
    Report(options, error);
    return 1;
  }
  return Loop(session, runtime, headless, std::move(path)).Run();
}

}  // namespace ov_host
