// The render tool from the outside, and what the saver's executable carries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// What a command left behind. A status of -1 means that the pipe could not be opened or the shell
// did not exit normally, so it never equals an expected exit code.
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
  // Reads to the end before pclose, so a command with much output is not stopped by a full pipe.
  // Appending by length keeps NUL bytes in the output.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

const std::string kTool = ZORVANE_RENDER_BINARY;

// The unnamed stream is closed at the end of its statement, so the text is on disk before a
// command is given the path. Reusing a name overwrites the earlier file.
std::string WriteTemp(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(RenderToolTest, ASeededTraceHasTenLinesAFrameAndRepeatsItself) {
  const Result first = RunCommand(kTool + " --seed 1 --frames 100 --trace");
  const Result second = RunCommand(kTool + " --seed 1 --frames 100 --trace");
  ASSERT_EQ(first.status, 0);
  // Frame 0 is printed as well: 101 frames of 10 balls make 1010 lines.
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1010);
  EXPECT_EQ(first.out, second.out);
  // The trace numbers frames and balls from 0, so the final line belongs to frame 100, ball 9.
  EXPECT_EQ(first.out.rfind("100 9 ", std::string::npos) != std::string::npos, true);
  EXPECT_NE(RunCommand(kTool + " --seed 2 --trace").out,
            RunCommand(kTool + " --seed 1 --trace").out);
}

TEST(RenderToolTest, LoadsATableAndMovesIt) {
  std::string table;
  for (int k = 0; k < 10; ++k)
    table += std::to_string(20 + 70 * k) + " 100 3 -2 " + std::to_string(k % 3) + "\n";
  std::string path = WriteTemp("balls.txt", table);
  const Result r = RunCommand(kTool + " --balls " + path + " --frames 1 --trace");
  ASSERT_EQ(r.status, 0) << r.out;
  // Frame 0 shows the table as loaded. One step adds the velocity, so ball 0 goes from (20, 100)
  // to (20 + 3, 100 - 2) = (23, 98) in frame 1.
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
  // A good row is 14 characters with its newline, so substr(14) drops the first row and size() -
  // 14 cuts off the last. Each case thus breaks one rule and leaves the other rows valid.
  const Case cases[] = {
      {"nine lines", good.substr(0, good.size() - 14)},
      {"eleven lines", good + "100 100 1 1 0\n"},
      {"not an integer", "1.5 100 1 1 0\n" + good.substr(14)},
      {"colour 3", "100 100 1 1 3\n" + good.substr(14)},
      {"velocity 10", "100 100 10 1 0\n" + good.substr(14)},
      {"four fields", "100 100 1 1\n" + good.substr(14)},
  };
  for (const Case& c : cases) {
    std::string path = WriteTemp("bad.txt", c.text);
    // The order of the redirections matters: stderr goes to the pipe first, then stdout alone to
    // /dev/null. The line count below therefore covers only the error text.
    const Result r = RunCommand(kTool + " --balls " + path + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
  }
  const Result missing = RunCommand(kTool + " --balls /nonexistent/balls.txt 2>&1");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("cannot read"), std::string::npos);
}

TEST(RenderToolTest, RefusesWhatIsNoSmallTextFileNamingTheCause) {
  std::string good;
  for (int k = 0; k < 10; ++k) good += "100 100 1 1 0\n";
  // The 70 KiB of padding puts the file over the limit, and the expected cause shows that size is
  // judged before the rows are parsed.
  const std::string large = WriteTemp("large.txt", good + std::string(70 * 1024, ' '));
  // The NUL is built by length because a string literal would end at it and add nothing.
  const std::string nul = WriteTemp("nul.txt", "100 100 1 1 0\n" + std::string(1, '\0') + good);
  struct Case {
    std::string path;
    const char* cause;
  };
  for (const Case& c :
       {Case{"/dev/zero", "is not a regular file"}, Case{::testing::TempDir(), "is a directory"},
        Case{large, "is larger than 64 KiB"}, Case{nul, "contains a NUL byte"}}) {
    // /dev/zero has no end, so a tool that tried to read it whole would hang. The timeout turns
    // that into status 124, which fails the check for 2.
    const Result r = RunCommand("timeout 10 " + kTool + " --balls " + c.path + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 2) << c.path;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.path << ": " << r.out;
    EXPECT_NE(r.out.find(c.cause), std::string::npos) << c.path << ": " << r.out;
  }
}

