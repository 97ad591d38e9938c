// The meter reading handler: decodes the frame of a conductivity meter, decides whether the
// reading is recorded, averages Manual-mode samples, writes the reading record and advances the
// station while Logging, and shows the values, the mode, the marker and the battery.
#include <windows.h>

#include <cwchar>

#include "handheld/engine/decoders.h"
#include "handheld/engine/ice.h"
#include "handheld/engine/records.h"
#include "handheld/engine/state.h"
#include "handheld/logging/logging.h"
#include "handheld/logging/meter_reading.h"
#include "handheld/logging/screen.h"

namespace handheld {

namespace {

using survey::kRecordFrameBytes;
using survey::PaddedFrame;

// Range texts of the RZ27 family and the RZ45: by dipole letter and orientation.
std::wstring DipoleRangeText(char dipole, bool portrait, int32_t range) {
  // Any letter other than 'V', 0 included, is shown as Horizontal: 'V' in landscape with range 3
  // gives "Vertical  G3   ".
  if (dipole == 'V') return WideFormat(portrait ? L"Vertical Dipoles   Range:%-4d" : L"Vertical  G%-4d", range);
  return WideFormat(portrait ? L"Horizontal Dipoles   Range:%-4d" : L"Horizontal  G%-4d", range);
}

// Gives an empty text for any letter other than 'V' or 'H'; the ice option uses the shorter forms.
std::wstring Rz12RangeText(char dipole, bool portrait, bool ice, int32_t range) {
  if (dipole != 'V' && dipole != 'H') return {};
  const bool v = dipole == 'V';
  if (portrait) {
    if (ice) return WideFormat(v ? L"Mode:V  R:%-4d" : L"Mode:H  R:%-4d", range);
    return WideFormat(v ? L"Vertical Dipoles   Range:%-4d" : L"Horizontal Dipoles   Range:%-4d", range);
  }
  if (ice) return WideFormat(v ? L"V G%-4d" : L"H G%-4d", range);
  return WideFormat(v ? L"Vertical  G%-4d" : L"Horizontal  G%-4d", range);
}

std::wstring IceText(const ReadingView& v) {
  const bool p = v.portrait;
  // Only the H dipole carries a thickness.
  if (v.dipole != 'H') return p ? L"Th: N/A in mode V" : L"T:N/A in V";
  // Negative covers both an out-of-range result and the -99 that MeterReading starts with.
  if (v.thickness < 0) return p ? L"T: Out of Range" : L"T:Off Range";
  // displayUnits 1 shows feet: 0.6096 m / 0.3048 gives 2.00.
  if (v.displayUnits == 1) return WideFormat(p ? L"Th: %-8.2fft" : L"T[ft]:%-8.2f", v.thickness / 0.3048);
  return WideFormat(p ? L"Th: %-8.2fm" : L"T[m]:%-8.2f", static_cast<double>(v.thickness));
}

// The texts of each model's reading.
void Rz12Texts(const ReadingView& v, ReadingTexts& t) {
  const bool p = v.portrait;
  const double v1 = v.value1, v2 = v.value2;
  // A battery frame shows both values as volts and the range row as "Battery Levels".
  if (v.battery == 1) {
    t.value1 = WideFormat(p ? L"B:%-8.2fVolt" : L"B:%-8.2f", v1);
    t.value2 = WideFormat(p ? L"B:%-8.2fVolt" : L"B:%-8.2f", v2);
    t.range = L"Battery Levels";
  } else {
    // The conductivity text is filled only for component 0; the in-phase text is always filled.
    if (v.component == 0) t.value1 = WideFormat(p ? L"C:%-8.2fmS/m" : L"C:%-8.2f", v1);
    t.value2 = WideFormat(p ? L"I:%-8.2fppt" : L"I:%-8.2f", v2);
    t.range = Rz12RangeText(v.dipole, p, v.zolEnabled == 1, v.range);
  }
  // The ice text is filled whenever the ice option is on, battery frames included.
  if (v.zolEnabled == 1) t.ice = IceText(v);
}

void Rz27BTexts(const ReadingView& v, ReadingTexts& t) {
  t.value1 = WideFormat(L"C:%-8.2f", static_cast<double>(v.value1));
  t.value2 = WideFormat(L"I:%-8.2f", static_cast<double>(v.value2));
  // This model's frames carry two ranges, both shown.
  t.range = WideFormat(v.dipole == 'V' ? L"Vertical G%-4d,%-4d" : L"Horizontal G%-4d,%-4d", v.range, v.range2);
}

void Rz27DdTexts(const ReadingView& v, ReadingTexts& t) {
  const bool p = v.portrait;
  const double v1 = v.value1, v2 = v.value2;
  // Frame kind 1 holds the vertical and horizontal in-phase values and kind 2 the conductivities;
  // any other kind leaves every text empty.
  if (v.frameKind == 1) {
    t.value1 = WideFormat(L"IV:%-8.2f", v1);
    t.value2 = WideFormat(L"IH:%-8.2f", v2);
    t.range = WideFormat(p ? L"      Inphase [ppt]  Range:%-4d" : L"Inphase  G%-4d", v.range);
  } else if (v.frameKind == 2) {
    t.value1 = WideFormat(L"CV:%-8.2f", v1);
    t.value2 = WideFormat(L"CH:%-8.2f", v2);
    t.range = WideFormat(p ? L"Conductivity [mS/m]  Range:%-4d" : L"Conductivity  G%-4d", v.range);
  }
}

void Rz27Texts(const ReadingView& v, ReadingTexts& t) {
  const bool p = v.portrait;
  // Each frame kind fills only its own value and leaves the other text empty.
  if (v.frameKind == 2) t.value1 = WideFormat(p ? L"C:%-8.2fmS/m" : L"C:%-8.2f", static_cast<double>(v.value1));
  if (v.frameKind == 1) t.value2 = WideFormat(p ? L"I:%-8.2fppt" : L"I:%-8.2f", static_cast<double>(v.value2));
  t.range = DipoleRangeText(v.dipole, p, v.range);
}

void Rz45Texts(const ReadingView& v, ReadingTexts& t) {
  const bool p = v.portrait;
  t.value1 = WideFormat(p ? L"C:%-8.2fmS/m" : L"C:%-8.2f", static_cast<double>(v.value1));
  // Separation with no decimals: 20.0 gives "20 m".
  t.value2 = WideFormat(L"Sep:%2.0f m", static_cast<double>(v.value2));
  t.range = DipoleRangeText(v.dipole, p, v.range);
}

void Rz89Texts(const ReadingView& v, ReadingTexts& t) {
  t.value1 = WideFormat(L"C:%-8.2f", static_cast<double>(v.value1));
  t.value2 = WideFormat(L"Sep:%-8.2f m", static_cast<double>(v.value2));
}

void Zol12Texts(const ReadingView& v, ReadingTexts& t) {
  t.value1 = WideFormat(L"Th:%-8.2f", static_cast<double>(v.value1));
  t.value2 = WideFormat(L"IP:%-8.2f", static_cast<double>(v.value2));
}

}  // namespace

std::wstring ModeText(int32_t model, int32_t dipole, int32_t component, int32_t modeAtStart) {
  static const wchar_t kDipoles[] = L"VHB";
  static const wchar_t kComponents[] = L"BIC";
  static const wchar_t* const kRz45[] = {L"M:V10", L"M:V20", L"M:V40", L"M:H10", L"M:H20", L"M:H40"};
  switch (ModelRowOf(model).modeField) {
    case ModeField::kDipole:
      return dipole >= 0 && dipole <= 2 ? WideFormat(L"Mode:%c", kDipoles[dipole]) : std::wstring();
    case ModeField::kComponent:
      return component >= 0 && component <= 2 ? WideFormat(L"Mode:%c", kComponents[component]) : std::wstring();
    case ModeField::kRz45:
      if (dipole < 0 || dipole > 5) return {};
      // A run that started in Manual shows a reading count instead of the mode: dipole 2 gives
      // "Rdgs:3".
      return modeAtStart == 2 ? WideFormat(L"Rdgs:%1d", dipole + 1) : std::wstring(kRz45[dipole]);
    default:
      return {};
  }
}

ReadingTexts ReadingDisplayTexts(const ReadingView& v) {
  // Each instrument's frame means other quantities, shown in texts of its own.
  ReadingTexts t;
  switch (ModelRowOf(v.model).valueTexts) {
    case ValueTexts::kRz12:
      Rz12Texts(v, t);
      break;
    case ValueTexts::kRz27B:
      Rz27BTexts(v, t);
      break;
    case ValueTexts::kRz27Dd:
      Rz27DdTexts(v, t);
      break;
    case ValueTexts::kRz27:
      Rz27Texts(v, t);
      break;
    case ValueTexts::kRz45:
      Rz45Texts(v, t);
      break;
    case ValueTexts::kRz89:
      Rz89Texts(v, t);
      break;
    case ValueTexts::kZol12:
      Zol12Texts(v, t);
      break;
    case ValueTexts::kNone:
      break;
  }
  return t;
}

// Does nothing with no samples held; otherwise it puts back the chosen survey mode, which
// TakeManualSample had set to 0, and clears both sets of sums.
void DropSampleSeries() {
  if (SurveyRun.sampleCount == 0 && SurveyRun.mk2SampleCount == 0) return;
  SurveySettings.surveyMode = SurveySettings.surveyModeChoice;
  survey::ClearSampleSums(SurveyRun);
  SurveyRun.mk2SampleCount = 0;
  for (float& v : SurveyRun.mk2ValueSum) v = 0.0f;
  for (uint32_t& v : SurveyRun.mk2CountSum) v = 0;
}

namespace {

// What the frame decodes to (steps 1-2).
struct MeterReading {
  float value1 = 0, value2 = 0;
  char dipole = 0, marker = 0;
  int16_t range = 0;
  int32_t frameKind = 0, battery = 0;
  uint16_t range2 = 0;
  // -99 means not computed, which IceText shows as out of range.
  float thickness = -99.0f;
};

// 1-2: decode, and the ice thickness on an RZ12 with the ice option.
MeterReading DecodeReading(const FrameCopy& frame) {
  MeterReading m;
  // Decodes the meter frame into the fields below.
  DecodeMeterFrame(frame.bytes, m.value1, m.value2, m.dipole, m.range, m.marker, m.frameKind, m.range2, m.battery);
  if (SurveySettings.zolEnabled == 1) {
    if (m.dipole == 'H') {
      // With the ice profile shown, the conversion also makes the thickness channel 4, valid.
      m.thickness = ComputeIceThickness(m.value1, SurveySettings.seaWaterIndex);
    } else {
      // Any dipole other than H makes the thickness channel 4 invalid, with a -99 value.
      TraceSet.traceValid[4] = 0;
      TraceSet.traceValue[4] = -99.0f;
    }
  }
  return m;
}

// 3: the mode field.
void DrawModeField(HDC dc, int32_t model) {
  SelectObject(dc, AppWindows.fontNormal);
  EraseField(dc, LoggingLayout.modeRect);
  // Erases the mode field and redraws the mode text into it.
  DrawInField(dc, LoggingLayout.modeRect,
              ModeText(model, SurveySettings.dipole, SurveySettings.component, SurveyRun.modeAtStart));
}

// 5: a Manual-mode sample: summed, with its counter shown; the last of a series leaves the means
// in m and the run's field means. True when the sample is the reading (the series is complete).
bool TakeManualSample(HDC dc, const unsigned char padded[kRecordFrameBytes], bool secondField, MeterReading& m) {
  // The mode stays 0 while a series is open, so DrawMarker does not blank the marker between
  // samples; it goes back to 2 only when the series completes.
  SurveySettings.surveyMode = 0;
  const int32_t n = SurveySettings.samplesPerReading;
  const survey::SampleStep step = survey::AddMeterSample(SurveyRun, n, padded, secondField, m.value1, m.value2);
  EraseField(dc, LoggingLayout.valuesRowRect);
  // For example "Sample 2   of 5  ", drawn at the left of the range field.
  const std::wstring counter = WideFormat(L"Sample %-3d of %-3d", step.number, n);
  DrawTextAt(dc, LoggingLayout.rangeRect.left, LoggingLayout.valuesRowY, counter.c_str());
  if (!step.complete) return false;
  SurveySettings.surveyMode = 2;
  return true;
}

// 6: the reading record (with the series' means when averaged) and the station.
void RecordReading(HDC dc, FrameCopy& frame, int32_t frameLength, bool secondField, bool averaged) {
  RecordFrameInput in;
  in.frame = frame.bytes;
  in.frameLength = frameLength;
  // The series means go into the record only when averaging is on and this frame completed the
  // series.
  in.withMeans = SurveyRun.averaging == 1 && averaged;
  in.secondField = secondField;
  in.means[0] = SurveyRun.fieldMean[0];
  in.means[1] = SurveyRun.fieldMean[1];
  in.readingAtStation = SurveyRun.readingsAtStation + 1;
  // The record gets the next count, and the counter moves up before the record is prepared.
  ++SurveyRun.readingsAtStation;
  PrepareRecordFrame(in, frame.bytes);
  // Terminates the buffer after the record's bytes, so the frame buffer needs at least
  // kRecordFrameBytes + 1 bytes.
  frame.bytes[kRecordFrameBytes] = 0;
  WriteReadingRecordFrom(frame.bytes);
  // Runs only after the record has been written.
  FinishRecordedReading(dc);
}

// 7: the values.
void ShowValues(HDC dc, int32_t model, const MeterReading& m) {
  ReadingView v;
  v.model = model;
  v.portrait = ScreenLayout.portrait != 0;
  v.frameKind = m.frameKind;
  v.battery = m.battery;
  v.dipole = m.dipole;
  v.range = m.range;
  v.range2 = m.range2;
  v.value1 = m.value1;
  v.value2 = m.value2;
  v.component = SurveySettings.component;
  v.zolEnabled = SurveySettings.zolEnabled;
  v.thickness = m.thickness;
  v.displayUnits = SurveySettings.displayUnits;
  const ReadingTexts t = ReadingDisplayTexts(v);
  // The valuesRowRect and iceRect fields are erased only on ice models, yet the ice text is always
  // drawn; it is empty for other models.
  const bool iceModel = ModelRowOf(model).iceOption;  // its rows hold the ice and battery texts too
  if (iceModel) EraseField(dc, LoggingLayout.valuesRowRect);
  EraseField(dc, LoggingLayout.value1Rect);
  EraseField(dc, LoggingLayout.value2Rect);
  if (iceModel) EraseField(dc, LoggingLayout.iceRect);
  EraseField(dc, LoggingLayout.rangeRect);
  SelectObject(dc, AppWindows.fontBold);
  DrawInField(dc, LoggingLayout.value1Rect, t.value1);
  DrawInField(dc, LoggingLayout.value2Rect, t.value2);
  DrawInField(dc, LoggingLayout.iceRect, t.ice);
  DrawInField(dc, LoggingLayout.rangeRect, t.range);
}

// 8: the marker letter, blank while Logging in Manual and for a frame without the marker.
void DrawMarker(HDC dc, bool logging, unsigned char status) {
  SelectObject(dc, AppWindows.fontNormal);
  EraseField(dc, LoggingLayout.markerRect);
  // Blank while Logging in Manual, or when the status byte shows the trigger not pressed.
  const bool blank = (logging && SurveySettings.surveyMode == 2) || !survey::TriggerPressed(status);
  DrawTextAt(dc, LoggingLayout.markerRect.left, LoggingLayout.markerRect.top, blank ? L" " : L"M");
}

}  // namespace

LRESULT OnReading(HWND hwnd, UINT, WPARAM, LPARAM) {
  const int32_t model = BuildConfig.modelIndex;
  // Reads the frame length and run state once, and the decoding works on a copy of the live frame.
  const int32_t frameLength = LinkState.frameLength.load();
  const bool logging = SurveyRun.state.load() == kRunLogging;
  FrameCopy frame = CopyLiveFrame();
  WindowDc dc(hwnd);

  MeterReading m = DecodeReading(frame);  // 1-2
  DrawModeField(dc, model);          // 3

  // 4: the record flag.
  const unsigned char status = frame.bytes[1];
  // The next flag depends on frame byte 1, the survey mode and the previous flag; a reading is
  // recordable only while Logging with the flag at 1.
  SurveyRun.recordFlag = NextRecordFlag(status, SurveySettings.surveyMode, SurveyRun.recordFlag);
  const bool recordable = logging && SurveyRun.recordFlag == 1;

  unsigned char padded[kRecordFrameBytes];
  PaddedFrame(frame.bytes, frameLength, padded);
  // Needs a frame of at least 8 bytes and a model that has the second field.
  const bool secondField = frameLength >= 8 && ThisModel().secondFrameField;

  // 5: a Manual-mode sample that does not complete its series is all this frame does, but for
  // the marker and the battery.
  bool averaged = false;
  bool sampleOnly = false;
  // Averaging applies only to recordable frames; every other frame skips straight to recording or
  // display.
  if (SurveyRun.averaging == 1 && recordable) {
    averaged = TakeManualSample(dc, padded, secondField, m);
    sampleOnly = !averaged;
  }
  // A frame that is not recordable still has its values shown.
  if (!sampleOnly) {
    if (recordable) RecordReading(dc, frame, frameLength, secondField, averaged);  // 6
    ShowValues(dc, model, m);                                              // 7
  }
  DrawMarker(dc, logging, status);  // 8
  RefreshBattery(dc);               // 9: the battery, every 3 minutes

  // Zeroes the first byte of the live frame once this frame has been handled.
  LinkState.frame[0] = 0;
  return 0;
}

}  // namespace handheld
