// Reading a preview host's window handle from its text.
#include "TestSupport.h"
#include "platform/base/Errors.h"

namespace {

// Checks how numbers and arguments are read from start-up text. StrToInt runs over a table of
// accepted strings and one of rejected strings, where a rejection must throw EConvertError with
// the text quoted in its message. The arguments are then read back, first from an argv array
// through ParamCount and ParamStr, then from a whole command line through ArgumentsAfterProgram,
// which learns from a callback which names are the program's own.
struct Valid {
  const char* text;
  int value;
};

TEST(StrToIntTest, ReadsSignedDecimalAndHexadecimalText) {
  // Hexadecimal text may fill all 32 bits, so $FFFFFFFF comes out as -1, while decimal text must
  // fit the signed range. Leading blanks are accepted, trailing ones are not.
  for (const Valid& c :
       {Valid{"0", 0}, Valid{"12345", 12345}, Valid{"   42", 42}, Valid{"+7", 7}, Valid{"-5", -5},
        Valid{"-0", 0}, Valid{"2147483647", 2147483647}, Valid{"-2147483648", -2147483647 - 1},
        Valid{"$1F", 31}, Valid{"0x1f", 31}, Valid{"0X10", 16}, Valid{"-$10", -16},
        Valid{"$FFFFFFFF", -1}, Valid{"007", 7}}) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  }
}

TEST(StrToIntTest, RejectsAnyOtherTextNamingIt) {
  for (const char* text :
       {"", " ", "abc", "12 ", "12abc", "1.5", "2147483648", "-2147483649", "99999999999999999999",
        "$", "0x", "$100000000", "--1", "+-1", "\t1", "1e3", "0x1G"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& error) {
      EXPECT_EQ(std::string(error.what()),
                "'" + std::string(text) + "' is not a valid integer value");
    }
  }
}

TEST(CommandLineTest, CountsTheArgumentsAfterTheProgramName) {
  const char* argv[] = {"zorvane", "/p", "12"};
  SetCommandLine(3, argv);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "/p");
  EXPECT_EQ(ParamStr(2), "12");
  EXPECT_EQ(ParamStr(3), "");
  // The command line outlives this test, so it is emptied for those that follow.
  SetCommandLine(std::vector<std::string>{});
}

struct Split {
  const char* line;
  std::vector<std::string> arguments;
};

// As launchers write them, this program being C:\My Savers\zorvane.scr.
TEST(CommandLineTest, CountsTheArgumentsAfterTheProgramHoweverItIsNamed) {
  // The full path holds a blank, so in an unquoted line only this check can tell the blank inside
  // "My Savers" from the one that ends the name before /s.
  const auto ours = [](const std::string& name) {
    return name == "C:\\My Savers\\zorvane.scr" || name == "C:\\MYSAVE~1\\zorvane.scr" ||
           name == "zorvane.scr";
  };
  // In the argument rows, two backslashes before a quote give one backslash and the quote still
  // opens a quoted part. A doubled quote inside quotes gives one quote, and an unclosed quote runs
  // to the end.
  for (const Split& c : {
           Split{"\"C:\\My Savers\\zorvane.scr\" /s", {"/s"}},
           Split{"C:\\My Savers\\zorvane.scr /s", {"/s"}},
           Split{"C:\\My Savers\\zorvane.scr /p 65538", {"/p", "65538"}},
           Split{"C:\\My Savers\\zorvane.scr /c:65538", {"/c:65538"}},
           Split{"C:\\My Savers\\zorvane.scr", {}},
           Split{"C:\\My Savers\\zorvane.scr   ", {}},
           Split{"C:\\My Savers\\zorvane.scr\t/s", {"/s"}},
           Split{"C:\\MYSAVE~1\\zorvane.scr /p 12", {"/p", "12"}},
           Split{"zorvane.scr /s", {"/s"}},
           Split{"\"C:\\My Savers\\zorvane.scr\"/s", {"/s"}},
           Split{"\"C:\\My Savers\\zorvane.scr", {}},
           Split{"", {}},
           // A name that is not this program: the first blank ends it.
           Split{"C:\\Other Place\\saver.scr /s", {"Place\\saver.scr", "/s"}},
           // The arguments themselves, as the C run-time reads them.
           Split{"zorvane.scr  \"a b\"  c", {"a b", "c"}},
           Split{"zorvane.scr \"\"", {""}},
           Split{"zorvane.scr a\\\\\"b c\"", {"a\\b c"}},
           Split{"zorvane.scr a\\\"b", {"a\"b"}},
           Split{"zorvane.scr a\\b\\", {"a\\b\\"}},
           Split{"zorvane.scr \"a\"\"b\"", {"a\"b"}},
           Split{"zorvane.scr \"open", {"open"}},
       }) {
    EXPECT_EQ(ArgumentsAfterProgram(c.line, ours), c.arguments) << c.line;
  }
}

}  // namespace
