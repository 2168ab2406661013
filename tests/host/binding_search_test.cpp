// Where libOV_VM.so finds the rasteriser: beside itself in the build tree
// whatever the working folder, by its SONAME beside itself, nowhere when it
// stands alone, and a rasteriser missing names leaves exactly their
// commands inert. Each case runs the probe host (which links neither
// library) with no library path in its environment.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// What the probe printed, by key; "exit" holds its exit status.
using Report = std::map<std::string, std::string>;

Report RunProbe(const std::vector<std::string>& args, const fs::path& folder) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (chdir(folder.c_str()) != 0) _exit(120);
    unsetenv("LD_LIBRARY_PATH");
    std::vector<char*> argv;
    std::string probe = ORVANE_TEST_PROBE;
    argv.push_back(probe.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
  }
  close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Report report;
  report["exit"] = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal";
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return report;
}

fs::path Built(const char* file) { return fs::canonical(fs::path(ov_test::LibraryDir()) / file); }

// A scratch folder holding copies of files under the names given.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "ov_binding_XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  fs::path Put(const fs::path& file, const char* name) const {
    fs::copy_file(file, path_ / name, fs::copy_options::overwrite_existing);
    return path_ / name;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

constexpr const char* kGreen = "0000FF00";
constexpr const char* kBlue = "000000FF";
constexpr const char* kStubMark = "005EB0A7";

TEST(BindingSearch, TheBuildTreeBindsFromAnyFolder) {
  Scratch elsewhere;
  ASSERT_FALSE(elsewhere.path().empty());
  for (const fs::path& folder : {elsewhere.path(), fs::path("/")}) {
    const Report r =
        RunProbe({Built("libOV_VM.so").string(), Built("libOV_RAST.so").string()}, folder);
    EXPECT_EQ(r.at("exit"), "0") << folder;
    EXPECT_EQ(r.count("open") ? r.at("open") : "", "1") << folder;
    EXPECT_EQ(r.count("box") ? r.at("box") : "", kGreen) << folder;
    EXPECT_EQ(r.count("dot") ? r.at("dot") : "", kBlue) << folder;
    EXPECT_EQ(r.count("copy") ? r.at("copy") : "", kGreen) << folder;
  }
}

// The host's RAST_SetInkAlpha reaches the instance OV_VM draws through: a
// white box in the alpha ink at alpha 128 on black is mid grey.
TEST(BindingSearch, TheHostAndOVVMShareOneRasteriser) {
  const Report r = RunProbe({Built("libOV_VM.so").string(), Built("libOV_RAST.so").string()}, "/");
  ASSERT_EQ(r.at("exit"), "0");
  ASSERT_EQ(r.count("alpha"), 1u);
  const uint32_t pixel = static_cast<uint32_t>(std::stoul(r.at("alpha"), nullptr, 16));
  for (const int shift : {0, 8, 16}) {
    const uint32_t channel = (pixel >> shift) & 0xFF;
    EXPECT_GE(channel, 0x78u) << r.at("alpha");
    EXPECT_LE(channel, 0x88u) << r.at("alpha");
  }
}

TEST(BindingSearch, TheSonameBesideTheLibraryIsFound) {
  Scratch folder;
  const fs::path vm = folder.Put(Built("libOV_VM.so"), "libOV_VM.so");
  folder.Put(Built("libOV_RAST.so"), "libOV_RAST.so.0");
  const Report r = RunProbe({vm.string()}, "/");
  EXPECT_EQ(r.at("exit"), "0");
  EXPECT_EQ(r.count("open") ? r.at("open") : "", "1");
  EXPECT_EQ(r.count("box") ? r.at("box") : "", kGreen);
}

TEST(BindingSearch, ALibraryStandingAloneBindsNothingAndDrawsNothing) {
  Scratch folder;
  const fs::path vm = folder.Put(Built("libOV_VM.so"), "libOV_VM.so");
  const Report r = RunProbe({vm.string()}, folder.path());
  EXPECT_EQ(r.at("exit"), "0");
  EXPECT_EQ(r.count("open") ? r.at("open") : "", "0");
  EXPECT_EQ(r.count("images") ? r.at("images") : "", "1");
  EXPECT_EQ(r.count("box") ? r.at("box") : "", "00000000");
  EXPECT_EQ(r.count("dot") ? r.at("dot") : "", "00000000");
  EXPECT_EQ(r.count("copy") ? r.at("copy") : "", "00000000");
  EXPECT_EQ(r.count("done") ? r.at("done") : "", "1");
}

// The stub exports the destination, viewport, source and box only: the box
// runs through it, the dot (RAST_FastDot) and the copy (RAST_Blit) do not.
TEST(BindingSearch, MissingNamesLeaveExactlyTheirCommandsInert) {
  Scratch folder;
  const fs::path vm = folder.Put(Built("libOV_VM.so"), "libOV_VM.so");
  folder.Put(ORVANE_TEST_STUB_RAST, "libOV_RAST.so");
  const Report r = RunProbe({vm.string()}, "/");
  EXPECT_EQ(r.at("exit"), "0");
  EXPECT_EQ(r.count("open") ? r.at("open") : "", "1");
  EXPECT_EQ(r.count("box") ? r.at("box") : "", kStubMark);
  EXPECT_EQ(r.count("dot") ? r.at("dot") : "", "00000000");
  EXPECT_EQ(r.count("copy") ? r.at("copy") : "", "00000000");
  EXPECT_EQ(r.count("done") ? r.at("done") : "", "1");
}

}  // namespace
