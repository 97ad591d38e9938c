// Data-file names and creation: the proposal and the base-name rule by table, then Create File in
// the logging window with its save dialog, the warning for an existing name, and the failures.
#include "handheld/logging/data_file_naming.h"

#include <set>

#include "logging_fixture.h"

namespace handheld {
namespace {

using plat::test::ModalContext;
using plat::test::ModalKind;

// Each case fixes the clock and a set of taken letters. The expected name is month, day and hour,
// then the first letter the probe reports free. Year and minutes never appear: 2014-12-31 09:59
// gives "123109A".
TEST(DataFileNames, ProposalIsDateHourAndTheFirstFreeLetter) {
  struct Case {
    const char* name;
    SYSTEMTIME now;
    std::set<wchar_t> taken;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"the first file of the hour", plat::test::MakeSystemTime(2014, 3, 5, 14, 20), {}, L"030514A"},
      {"A to C taken", plat::test::MakeSystemTime(2014, 3, 5, 14, 20), {L'A', L'B', L'C'}, L"030514D"},
      {"a gap is used", plat::test::MakeSystemTime(2014, 3, 5, 14, 20), {L'A', L'C'}, L"030514B"},
      {"two-digit fields", plat::test::MakeSystemTime(2014, 12, 31, 9, 59), {}, L"123109A"},
      {"midnight", plat::test::MakeSystemTime(2014, 1, 1, 0, 0), {}, L"010100A"},
      {"Y taken, Z free", plat::test::MakeSystemTime(2014, 3, 5, 14),
       [] {
         std::set<wchar_t> s;
         for (wchar_t c = L'A'; c <= L'Y'; ++c) s.insert(c);
         return s;
       }(),
       L"030514Z"},
      {"all 26 taken: the Z path", plat::test::MakeSystemTime(2014, 3, 5, 14),
       [] {
         // With every letter taken the result is the whole path ending in Z, not the bare
         // "030514Z" of the case where only A to Y are taken. So these two cases differ in the
         // form of the result, not in its letter.
         std::set<wchar_t> s;
         for (wchar_t c = L'A'; c <= L'Z'; ++c) s.insert(c);
         return s;
       }(),
       L"\\Storage\\DATA12\\030514Z.R12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every path handed to the probe, in the order asked, so the checks below can see where the
    // search starts and how it steps.
    std::vector<std::wstring> probed;
    const std::wstring got =
        ProposeDataFileName(L"\\Storage\\DATA12\\", L"R12", c.now, [&](const std::wstring& path) {
          probed.push_back(path);
          return c.taken.count(path[path.size() - 5]) != 0;  // the letter before ".R12"
        });
    EXPECT_EQ(got, c.expected);
    // At least one probe is made. The first is the folder plus "A.R12", and probe i asks for
    // letter A + i. The search therefore runs from A one letter at a time: with A and C taken it
    // stops after probing A and B.
    ASSERT_FALSE(probed.empty());
    EXPECT_EQ(probed[0].substr(0, 16), L"\\Storage\\DATA12\\");
    EXPECT_EQ(probed[0].substr(probed[0].size() - 5), L"A.R12");
    for (size_t i = 1; i < probed.size(); ++i) EXPECT_EQ(probed[i][probed[i].size() - 5], static_cast<wchar_t>(L'A' + i));
  }
}

// The result is a narrow string of the text after the last backslash, up to the first dot that
// follows it. Each wide character is cut to its low 8 bits, so U+0141 becomes 0x41.
TEST(DataFileNames, BaseNameIsAfterTheLastBackslashUpToTheFirstDot) {
  struct Case {
    const wchar_t* path;
    std::string expected;
  };
  const Case cases[] = {
      {L"\\Storage\\DATA12\\030514A.R12", "030514A"},
      {L"\\Storage\\DATA12\\AB.C.R12", "AB"},
      {L"C_DRIVE\\DATA89\\NOEXT", "NOEXT"},
      {L"PLAIN.R12", "PLAIN"},
      {L"\\Storage\\DIR.X\\NAME.R12", "NAME"},  // a dot in a folder is not the name's
      {L"\\Storage\\DATA12\\.R12", ""},
      {L"\\Storage\\DATA12\\", ""},
      {L"\\Storage\\DATA12\\LONGNAME1234.R12", "LONGNAME1234"},  // cut only where it is shown
      {L"\\Storage\\DATA12\\\u00e9\u0141x.R12", "\xe9\x41x"},  // each character's low 8 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path " << testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(DataFileBaseName(c.path), c.expected);
  }
}

// ---- Create File in the logging window ---------------------------------------------------------

class DataFileCreation : public test::LoggingFixture {
 protected:
  // Sets up the given model and storage root, then fixes the local clock at 2014-03-05 14:20
  // before the run window is shown. Every proposal in these tests therefore begins "030514".
  void Start(int32_t model = kModelRz12, int32_t storageRoot = 1) {
    test::LoggingSetup s = Build(model);
    s.storageRoot = storageRoot;
    SetUpLogging(s);
    plat::test::SetLocalTime(plat::test::MakeSystemTime(2014, 3, 5, 14, 20));
    ShowRun();
  }
  // Only the model is set; every other field of the setup keeps its default.
  static test::LoggingSetup Build(int32_t model) {
    test::LoggingSetup s;
    s.model = model;
    return s;
  }
  // A file with the given content, in a folder that is made when missing.
  static void PutFile(const wchar_t* folder, const std::wstring& name, const char* content) {
    // The result is not checked, so an existing folder is fine.
    CreateDirectoryW(folder, nullptr);
    const std::wstring path = std::wstring(folder) + L"\\" + name;
    // CREATE_NEW fails on an existing file, so a second PutFile of the same name trips the
    // assertion. Being a fatal assertion inside a void helper, it ends only this helper, not the
    // test.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(h, content, static_cast<DWORD>(strlen(content)), &put, nullptr);
    CloseHandle(h);
  }
  static bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
  // The save dialog is answered with its own proposal.
  static void AcceptProposal() {
    // Registers a handler for the "Create Data File" save dialog that picks the very text it was
    // shown.
    plat::test::OnModal(ModalKind::OpenSave, L"Create Data File", [](ModalContext& ctx) { ctx.ChooseFile(ctx.Text()); });
  }
  static std::vector<plat::test::ModalRecord> Modals() { return plat::test::ModalLog(); }
  // Monitor state, no open data file, and exactly the two buttons in this order.
  bool InMonitor() const {
    return SurveyRun.state == kRunMonitor && !SurveyRun.dataFile.IsOpen() &&
           VisibleButtons(logging_) == std::vector<std::wstring>{L"&Create File", L"E&xit"};
  }
};

TEST_F(DataFileCreation, ProposalProbesWithoutCreatingAndSkipsTakenLetters) {
  Start();
  // Nothing there yet: "030514A" is proposed, the folder is made, and probing left no file.
  plat::test::ExpectSaveFile(plat::test::kCancel);
  Key('C');
  ASSERT_EQ(Modals().size(), 1u);
  EXPECT_EQ(Modals()[0].text, L"030514A");
  // Exactly the directory attribute: the folder is made by the proposal step even though the
  // dialog is cancelled.
  EXPECT_EQ(GetFileAttributesW(L"\\Storage\\DATA12"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(Exists(L"\\Storage\\DATA12\\030514A.R12"));
  EXPECT_TRUE(InMonitor());

  // A to C taken, B there but refusing to open: "030514D".
  PutFile(L"\\Storage\\DATA12", L"030514A.R12", "a");
  PutFile(L"\\Storage\\DATA12", L"030514B.R12", "b");
  PutFile(L"\\Storage\\DATA12", L"030514C.R12", "c");
  // B exists but cannot be opened; it must still count as taken, so the proposal moves on to D.
  plat::test::FailCreateFile("*030514B.R12", ERROR_SHARING_VIOLATION);
  AcceptProposal();
  Key('C');
  ASSERT_EQ(Modals().size(), 2u);
  EXPECT_EQ(Modals()[1].text, L"030514D");
  EXPECT_EQ(Modals()[1].detail, L"\\Storage\\DATA12\\030514D.R12");
  EXPECT_EQ(SurveyRun.state.load(), kRunStandBy);
  EXPECT_EQ(SurveyRun.dataFileName, "030514D");
  // Offset 24 is the start of the second 24-byte record. It holds "H ", then the base name padded
  // to 9 characters.
  EXPECT_EQ(test::RootFileBytes("Storage/DATA12/030514D.R12").substr(24, 11), "H 030514D  ");
  // The taken file B is left as it was.
  EXPECT_EQ(test::RootFileBytes("Storage/DATA12/030514B.R12"), "b");
}

// All 26 letters exist, so the proposal is the Z path. Accepting it hits an existing file, which
// brings up the warning box and then a new dialog with a fresh proposal. "NEW" is typed there and
// NEW.R12 is created, while the old Z file stays untouched.
TEST_F(DataFileCreation, AllLettersTakenProposesTheZPathThenWarnsAndAsksAgain) {
  Start();
  for (wchar_t c = L'A'; c <= L'Z'; ++c) PutFile(L"\\Storage\\DATA12", std::wstring(L"030514") + c + L".R12", "old");
  AcceptProposal();                                    // the Z path
  plat::test::ExpectMessageBox({L"WARNING", L"", IDOK});
  plat::test::ExpectSaveFile(L"NEW");
  Key('C');

  const auto log = Modals();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, L"\\Storage\\DATA12\\030514Z.R12");
  EXPECT_EQ(log[0].detail, L"\\Storage\\DATA12\\030514Z.R12");
  EXPECT_EQ(log[1].kind, ModalKind::MessageBox);
  EXPECT_EQ(log[1].text, L"The file already exisits. Please enter another name");
  EXPECT_EQ(log[1].caption, L"WARNING");
  // MB_ICONMASK keeps only the icon bits, so other box flags do not affect the check.
  EXPECT_EQ(log[1].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(log[1].owner, logging_);
  EXPECT_EQ(log[2].kind, ModalKind::OpenSave);
  EXPECT_EQ(log[2].text, L"\\Storage\\DATA12\\030514Z.R12");  // a fresh proposal
  EXPECT_EQ(SurveyRun.state.load(), kRunStandBy);
  EXPECT_EQ(std::wstring(SurveyRun.dataFilePath), L"\\Storage\\DATA12\\NEW.R12");
  EXPECT_EQ(SurveyRun.dataFileName, "NEW");
  EXPECT_EQ(test::RootFileBytes("Storage/DATA12/030514Z.R12"), "old");
  // Three records plus a four-record line block, each 24 bytes: 7 × 24 = 168.
  EXPECT_EQ(test::RootFileBytes("Storage/DATA12/NEW.R12").size(), 7u * 24);
}

// The typed name keeps its own dots on disk, but the base name stops at the first one. The header
// field holds the first 9 characters ("LONGNAME1"), the screen shows "File:" and 8 of them, and
// SurveyRun keeps all 12.
TEST_F(DataFileCreation, BaseNameInTheHeaderAndOnTheScreen) {
  struct Case {
    const wchar_t* typed;
    const char* onDisk;
    std::string baseName;
    const char* headerName;  // bytes 2-10 of the name record
    const wchar_t* shown;
  };
  const Case cases[] = {
      {L"AB.C.R12", "Storage/DATA12/AB.C.R12", "AB", "AB       ", L"File:AB"},
      {L"LONGNAME1234", "Storage/DATA12/LONGNAME1234.R12", "LONGNAME1234", "LONGNAME1", L"File:LONGNAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed " << testing::PrintToString(std::wstring(c.typed)));
    Start();
    plat::test::EnableDrawLog(true);
    ASSERT_TRUE(CreateFile(c.typed));
    EXPECT_EQ(SurveyRun.dataFileName, c.baseName);
    EXPECT_EQ(test::RootFileBytes(c.onDisk).substr(24 + 2, 9), c.headerName);
    EXPECT_TRUE(Drawn(c.shown));
    // Each case tears down by hand so the next Start begins from a fresh setup.
    TearDown();
  }
}

// Both failures end as a cancel. There is no warning box and no second dialog, the run stays in
// Monitor, and "Stand By" is never drawn.
TEST_F(DataFileCreation, NoFileMeansNoRecordsAndTheRunStaysInMonitor) {
  struct Case {
    const char* name;
    std::wstring typed;
    const char* failGlob;  // a CreateFile that fails with ERROR_FILE_EXISTS, or nullptr
    const wchar_t* onDisk;
  };
  const Case cases[] = {
      // Made by someone else between the check and the creation.
      {"file appears before the creation", L"RACE", "*RACE.R12", L"\\Storage\\DATA12\\RACE.R12"},
      // The dialog's 260-character buffer takes no more: it fails, as a cancel.
      {"longer than the buffer", std::wstring(300, L'N'), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    plat::test::EnableDrawLog(true);
    // The glob makes the creation fail as if the file had appeared after the existence check
    // passed.
    if (c.failGlob != nullptr) plat::test::FailCreateFile(c.failGlob, ERROR_FILE_EXISTS);
    plat::test::ExpectSaveFile(c.typed);
    Key('C');
    EXPECT_EQ(Modals().size(), 1u);  // no warning, no second dialog
    EXPECT_TRUE(InMonitor());
    EXPECT_FALSE(Drawn(L"Stand By"));
    if (c.onDisk != nullptr) {
      // The failed creation leaves no file behind.
      EXPECT_FALSE(Exists(c.onDisk));
    }
    TearDown();
  }
}

// Storage root 1 puts the folder under \Storage and 0 under C_DRIVE, except that RZ89 uses C_DRIVE
// for both. The save dialog lists exactly one filter, and its flags are 0.
TEST_F(DataFileCreation, EachModelsFolderExtensionAndFilter) {
  struct Case {
    int32_t model, storageRoot;
    const wchar_t* filter;
    const wchar_t* path;
    const char* onDisk;
  };
  const Case cases[] = {
      {kModelRz12, 1, L"RZ12 Files (*.R12)", L"\\Storage\\DATA12\\030514A.R12", "Storage/DATA12/030514A.R12"},
      {kModelRz12, 0, L"RZ12 Files (*.R12)", L"C_DRIVE\\DATA12\\030514A.R12", "C_DRIVE/DATA12/030514A.R12"},
      {kModelRz27B, 1, L"RZ27B Files (*.P27)", L"\\Storage\\DATA27\\030514A.P27", "Storage/DATA27/030514A.P27"},
      {kModelRz27Dd, 1, L"RZ27D Files (*.Q27)", L"\\Storage\\DATA27\\030514A.Q27", "Storage/DATA27/030514A.Q27"},
      {kModelRz27, 1, L"RZ27 Files (*.R27)", L"\\Storage\\DATA27\\030514A.R27", "Storage/DATA27/030514A.R27"},
      {kModelRz45, 1, L"RZ45 Files (*.R45)", L"\\Storage\\DATA45\\030514A.R45", "Storage/DATA45/030514A.R45"},
      {kModelRz89, 1, L"RZ89 Files (*.R89)", L"C_DRIVE\\DATA89\\030514A.R89", "C_DRIVE/DATA89/030514A.R89"},
      {kModelRz89, 0, L"RZ89 Files (*.R89)", L"C_DRIVE\\DATA89\\030514A.R89", "C_DRIVE/DATA89/030514A.R89"},
      {kModelZol12, 1, L"ZOL12 Files (*.Z12)", L"\\Storage\\DATAZOL\\030514A.Z12", "Storage/DATAZOL/030514A.Z12"},
      {kModelRz27Mk2, 1, L"RZ27MK2 Files (*.N27)", L"\\Storage\\DATA27MK2\\030514A.N27",
       "Storage/DATA27MK2/030514A.N27"},
      {kModelRz27Mk2, 0, L"RZ27MK2 Files (*.N27)", L"C_DRIVE\\DATA27MK2\\030514A.N27",
       "C_DRIVE/DATA27MK2/030514A.N27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << ", storage root " << c.storageRoot);
    Start(c.model, c.storageRoot);
    std::vector<std::wstring> filters;
    plat::test::OnModal(ModalKind::OpenSave, L"Create Data File", [&](ModalContext& ctx) {
      filters = plat::test::Items(ctx.Control(plat::kFileTypesId));
      ctx.ChooseFile(ctx.Text());
    });
    Key('C');
    ASSERT_EQ(Modals().size(), 1u);
    EXPECT_EQ(Modals()[0].text, L"030514A");
    EXPECT_EQ(Modals()[0].flags, 0u);
    EXPECT_EQ(filters, std::vector<std::wstring>{c.filter});
    EXPECT_EQ(Modals()[0].detail, c.path);
    EXPECT_EQ(SurveyRun.state.load(), kRunStandBy);
    // RZ27-MK2 writes 26-byte records and a ten-record line block; every other model writes 24 and
    // 4. Hence 13 × 26 = 338 bytes against 7 × 24 = 168.
    const size_t record = c.model == kModelRz27Mk2 ? 26 : 24;
    const size_t lineBlock = c.model == kModelRz27Mk2 ? 10 : 4;  // with O1 to O6 on the RZ27-MK2
    EXPECT_EQ(test::RootFileBytes(c.onDisk).size(), (3 + lineBlock) * record);
    TearDown();
  }
}

// The watchdog may end the run while the save dialog or the warning is up; the creation then stops
// at once: no file and no further dialog.
TEST_F(DataFileCreation, RunEndedDuringAModalCallCreatesNothing) {
  // StopLogging runs inside the modal handler. Once the modal call returns, the creation must see
  // that the run has ended and stop.
  struct Case {
    const char* name;
    bool duringWarning;
  };
  for (const Case& c : {Case{"run ends while the WARNING box is up", true},
                        Case{"run ends while the save dialog is up, a name is chosen", false}}) {
    SCOPED_TRACE(c.name);
    Start();
    PutFile(L"\\Storage\\DATA12", L"OLD.R12", "old");
    if (c.duringWarning) {
      // "OLD" collides with OLD.R12, so the warning box comes up. The run is stopped before OK is
      // answered, so only two modals are logged and no new dialog follows.
      plat::test::ExpectSaveFile(L"OLD");
      plat::test::OnModal(ModalKind::MessageBox, L"WARNING", [](ModalContext& ctx) {
        StopLogging(1);
        ctx.Answer(IDOK);
      });
    } else {
      plat::test::OnModal(ModalKind::OpenSave, L"Create Data File", [](ModalContext& ctx) {
        // A name is still chosen after the stop, and LATE.R12 must not be created from it.
        StopLogging(1);
        ctx.ChooseFile(L"LATE");
      });
    }
    Key('C');
    // Two modals when the warning was reached (dialog plus box), otherwise just the save dialog.
    EXPECT_EQ(Modals().size(), c.duringWarning ? 2u : 1u);
    EXPECT_EQ(SurveyRun.runActive, 0);
    EXPECT_EQ(SurveyRun.state.load(), kRunMonitor);
    EXPECT_FALSE(SurveyRun.dataFile.IsOpen());
    EXPECT_FALSE(Exists(L"\\Storage\\DATA12\\LATE.R12"));
    EXPECT_EQ(test::RootFileBytes("Storage/DATA12/OLD.R12"), "old");
    TearDown();
  }
}

}  // namespace
}  // namespace handheld
