// ov_disasm: code words in, readable listing out.
//
//   ov_disasm [FILE]            whitespace-separated integers (decimal or 0x hex)
//   ov_disasm --binary FILE     little-endian 32-bit words
//   ov_disasm --asm FILE        assembler source (assembled, then listed)
//
// Without FILE (or with "-") the input is read from standard input.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/asm/asm.h"

namespace {

// The 2 becomes the exit status, also for -h and --help; input that cannot be opened, parsed or
// assembled ends with 1.
int Usage() {
  std::fprintf(stderr, "usage: ov_disasm [--binary | --asm] [FILE]\n");
  return 2;
}

bool ReadAll(const std::string& path, std::string& out) {
  if (path == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  // Binary mode keeps the bytes as stored, which the 32-bit words of --binary depend on.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Stops at the first token that is not a number, leaving the earlier words in place; empty input
// gives no words and succeeds.
bool TextWords(const std::string& data, std::vector<int32_t>& words) {
  std::istringstream in(data);
  for (std::string t; in >> t;) {
    int32_t w = 0;
    if (!ov_asm::ParseNumber(t, w)) {
      std::fprintf(stderr, "ov_disasm: not a word: '%s'\n", t.c_str());
      return false;
    }
    words.push_back(w);
  }
  return true;
}

void BinaryWords(const std::string& data, std::vector<int32_t>& words) {
  // Only whole words are taken: 10 bytes give two words and the last 2 bytes are dropped.
  for (std::size_t i = 0; i + 4 <= data.size(); i += 4) {
    const auto b = [&](std::size_t k) {
      // Through uint8_t first, as char may be signed: 0x80 would otherwise widen to 0xFFFFFF80 and
      // overwrite the higher bytes in the OR.
      return static_cast<uint32_t>(static_cast<uint8_t>(data[i + k]));
    };
    // Bytes 2D 04 00 00 give 0x2D | 0x04 << 8 = 1069.
    words.push_back(static_cast<int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24));
  }
}

}  // namespace

int main(int argc, char** argv) {
  enum { kText, kBinary, kAsm } mode = kText;
  std::string path = "-";
  // The last mode and the last path win; an argument that matches no option is taken as the path.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--binary")
      mode = kBinary;
    else if (a == "--asm")
      mode = kAsm;
    else if (a == "-h" || a == "--help")
      return Usage();
    else
      path = a;
  }
  std::string data;
  if (!ReadAll(path, data)) {
    std::fprintf(stderr, "ov_disasm: cannot read %s\n", path.c_str());
    return 1;
  }
  std::vector<int32_t> words;
  if (mode == kBinary) {
    BinaryWords(data, words);
  } else if (mode == kAsm) {
    ov_asm::Assembly a = ov_asm::Assemble(data);
    if (!a.ok()) {
      std::fprintf(stderr, "ov_disasm: %s\n", a.error.c_str());
      return 1;
    }
    words = std::move(a.words);
  } else if (!TextWords(data, words)) {
    // TextWords has already printed the reason.
    return 1;
  }
  // The temporary listing lives until fputs returns, so its c_str() stays valid.
  std::fputs(ov_asm::Disassemble(words.data(), static_cast<int32_t>(words.size())).c_str(), stdout);
  return 0;
}
