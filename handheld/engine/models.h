// The instrument models of the handheld builds, one row each: every fact in which one model's
// program differs from another's. Code asks the row of its build (ThisModel()) or of a model it
// is given (ModelRowOf()) instead of testing the model index; a switch on the model stays only
// where a model follows a procedure of its own.
#pragma once

#include <windows.h>

#include <cstdint>

#include "common/model_numbers.h"
#include "common/model_rules.h"

namespace handheld {

// Instrument models (the handheld builds use 0 to 7).
using enum survey::Model;

// The frame family a model's instrument sends: it picks the reader thread, its framer and the
// logging window's reading handler.
enum class FrameFamily : int32_t { kNone, kMeter, kZol12, kRz27Mk2 };

// The survey mode list of the setup dialog: Auto, Wheel, Manual; or two entries, whose second
// stands for Wheel (the ZOL12) or for Manual (the RZ27-MK2).
enum class ModeChoice : int32_t { kThree, kTwoSecondWheel, kTwoSecondManual };

// The component list of the setup dialog: none; the RZ12's Both and Inphase; or Inphase and
// Conductivity, with Both ahead of them in survey mode Manual.
enum class ComponentChoice : int32_t { kNone, kRz12, kShortOrLong };

// The dipole list of the setup dialog: none; Vertical and Horizontal (Both too in survey mode
// Manual); or the RZ45's six separations (readings per station in survey mode Manual).
enum class DipoleChoice : int32_t { kNone, kVerticalHorizontal, kSeparations };

// The profile scales: conductivity alone; conductivity and inphase; or thickness in metres and
// inphase. The display options' grid list names the two of a pair (the ice option adds Ice
// Thickness to the second pair); a single scale has no grid list.
enum class ScaleChoice : int32_t { kConductivity, kConductivityInphase, kThicknessInphase };

// The logger setup's instrument type list (and the settings line and header tag it chooses): none,
// Standard and Short, or RZ27-MK2-1 and RZ27-MK2.
enum class TypeChoice : int32_t { kNone, kStandardShort, kMk2 };

// Scale groups a channel is plotted against; also the values of SurveySettings.gridScale.
enum PlotGroup : int32_t { kGroupNone = -1, kGroupScale1 = 0, kGroupScale2 = 1, kGroupIce = 2 };

// The group of each of the eight channels; the ice group's channel counts only while the ice
// profile is shown.
struct ChannelGroups {
  PlotGroup channel[8];
};

// The logging window's mode field: none; the dipole letter; the component letter; or the RZ45's
// dipole and separation (its readings per station in survey mode Manual).
enum class ModeField : int32_t { kNone, kDipole, kComponent, kRz45 };

// The logging window's value, range and ice texts of a meter reading, each model's own; none for
// the RZ27-MK2, whose handler shows its readings its own way.
enum class ValueTexts : int32_t { kNone, kRz12, kRz27B, kRz27Dd, kRz27, kRz45, kRz89, kZol12 };

// The file review's value panel: the station only; the two quantities on both dipoles (CV, CH,
// IV, IH) with the ice thickness; the thickness and inphase; or bare values in six columns and,
// past the sixth channel, on the bottom row. The value fields follow the texts.
enum class ReviewValues : int32_t { kStationOnly, kDipolePairs, kThicknessInphase, kBareValues };

// Scale ranges a model starts from in place of the settings' own.
struct StartScales {
  float scale1Min, scale1Max, scale2Min, scale2Max;
};

// The title screen's bitmaps: portrait, landscape on a storage-root build, landscape otherwise.
struct TitleBitmaps {
  const wchar_t* portrait;
  const wchar_t* landscapeStorage;
  const wchar_t* landscapeDrive;
};

// A dialog's template names: portrait, landscape on a storage-root build, landscape otherwise.
struct DialogNames {
  const wchar_t* portrait;
  const wchar_t* landscapeStorage;
  const wchar_t* landscapeDrive;
};

struct ModelRow {
  int32_t model;                  // the index, BuildConfig.modelIndex
  const wchar_t* instrument;      // the instrument's name on the stand-in bitmaps
  const wchar_t* strip;           // the shorter name on the narrow side strip
  // Settings file
  const wchar_t* settingsFile;    // its name in the settings folder
  const char* settingsVersion;    // its first line
  bool settingsOnDrive;           // kept under "C_DRIVE\VLQINI" on a storage-root build too
  // Data file
  int32_t recordLength;           // bytes per record, line feed included
  const char* modelTag;           // header record bytes 0-7
  const char* formatTag;          // header record bytes 8-11
  // Instrument link
  DWORD baud;                     // instrument (and marker) port baud rate
  const wchar_t* portFailure;     // the message when the instrument port does not open
  FrameFamily frames;             // the reader thread, framer and handler of its frames
  bool probedFrameLength;         // the run start probes 7- or 12-byte frames; others keep 12
  bool statusDipoleBits;          // the meter status byte carries the dipole and gain bits
  survey::MeterFormat meterFormat;  // the meter decoder's rule for its frames; kNone: it sends none
  // Build options
  bool iceOption;                 // the ice-thickness option can be built in
  TypeChoice types;                 // the instrument type list
  bool calibrates;                // the calibration procedure: its menu, commands and records
  // Title screen
  TitleBitmaps titles;            // all nullptr: no title bitmap
  const wchar_t* titleVersion;    // the version text below the title
  // Channels
  int32_t displayChannels;        // traces the display options offer (the ice option adds one)
  int32_t slotChannels;           // channels of a file-review slot
  ChannelGroups channelGroups;    // the scale group each channel is plotted against
  survey::TraceRule traceRule;    // the shared rule of the channels it plots (the ice profile aside)
  // Start values, set before the settings file is read
  int32_t startComponent;         // SurveySettings.component: 0 both, 1 inphase, 2 conductivity
  int32_t startDipole;            // SurveySettings.dipole: 0 vertical, 1 horizontal, 2 both
  const StartScales* startScales; // the two scale ranges; nullptr: the settings' own
  // Setup dialogs
  ModeChoice modes;                 // the survey mode list
  ComponentChoice components;       // the component list
  DipoleChoice dipoles;             // the dipole list
  bool dipoleKeptOnModeSwitch;    // a mode switch keeps the dipole (else Both falls back to Vertical)
  const wchar_t* modeTitle;       // the survey setup's mode caption; nullptr: the template's own
  const wchar_t* portLabel;       // the logger setup's instrument port label; nullptr: the template's
  bool ownPauseKeys;              // the pause key list names "any non numeric key" and keeps its
                                  // entries in portrait
  ScaleChoice scales;               // the profile scales and the grid list
  // Readings and the logging window
  bool secondFrameField;          // a meter frame of 8 bytes or more holds a second value field
  bool dualDipoleValues;          // the values are one component on both dipoles (IV/IH, CV/CH)
  bool softMarkerKeys;            // the digits (for pause key "any key") and, in portrait, the
                                  // selection keys hold the soft marker in place of their own use
  bool markerPort;                // a marker input on a port of its own or on the instrument's
  bool endlessWatchdog;           // a lost link writes one break and never ends the run
  DialogNames surveySetup;        // the survey setup's templates; all nullptr: no survey setup
  const wchar_t* optionsDialog;   // the display options' template (an ice build: "GetOptionsZOLNew")
  float maxReadingRate;           // the highest Auto rate (readings/s) the survey setup takes; 0: any
  uint8_t reviewChannels;         // the channels the file review draws, a bit each; none on the RZ89
  bool splitReviewScale;          // the file review shows the C and I scales in two fields of their own
  ReviewValues reviewValues;      // the file review's value texts and fields
  ModeField modeField;            // the logging window's mode text
  ValueTexts valueTexts;          // the logging window's texts of a meter reading
};

// The RZ12 build with the ice option: its own name on the bitmaps and its own titles.
struct IceVariant {
  const wchar_t* instrument;
  const wchar_t* strip;
  TitleBitmaps titles;
};

inline constexpr TitleBitmaps kNoTitles{nullptr, nullptr, nullptr};
inline constexpr DialogNames kNoDialog{nullptr, nullptr, nullptr};

// The channel plans: conductivity and inphase on both dipoles (the RZ12 adds the ice thickness on
// channel 4); six channels on scale 1; thickness and inphase; both pairs on two coil spacings.
inline constexpr ChannelGroups kPairGroups{
    {kGroupScale1, kGroupScale1, kGroupScale2, kGroupScale2, kGroupNone, kGroupNone, kGroupNone, kGroupNone}};
inline constexpr ChannelGroups kRz12Groups{
    {kGroupScale1, kGroupScale1, kGroupScale2, kGroupScale2, kGroupIce, kGroupNone, kGroupNone, kGroupNone}};
inline constexpr ChannelGroups kSixOnScale1{
    {kGroupScale1, kGroupScale1, kGroupScale1, kGroupScale1, kGroupScale1, kGroupScale1, kGroupNone, kGroupNone}};
inline constexpr ChannelGroups kZol12Groups{
    {kGroupScale1, kGroupNone, kGroupScale2, kGroupNone, kGroupNone, kGroupNone, kGroupNone, kGroupNone}};
inline constexpr ChannelGroups kMk2Groups{
    {kGroupScale1, kGroupScale1, kGroupScale2, kGroupScale2, kGroupScale1, kGroupScale1, kGroupScale2, kGroupScale2}};
inline constexpr ChannelGroups kNoGroups{
    {kGroupNone, kGroupNone, kGroupNone, kGroupNone, kGroupNone, kGroupNone, kGroupNone, kGroupNone}};

// The ZOL12's thickness in metres and inphase start from 0 to 10 and 0 to 20.
inline constexpr StartScales kZol12StartScales{0.0f, 10.0f, 0.0f, 20.0f};

// Indexed by the model: the rows stand in model-number order from kModelRz12, checked with the
// table's size in models.cpp, so a missing, extra or misplaced row is a compile error (and so is a
// column left out of a row: warnings are errors). The odd one out is the unknown model's row
// below the table: no model's, it reads no frames and names no file.
inline constexpr ModelRow kModelRows[] = {
    // The RZ12's header record names it "RZ12MK2 ".
    {.model = kModelRz12, .instrument = L"RZ12", .strip = L"RZ12", .settingsFile = L"RZ12.INI",
     .settingsVersion = "CEVer2.11", .settingsOnDrive = false, .recordLength = 24, .modelTag = "RZ12MK2 ",
     .formatTag = "W211", .baud = CBR_9600, .portFailure = L"Cannot open RZ12 port", .frames = FrameFamily::kMeter,
     .probedFrameLength = false, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz12, .iceOption = true,
     .types = TypeChoice::kStandardShort, .calibrates = false,
     .titles = {L"STATICTIT_RZ12AR", L"STATICTIT_RZ12MX", L"STATICTIT_RZ12"}, .titleVersion = L"Version 2.11",
     .displayChannels = 4, .slotChannels = 6, .channelGroups = kRz12Groups, .traceRule = survey::TraceRule::kRz12,
     .startComponent = 0, .startDipole = 0, .startScales = nullptr, .modes = ModeChoice::kThree,
     .components = ComponentChoice::kRz12, .dipoles = DipoleChoice::kVerticalHorizontal,
     .dipoleKeptOnModeSwitch = false, .modeTitle = nullptr, .portLabel = nullptr, .ownPauseKeys = false,
     .scales = ScaleChoice::kConductivityInphase, .secondFrameField = true, .dualDipoleValues = false,
     .softMarkerKeys = false, .markerPort = false, .endlessWatchdog = false,
     .surveySetup = {L"GetSurveySetup12V", L"GetSurveySetup12H", L"GetSurveySetup12"}, .optionsDialog = L"GetOptions",
     .maxReadingRate = 0.0f, .reviewChannels = 0x0F, .splitReviewScale = false,
     .reviewValues = ReviewValues::kDipolePairs, .modeField = ModeField::kDipole, .valueTexts = ValueTexts::kRz12},
    {.model = kModelRz27B, .instrument = L"RZ27B", .strip = L"RZ27B", .settingsFile = L"RZ27B.INI",
     .settingsVersion = "CEVer2.10", .settingsOnDrive = false, .recordLength = 24, .modelTag = "RZ27B   ",
     .formatTag = "W210", .baud = CBR_9600, .portFailure = L"Cannot open RZ27B port", .frames = FrameFamily::kMeter,
     .probedFrameLength = false, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz27B,
     .iceOption = false, .types = TypeChoice::kNone, .calibrates = false,
     .titles = {L"STATICTIT_RZ27BAR", L"STATICTIT_RZ27BMX", L"STATICTIT_RZ27B"}, .titleVersion = L"Version 2.10",
     .displayChannels = 4, .slotChannels = 6, .channelGroups = kPairGroups, .traceRule = survey::TraceRule::kRz27B,
     .startComponent = 0, .startDipole = 0, .startScales = nullptr, .modes = ModeChoice::kThree,
     .components = ComponentChoice::kNone, .dipoles = DipoleChoice::kVerticalHorizontal,
     .dipoleKeptOnModeSwitch = false, .modeTitle = nullptr, .portLabel = L"RZ27B Port", .ownPauseKeys = false,
     .scales = ScaleChoice::kConductivityInphase, .secondFrameField = true, .dualDipoleValues = false,
     .softMarkerKeys = false, .markerPort = false, .endlessWatchdog = false,
     .surveySetup = {L"GetSurveySetup27BV", L"GetSurveySetup27B", L"GetSurveySetup27B"}, .optionsDialog = L"GetOptions",
     .maxReadingRate = 0.0f, .reviewChannels = 0x0F, .splitReviewScale = false,
     .reviewValues = ReviewValues::kDipolePairs, .modeField = ModeField::kDipole, .valueTexts = ValueTexts::kRz27B},
    // The RZ27-DD's settings file and port message name it RZ27D, its side strip RZ27.
    {.model = kModelRz27Dd, .instrument = L"RZ27-DD", .strip = L"RZ27", .settingsFile = L"RZ27D.INI",
     .settingsVersion = "CEVer2.10", .settingsOnDrive = false, .recordLength = 24, .modelTag = "RZ27D   ",
     .formatTag = "W210", .baud = CBR_9600, .portFailure = L"Cannot open RZ27D port", .frames = FrameFamily::kMeter,
     .probedFrameLength = false, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz27Dd,
     .iceOption = false, .types = TypeChoice::kNone, .calibrates = false,
     .titles = {L"STATICTIT_RZ27DDAR", L"STATICTIT_RZ27DDMX", L"STATICTIT_RZ27DD"}, .titleVersion = L"Version 2.10",
     .displayChannels = 4, .slotChannels = 6, .channelGroups = kPairGroups, .traceRule = survey::TraceRule::kRz27Dd,
     .startComponent = 2, .startDipole = 2, .startScales = nullptr, .modes = ModeChoice::kThree,
     .components = ComponentChoice::kShortOrLong, .dipoles = DipoleChoice::kNone, .dipoleKeptOnModeSwitch = true,
     .modeTitle = nullptr, .portLabel = L"RZ27-DD Port", .ownPauseKeys = false,
     .scales = ScaleChoice::kConductivityInphase, .secondFrameField = true, .dualDipoleValues = true,
     .softMarkerKeys = false, .markerPort = false, .endlessWatchdog = false,
     .surveySetup = {L"GetSurveySetup27D", L"GetSurveySetup27D", L"GetSurveySetup27D"}, .optionsDialog = L"GetOptions",
     .maxReadingRate = 0.0f, .reviewChannels = 0x0F, .splitReviewScale = false,
     .reviewValues = ReviewValues::kDipolePairs, .modeField = ModeField::kComponent, .valueTexts = ValueTexts::kRz27Dd},
    // The RZ27 may send the older 7-byte frames (probed at the run start), which hold no second value
    // field; its survey setup is the RZ12's.
    {.model = kModelRz27, .instrument = L"RZ27", .strip = L"RZ27", .settingsFile = L"RZ27.INI",
     .settingsVersion = "CEVer2.10", .settingsOnDrive = false, .recordLength = 24, .modelTag = "RZ27S   ",
     .formatTag = "W210", .baud = CBR_9600, .portFailure = L"Cannot open RZ27 port", .frames = FrameFamily::kMeter,
     .probedFrameLength = true, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz27, .iceOption = false,
     .types = TypeChoice::kNone, .calibrates = false,
     .titles = {L"STATICTIT_RZ27AR", L"STATICTIT_RZ27MX", L"STATICTIT_RZ27"}, .titleVersion = L"Version 2.10",
     .displayChannels = 4, .slotChannels = 6, .channelGroups = kPairGroups, .traceRule = survey::TraceRule::kRz27,
     .startComponent = 2, .startDipole = 0, .startScales = nullptr, .modes = ModeChoice::kThree,
     .components = ComponentChoice::kShortOrLong, .dipoles = DipoleChoice::kVerticalHorizontal,
     .dipoleKeptOnModeSwitch = false, .modeTitle = L"RZ27 Mode", .portLabel = L"RZ27 Port", .ownPauseKeys = false,
     .scales = ScaleChoice::kConductivityInphase, .secondFrameField = false, .dualDipoleValues = false,
     .softMarkerKeys = false, .markerPort = false, .endlessWatchdog = false,
     .surveySetup = {L"GetSurveySetup12V", L"GetSurveySetup12H", L"GetSurveySetup12"}, .optionsDialog = L"GetOptions",
     .maxReadingRate = 0.0f, .reviewChannels = 0x0F, .splitReviewScale = false,
     .reviewValues = ReviewValues::kDipolePairs, .modeField = ModeField::kDipole, .valueTexts = ValueTexts::kRz27},
    {.model = kModelRz45, .instrument = L"RZ45", .strip = L"RZ45", .settingsFile = L"RZ45.INI",
     .settingsVersion = "CEVer2.11", .settingsOnDrive = false, .recordLength = 24, .modelTag = "RZ45    ",
     .formatTag = "W211", .baud = CBR_9600, .portFailure = L"Cannot open RZ45 port", .frames = FrameFamily::kMeter,
     .probedFrameLength = false, .statusDipoleBits = false, .meterFormat = survey::MeterFormat::kRz45,
     .iceOption = false, .types = TypeChoice::kNone, .calibrates = false,
     .titles = {L"STATICTIT_RZ45AR", L"STATICTIT_RZ45MX", L"STATICTIT_RZ45"}, .titleVersion = L"Version 2.11",
     .displayChannels = 6, .slotChannels = 6, .channelGroups = kSixOnScale1, .traceRule = survey::TraceRule::kRz45,
     .startComponent = 2, .startDipole = 0, .startScales = nullptr, .modes = ModeChoice::kThree,
     .components = ComponentChoice::kNone, .dipoles = DipoleChoice::kSeparations, .dipoleKeptOnModeSwitch = true,
     .modeTitle = L"RZ45-3 Mode", .portLabel = L"RZ45-3 Port", .ownPauseKeys = false,
     .scales = ScaleChoice::kConductivity, .secondFrameField = true, .dualDipoleValues = false, .softMarkerKeys = false,
     .markerPort = false, .endlessWatchdog = true,
     .surveySetup = {L"GetSurveySetup27BV", L"GetSurveySetup27B", L"GetSurveySetup27B"},
     .optionsDialog = L"GetOptions45", .maxReadingRate = 0.0f, .reviewChannels = 0x3F, .splitReviewScale = false,
     .reviewValues = ReviewValues::kBareValues, .modeField = ModeField::kRz45, .valueTexts = ValueTexts::kRz45},
    // The RZ89 keeps its settings file on the drive on a storage-root build too, and has no title
    // bitmaps, survey setup or reviewed channels; its plot rows are the RZ45's six on scale 1,
    // though its frames fill channels 0 and 2 only.
    {.model = kModelRz89, .instrument = L"RZ89", .strip = L"RZ89", .settingsFile = L"RZ89.INI",
     .settingsVersion = "CEVer2.10", .settingsOnDrive = true, .recordLength = 24, .modelTag = "RZ89    ",
     .formatTag = "W210", .baud = CBR_9600, .portFailure = L"Cannot open RZ89 port", .frames = FrameFamily::kMeter,
     .probedFrameLength = false, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz89,
     .iceOption = false, .types = TypeChoice::kNone, .calibrates = false, .titles = kNoTitles,
     .titleVersion = L"Version 2.10", .displayChannels = 4, .slotChannels = 6, .channelGroups = kSixOnScale1,
     .traceRule = survey::TraceRule::kTwoChannels, .startComponent = 0, .startDipole = 0, .startScales = nullptr,
     .modes = ModeChoice::kThree, .components = ComponentChoice::kNone, .dipoles = DipoleChoice::kNone,
     .dipoleKeptOnModeSwitch = false, .modeTitle = nullptr, .portLabel = nullptr, .ownPauseKeys = false,
     .scales = ScaleChoice::kConductivityInphase, .secondFrameField = true, .dualDipoleValues = false,
     .softMarkerKeys = false, .markerPort = false, .endlessWatchdog = false, .surveySetup = kNoDialog,
     .optionsDialog = L"GetOptions", .maxReadingRate = 0.0f, .reviewChannels = 0x00, .splitReviewScale = false,
     .reviewValues = ReviewValues::kStationOnly, .modeField = ModeField::kNone, .valueTexts = ValueTexts::kRz89},
    {.model = kModelZol12, .instrument = L"ZOL12", .strip = L"ZOL12", .settingsFile = L"ZOL12.INI",
     .settingsVersion = "CEVer2.10", .settingsOnDrive = false, .recordLength = 24, .modelTag = "ZOL12   ",
     .formatTag = "W210", .baud = CBR_9600, .portFailure = L"Cannot open ZOL12 port", .frames = FrameFamily::kZol12,
     .probedFrameLength = false, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kZol12,
     .iceOption = false, .types = TypeChoice::kNone, .calibrates = false,
     .titles = {L"STATICTIT_ZOL12AR", L"STATICTIT_ZOL12MX", L"STATICTIT_ZOL12"}, .titleVersion = L"Version 2.10",
     .displayChannels = 4, .slotChannels = 6, .channelGroups = kZol12Groups,
     .traceRule = survey::TraceRule::kTwoChannels, .startComponent = 0, .startDipole = 0,
     .startScales = &kZol12StartScales, .modes = ModeChoice::kTwoSecondWheel, .components = ComponentChoice::kNone,
     .dipoles = DipoleChoice::kNone, .dipoleKeptOnModeSwitch = false, .modeTitle = L"ZOL12 Mode",
     .portLabel = L"ZOL12 Port", .ownPauseKeys = false, .scales = ScaleChoice::kThicknessInphase,
     .secondFrameField = true, .dualDipoleValues = false, .softMarkerKeys = false, .markerPort = false,
     .endlessWatchdog = false, .surveySetup = {L"GetSurveySetupZOL12", L"GetSurveySetupZOL12", L"GetSurveySetupZOL12"},
     .optionsDialog = L"GetOptionsZOL12", .maxReadingRate = 1.0f, .reviewChannels = 0x05, .splitReviewScale = false,
     .reviewValues = ReviewValues::kThicknessInphase, .modeField = ModeField::kNone, .valueTexts = ValueTexts::kZol12},
    // The RZ27-MK2 runs at 19200 baud, writes 26-byte records and shows RZ27 on its side strip.
    {.model = kModelRz27Mk2, .instrument = L"RZ27-MK2", .strip = L"RZ27", .settingsFile = L"RZ27MK2.INI",
     .settingsVersion = "CEVer2.10", .settingsOnDrive = false, .recordLength = 26, .modelTag = "RZ27MK2 ",
     .formatTag = "W210", .baud = CBR_19200, .portFailure = L"Cannot open RZ27MK2 port",
     .frames = FrameFamily::kRz27Mk2, .probedFrameLength = false, .statusDipoleBits = true,
     .meterFormat = survey::MeterFormat::kNone, .iceOption = false, .types = TypeChoice::kMk2, .calibrates = true,
     .titles = {L"STATICTIT_RZ27MK2AR", L"STATICTIT_RZ27MK2MX", L"STATICTIT_RZ27MK2"}, .titleVersion = L"Version 2.10",
     .displayChannels = 8, .slotChannels = 8, .channelGroups = kMk2Groups, .traceRule = survey::TraceRule::kRz27Mk2,
     .startComponent = 0, .startDipole = 0, .startScales = nullptr, .modes = ModeChoice::kTwoSecondManual,
     .components = ComponentChoice::kNone, .dipoles = DipoleChoice::kVerticalHorizontal,
     .dipoleKeptOnModeSwitch = false, .modeTitle = L"RZ27/2 Mode", .portLabel = L"RZ27-MK2 Port", .ownPauseKeys = true,
     .scales = ScaleChoice::kConductivityInphase, .secondFrameField = true, .dualDipoleValues = false,
     .softMarkerKeys = true, .markerPort = true, .endlessWatchdog = false,
     .surveySetup = {L"GetSurveySetup27B", L"GetSurveySetup27B", L"GetSurveySetup27B"},
     .optionsDialog = L"GetOptions27mk2", .maxReadingRate = 0.0f, .reviewChannels = 0xFF, .splitReviewScale = true,
     .reviewValues = ReviewValues::kBareValues, .modeField = ModeField::kDipole, .valueTexts = ValueTexts::kNone},
};
// Every table keyed by the model holds kModelCount rows: the handheld builds the line from
// kModelRz12 to its last model.
inline constexpr int32_t kModelCount = survey::kModelLast - kModelRz12 + 1;

// What a model outside the line gets: no frames, no file, the common lists.
inline constexpr ModelRow kUnknownModelRow{
    .model = survey::kModelUnknown, .instrument = L"", .strip = L"", .settingsFile = nullptr,
    .settingsVersion = nullptr, .settingsOnDrive = false, .recordLength = 24, .modelTag = "????????",
    .formatTag = "W???", .baud = CBR_9600, .portFailure = nullptr, .frames = FrameFamily::kNone,
    .probedFrameLength = false, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kNone, .iceOption = false,
    .types = TypeChoice::kNone, .calibrates = false, .titles = kNoTitles, .titleVersion = L"Version 2.10",
    .displayChannels = 4, .slotChannels = 6, .channelGroups = kNoGroups, .traceRule = survey::TraceRule::kNone,
    .startComponent = 0, .startDipole = 0, .startScales = nullptr, .modes = ModeChoice::kThree,
    .components = ComponentChoice::kNone, .dipoles = DipoleChoice::kNone, .dipoleKeptOnModeSwitch = false,
    .modeTitle = nullptr, .portLabel = nullptr, .ownPauseKeys = false, .scales = ScaleChoice::kConductivityInphase,
    .secondFrameField = true, .dualDipoleValues = false, .softMarkerKeys = false, .markerPort = false,
    .endlessWatchdog = false, .surveySetup = kNoDialog, .optionsDialog = nullptr, .maxReadingRate = 0.0f,
    .reviewChannels = 0x00, .splitReviewScale = false, .reviewValues = ReviewValues::kStationOnly,
    .modeField = ModeField::kNone, .valueTexts = ValueTexts::kNone};

inline constexpr IceVariant kIceVariant{L"RZ12 ZOL", L"ZOL", {L"STATICTIT_ZOLAR", L"STATICTIT_ZOLMX", L"STATICTIT_RZ12"}};

constexpr bool KnownModel(int32_t model) { return model >= 0 && model < kModelCount; }

constexpr const ModelRow& ModelRowOf(int32_t model) {
  return KnownModel(model) ? kModelRows[model] : kUnknownModelRow;
}

// The row of the build that BuildConfig describes.
const ModelRow& ThisModel();

// Whether the build has the ice-thickness option: a model that can have it, with the switch on.
bool IceBuild();

// SurveySettings.pauseKey of "<Enter>".
inline constexpr int32_t kPauseEnter = 2;
// Whether the pause key is always "<Enter>": a build with its own pause keys (the RZ27-MK2) in
// portrait. It then starts as "<Enter>", and the logger setup stores it whatever is chosen.
bool EnterPausesInPortrait();

}  // namespace handheld
