// The handheld settings file: a version line, then one value of SurveySettings per line (CR LF),
// in the order and with the conditions of one line table shared by the writer and the reader.
#pragma once

#include <windows.h>

#include "common/settings_file.h"

namespace handheld {

// Size of the buffer ReadLine fills: lines keep at most kSettingsLineMax - 1 bytes.
constexpr int kSettingsLineMax = 256;

// save nonzero: writes the whole file from the values in force. save 0: loads the file; a file
// that is missing, or whose first line is not the build's version text, is written anew from the
// values in force (survey::LoadSettingsFile, which says the replaced file, and a folder in the
// file's place, on standard error). The file is always written to "<name>.tmp" first and then
// moved over the old one, so a failed write leaves the old file whole. Any other failure leaves
// the file and the values in memory as they are.
void LoadSaveSettings(int save);
// LoadSaveSettings' argument.
constexpr int kLoad = 0;
constexpr int kSave = 1;

// Writes the value lines in file order, each with one write. False when a write failed.
bool WriteSettings(HANDLE file);

using survey::SettingsBytes;

// Reads the value lines in file order and runs the recomputations on the way. Lines missing at the
// end of the file keep the values in force; the recomputations still run. A setting that indexes a
// list (a choice of a setup dialog, a survey mode, a port) loads as the build's start value when
// its list does not hold the stored value.
void ReadSettings(SettingsBytes& in);

// One line into buf (kSettingsLineMax bytes); its length, or -1 at the end (survey::ReadLine).
inline int ReadLine(SettingsBytes& in, char* buf) { return survey::ReadLine(in, buf, kSettingsLineMax); }

}  // namespace handheld
