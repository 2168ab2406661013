// The assembler: statements to code words in one pass, with label fix-ups
// resolved at the end. Operand shapes come from the core opcode list.
#include "tools/asm/asm.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ov_asm {
namespace {

// Turns source text into code words line by line. Run hands each line to Line, which tokenizes it
// and lets Operands walk the opcode's shape string; the operand methods take tokens through next_
// and append to out_.words. A label operand leaves a 0 word and one of these records, because its
// label may be defined further down; Run patches those words after the last line. The first
// failure, kept in out_.error, stops the work.
struct Fixup {
  std::size_t word;
  std::string label;
  int32_t addend;
  int line;
};

bool IsLabelName(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

class Assembler {
 public:
  explicit Assembler(ExtraOpcodes extra) : extra_(extra) {}

  Assembly Run(std::string_view text) {
    std::size_t start = 0;
    // With <= rather than <, text ending in a newline gets one last empty line, which emits
    // nothing; start then passes size() and the loop ends.
    while (start <= text.size() && out_.ok()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      Line(text.substr(start, end - start));
      start = end + 1;
    }
    for (const Fixup& f : fixups_) {
      if (!out_.ok()) break;
      auto it = out_.labels.find(f.label);
      if (it == out_.labels.end()) {
        // Fail reports line_, which by now is the last line read, so it is set back to the line
        // holding the reference.
        line_ = f.line;
        Fail("unknown label '" + f.label + "'");
        break;
      }
      // With label list at position 10, @list+2 stores 12.
      out_.words[f.word] = it->second + f.addend;
    }
    // A failed run returns no words, so methods may emit a filler value after Fail without it
    // reaching the caller.
    if (!out_.ok()) out_.words.clear();
    // Moves the result out of the object, so an Assembler serves one Run.
    return std::move(out_);
  }

 private:
  void Fail(const std::string& why) {
    // Later failures are dropped, so the message names the first cause.
    if (out_.ok()) out_.error = "line " + std::to_string(line_) + ": " + why;
  }
  int32_t Here() const { return static_cast<int32_t>(out_.words.size()); }
  void Emit(int32_t w) { out_.words.push_back(w); }

  // Takes labels first, then one directive or opcode with its operands. Labels alone on a line are
  // legal and name the position of the next word emitted.
  void Line(std::string_view line) {
    tokens_.clear();
    next_ = 0;
    if (!Tokenize(line)) return;
    // Leading labels.
    while (next_ < tokens_.size() && tokens_[next_].size() > 1 && tokens_[next_].back() == ':' &&
           IsLabelName(std::string_view(tokens_[next_]).substr(0, tokens_[next_].size() - 1))) {
      std::string name = tokens_[next_].substr(0, tokens_[next_].size() - 1);
      if (out_.labels.count(name)) return Fail("label '" + name + "' defined twice");
      out_.labels.emplace(std::move(name), Here());
      ++next_;
    }
    if (next_ >= tokens_.size()) return;
    const std::string head = tokens_[next_++];
    if (head == ".word") {
      while (out_.ok() && More()) Target();
    } else if (head == ".list") {
      // The count is known only after the operands are read. The index is kept, not a pointer,
      // since Emit may reallocate the vector. For .list i:0 f:1 the word becomes 2, followed by
      // two tag and index pairs.
      const std::size_t countWord = out_.words.size();
      Emit(0);
      int32_t n = 0;
      while (out_.ok() && More()) {
        Variable();
        ++n;
      }
      out_.words[countWord] = n;
    } else if (const ovm::OpcodeInfo* info = FindName(head)) {
      Emit(info->code);
      Operands(info->operands);
    } else {
      return Fail("unknown opcode '" + head + "'");
    }
    if (out_.ok() && More()) Fail("too many operands: '" + tokens_[next_] + "'");
  }

  // Splits a line into tokens; '#' outside a text starts a comment. A text
  // token is kept as '"' followed by its bytes with the escapes resolved, so
  // no other operand kind can take it.
  bool Tokenize(std::string_view line) {
    std::size_t k = 0;
    while (k < line.size()) {
      const char c = line[k];
      if (c == '#') break;
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++k;
        continue;
      }
      std::string t;
      if (c == '"') {
        t += '"';
        for (++k;; ++k) {
          if (k >= line.size()) {
            Fail("unterminated text");
            return false;
          }
          if (line[k] == '"') break;
          if (line[k] == '\\' && k + 1 < line.size()) {
            const char e = line[++k];
            // Only \n is translated; any other escaped character stands for itself, so \" adds a
            // quote without ending the text.
            t += e == 'n' ? '\n' : e;
          } else {
            t += line[k];
          }
        }
        ++k;
      } else {
        // Takes at least one character, so no token is empty and later code may look at its first
        // character.
        while (k < line.size() && line[k] != '#' &&
               !std::isspace(static_cast<unsigned char>(line[k])))
          t += line[k++];
      }
      tokens_.push_back(std::move(t));
    }
    return true;
  }

  // Core names are looked up first, so an extra opcode with the same name is not reached.
  const ovm::OpcodeInfo* FindName(std::string_view name) const {
    if (const ovm::OpcodeInfo* info = ovm::FindOpcode(name)) return info;
    for (const ovm::OpcodeInfo& o : extra_)
      if (name == o.name) return &o;
    return nullptr;
  }

  bool More() const { return next_ < tokens_.size(); }

  // On null the failure is already recorded, so callers just return.
  const std::string* Take(const char* what) {
    if (!More()) {
      Fail(std::string("missing ") + what);
      return nullptr;
    }
    return &tokens_[next_++];
  }

  int32_t Number() {
    const std::string* t = Take("number");
    int32_t v = 0;
    if (t && !ParseNumber(*t, v)) Fail("not a number: '" + *t + "'");
    return v;
  }

  // i:N, f:N, h:N or <tag>:N
  void Variable() {
    const std::string* t = Take("variable");
    if (!t) return;
    const std::size_t colon = t->find(':');
    int32_t tag = 0, index = 0;
    // Without a colon the prefix is the whole token, but good is already false and the token is
    // refused.
    const std::string_view prefix = std::string_view(*t).substr(0, colon);
    bool good = colon != std::string::npos && ParseNumber(t->substr(colon + 1), index);
    if (prefix == "i")
      tag = VM_TAG_INT;
    else if (prefix == "f")
      tag = VM_TAG_FLOAT;
    else if (prefix == "h")
      tag = VM_TAG_OPAQUE;
    else
      good = good && ParseNumber(prefix, tag);
    if (!good) return Fail("not a variable: '" + *t + "'");
    Emit(tag);
    Emit(index);
  }

  // @label, @label+k, @label-k or a number
  void Target() {
    const std::string* t = Take("target");
    if (!t) return;
    if ((*t)[0] != '@') {
      int32_t v = 0;
      if (!ParseNumber(*t, v)) return Fail("not a target: '" + *t + "'");
      return Emit(v);
    }
    std::string name = t->substr(1);
    int32_t addend = 0;
    // Label names can't contain + or -, so the first sign starts the offset and stays with it:
    // @list-2 gives list and -2.
    const std::size_t sign = name.find_first_of("+-");
    if (sign != std::string::npos) {
      if (!ParseNumber(name.substr(sign), addend)) return Fail("bad offset in '" + *t + "'");
      name.resize(sign);
    }
    if (!IsLabelName(name)) return Fail("not a label: '" + *t + "'");
    // Must come before Emit, while size() is still the index of the placeholder word.
    fixups_.push_back({out_.words.size(), name, addend, line_});
    Emit(0);
  }

  // "..." as its byte count, then the bytes four to a word, low byte first.
  void Text() {
    const std::string* t = Take("text");
    if (!t) return;
    if (t->empty() || (*t)[0] != '"') return Fail("not a text: '" + *t + "'");
    const std::string_view bytes = std::string_view(*t).substr(1);
    if (bytes.size() > static_cast<std::size_t>(kMaxTextBytes))
      return Fail("text longer than " + std::to_string(kMaxTextBytes) + " bytes");
    Emit(static_cast<int32_t>(bytes.size()));
    // "hello" becomes 5, 0x6C6C6568, 0x6F: unused high bytes of the last word stay 0, and an empty
    // text is just its count.
    for (std::size_t k = 0; k < bytes.size(); k += 4) {
      uint32_t w = 0;
      for (std::size_t b = 0; b < 4 && k + b < bytes.size(); ++b)
        w |= uint32_t{static_cast<unsigned char>(bytes[k + b])} << (8 * b);
      Emit(static_cast<int32_t>(w));
    }
  }

  void One(char kind, int32_t& repeat) {
    switch (kind) {
      case 'v':
        return Variable();
      case 'i':
      case 'c':
        Emit(Number());
        return;
      case 'n': {
        const int32_t n = Number();
        // A negative count is emitted as written but repeats nothing.
        repeat = n > 0 ? n : 0;
        Emit(n);
        return;
      }
      case 't':
      case 'l':
        return Target();
      case 's':
        return Text();
      default:
        Fail(std::string("bad operand shape '") + kind + "'");
    }
  }

  // '*' repeats the next kind as often as the last 'n' said, '?' repeats it to the end of the
  // line. With shape n*v, the operands 2 i:0 f:1 give five words. A '*' or '?' ending the shape
  // falls through to One, which rejects it.
  void Operands(const char* shape) {
    int32_t repeat = 0;
    for (const char* s = shape; *s && out_.ok(); ++s) {
      if (*s == '*' && s[1]) {
        ++s;
        for (int32_t k = 0; k < repeat && out_.ok(); ++k) One(*s, repeat);
      } else if (*s == '?' && s[1]) {
        ++s;
        while (More() && out_.ok()) One(*s, repeat);
      } else {
        One(*s, repeat);
      }
    }
  }

  // A view, not a copy: the caller's list must outlive the run.
  ExtraOpcodes extra_;
  Assembly out_;
  std::vector<Fixup> fixups_;
  std::vector<std::string> tokens_;
  std::size_t next_ = 0;
  int line_ = 0;
};

}  // namespace

// Writes out only on success.
bool ParseNumber(std::string_view token, int32_t& out) {
  if (token.empty()) return false;
  const std::string text(token);
  char* end = nullptr;
  // strtoll sets errno on overflow but doesn't clear it, so an old value would look like a
  // failure.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  // Stopping short of the end means trailing characters, as in 12x.
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
  // Values above INT32_MAX keep their bits: 0xFFFFFFFF becomes -1.
  out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

int32_t Assembly::Label(std::string_view name) const {
  auto it = labels.find(name);
  return it == labels.end() ? -1 : it->second;
}

Assembly Assemble(std::string_view text, ExtraOpcodes extra) { return Assembler(extra).Run(text); }

}  // namespace ov_asm
