// Windows paths mapped into the drive root: both profiles, case, bad names, the current directory.
#include <gtest/gtest.h>
#include <plat/testing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "../../platform/src/paths.h"

namespace {

using plat::Profile;
using plat::detail::MapMode;
using plat::detail::MappedPath;

// Uses lstat, which does not follow a symlink, so a link counts as present even when its target is
// missing.
bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// Creates or truncates the file and writes one byte; the temporary stream closes at the end of the
// statement, so the file is complete when Touch returns.
void Touch(const std::string& p) { std::ofstream(p) << "x"; }

class PathsTest : public ::testing::Test {
 protected:
  // Reset comes first because a reset removes the current temporary root, as the Configuration
  // test checks; UseTempRoot afterwards gives this test a fresh, empty root.
  void Start(Profile profile) {
    plat::test::Reset(profile);
    root_ = plat::test::UseTempRoot();
  }
  void SetUp() override { Start(Profile::Handheld); }
  // Resetting with no profile removes the temporary root, so files made by one test never reach
  // the next.
  void TearDown() override { plat::test::Reset(); }

  // The Linux path relative to the root, or "error N".
  std::string Map(const plat::detail::CodePoints& p, MapMode mode = MapMode::Plain) {
    MappedPath m;
    // Clears the error first so the returned "error N" comes from this mapping alone.
    SetLastError(0);
    if (!plat::detail::MapPath(p, mode, &m)) return "error " + std::to_string(GetLastError());
    // Every successful mapping must stay under the root; for example, root "/tmp/r" accepts
    // "/tmp/r/Storage/a".
    EXPECT_EQ(m.linuxPath.compare(0, root_.size(), root_), 0) << m.linuxPath;
    // Drops the root and the slash after it, so "/tmp/r/Storage/a" gives "Storage/a"; a result
    // equal to the root itself, as for "\\" or "..", gives "".
    return m.linuxPath.size() > root_.size() ? m.linuxPath.substr(root_.size() + 1) : "";
  }
  std::string MapW(const wchar_t* p) { return Map(plat::detail::FromWide(p)); }
  // Byte strings are decoded as code page 1252 before mapping, so non-ASCII bytes reach the mapper
  // as Unicode code points.
  std::string MapA(const char* p) { return Map(plat::detail::FromCp1252(p)); }

