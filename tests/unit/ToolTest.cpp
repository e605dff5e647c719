// The render tool from the outside, and what the saver's executable carries.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Result {
  int status;
  std::string out;
};

// Runs a shell command; stdout is captured, stderr joins it when asked.
Result RunCommand(const std::string& command) {
  Result result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

const std::string kTool = ZORVANE_RENDER_BINARY;

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(RenderToolTest, ASeededTraceHasTenLinesAFrameAndRepeatsItself) {
  const Result first = RunCommand(kTool + " --seed 1 --frames 100 --trace");
  const Result second = RunCommand(kTool + " --seed 1 --frames 100 --trace");
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1010);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out.rfind("100 9 ", std::string::npos) != std::string::npos, true);
  EXPECT_NE(RunCommand(kTool + " --seed 2 --trace").out,
            RunCommand(kTool + " --seed 1 --trace").out);
}

TEST(RenderToolTest, LoadsATableAndMovesIt) {
  std::string table;
  for (int k = 0; k < 10; ++k)
    table += std::to_string(20 + 70 * k) + " 100 3 -2 " + std::to_string(k % 3) + "\n";
  const std::string path = WriteTemp("balls.txt", table);
  const Result r = RunCommand(kTool + " --balls " + path + " --frames 1 --trace");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("0 0 20 100 3 -2 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("1 0 23 98 3 -2 0\n"), std::string::npos);
}

TEST(RenderToolTest, RejectsABadTableWithOneLineAndStatusTwo) {
  std::string good;
  for (int k = 0; k < 10; ++k) good += "100 100 1 1 0\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"nine lines", good.substr(0, good.size() - 14)},
      {"eleven lines", good + "100 100 1 1 0\n"},
      {"not an integer", "1.5 100 1 1 0\n" + good.substr(14)},
      {"colour 3", "100 100 1 1 3\n" + good.substr(14)},
      {"velocity 10", "100 100 10 1 0\n" + good.substr(14)},
      {"four fields", "100 100 1 1\n" + good.substr(14)},
  };
  for (const Case& c : cases) {
    const std::string path = WriteTemp("bad.txt", c.text);
    const Result r = RunCommand(kTool + " --balls " + path + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
  }
  const Result missing = RunCommand(kTool + " --balls /nonexistent/balls.txt 2>&1");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("cannot read"), std::string::npos);
}

TEST(RenderToolTest, BadUsageShowsTheUsageWithStatusTwo) {
  for (const char* args :
       {"--frames", "--frames -1", "--frames x", "--seed abc", "--bogus", "extra"}) {
    const Result r = RunCommand(kTool + " " + args + " 2>&1");
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.out.find("usage: zorvane-render"), std::string::npos) << args;
  }
}

TEST(RenderToolTest, WritesThePictureAsAPng) {
  const std::string path = ::testing::TempDir() + "frame.png";
  std::remove(path.c_str());
  ASSERT_EQ(RunCommand(kTool + " --seed 3 --frames 5 --png " + path).status, 0);
  std::ifstream png(path, std::ios::binary);
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

TEST(ExecutableTest, CarriesItsDescriptionIn8BitAndUtf16Text) {
  std::ifstream file(ZORVANE_BINARY, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string text = "VEVEVEZ <Zorvane Screensaver>";
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  EXPECT_NE(image.find(text + '\0'), std::string::npos);
  EXPECT_NE(image.find(wide + std::string(2, '\0')), std::string::npos);
  // In a section of its own.
  const Result sections = RunCommand("objdump -h " ZORVANE_BINARY);
  EXPECT_NE(sections.out.find(".zorvane.description"), std::string::npos);
}

}  // namespace