// Rows at the ends of the int range, for each colour: nothing is drawn, nothing breaks.
TEST(RenderToolTest, ExtremePositionsInATableDrawNothingAndMoveOn) {
  for (const char* position : {"-2147483648 -2147483648", "-2147483640 2147483647",
                               "2147483647 -2147483648", "2147483647 2147483647"}) {
    for (int color = 0; color < 3; ++color) {
      // Only ball 0 is extreme. A velocity of -9 is the lowest a table may hold, and from
      // -2147483648 the first step already leaves the int range.
      std::string table = std::string(position) + " -9 -9 " + std::to_string(color) + "\n";
      for (int k = 1; k < 10; ++k) table += std::to_string(70 * k) + " 300 1 1 0\n";
      std::string path = WriteTemp("extreme.txt", table);
      const Result r = RunCommand(kTool + " --balls " + path + " --frames 3 --trace 2>&1");
      EXPECT_EQ(r.status, 0) << position << " colour " << color << ": " << r.out;
    }
  }
}

TEST(RenderToolTest, BadUsageNamesTheOptionAndValueThenShowsTheUsage) {
  struct Case {
    const char* args;
    const char* says;
  };
  // 4294967296 is 2^32, one more than a 32-bit unsigned seed can hold, so it tests the range and
  // not the syntax.
  for (const Case& c :
       {Case{"--frames", "--frames needs a value"}, Case{"--frames -1", "--frames: '-1' is not"},
        Case{"--frames abc", "--frames: 'abc' is not"}, Case{"--seed abc", "--seed: 'abc' is not"},
        Case{"--seed 4294967296", "--seed: '4294967296' is not"},
        Case{"--bogus", "unknown argument '--bogus'"}, Case{"extra", "unknown argument 'extra'"}}) {
    const Result r = RunCommand(kTool + " " + c.args + " 2>&1");
    EXPECT_EQ(r.status, 2) << c.args;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the message.
    EXPECT_EQ(r.out.rfind(std::string("zorvane-render: ") + c.says, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("usage: zorvane-render"), std::string::npos) << c.args;
  }
}

TEST(RenderToolTest, AFailedWriteIsReportedAndKeepsTheOldPicture) {
  // stdout into a full device, or closed.
  for (const char* redirect : {">/dev/full", ">&-"}) {
    // stderr is tied to the pipe before stdout is redirected, so the complaint still arrives when
    // stdout is full or closed.
    const Result r = RunCommand(kTool + " --seed 1 --frames 50 --trace 2>&1 " + redirect);
    EXPECT_EQ(r.status, 1) << redirect;
    EXPECT_NE(r.out.find("cannot write to standard output"), std::string::npos) << r.out;
  }
  // A PNG larger than the file size limit: the write fails part way.
  std::string path = ::testing::TempDir() + "kept.png";
  std::ofstream(path) << "the old picture";
  // The shell ignores XFSZ and the tool inherits that, so passing the size limit makes the write
  // fail with an error instead of killing the process. Only then can the tool report it and clean
  // up.
  const Result r =
      RunCommand("ulimit -f 8; trap '' XFSZ; " + kTool + " --seed 3 --png " + path + " 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write " + path), std::string::npos) << r.out;
  std::ifstream kept(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the old picture");
  // Looks for siblings named after the target plus a dot and a suffix. With no match ls complains
  // to /dev/null and the output stays empty.
  const Result left = RunCommand("ls " + path + ".* 2>/dev/null");
  EXPECT_EQ(left.out, "") << "a temporary file was left behind";
}

TEST(RenderToolTest, WritesThePictureAsAPng) {
  std::string path = ::testing::TempDir() + "frame.png";
  // A picture left by an earlier run would otherwise satisfy the signature check even if nothing
  // was written.
  std::remove(path.c_str());
  ASSERT_EQ(RunCommand(kTool + " --seed 3 --frames 5 --png " + path).status, 0);
  std::ifstream png(path, std::ios::binary);
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

// What --png does to what its name already is. A fresh folder each case.
class PngTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir_ = ::testing::TempDir() + "png-target-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    RunCommand("rm -rf '" + dir_ + "'; mkdir -p '" + dir_ + "'");
  }
  // The write permission comes back first, since rm cannot empty the folder that one test makes
  // read-only.
  void TearDown() override { RunCommand("chmod -R u+w '" + dir_ + "'; rm -rf '" + dir_ + "'"); }
  Result Render(const std::string& target) {
    return RunCommand(kTool + " --seed 3 --png '" + target + "' 2>&1");
  }
  // Compares just the eight signature bytes. A missing or shorter file leaves NULs in the buffer
  // and so gives false.
  static bool IsPng(const std::string& path) {
    std::ifstream png(path, std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    return head == "\x89PNG\r\n\x1a\n";
  }
  std::string dir_;
};

TEST_F(PngTargetTest, ARegularFileIsReplacedKeepingItsPermissionBits) {
  std::string path = dir_ + "/frame.png";
  std::ofstream(path) << "old";
  // 0600 is narrower than what a new file usually gets, so a replacement that did not copy the
  // mode would show.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(Render(path).status, 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // st_mode also carries the file type; the mask leaves the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(IsPng(path));
  EXPECT_EQ(RunCommand("ls '" + dir_ + "'").out, "frame.png\n") << "no temporary file left";
}

TEST_F(PngTargetTest, ALinkIsFollowedAndStaysALink) {
  RunCommand("cd '" + dir_ +
             "' && mkdir real && echo old > real/frame.png && "
             "ln -s real/frame.png link.png && ln -s real/new.png dangling.png && "
             "ln -s real folder-link");
  // The first link has an existing target to overwrite, the second points at a file that the tool
  // must create.
  for (const auto& [link, file] :
       {std::pair{"link.png", "real/frame.png"}, std::pair{"dangling.png", "real/new.png"}}) {
    ASSERT_EQ(Render(dir_ + "/" + link).status, 0) << link;
    struct stat st {};
    // lstat describes the link itself, where stat would follow it and hide that it had been
    // replaced.
    ASSERT_EQ(lstat((dir_ + "/" + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    EXPECT_TRUE(IsPng(dir_ + "/" + file)) << file;
  }
  // A link to a folder is a folder.
  const Result r = Render(dir_ + "/folder-link");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("is a directory"), std::string::npos) << r.out;
}

TEST_F(PngTargetTest, AFolderIsRefused) {
  const Result r = Render(dir_);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find(dir_ + " is a directory"), std::string::npos) << r.out;
}

TEST_F(PngTargetTest, AFileWithSeveralNamesIsWrittenIntoSoEveryNameSeesIt) {
  // Both names share one inode. Renaming a new file over a.png would leave b.png with the old
  // text, so the picture must go into the existing file.
  RunCommand("cd '" + dir_ + "' && echo old > a.png && ln a.png b.png");
  ASSERT_EQ(Render(dir_ + "/a.png").status, 0);
  EXPECT_TRUE(IsPng(dir_ + "/b.png"));
}

TEST_F(PngTargetTest, AFileInAFolderWithoutRoomForANewNameIsWrittenInPlace) {
  RunCommand("cd '" + dir_ +
             "' && mkdir locked && echo old > locked/frame.png && chmod a-w locked");
  // Root may write into any folder: the tool runs as nobody then.
  std::string as;
  // The new owner needs to be the user the tool runs as, or the file itself could not be written
  // either.
  if (geteuid() == 0) {
    RunCommand("chown -R 65534:65534 '" + dir_ + "'");
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const Result r = RunCommand(as + kTool + " --seed 3 --png '" + dir_ + "/locked/frame.png' 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(IsPng(dir_ + "/locked/frame.png"));
}

TEST_F(PngTargetTest, ADeviceIsWrittenIntoNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
  // Character devices 1,3 and 1,7: the null device and the always-full one.
  ASSERT_EQ(RunCommand("cd '" + dir_ + "' && mknod null c 1 3 && mknod full c 1 7").status, 0);
  EXPECT_EQ(Render(dir_ + "/null").status, 0);
  const Result full = Render(dir_ + "/full");
  // The full device refuses each write, so this is a failed write with status 1, unlike the
  // folder, which is refused as a target with status 2.
  EXPECT_EQ(full.status, 1) << full.out;
  EXPECT_NE(full.out.find("cannot write " + dir_ + "/full"), std::string::npos) << full.out;
  for (const char* name : {"/null", "/full"}) {
    struct stat st {};
    ASSERT_EQ(lstat((dir_ + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name << " was replaced";
  }
  EXPECT_EQ(RunCommand("ls '" + dir_ + "'").out, "full\nnull\n") << "no temporary file left";
}

TEST_F(PngTargetTest, AFifoIsWrittenIntoNeverReplaced) {
  const std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits for a reader, so the tool runs in the background while head
  // reads the signature. The timeout bounds the wait if nothing is ever written.
  const Result r = RunCommand("(" + kTool + " --seed 3 --png '" + fifo +
                              "' &) ; timeout 10 head -c 8 '" + fifo + "' | od -An -c");
  EXPECT_NE(r.out.find("P   N   G"), std::string::npos) << r.out;
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(ExecutableTest, CarriesItsDescriptionIn8BitAndUtf16Text) {
  std::ifstream file(ZORVANE_BINARY, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string text = "VEVEVEZ <Zorvane Screensaver>";
  std::string wide;
  // For ASCII text, little-endian UTF-16 is each character followed by a zero byte.
  for (char c : text) wide += std::string{c, '\0'};
  // The searches include the terminator, one zero byte here and two for the wide text, so a longer
  // string that merely starts the same does not count.
  EXPECT_NE(image.find(text + '\0'), std::string::npos);
  EXPECT_NE(image.find(wide + std::string(2, '\0')), std::string::npos);
  // In a section of its own.
  const Result sections = RunCommand("objdump -h " ZORVANE_BINARY);
  EXPECT_NE(sections.out.find(".zorvane.description"), std::string::npos);
}

}  // namespace
