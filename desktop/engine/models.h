// What differs by instrument in the desktop program: one constant row per model, -2 to 7. Code
// asks the build's row (ThisModel()) or the row of a model it is given (ModelRowOf()) instead of
// testing the model number; a test of the model stays only where a model follows a procedure of
// its own.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "common/model_rules.h"
#include "desktop/engine/state.h"

namespace desktop {

// Layout of the data file's header record.
enum class HeaderLayout : uint8_t {
  kNone,   // no header record: the file begins with the header name record
  kRz56,   // sensor size in byte 16, the conversion variant in byte 20
  kMeter,  // dipole in byte 16, component in byte 18
  kMk2,    // as kMeter, the RZ27-MK2 type in byte 19, L = 26 with the mark in byte 24
};

// Rows 1 and 2 of the start screen's right-hand summary column.
enum class SummaryKind : uint8_t {
  kNone,   // both rows empty
  kRz56,   // RZ56-MK2 type and sensor size
  kRz12,   // RZ12 type and dipole
  kRz27,   // component and dipole
  kRz45,   // fixed component, dipole or readings per station
  kMk2,    // RZ27-MK2 type and dipole
};

// The logging window's shape: its button sets, status-strip widths, scale labels and number cells.
enum class LoggingKind : uint8_t {
  kRz56Mk2,  // six Monitor and ten Stand By buttons, mV scale, battery field
  kMeter,    // three and seven buttons, two scales with the grid's in bold
  kRz45,     // as kMeter with the wide RZ45 mode field and one bold scale
  kMk2,      // five and nine buttons, the calibration field, five number cells
  kPartial,  // the meter buttons; no status fields, scale labels or captions
};

// The text of the logging window's mode field.
enum class ModeField : uint8_t { kNone, kDipole, kComponent, kRz45 };

// What a run start starts for the instrument.
enum class RunReader : uint8_t {
  kRz56Mk2,  // 'H','X' answered "OK", then the request reader and the 100 ms timer
  kNone,     // no reader and no timer
  kMeter,    // the 300 ms timer and the meter reader
  kProbed,   // the format probe first, then as kMeter
  kZol12,    // the ice-thickness reader, no timer
  kMk2,      // the 300 ms timer, the RZ27-MK2 reader and its marker watcher
};

// What timer 1 of the logging window checks.
enum class WatchdogKind : uint8_t { kNone, kMeter, kRz56Mk2 };

// The survey setup's component list 1262: none; the RZ12's "Both", "Inphase"; or "Inphase",
// "Conductivity" with "Both" ahead of them in survey mode Manual.
enum class ComponentChoice : uint8_t { kNone, kRz12, kShortOrLong };

// The survey setup's dipole list 1263: none; "Vertical", "Horizontal" ("Both" too in Manual); or
// the RZ45-3's six configurations (its six reading counts in Manual).
enum class DipoleChoice : uint8_t { kNone, kVerticalHorizontal, kSeparations };

// The system setup's type list 1121 and the setting it stores.
enum class TypeChoice : uint8_t {
  kNone,
  kRz56,  // "Standard", "High Power" into rz56Type, beside the sensor size and battery warning
  kRz12,  // "Standard 3.6 m", "Short 2.0 m" into rz12Type
  kMk2,   // "RZ27-MK2-1", "RZ27-MK2" into mk2Type, counted from 1; label 1264 "RZ27-MK2 Type"
};

// List 1200 of the display options and what OK stores from it.
enum class DisplayChoice : uint8_t {
  kGridLines,   // "Conductivity", "Inphase": the scale with grid lines, into gridScale
  kScale1Grid,  // no list: gridScale becomes 0, the grid on the one scale
  kAmplitude,   // "Linear", "Compressed" into rz56ScaleMode
  kShownOnly,   // the grid list, nothing stored
};

// A cell of the meter numbers panel's value row.
enum class ValueCell : uint8_t {
  kNone,
  kValue1,              // "%-8.2f" of value1
  kValue1IfBoth,        // value1 only when the component is 0 (Both)
  kValue1IfConductive,  // value1 only for a conductivity frame (kind 2)
  kValue2,
  kValue2IfInphase,     // value2 only for an inphase frame (kind 1)
  kDipole,              // "Vertical" for the dipole letter 'V', else "Horizontal"
  kFrameKind,           // "Conductivity" for a conductivity frame, else "Inphase"
  kRange,               // "%-4d" of the range
  kRangePair,           // "%-4d,%-4d" of the range and the second range
};
using ValueCells = std::array<ValueCell, 4>;

// The plot's scale of each channel: 0 not plotted, 1 scale 1, 2 scale 2.
using ChannelGroups = std::array<int8_t, TraceSetData::kChannels>;
inline constexpr ChannelGroups kTwoCoilGroups = {1, 1, 2, 2, 0, 0, 0, 0};
inline constexpr ChannelGroups kZol12Groups = {1, 0, 2, 0, 0, 0, 0, 0};
inline constexpr ChannelGroups kMk2Groups = {1, 1, 2, 2, 1, 1, 2, 2};
inline constexpr ChannelGroups kSixOnScale1 = {1, 1, 1, 1, 1, 1, 0, 0};

struct ModelRow {
  int32_t model;                  // BuildConfig.modelIndex
  const char* settingsFile;       // settings file name in the start folder
  HeaderLayout header;            // header record layout
  const char* headerTag;          // header bytes 0-11 (RZ56-MK2: for rz56Type 0 and 2)
  const char* headerTagAlt;       // header bytes 0-11 for rz56Type 1 and 3; null when none
  int32_t recordLength;           // L: bytes per data-file record
  const char* extension;          // data-file extension with its dot, "" for none
  const char* filterText;         // save-dialog filter text
  const char* filterPattern;      // save-dialog filter pattern
  const char* defaultExtension;   // save-dialog default extension, null for none
  int32_t component;              // start value of SurveySettings.component
  int32_t dipole;                 // start value of SurveySettings.dipole
  bool requestsReadings;          // readings come as answers to requests, not as streamed frames: no sample
                                  // divisor or frame count, and Manual takes no samples per reading
  bool oneMillivoltScale;         // plots millivolts on scale 1 alone (0 to 2000 at first), the grid always on it
  int32_t nullChannels;           // null / QC records per group (RZ56 builds), else 0
  bool qcInHeaderNulls;           // header null records carry the QC code and values
  bool calibrates;                // has a calibration: its offsets O1 to O6 recorded after each line block
  bool mk2SettingsLines;          // the settings file holds the RZ27-MK2 type, offsets, soft marker and marker port
  bool rz27Mk2Frames;             // its frames, and so its reading records, are RZ27-MK2 frames of counts
  float framePeriodMs;            // instrument frame period for the sample divisor
  bool oneSecondFrames;           // about one frame a second whatever the interval (ZOL12)
  bool averaging;                 // Manual averages 2 or more samples per reading
  DWORD baud;                     // instrument (and marker) port baud rate
  bool markers;                   // the hard marker port and the soft marker keys (the digits)
  // ---- The windows' facts ----
  const char* windowTitle;        // main window title
  const char* screenTitle;        // start-screen title
  const char* splash;             // start-screen splash bitmap, null for none
  bool monitorVariant;            // can be built as the monitoring variant (BuildConfig.monitorVariant)
  const char* portLabel;          // summary label of the instrument port; System Setup's without the colon
  SummaryKind summary;            // summary rows 1 and 2 of the right column
  const char* surveySetupDialog;  // the start screen's Survey Setup template, null for none
  const char* systemSetupDialog;  // the start screen's System Setup template, null for none
  ComponentChoice components;     // the survey setup's component list
  DipoleChoice dipoles;           // the survey setup's dipole list
  bool storesComponent;           // survey setup's OK stores the component (a missing list reads 0)
  bool storesDipole;              // survey setup's OK stores the dipole (a missing list reads 0)
  TypeChoice types;               // the system setup's type list
  const char* profilesDialog;     // the start screen's Profiles Options template, null for none
  const char* scaleDialog;        // the logging window's Scale template, null for none
  const char* displayDialog;      // the logging window's Profiles template, null for none
  int32_t displayChannels;        // channels the display options hold
  int32_t keptChannel;            // the channel the display options tick when the operator leaves none ticked
  DisplayChoice displayChoice;    // the display options' list 1200
  bool scale2;                    // the readings scale edits scale 2
  ChannelGroups channelGroups;    // the plot's scale of each channel
  LoggingKind logging;            // the logging window's shape
  ModeField modeField;            // the logging window's mode text
  const char* const* captions;    // the numbers panel's column captions, null for none
  ValueCells valueCells;          // the meter reading's cells on the numbers panel's value row
  bool clearValueRow;             // the meter value row is filled white before its cells
  bool averageSecondField;        // a Manual average sums and writes the meter frame's second field
  RunReader reader;               // what a run start starts
  WatchdogKind watchdog;          // what timer 1 checks
  bool statusDipoleBits;          // the meter status byte carries the dipole and gain bits (not the RZ45's)
  survey::MeterFormat meterFormat;  // the meter decoder's rule for its frames; kNone: it sends none
  survey::TraceRule traceRule;      // the shared rule of the channels it plots
};

// Numbers panel captions by instrument family.
inline constexpr const char* kCaptionsRz56Mk2[] = {"Ch1 [mV]", "Ch2 [mV]", "Ch3 [mV]", "Ch4 [mV]", nullptr};
inline constexpr const char* kCaptionsMeter[] = {"Conductivity", "Inphase", "Dipole", "Gain", nullptr};
inline constexpr const char* kCaptionsRz27Dd[] = {"Vertical", "Horizontal", "Component", "Gain", nullptr};
inline constexpr const char* kCaptionsRz45[] = {"Conductivity", "Separation", "Dipole", "Gain", nullptr};
inline constexpr const char* kCaptionsMk2[] = {"Cond 1 m", "Inph 1 m", "Cond 0.5 m", "Inph 0.5 m", "Dipole"};

// The rows stand in model-number order, from kModelFirst, because ModelRowOf() finds a row by its
// number: the RZ56 family first (the numbers below 0), then the models both programs build. The
// checks below the table make a missing, extra or misplaced row a compile error, and a column left
// out of a row is one too (warnings are errors). The odd one out is the unknown model's row after
// the table: no model's, it starts nothing and names nothing.
inline constexpr ModelRow kModelRows[] = {
    // The RZ56 and RZ89 builds write no header and name no extension, yet offer the RZ56-MK2 files in
    // the save dialog. The plain RZ56 plots nothing: its display options store nothing and its
    // readings scale only scale 1.
    {.model = kModelRz56, .settingsFile = "RZ56XP.INI", .header = HeaderLayout::kNone, .headerTag = nullptr,
     .headerTagAlt = nullptr, .recordLength = 24, .extension = "", .filterText = "RZ56MK2 Files (*.R56)",
     .filterPattern = "*.R56", .defaultExtension = nullptr, .component = 0, .dipole = 0, .requestsReadings = true,
     .oneMillivoltScale = true, .nullChannels = 2, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ56xp", .screenTitle = "RZ56xp",
     .splash = "SPLASH56MK2", .monitorVariant = false, .portLabel = "RZ56 Port:", .summary = SummaryKind::kNone,
     .surveySetupDialog = nullptr, .systemSetupDialog = nullptr, .components = ComponentChoice::kNone,
     .dipoles = DipoleChoice::kNone, .storesComponent = true, .storesDipole = true, .types = TypeChoice::kNone,
     .profilesDialog = "DISPLAYSETUP12", .scaleDialog = "READINGSCALE12", .displayDialog = "DISPLAYSETUP",
     .displayChannels = 4, .keptChannel = 2, .displayChoice = DisplayChoice::kShownOnly, .scale2 = false,
     .channelGroups = kSixOnScale1, .logging = LoggingKind::kPartial, .modeField = ModeField::kNone,
     .captions = nullptr, .valueCells = {}, .clearValueRow = false, .averageSecondField = true,
     .reader = RunReader::kNone, .watchdog = WatchdogKind::kNone, .statusDipoleBits = true,
     .meterFormat = survey::MeterFormat::kNone, .traceRule = survey::TraceRule::kNone},
    // The RZ56-MK2's survey template has no component or dipole list: its OK stores 0 for both.
    {.model = kModelRz56Mk2, .settingsFile = "RZ56MK2XP.INI", .header = HeaderLayout::kRz56,
     .headerTag = "RZ56MK2 W106", .headerTagAlt = "RZ56HP2 W106", .recordLength = 24, .extension = ".R56",
     .filterText = "RZ56MK2 Files (*.R56)", .filterPattern = "*.R56", .defaultExtension = "R56", .component = 0,
     .dipole = 0, .requestsReadings = true, .oneMillivoltScale = true, .nullChannels = 4, .qcInHeaderNulls = true,
     .calibrates = false, .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f,
     .oneSecondFrames = false, .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ56MK2xp",
     .screenTitle = "RZ56MK2xp", .splash = "SPLASH56MK2", .monitorVariant = false, .portLabel = "RZ56-MK2 Port:",
     .summary = SummaryKind::kRz56, .surveySetupDialog = "SURVEYSETUP", .systemSetupDialog = "SYSTEM",
     .components = ComponentChoice::kNone, .dipoles = DipoleChoice::kNone, .storesComponent = true,
     .storesDipole = true, .types = TypeChoice::kRz56, .profilesDialog = "DISPLAYSETUP", .scaleDialog = "READINGSCALE",
     .displayDialog = "DISPLAYSETUP", .displayChannels = 4, .keptChannel = 2,
     .displayChoice = DisplayChoice::kAmplitude, .scale2 = false, .channelGroups = kSixOnScale1,
     .logging = LoggingKind::kRz56Mk2, .modeField = ModeField::kNone, .captions = kCaptionsRz56Mk2, .valueCells = {},
     .clearValueRow = false, .averageSecondField = true, .reader = RunReader::kRz56Mk2,
     .watchdog = WatchdogKind::kRz56Mk2, .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kNone,
     .traceRule = survey::TraceRule::kNone},
    {.model = kModelRz12, .settingsFile = "RZ12XP.INI", .header = HeaderLayout::kMeter, .headerTag = "RZ12    W106",
     .headerTagAlt = nullptr, .recordLength = 24, .extension = ".R12", .filterText = "RZ12 Files (*.R12)",
     .filterPattern = "*.R12", .defaultExtension = "R12", .component = 0, .dipole = 0, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ12xp", .screenTitle = "RZ12xp",
     .splash = "SPLASH12", .monitorVariant = false, .portLabel = "RZ12 Port:", .summary = SummaryKind::kRz12,
     .surveySetupDialog = "SURVEYSETUP12", .systemSetupDialog = "SYSTEM12", .components = ComponentChoice::kRz12,
     .dipoles = DipoleChoice::kVerticalHorizontal, .storesComponent = true, .storesDipole = true,
     .types = TypeChoice::kRz12, .profilesDialog = "DISPLAYSETUP12", .scaleDialog = "READINGSCALE12",
     .displayDialog = "DISPLAYSETUP12", .displayChannels = 4, .keptChannel = 0,
     .displayChoice = DisplayChoice::kGridLines, .scale2 = true, .channelGroups = kTwoCoilGroups,
     .logging = LoggingKind::kMeter, .modeField = ModeField::kDipole, .captions = kCaptionsMeter,
     .valueCells = {ValueCell::kValue1IfBoth, ValueCell::kValue2, ValueCell::kDipole, ValueCell::kRange},
     .clearValueRow = false, .averageSecondField = true, .reader = RunReader::kMeter, .watchdog = WatchdogKind::kMeter,
     .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz12, .traceRule = survey::TraceRule::kRz12},
    // The RZ27B's survey template has no component list and its OK keeps the stored component.
    {.model = kModelRz27B, .settingsFile = "RZ27BXP.INI", .header = HeaderLayout::kMeter, .headerTag = "RZ27B   W106",
     .headerTagAlt = nullptr, .recordLength = 24, .extension = ".P27", .filterText = "RZ27B Files (*.P27)",
     .filterPattern = "*.P27", .defaultExtension = "P27", .component = 0, .dipole = 0, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ27Bxp", .screenTitle = "RZ27Bxp",
     .splash = "SPLASH27B", .monitorVariant = false, .portLabel = "RZ27B Port:", .summary = SummaryKind::kRz27,
     .surveySetupDialog = "SURVEYSETUP27B", .systemSetupDialog = "SYSTEM27", .components = ComponentChoice::kNone,
     .dipoles = DipoleChoice::kVerticalHorizontal, .storesComponent = false, .storesDipole = true,
     .types = TypeChoice::kNone, .profilesDialog = "DISPLAYSETUP12", .scaleDialog = "READINGSCALE12",
     .displayDialog = "DISPLAYSETUP12", .displayChannels = 4, .keptChannel = 0,
     .displayChoice = DisplayChoice::kGridLines, .scale2 = true, .channelGroups = kTwoCoilGroups,
     .logging = LoggingKind::kMeter, .modeField = ModeField::kDipole, .captions = kCaptionsMeter,
     .valueCells = {ValueCell::kValue1, ValueCell::kValue2, ValueCell::kDipole, ValueCell::kRangePair},
     .clearValueRow = false, .averageSecondField = true, .reader = RunReader::kMeter, .watchdog = WatchdogKind::kMeter,
     .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz27B, .traceRule = survey::TraceRule::kRz27B},
    // The RZ27-DD has no dipole list and its OK keeps the stored dipole.
    {.model = kModelRz27Dd, .settingsFile = "RZ27DXP.INI", .header = HeaderLayout::kMeter, .headerTag = "RZ27D   W106",
     .headerTagAlt = nullptr, .recordLength = 24, .extension = ".Q27", .filterText = "RZ27DD Files (*.Q27)",
     .filterPattern = "*.Q27", .defaultExtension = "Q27", .component = 2, .dipole = 2, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ27DDxp", .screenTitle = "RZ27DDxp",
     .splash = "SPLASH27DD", .monitorVariant = false, .portLabel = "RZ27-DD Port:", .summary = SummaryKind::kRz27,
     .surveySetupDialog = "SURVEYSETUP27DD", .systemSetupDialog = "SYSTEM27",
     .components = ComponentChoice::kShortOrLong, .dipoles = DipoleChoice::kNone, .storesComponent = true,
     .storesDipole = false, .types = TypeChoice::kNone, .profilesDialog = "DISPLAYSETUP12",
     .scaleDialog = "READINGSCALE12", .displayDialog = "DISPLAYSETUP12", .displayChannels = 4, .keptChannel = 0,
     .displayChoice = DisplayChoice::kGridLines, .scale2 = true, .channelGroups = kTwoCoilGroups,
     .logging = LoggingKind::kMeter, .modeField = ModeField::kComponent, .captions = kCaptionsRz27Dd,
     .valueCells = {ValueCell::kValue1, ValueCell::kValue2, ValueCell::kFrameKind, ValueCell::kRange},
     .clearValueRow = false, .averageSecondField = true, .reader = RunReader::kMeter, .watchdog = WatchdogKind::kMeter,
     .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz27Dd, .traceRule = survey::TraceRule::kRz27Dd},
    // The RZ27 shows only the value of its frame's own kind, on a value row cleared first; its
    // average sums the first field only.
    {.model = kModelRz27, .settingsFile = "RZ27XP.INI", .header = HeaderLayout::kMeter, .headerTag = "RZ27S   W106",
     .headerTagAlt = nullptr, .recordLength = 24, .extension = ".R27", .filterText = "RZ27 Files (*.R27)",
     .filterPattern = "*.R27", .defaultExtension = "R27", .component = 2, .dipole = 0, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ27xp", .screenTitle = "RZ27xp",
     .splash = "SPLASH27", .monitorVariant = false, .portLabel = "RZ27 Port:", .summary = SummaryKind::kRz27,
     .surveySetupDialog = "SURVEYSETUP27", .systemSetupDialog = "SYSTEM27", .components = ComponentChoice::kShortOrLong,
     .dipoles = DipoleChoice::kVerticalHorizontal, .storesComponent = true, .storesDipole = true,
     .types = TypeChoice::kNone, .profilesDialog = "DISPLAYSETUP12", .scaleDialog = "READINGSCALE12",
     .displayDialog = "DISPLAYSETUP12", .displayChannels = 4, .keptChannel = 0,
     .displayChoice = DisplayChoice::kGridLines, .scale2 = true, .channelGroups = kTwoCoilGroups,
     .logging = LoggingKind::kMeter, .modeField = ModeField::kDipole, .captions = kCaptionsMeter,
     .valueCells = {ValueCell::kValue1IfConductive, ValueCell::kValue2IfInphase, ValueCell::kDipole, ValueCell::kRange},
     .clearValueRow = true, .averageSecondField = false, .reader = RunReader::kProbed, .watchdog = WatchdogKind::kMeter,
     .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kRz27, .traceRule = survey::TraceRule::kRz27},
    // The RZ45-3 plots on scale 1 only: no grid list and no scale 2. Its component is fixed: its
    // survey template has no component list and its OK keeps the stored one.
    {.model = kModelRz45, .settingsFile = "RZ45XP.INI", .header = HeaderLayout::kMeter, .headerTag = "RZ45    W106",
     .headerTagAlt = nullptr, .recordLength = 24, .extension = ".R45", .filterText = "RZ45 Files (*.R45)",
     .filterPattern = "*.R45", .defaultExtension = "R45", .component = 2, .dipole = 0, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ45-3xp", .screenTitle = "RZ45-3xp",
     .splash = "SPLASH45", .monitorVariant = false, .portLabel = "RZ45-3 Port:", .summary = SummaryKind::kRz45,
     .surveySetupDialog = "SURVEYSETUP45", .systemSetupDialog = "SYSTEM27", .components = ComponentChoice::kNone,
     .dipoles = DipoleChoice::kSeparations, .storesComponent = false, .storesDipole = true, .types = TypeChoice::kNone,
     .profilesDialog = "DISPLAYSETUP45", .scaleDialog = "READINGSCALE45", .displayDialog = "DISPLAYSETUP45",
     .displayChannels = 6, .keptChannel = 0, .displayChoice = DisplayChoice::kScale1Grid, .scale2 = false,
     .channelGroups = kSixOnScale1, .logging = LoggingKind::kRz45, .modeField = ModeField::kRz45,
     .captions = kCaptionsRz45,
     .valueCells = {ValueCell::kValue1, ValueCell::kValue2, ValueCell::kDipole, ValueCell::kRange},
     .clearValueRow = true, .averageSecondField = true, .reader = RunReader::kMeter, .watchdog = WatchdogKind::kMeter,
     .statusDipoleBits = false, .meterFormat = survey::MeterFormat::kRz45, .traceRule = survey::TraceRule::kRz45},
    // The RZ89 shows the RZ27-MK2's splash and nothing on the numbers panel's value row.
    {.model = kModelRz89, .settingsFile = "RZ89XP.INI", .header = HeaderLayout::kNone, .headerTag = nullptr,
     .headerTagAlt = nullptr, .recordLength = 24, .extension = "", .filterText = "RZ56MK2 Files (*.R56)",
     .filterPattern = "*.R56", .defaultExtension = nullptr, .component = 0, .dipole = 0, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_9600, .markers = false, .windowTitle = "RZ89xp", .screenTitle = "RZ89xp",
     .splash = "SPLASH27MK2", .monitorVariant = false, .portLabel = "RZ89 Port:", .summary = SummaryKind::kNone,
     .surveySetupDialog = nullptr, .systemSetupDialog = nullptr, .components = ComponentChoice::kNone,
     .dipoles = DipoleChoice::kNone, .storesComponent = true, .storesDipole = true, .types = TypeChoice::kNone,
     .profilesDialog = "DISPLAYSETUP12", .scaleDialog = "READINGSCALE12", .displayDialog = "DISPLAYSETUP12",
     .displayChannels = 4, .keptChannel = 0, .displayChoice = DisplayChoice::kGridLines, .scale2 = true,
     .channelGroups = kSixOnScale1, .logging = LoggingKind::kPartial, .modeField = ModeField::kNone,
     .captions = nullptr, .valueCells = {}, .clearValueRow = false, .averageSecondField = true,
     .reader = RunReader::kMeter, .watchdog = WatchdogKind::kNone, .statusDipoleBits = true,
     .meterFormat = survey::MeterFormat::kRz89, .traceRule = survey::TraceRule::kTwoChannels},
    // The ZOL12's settings file is CE12XP.INI, the one file not named after its model.
    {.model = kModelZol12, .settingsFile = "CE12XP.INI", .header = HeaderLayout::kNone, .headerTag = nullptr,
     .headerTagAlt = nullptr, .recordLength = 24, .extension = ".Z12", .filterText = "ZOL12 Files (*.Z12)",
     .filterPattern = "*.Z12", .defaultExtension = "Z12", .component = 0, .dipole = 0, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false,
     .mk2SettingsLines = false, .rz27Mk2Frames = false, .framePeriodMs = 91.0f, .oneSecondFrames = true,
     .averaging = false, .baud = CBR_9600, .markers = false, .windowTitle = "ZOL12xp", .screenTitle = "ZOL12xp",
     .splash = nullptr, .monitorVariant = false, .portLabel = "ZOL12 Port:", .summary = SummaryKind::kNone,
     .surveySetupDialog = nullptr, .systemSetupDialog = nullptr, .components = ComponentChoice::kNone,
     .dipoles = DipoleChoice::kNone, .storesComponent = false, .storesDipole = false, .types = TypeChoice::kNone,
     .profilesDialog = "DISPLAYSETUP12", .scaleDialog = "READINGSCALE12", .displayDialog = "DISPLAYSETUP12",
     .displayChannels = 4, .keptChannel = 0, .displayChoice = DisplayChoice::kGridLines, .scale2 = true,
     .channelGroups = kZol12Groups, .logging = LoggingKind::kPartial, .modeField = ModeField::kNone,
     .captions = nullptr, .valueCells = {}, .clearValueRow = false, .averageSecondField = true,
     .reader = RunReader::kZol12, .watchdog = WatchdogKind::kNone, .statusDipoleBits = true,
     .meterFormat = survey::MeterFormat::kZol12, .traceRule = survey::TraceRule::kTwoChannels},
    // The RZ27-MK2 window is titled without the hyphen its start screen shows, and its Survey Setup is
    // the RZ27B's template, whose OK stores component 0 for want of a list; its frames come every
    // 47 ms and its records are 26 bytes long.
    {.model = kModelRz27Mk2, .settingsFile = "RZ27MK2XP.INI", .header = HeaderLayout::kMk2, .headerTag = "RZ27MK2 W106",
     .headerTagAlt = nullptr, .recordLength = 26, .extension = ".N27", .filterText = "RZ27MK2 Files (*.N27)",
     .filterPattern = "*.N27", .defaultExtension = "N27", .component = 0, .dipole = 0, .requestsReadings = false,
     .oneMillivoltScale = false, .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = true,
     .mk2SettingsLines = true, .rz27Mk2Frames = true, .framePeriodMs = 47.0f, .oneSecondFrames = false,
     .averaging = true, .baud = CBR_19200, .markers = true, .windowTitle = "RZ27MK2xp", .screenTitle = "RZ27-MK2xp",
     .splash = "SPLASH27MK2", .monitorVariant = true, .portLabel = "RZ27-MK2 Port:", .summary = SummaryKind::kMk2,
     .surveySetupDialog = "SURVEYSETUP27B", .systemSetupDialog = "SYSTEM27MK2", .components = ComponentChoice::kNone,
     .dipoles = DipoleChoice::kVerticalHorizontal, .storesComponent = true, .storesDipole = true,
     .types = TypeChoice::kMk2, .profilesDialog = "DISPLAYSETUP27MK2", .scaleDialog = "READINGSCALE12",
     .displayDialog = "DISPLAYSETUP27MK2", .displayChannels = 8, .keptChannel = 0,
     .displayChoice = DisplayChoice::kGridLines, .scale2 = true, .channelGroups = kMk2Groups,
     .logging = LoggingKind::kMk2, .modeField = ModeField::kDipole, .captions = kCaptionsMk2, .valueCells = {},
     .clearValueRow = false, .averageSecondField = true, .reader = RunReader::kMk2, .watchdog = WatchdogKind::kMeter,
     .statusDipoleBits = true, .meterFormat = survey::MeterFormat::kNone, .traceRule = survey::TraceRule::kRz27Mk2},
};

// Every table keyed by the model holds kModelCount rows, one per model of the line.
inline constexpr int32_t kModelCount = kModelLast - kModelFirst + 1;
static_assert(std::size(kModelRows) == kModelCount, "kModelRows holds one row per model");
static_assert(survey::InModelOrder(kModelRows, kModelFirst), "kModelRows is indexed by the model");

// What a model outside the line gets: no file, no header, no reader, no timer, no texts of its own.
inline constexpr ModelRow kUnknownModelRow{
    .model = kModelUnknown, .settingsFile = "", .header = HeaderLayout::kNone, .headerTag = nullptr,
    .headerTagAlt = nullptr, .recordLength = 24, .extension = "", .filterText = "", .filterPattern = "",
    .defaultExtension = nullptr, .component = 0, .dipole = 0, .requestsReadings = false, .oneMillivoltScale = false,
    .nullChannels = 0, .qcInHeaderNulls = false, .calibrates = false, .mk2SettingsLines = false, .rz27Mk2Frames = false,
    .framePeriodMs = 91.0f, .oneSecondFrames = false, .averaging = false, .baud = CBR_9600, .markers = false,
    .windowTitle = "", .screenTitle = "", .splash = nullptr, .monitorVariant = false, .portLabel = "",
    .summary = SummaryKind::kNone, .surveySetupDialog = nullptr, .systemSetupDialog = nullptr,
    .components = ComponentChoice::kNone, .dipoles = DipoleChoice::kNone, .storesComponent = false,
    .storesDipole = false, .types = TypeChoice::kNone, .profilesDialog = nullptr, .scaleDialog = nullptr,
    .displayDialog = nullptr, .displayChannels = 4, .keptChannel = 0, .displayChoice = DisplayChoice::kShownOnly,
    .scale2 = false, .channelGroups = {}, .logging = LoggingKind::kPartial, .modeField = ModeField::kNone,
    .captions = nullptr, .valueCells = {}, .clearValueRow = false, .averageSecondField = false,
    .reader = RunReader::kNone, .watchdog = WatchdogKind::kNone, .statusDipoleBits = true,
    .meterFormat = survey::MeterFormat::kNone, .traceRule = survey::TraceRule::kNone};

constexpr bool KnownModel(int32_t model) { return model >= kModelFirst && model <= kModelLast; }

// The row of a model; a model outside -2 to 7 gets the unknown model's row.
constexpr const ModelRow& ModelRowOf(int32_t model) {
  return KnownModel(model) ? kModelRows[model - kModelFirst] : kUnknownModelRow;
}

// The row of the build in force.
inline const ModelRow& ThisModel() { return ModelRowOf(BuildConfig.modelIndex); }

}  // namespace desktop
