// The test assembler and the disassembler: syntax, errors, and listings
// that assemble back to the same words.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/asm/asm.h"

namespace {

TEST(Assembler, EncodesOperandsInStreamOrder) {
  // The instructions start at words 0, 4, 10 and 16, and the list at 21. So @fn+2 is 10 + 2 = 12,
  // and the last @list is 21. The prefixes i, f and h turn into their tags, while a numeric prefix
  // such as 1234 is stored as it stands. A .list begins with its count.
  const ov_asm::Assembly a = ov_asm::Assemble(
      "start: OP_ADD_INT 0 1 2   # comment\n"
      "       OP_NEXT i:3 f:4 @start\n"
      "fn:    OP_CALL 1 1 h:5 @fn+2\n"
      "       OP_CALL_RETURN 1234:6 i:7\n"
      "list:  .list i:1 f:2\n"
      "       .word -1 0x10 @list\n");
  ASSERT_TRUE(a.ok()) << a.error;
  const std::vector<int32_t> want = {OP_ADD_INT,
                                     0,
                                     1,
                                     2,  // 0
                                     OP_NEXT,
                                     VM_TAG_INT,
                                     3,
                                     VM_TAG_FLOAT,
                                     4,
                                     0,  // 4
                                     OP_CALL,
                                     1,
                                     1,
                                     VM_TAG_OPAQUE,
                                     5,
                                     12,  // 10
                                     OP_CALL_RETURN,
                                     1234,
                                     6,
                                     VM_TAG_INT,
                                     7,  // 16
                                     2,
                                     VM_TAG_INT,
                                     1,
                                     VM_TAG_FLOAT,
                                     2,  // 21
                                     -1,
                                     16,
                                     21};
  EXPECT_EQ(a.words, want);
  EXPECT_EQ(a.Label("fn"), 10);
  EXPECT_EQ(a.Label("list"), 21);
  // An unknown name gives -1, which cannot be mistaken for a position.
  EXPECT_EQ(a.Label("nowhere"), -1);
}

TEST(Assembler, ReportsErrorsWithTheLine) {
  // Each expected text is only a part of the message, so wording around it may change. The blank
  // first line in one row checks that empty lines count toward the line number. A negative list
  // count is read as no items, which makes the i:1 after it one operand too many.
  const struct {
    const char* text;
    const char* says;
  } rows[] = {
      {"OP_NOPE 1", "line 1: unknown opcode"},
      {"OP_GOTO @missing", "unknown label 'missing'"},
      {"\nOP_ADD_INT 1 2", "line 2: missing number"},
      {"OP_INC i:1 i:2", "too many operands"},
      {"OP_INC x:1", "not a variable"},
      {"OP_POP_LIST 2 i:1", "missing variable"},
      {"OP_POP_LIST -1 i:1", "too many operands"},
      {"a: OP_RETURN\na: OP_RETURN", "line 2: label 'a' defined twice"},
      {"OP_ADD_INT 1 2 zz", "not a number"},
      {"OP_GOTO @a+x\na: OP_RETURN", "bad offset"},
  };
  for (const auto& r : rows) {
    const ov_asm::Assembly a = ov_asm::Assemble(r.text);
    EXPECT_FALSE(a.ok()) << r.text;
    EXPECT_NE(a.error.find(r.says), std::string::npos) << r.text << " -> " << a.error;
    // A failed assembly returns no words at all, not those produced before the bad line.
    EXPECT_TRUE(a.words.empty());
  }
}

// A host's own commands, passed in as extra opcodes, with text operands that
// may hold spaces, '#' and escapes; the listing shows them back as written.
TEST(Assembler, TakesExtraOpcodesWithTextOperands) {
  // In the shape strings "sv" is a text followed by a variable, and "n*v" a count followed by that
  // many variables.
  static constexpr ovm::OpcodeInfo kExtra[] = {{"say", 3000, "sv", false},
                                               {"show", 3001, "n*v", false}};
  // The first text contains a '#', which must not start a comment inside quotes, while the one
  // after i:4 must.
  const ov_asm::Assembly a = ov_asm::Assemble(
      "go: say \"a # \\\"b\\\"\\n\" i:4   # comment\n"
      "    say \"\" f:1\n"
      "    show 2 i:1 f:2\n"
      "    OP_GOTO @go\n",
      kExtra);
  ASSERT_TRUE(a.ok()) << a.error;
  // 'a # "b"\n' is 8 bytes: two text words, low byte first.
  const std::vector<int32_t> want = {3000,       8, 0x20232061,   0x0A226222, VM_TAG_INT, 4,
                                     3000,       0, VM_TAG_FLOAT, 1,          3001,       2,
                                     VM_TAG_INT, 1, VM_TAG_FLOAT, 2,          OP_GOTO,    0};
  // A text is stored as its byte count and then its bytes packed four to a word. The empty text is
  // just the count 0, with no words after it.
  EXPECT_EQ(a.words, want);

  ov_asm::Instruction ins;
  ASSERT_TRUE(ov_asm::Decode(a.words.data(), int32_t(a.words.size()), 0, ins, kExtra));
  // Opcode, byte count, two text words, tag and index make 6 words, yet they form only two
  // operands, since the text counts as one.
  ASSERT_EQ(ins.length, 6);
  ASSERT_EQ(ins.operands.size(), 2u);
  EXPECT_EQ(ov_asm::Text(a.words.data(), ins.operands[0]), "a # \"b\"\n");
  // The listing has to put the escapes back, or the quotes and the line break in the text could
  // not be assembled again.
  const std::string listing = ov_asm::Disassemble(a.words.data(), int32_t(a.words.size()), kExtra);
  EXPECT_NE(listing.find("say \"a # \\\"b\\\"\\n\" i:4"), std::string::npos) << listing;
  EXPECT_NE(listing.find("say \"\" f:1"), std::string::npos) << listing;
  // Without the extra list the same words are data.
  ASSERT_TRUE(ov_asm::Decode(a.words.data(), int32_t(a.words.size()), 0, ins));
  // Decode still succeeds here: an unknown word is a valid one-word item, marked by a null info.
  EXPECT_EQ(ins.info, nullptr);
  // A count word beyond the limit, or running past the end, is no text.
  const int32_t bad[] = {3000, ov_asm::kMaxTextBytes + 1, 0, VM_TAG_INT, 0};
  EXPECT_FALSE(ov_asm::Decode(bad, 5, 0, ins, kExtra));
  // Nine bytes need three text words, but only two are left.
  const int32_t cut[] = {3000, 9, 0, 0};
  EXPECT_FALSE(ov_asm::Decode(cut, 4, 0, ins, kExtra));

  const struct {
    const char* text;
    const char* says;
  } rows[] = {
      {"say i:1 i:2", "not a text"},        {"say \"open i:1", "unterminated text"},
      {"show 1 \"i:1\"", "not a variable"}, {"OP_GOTO \"x\"", "not a target"},
      {"sayy \"x\" i:1", "unknown opcode"},
  };
  for (const auto& r : rows) {
    const ov_asm::Assembly e = ov_asm::Assemble(r.text, kExtra);
    EXPECT_NE(e.error.find(r.says), std::string::npos) << r.text << " -> " << e.error;
  }
  // One byte over the limit, so the assembler refuses exactly what Decode refuses above.
  const std::string longText = "say \"" + std::string(ov_asm::kMaxTextBytes + 1, 'x') + "\" i:0";
  EXPECT_NE(ov_asm::Assemble(longText, kExtra).error.find("longer than"), std::string::npos);
}

// Every opcode of the list, assembled, listed and assembled again from the
// listing, gives the same words.
TEST(Disassembler, ListingAssemblesBackToTheSameWords) {
  // Builds one line per opcode from its shape string, so an opcode added to the list is covered
  // without a change here unless it brings a new shape letter.
  std::string text;
  for (const ovm::OpcodeInfo& op : ovm::kOpcodes) {
    text += op.name;
    const std::string shape = op.operands;
    for (std::size_t k = 0; k < shape.size(); ++k) {
      switch (shape[k]) {
        case 'v':
          text += " f:9";
          break;
        case 'i':
        case 'c':
          text += " 3";
          break;
        case 'n':
          // Must match the two operands written for the repeated part below, or the assembler
          // would report too many or too few.
          text += " 2";
          break;
        case 't':
        case 'l':
          text += " @here";
          break;
        case '*':
        case '?':
          // The mark stands before the letter it applies to, so ++k takes that letter too and the
          // loop does not write it a second time.
          text += shape[++k] == 'v' ? " i:1 1071:2" : " 7 8";
          break;
      }
    }
    text += "\n";
  }
  // The label comes last, so each @here refers forward. The two words after it are no opcodes and
  // must come back as data.
  text += "here: .word 5000 -2\n";
  const ov_asm::Assembly a = ov_asm::Assemble(text);
  ASSERT_TRUE(a.ok()) << a.error;
  const std::string listing = ov_asm::Disassemble(a.words.data(), int32_t(a.words.size()));

  std::string again;
  std::istringstream lines(listing);
  int instructions = 0;
  for (std::string line; std::getline(lines, line); ++instructions) {
    std::istringstream fields(line);
    int32_t pos = -1;
    // Each listing line starts with its position, which is not part of the syntax and has to be
    // taken off before assembling again.
    fields >> pos;
    EXPECT_GE(pos, 0) << line;
    std::string rest;
    std::getline(fields, rest);
    again += rest + "\n";
  }
  const ov_asm::Assembly b = ov_asm::Assemble(again);
  ASSERT_TRUE(b.ok()) << b.error << "\n" << listing;
  EXPECT_EQ(b.words, a.words) << listing;
  // One line for each opcode plus one for each of the two data words.
  EXPECT_EQ(instructions, int(ovm::kOpcodeCount) + 2);
  // The tag written as 1071 comes back under its letter h, and the target is listed as a plain
  // number, which the assembler must accept in place of a label.
  EXPECT_NE(listing.find("OP_CALL 2 3 i:1 h:2 " + std::to_string(a.Label("here"))),
            std::string::npos)
      << listing;
}

TEST(Disassembler, TruncatedInstructionsAreShownAsData) {
  // OP_NEXT takes five words after the opcode, two variables and a target, but only two are
  // present.
  const int32_t words[] = {OP_ADD_INT, 1, 2, 3, OP_NEXT, VM_TAG_INT, 1};
  const std::string listing = ov_asm::Disassemble(words, 7);
  // Everything left of the cut instruction goes into a single .word line.
  EXPECT_EQ(listing, "     0  OP_ADD_INT 1 2 3\n     4  .word 1053 1069 1\n");
  ov_asm::Instruction ins;
  EXPECT_FALSE(ov_asm::Decode(words, 7, 4, ins));
  // Position 7 is the end of the words, where there is nothing to decode.
  EXPECT_FALSE(ov_asm::Decode(words, 7, 7, ins));
  ASSERT_TRUE(ov_asm::Decode(words, 7, 1, ins));  // not an opcode: one data word
  EXPECT_EQ(ins.info, nullptr);
  EXPECT_EQ(ins.length, 1);
}

}  // namespace