  std::string root_;
};

// Builds the same text Map returns on failure, so a table row compares success and failure with
// one EXPECT_EQ.
std::string Err(DWORD e) { return "error " + std::to_string(e); }

TEST_F(PathsTest, HandheldTable) {
  // DATA12 exists so the lower-case row "\\storage\\data12\\New.R12" takes the on-disk spelling of
  // the folder, while the new leaf keeps "New.R12".
  mkdir((root_ + "/Storage/DATA12").c_str(), 0777);
  std::wstring longOk = L"\\Storage";
  while (longOk.size() + 11 <= 259) longOk += L"\\abcdefghij";
  // "\\Storage" is 8 characters and the loop adds 11 at a time while the total stays within 259: 8
  // + 22 × 11 = 250, and nine 'x' pad it to 259.
  longOk.resize(259, L'x');  // exactly 259 characters
  // At 260 characters this must fail, which places the limit between 259 and 260.
  std::wstring tooLong = longOk + L"y";
  std::wstring climbs;
  // One hundred 7-character pairs plus "Storage\\z" make 709 characters, yet the row expects
  // success, so the length limit is judged after each "abc\\.." pair cancels, not on the raw text.
  for (int i = 0; i < 100; ++i) climbs += L"abc\\..\\";
  climbs += L"Storage\\z";

  struct Row {
    std::wstring path;
    std::string want;
  } rows[] = {
      {L"\\Storage\\DATA12\\030514A.R12", "Storage/DATA12/030514A.R12"},
      {L"Storage\\VLQINI\\RZ12.INI", "Storage/VLQINI/RZ12.INI"},
      {L"C_DRIVE\\DATA89\\X.R89", "C_DRIVE/DATA89/X.R89"},
      {L"\\C_DRIVE\\DATA89\\X.R89", "C_DRIVE/DATA89/X.R89"},
      {L"//Storage\\\\DATA12/./x", "error 3"},  // a leading double separator is UNC
      {L"\\Storage\\\\DATA12//./x\\", "Storage/DATA12/x"},
      {L"\\storage\\data12\\New.R12", "Storage/DATA12/New.R12"},
      {L"\\..\\..\\Storage\\a", "Storage/a"},
      {L"Storage\\a\\..\\..\\..\\..\\b", "b"},
      {L"\\", ""},
      {L"..", ""},
      {climbs, "Storage/z"},
      {L"c:\\Data\\x", "C/Data/x"},
      {L"\\Storage\\M\u00FC\u00DF\u20AC", "Storage/M\u00FC\u00DF\u20AC"},
      {longOk, "ok"},
      {tooLong, Err(ERROR_FILENAME_EXCED_RANGE)},
      {L"", Err(ERROR_PATH_NOT_FOUND)},
      {L"NUL", Err(ERROR_PATH_NOT_FOUND)},
      {L"\\Storage\\con.txt", Err(ERROR_PATH_NOT_FOUND)},
      {L"\\Storage\\LPT1", Err(ERROR_PATH_NOT_FOUND)},
      {L"COM1:", Err(ERROR_PATH_NOT_FOUND)},
      {L"\\\\server\\share\\x", Err(ERROR_PATH_NOT_FOUND)},
      {L"\\\\.\\PIPE\\x", Err(ERROR_PATH_NOT_FOUND)},
      {L"\\Storage\\a*b", Err(ERROR_INVALID_NAME)},
      {L"\\Storage\\a?", Err(ERROR_INVALID_NAME)},
      {L"\\Storage\\a:b", Err(ERROR_INVALID_NAME)},
      {L"\\Storage\\a\"b", Err(ERROR_INVALID_NAME)},
      {L"\\Storage\\<a>", Err(ERROR_INVALID_NAME)},
      {L"\\Storage\\a|b\\c", Err(ERROR_INVALID_NAME)},
      {L"\\Storage\\a\x01", Err(ERROR_INVALID_NAME)},
      {std::wstring(L"\\Storage\\") + static_cast<wchar_t>(0xD800), Err(ERROR_INVALID_NAME)},
  };
  for (const auto& r : rows) {
    std::string got = MapW(r.path.c_str());
    // Only the prefix is checked for the long path; rfind with position 0 matches only at the
    // start.
    if (r.want == "ok") {
      EXPECT_EQ(got.rfind("Storage/", 0), 0u) << got;
    } else {
      // The wide path is narrowed character by character for the failure message only.
      EXPECT_EQ(got, r.want) << std::string(r.path.begin(), r.path.end());
    }
  }
}

// In the desktop profile, drive letters map to one-letter folders under the root ("c:" to "C",
// "d:" to "D"), and relative paths resolve against the current directory set below.
TEST_F(PathsTest, DesktopTableWithCurrentDirectory) {
  Start(Profile::Desktop);
  ASSERT_TRUE(CreateDirectoryA("C:\\RZ12", nullptr));
  // The current directory is entered in lower case, yet every row expects "C/RZ12", so the stored
  // directory keeps the on-disk spelling.
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\rz12"));
  Touch(root_ + "/C/RZ12/RZ12XP.INI");
  struct Row {
    const char* path;
    std::string want;
  } rows[] = {
      {"RZ12XP.INI", "C/RZ12/RZ12XP.INI"},
      {"rz12xp.ini", "C/RZ12/RZ12XP.INI"},
      {"C:\\RZ12\\DATA\\030514A.R12", "C/RZ12/DATA/030514A.R12"},
      {"\\DATA", "C/DATA"},
      {"..\\X", "C/X"},
      {"..\\..\\..\\X", "C/X"},
      {"C:\\..\\X", "C/X"},
      {"C:X", "C/RZ12/X"},
      {"C:", "C/RZ12"},
      {"d:\\x", "D/x"},
      {"d:x", "D/x"},
      {".\\DATA\\.\\F.R12", "C/RZ12/DATA/F.R12"},
      {"\x80\xE9.txt", "C/RZ12/\u20AC\u00E9.txt"},
      {"a:b", "A/b"},  // drive-relative on another drive
      {"x\\a:b", Err(ERROR_INVALID_NAME)},
      {"\\\\server\\x", Err(ERROR_PATH_NOT_FOUND)},
      {"aux", Err(ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& r : rows) EXPECT_EQ(MapA(r.path), r.want) << r.path;
}

// An exact case match wins; otherwise the first entry in sorted byte order is used, and "Abc"
// precedes "aBc" because 'A' is 0x41 and 'a' is 0x61.
TEST_F(PathsTest, CaseResolution) {
  std::string dir = root_ + "/Storage/DATA";
  mkdir(dir.c_str(), 0777);
  Touch(dir + "/aBc");
  Touch(dir + "/Abc");
  mkdir((dir + "/\u00C9T\u00C9").c_str(), 0777);  // "ÉTÉ" on disk
  EXPECT_EQ(MapW(L"\\storage\\data\\aBc"), "Storage/DATA/aBc");      // exact wins
  EXPECT_EQ(MapW(L"\\storage\\data\\ABC"), "Storage/DATA/Abc");      // first in sorted order
  // Case is folded beyond ASCII: the request "été" finds the folder "ÉTÉ".
  EXPECT_EQ(MapW(L"\\Storage\\DATA\\\u00E9t\u00E9\\f"), "Storage/DATA/\u00C9T\u00C9/f");
  EXPECT_EQ(MapW(L"\\STORAGE\\New\\Name.Txt"), "Storage/New/Name.Txt");  // new names keep their spelling

  // A new file keeps the program's spelling; CREATE_NEW sees an existing name in another case.
  HANDLE h = CreateFileW(L"\\STORAGE\\data\\New.Txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The existing folder takes its on-disk spelling "DATA", and the new leaf keeps "New.Txt".
  EXPECT_TRUE(Exists(dir + "/New.Txt"));
  h = CreateFileW(L"\\Storage\\DATA\\NEW.TXT", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  // The second CREATE_NEW differs only in case, so it finds the existing file and fails.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

// HostPath gives the mapped Linux path whole for messages, and nothing for a path the file calls
// refuse or a buffer it does not fit.
TEST_F(PathsTest, HostPathNamesTheMappedFile) {
  Start(Profile::Desktop);
  ASSERT_TRUE(CreateDirectoryA("C:\\RZ12", nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\rz12"));
  const std::string want = root_ + "/C/RZ12/RZ12XP.INI";
  char out[512];
  // Filling the buffer with '#' makes a missing terminator show up in the string comparison.
  memset(out, '#', sizeof out);
  ASSERT_TRUE(plat::HostPath(L"rz12xp.ini", out, sizeof out));
  EXPECT_EQ(std::string(out), root_ + "/C/RZ12/rz12xp.ini");  // a new name keeps its spelling
  Touch(want);
  // want.size() + 1 is exactly the path plus its NUL; one byte less must fail and leave an empty
  // string.
  EXPECT_TRUE(plat::HostPath(L"rz12xp.ini", out, want.size() + 1));  // just fits
  EXPECT_EQ(std::string(out), want);
  EXPECT_FALSE(plat::HostPath(L"rz12xp.ini", out, want.size()));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(plat::HostPath(L"COM1", out, sizeof out));
  EXPECT_FALSE(plat::HostPath(L"x\\a:b", out, sizeof out));
  EXPECT_STREQ(out, "");
}

// Accepted names are COM1 to COM255, in any case, with either one trailing colon or the "\\\\.\\"
// prefix but not both; a leading zero or extra text gives 0.
TEST(CommNames, Parse) {
  struct Row {
    const char* name;
    int port;
  } rows[] = {
      {"COM1", 1},       {"com12:", 12},     {"\\\\.\\COM10", 10}, {"\\\\.\\cOm255", 255}, {"COM255:", 255},
      {"COM256", 0},     {"COM0", 0},        {"COM01", 0},         {"COM", 0},             {"COM1x", 0},
      {"COM1::", 0},     {"\\\\.\\COM1:", 0}, {"xCOM1", 0},        {"\\COM1", 0},          {"", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(plat::detail::ParseCommName(r.name), r.port) << r.name;
  EXPECT_EQ(plat::detail::ParseCommName(nullptr), 0);
}

// CREATE_ALWAYS would make a file if a port name fell through to path mapping; the checks below
// show that it does not.
TEST_F(PathsTest, CommNamesNeverBecomeFiles) {
  // Whatever the port module answers, no file of that name appears in the root.
  for (const wchar_t* name : {L"COM200:", L"com200", L"\\\\.\\COM200"}) {
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  EXPECT_FALSE(Exists(root_ + "/COM200:"));
  EXPECT_FALSE(Exists(root_ + "/com200"));
  EXPECT_EQ(DeleteFileW(L"COM200:"), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(PathsTest, DesktopCurrentDirectory) {
  // PLAT_CWD is set only around Start, so the start folder comes from that call; unsetting it
  // afterwards does not change it.
  setenv("PLAT_CWD", "c:\\Survey\\Data", 1);
  Start(Profile::Desktop);
  unsetenv("PLAT_CWD");
  EXPECT_TRUE(Exists(root_ + "/C/Survey/Data"));  // the start folder is created
  char buf[MAX_PATH];
  // "C:\\Survey\\Data" is 14 characters; on success, the count excludes the NUL.
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buf), 14u);
  EXPECT_STREQ(buf, "C:\\Survey\\Data");

  // Too small: the size needed, NUL included, and the buffer untouched.
  char small[5] = "zzzz";
  // When the buffer is too small, the return value is 14 + 1 for the NUL, and nothing is written.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), 15u);
  EXPECT_STREQ(small, "zzzz");

  EXPECT_TRUE(SetCurrentDirectoryA("\\"));
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buf), 3u);
  EXPECT_STREQ(buf, "C:\\");
  // The path is relative to "C:\\" and resolves to the existing "Survey" folder, giving 9
  // characters.
  EXPECT_TRUE(SetCurrentDirectoryA("survey"));  // relative, and the on-disk spelling is kept
  wchar_t wbuf[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, wbuf), 9u);
  EXPECT_STREQ(wbuf, L"C:\\Survey");

  Touch(root_ + "/C/Survey/file");
  for (const char* bad : {"C:\\Missing", "file", "C:\\Survey\\file\\x"}) {
    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectoryA(bad)) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << bad;
  }
  // None of the three failures moved the current directory.
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buf), 9u);
  EXPECT_STREQ(buf, "C:\\Survey");
}

TEST_F(PathsTest, HandheldHasNoCurrentDirectory) {
  wchar_t buf[8];
  // The handheld profile always reports "\\", which is 1 character, and refuses
  // SetCurrentDirectory; relative paths map from the root.
  EXPECT_EQ(GetCurrentDirectoryW(8, buf), 1u);
  EXPECT_STREQ(buf, L"\\");
  EXPECT_FALSE(SetCurrentDirectoryW(L"\\Storage"));
  EXPECT_EQ(MapW(L"Storage\\x"), "Storage/x");
}

TEST(Configuration, RootAndDeviceFolderFromTheEnvironment) {
  // Each stage begins with Reset so that earlier results do not carry over; the expected order is
  // PLAT_ROOT, then XDG_DATA_HOME, then HOME/.local/share.
  plat::test::Reset();
  unsetenv("PLAT_ROOT");
  unsetenv("PLAT_DEVDIR");
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  // This is the GNU basename of the running executable; the root folder is named after it.
  std::string exe = program_invocation_short_name;
  EXPECT_EQ(std::string(plat::DriveRoot()), "/xdg/data/" + exe + "/root");
  EXPECT_EQ(std::string(plat::DeviceDir()), "/xdg/data/" + exe + "/root/dev");

  plat::test::Reset();
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/surveyor", 1);
  EXPECT_EQ(std::string(plat::DriveRoot()), "/home/surveyor/.local/share/" + exe + "/root");

  plat::test::Reset();
  setenv("PLAT_ROOT", "/srv/root/", 1);
  setenv("PLAT_DEVDIR", "/srv/ports", 1);
  // The trailing slash of "/srv/root/" is dropped.
  EXPECT_STREQ(plat::DriveRoot(), "/srv/root");
  EXPECT_STREQ(plat::DeviceDir(), "/srv/ports");

  // A temporary root overrides the environment until the reset.
  std::string tmp = plat::test::UseTempRoot();
  EXPECT_EQ(std::string(plat::DriveRoot()), tmp);
  EXPECT_EQ(std::string(plat::DeviceDir()), tmp + "/dev");
  for (const char* sub : {"/dev", "/Storage", "/C_DRIVE"}) EXPECT_TRUE(Exists(tmp + sub)) << sub;
  plat::test::Reset();
  // Reset deletes the temporary root and the next lookup returns to PLAT_ROOT.
  EXPECT_FALSE(Exists(tmp));
  EXPECT_STREQ(plat::DriveRoot(), "/srv/root");
  unsetenv("PLAT_ROOT");
  unsetenv("PLAT_DEVDIR");
}

}  // namespace
