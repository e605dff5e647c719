// Reading a preview host's window handle from its text.
#include "TestSupport.h"
#include "platform/framework/Errors.h"

namespace {

struct Valid {
  const char* text;
  int value;
};

TEST(StrToIntTest, ReadsSignedDecimalAndHexadecimalText) {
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
  SetCommandLine(std::vector<std::string>{});
}

}  // namespace
