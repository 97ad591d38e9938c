// What both programs' settings files share: the line reader (lines split at LF with the CR
// dropped, cut to the buffer, and the end of the file) and the lines the load says on standard
// error.
#include "common/settings_file.h"

#include <gtest/gtest.h>
#include <plat/testing.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "root_files.h"

namespace survey {
namespace {

// The same lines from the file (read in blocks: the bytes run past the first) and from memory.
TEST(SettingsFileTest, ReadLineSplitsLinesWithinItsBuffer) {
  plat::test::UseTempRoot();
  for (const int size : {256, 512}) {
    SCOPED_TRACE(size);
    const std::string bytes = "ab\r\n\ncd\n" + std::string(size + 44, 'x') + "\r\n" + std::string(size - 1, 'y') +
                              "\r\n" + "last\r";
    ASSERT_GT(bytes.size(), 512u);
    std::ofstream(std::string(plat::DriveRoot()) + "/lines.txt", std::ios::binary) << bytes;
    HANDLE f = CreateFileW(L"\\lines.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    SettingsBytes fromFile(f);
    SettingsBytes fromMemory(bytes.data(), bytes.size());
    const std::string expected[] = {"ab", "", "c", std::string(size - 1, 'x'), std::string(size - 1, 'y'), "last"};
    for (SettingsBytes* in : {&fromFile, &fromMemory}) {
      SCOPED_TRACE(in == &fromFile ? "file" : "memory");
      std::vector<char> buf(static_cast<size_t>(size) + 16, '#');
      for (const std::string& e : expected) {
        EXPECT_EQ(ReadLine(*in, buf.data(), size), static_cast<int>(e.size()));
        EXPECT_EQ(std::string(buf.data()), e);
      }
      EXPECT_EQ(ReadLine(*in, buf.data(), size), -1);
      EXPECT_EQ(buf[static_cast<size_t>(size)], '#');  // nothing past the buffer
    }
    CloseHandle(f);
  }
  plat::test::Reset();
}

// The lines on standard error name the settings file as the program does and where it is on this
// machine, in either program's form of path: a file of another version, written anew, and a folder
// in the file's place, which no save replaces and whose line comes once however often the program
// loads.
TEST(SettingsFileTest, LinesOnStandardErrorSayWhereTheFileIs) {
  const struct {
    plat::Profile profile;
    const wchar_t* path;
    const char* named;  // as the program names it
    const char* host;   // below the drive root on this machine
  } cases[] = {
      {plat::Profile::Desktop, L"C:\\RZ12XP.INI", "C:\\RZ12XP.INI", "C/RZ12XP.INI"},
      {plat::Profile::Handheld, L"Storage\\VLQINI\\RZ12.INI", "Storage\\VLQINI\\RZ12.INI", "Storage/VLQINI/RZ12.INI"},
  };
  int32_t value = 5;
  const LineWriter write = [&value](HANDLE file) {
    const std::string line = std::to_string(value) + "\r\n";
    return WriteText(file, line.data(), static_cast<int>(line.size()));
  };
  const LineReader read = [&value](SettingsBytes& in) {
    char line[16];
    if (ReadLine(in, line, sizeof line) >= 0) value = std::atoi(line);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    plat::test::Reset(c.profile);
    const std::string host = plat::test::UseTempRoot() + "/" + c.host;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    const std::string named = std::string("settings: ") + c.named + " (on this machine " + host + ") ";

    std::ofstream(host, std::ios::binary) << "Ver0\r\n7\r\n";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadSettingsFile(c.path, "Ver1", 64, read, write));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              named + "holds no settings of this version (its first line is not \"Ver1\"); written anew with the "
                      "defaults\n");
    EXPECT_EQ(value, 5);
    EXPECT_EQ(test::RootFileBytes(c.host), "Ver1\r\n5\r\n");

    std::filesystem::remove(host);
    std::filesystem::create_directory(host);
    for (const char* said : {"is a folder; the settings of this run will not be saved\n", ""}) {
      testing::internal::CaptureStderr();
      EXPECT_FALSE(LoadSettingsFile(c.path, "Ver1", 64, read, write));
      EXPECT_EQ(testing::internal::GetCapturedStderr(), *said ? named + said : "");
    }
    EXPECT_FALSE(ReplaceSettingsFile(c.path, "Ver1", write));
    EXPECT_TRUE(std::filesystem::is_directory(host));
    EXPECT_EQ(value, 5);
  }
  plat::test::Reset();
}

}  // namespace
}  // namespace survey
