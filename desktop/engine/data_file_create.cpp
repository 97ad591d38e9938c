/*
 * Creates a new survey data file for the current model through the save dialog. A name is proposed
 * from the local month, day and hour plus the first letter A to Z whose file is not there. The
 * data folder is made current and also becomes the dialog's start folder. When the chosen file
 * cannot be created, the operator is warned and the dialog opens again. On success the path, base
 * name and folder go into SurveyRun and SurveySettings, the opening records are written and the
 * settings are saved.
 */
#include "desktop/engine/data_file_create.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "desktop/engine/models.h"
#include "desktop/engine/records.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"

namespace desktop {

namespace {

constexpr const char* kTakenWarning = "The file already exisits. Please enter another name";

// True when the file opens exclusively or, failing that, its attributes can still be read, so a
// file held open elsewhere also counts as taken.
bool Taken(const char* name) {
  const HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) return CloseHandle(h), true;
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;  // there, but locked or read-only
}

// Makes the data folder current; when it is gone the start folder stands in. The folder in force.
const char* EnterDataFolder() {
  if (SetCurrentDirectoryA(SurveySettings.dataFolder)) return SurveySettings.dataFolder;
  SetCurrentDirectoryA(MainMenu.startFolder);
  return MainMenu.startFolder;
}

// Copies n bytes, cut to size - 1, and always ends with a NUL; size must be at least 1.
void CopyCut(char* to, size_t size, const char* from, size_t n) {
  if (n >= size) n = size - 1;
  memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

void MakeDefaultFileName(char* buffer) {
  EnterDataFolder();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const char* extension = ThisModel().extension;
  char name[MAX_PATH] = {};
  // For 5 March at 14 h the names tried are 030514A plus the extension, then 030514B and so on.
  // When all 26 are taken, the last name tried (letter Z, still with its extension) is kept.
  for (int letter = 0; letter < 26; ++letter) {
    snprintf(name, sizeof name, "%02d%02d%02d%c%s", now.wMonth, now.wDay, now.wHour, 'A' + letter, extension);
    if (!Taken(name)) {
      name[7] = 0;  // the proposal is shown without its extension
      break;
    }
  }
  CopyCut(buffer, MAX_PATH, name, strlen(name));
}

// Example: C:\data\line1.dat with name offset 8 and extension offset 14 gives line1. A name offset
// out of range starts the name at the path's beginning, and no dot just before the extension
// offset keeps the extension.
std::string DataFileBaseName(const char* path, int nameOffset, int extensionOffset) {
  const int length = static_cast<int>(strnlen(path, MAX_PATH));
  if (nameOffset < 0 || nameOffset > length) nameOffset = 0;
  const char* name = path + nameOffset;
  const bool hasExtension = extensionOffset > nameOffset && extensionOffset <= length && path[extensionOffset - 1] == '.';
  return hasExtension ? std::string(name, static_cast<size_t>(extensionOffset - 1 - nameOffset)) : std::string(name);
}

std::string DataFolderOfPath(const char* path) {
  const char* lastSeparator = strrchr(path, '\\');
  if (lastSeparator == nullptr) return std::string();
  const size_t n = static_cast<size_t>(lastSeparator - path + 1);
  return std::string(path, n < sizeof SurveySettings.dataFolder ? n : sizeof SurveySettings.dataFolder - 1);
}

int CreateDataFile(HWND owner) {
  const ModelRow& row = ThisModel();
  char file[MAX_PATH];
  char title[MAX_PATH] = {};
  MakeDefaultFileName(file);
  memcpy(title, file, sizeof title);
  char initialDir[MAX_PATH];
  const char* folder = EnterDataFolder();
  CopyCut(initialDir, sizeof initialDir, folder, strlen(folder));
  // One filter entry: the text, the pattern, and the closing double NUL.
  char filter[96] = {};
  // With text T and pattern P the buffer holds T, NUL, P, NUL, NUL: the zeroed array supplies the
  // closing NULs, and the size limits leave room for them.
  const int textLength = snprintf(filter, sizeof filter - 2, "%s", row.filterText);
  snprintf(filter + textLength + 1, sizeof filter - textLength - 2, "%s", row.filterPattern);

  OPENFILENAMEA ofn{};
  for (;;) {
    // No flags: the dialog neither asks about overwriting nor wants the file to exist.
    ofn = OPENFILENAMEA{.lStructSize = sizeof ofn, .hwndOwner = owner, .hInstance = nullptr, .lpstrFilter = filter,
                        .lpstrCustomFilter = nullptr, .nMaxCustFilter = 0, .nFilterIndex = 0, .lpstrFile = file,
                        .nMaxFile = MAX_PATH, .lpstrFileTitle = title, .nMaxFileTitle = MAX_PATH,
                        .lpstrInitialDir = initialDir, .lpstrTitle = "Create Data File", .Flags = 0,
                        .nFileOffset = 0, .nFileExtension = 0, .lpstrDefExt = row.defaultExtension,
                        .lCustData = 0, .lpfnHook = nullptr, .lpTemplateName = nullptr};
    // Cancel or a dialog error returns 0 and leaves the run's file, name and folder as they were.
    if (!GetSaveFileNameA(&ofn)) return 0;
    // Terminates the returned name even if the dialog filled the whole buffer.
    file[MAX_PATH - 1] = 0;
    // Create-new: whatever the reason it fails, the operator is told and chooses again.
    if (SurveyRun.dataFile.Create(file)) break;
    MessageBoxA(AppWindows.loggingWnd, kTakenWarning, "WARNING", MB_ICONEXCLAMATION);
  }

  CopyCut(SurveyRun.dataFilePath, sizeof SurveyRun.dataFilePath, file, strlen(file));
  // nFileOffset and nFileExtension are the offsets the last successful dialog reported for file.
  SurveyRun.dataFileName = DataFileBaseName(file, ofn.nFileOffset, ofn.nFileExtension);
  const std::string fileFolder = DataFolderOfPath(file);
  // The data folder changes only when the chosen path has a folder part.
  if (!fileFolder.empty()) {
    CopyCut(SurveySettings.dataFolder, sizeof SurveySettings.dataFolder, fileFolder.data(), fileFolder.size());
  }
  // The file header, the line header and the time record are written in this order; linesTotal
  // then counts that line.
  WriteFileHeader();
  WriteLineHeader();
  WriteTimeRecord();
  SurveyRun.linesTotal += 1;
  LoadSaveSettings(kSave);  // the new data folder is remembered
  return 1;
}

}  // namespace desktop
