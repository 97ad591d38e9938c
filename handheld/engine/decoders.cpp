/*
 * Turns instrument frames and stored records into channel values and decoded fields, handing the
 * work to the shared survey decoders. The live overloads decode the frame from CopyLiveFrame and
 * write the channels into TraceSet. The record overloads copy the record into a zeroed local frame
 * and write the channels into the caller's arrays. Meter decoding reads the settings, build
 * switches, model row and this file's RZ12 range table through CurrentInputs. RZ27-MK2 decoding
 * takes six offsets, from SurveySettings.mk2Offset when live or from the caller for records.
 * DecodeStoredReading picks between the two by the model's frame family.
 */
#include "handheld/engine/decoders.h"

#include <cstring>

#include "common/decoders.h"
#include "handheld/engine/models.h"
#include "handheld/engine/state.h"

namespace handheld {
namespace {

using survey::MeterDecoded;
using survey::Rz27Mk2Decoded;
using survey::ToFloat;

// These keep the shared decoder's channel count equal to TraceSet's arrays, and make each record
// exactly one frame, so the sizeof-frame copies below read the whole record and nothing past it.
static_assert(TraceSetData::kChannels == survey::kTraceChannels, "TraceSet holds the decoded channels");
static_assert(kMeterRecordBytes == survey::kMeterFrameBytes, "a meter record holds a whole frame");
static_assert(kRz27Mk2RecordBytes == survey::kRz27Mk2FrameBytes, "an RZ27-MK2 record holds a whole frame");

// The RZ12 range codes of this program: the odd codes are battery frames. The factors are float
// constants.
constexpr survey::Rz12RangeRow kRz12Ranges[8] = {{1000, -0.25f},   {1000, -0.0025f}, {10, -0.0025f},
                                                 {1000, -0.0025f}, {100, -0.025f},   {1000, -0.0025f},
                                                 {1000, -0.25f},   {1000, -0.0025f}};

// The settings and build switches a meter decoding reads, taken once per call. Stored records
// have no battery frames: their RZ12 readings always take the reading path.
survey::MeterDecodeInputs CurrentInputs(bool batteryFrames) {
  // Live frames pass true and records pass false, so only live RZ12 frames can take the battery
  // path.
  return survey::MeterInputsOf(SurveySettings, BuildConfig, ThisModel(), kRz12Ranges, batteryFrames);
}


constexpr double kMk2TemperatureScale = 3.108;
constexpr double kMk2TemperatureZero = 50.0;

// Raw count over 3.108, minus 50: a count of 311 gives about 100.06 - 50 = 50.06, and a count of 0
// gives -50.
double Temperature(int32_t n) { return n / kMk2TemperatureScale - kMk2TemperatureZero; }

// Factors stay on for every value of the switch but 1, so a value of 2 still applies them.
bool Mk2InphaseFactors() { return BuildConfig.rz27Mk2Diagnostics != 1; }

}  // namespace

void DecodeMeterFrame(float& value1, float& value2, char& dipole, int16_t& range, char& marker,
                      int32_t& frameKind, uint16_t& range2, int32_t& battery) {
  // Takes a copy of the live frame and decodes it with the frame overload below, so both paths
  // share one decoding.
  DecodeMeterFrame(CopyLiveFrame().bytes, value1, value2, dipole, range, marker, frameKind, range2, battery);
}

void DecodeMeterFrame(const unsigned char* frame, float& value1, float& value2, char& dipole, int16_t& range,
                      char& marker, int32_t& frameKind, uint16_t& range2, int32_t& battery) {
  const MeterDecoded d = survey::DecodeMeter(frame, CurrentInputs(true));
  survey::CopyChannels(d.channels, TraceSet.traceValid, TraceSet.traceValue);
  survey::PutMeterOutputs(d, value1, value2, dipole, range, marker, frameKind);
  // range2 and battery are written only when the frame carried them; otherwise the caller's values
  // stay as they were.
  if (d.hasRange2) range2 = d.range2;
  if (d.hasStatus) battery = d.battery;
}

void DecodeMeterRecord(const unsigned char* record, int32_t* valid, float* values, float& value1,
                       float& value2, char& dipole, int16_t& range, char& marker,
                       int32_t& frameKind) {
  // Zeroed first, so a null record decodes as an all-zero frame instead of reading through the
  // pointer.
  unsigned char frame[kMeterRecordBytes] = {};
  if (record) std::memcpy(frame, record, sizeof frame);
  // False, since stored records have no battery frames.
  const MeterDecoded d = survey::DecodeMeter(frame, CurrentInputs(false));
  survey::CopyChannels(d.channels, valid, values);
  survey::PutMeterOutputs(d, value1, value2, dipole, range, marker, frameKind);
}

void DecodeRz27Mk2Frame(float& cond1m, float& inph1m, float& cond05m, float& inph05m,
                        int32_t& rawCond1m, int32_t& rawInph1m, int32_t& rawCond05m,
                        int32_t& rawInph05m, float& temp1, float& temp2, int32_t& rawTemp1,
                        int32_t& rawTemp2, char& dipole, char& marker) {
  DecodeRz27Mk2Frame(CopyLiveFrame().bytes, cond1m, inph1m, cond05m, inph05m, rawCond1m, rawInph1m, rawCond05m,
                     rawInph05m, temp1, temp2, rawTemp1, rawTemp2, dipole, marker);
}

void DecodeRz27Mk2Frame(const unsigned char* frame, float& cond1m, float& inph1m, float& cond05m, float& inph05m,
                        int32_t& rawCond1m, int32_t& rawInph1m, int32_t& rawCond05m, int32_t& rawInph05m, float& temp1,
                        float& temp2, int32_t& rawTemp1, int32_t& rawTemp2, char& dipole, char& marker) {
  // Live frames use the offsets held in the settings; records take theirs from the caller.
  const Rz27Mk2Decoded r = survey::DecodeRz27Mk2(frame, SurveySettings.mk2Offset, Mk2InphaseFactors());
  survey::CopyChannels(r.channels, TraceSet.traceValid, TraceSet.traceValue);
  survey::PutRz27Mk2Outputs(r, cond1m, inph1m, cond05m, inph05m, rawCond1m, rawInph1m, rawCond05m, rawInph05m, rawTemp1,
                            rawTemp2, dipole, marker);
  // The temperatures are computed here from the raw counts, as double, and then narrowed to float.
  temp1 = ToFloat(Temperature(r.rawTemp1));
  temp2 = ToFloat(Temperature(r.rawTemp2));
}

void DecodeRz27Mk2Record(const unsigned char* record, int32_t* valid, float* values, char& dipole,
                         char& marker, float o1, float o2, float o3, float o4, float o5, float o6) {
  unsigned char frame[kRz27Mk2RecordBytes] = {};
  if (record) std::memcpy(frame, record, sizeof frame);
  // The six separate offsets are gathered in order o1 to o6, matching the array the live path
  // passes.
  const float offsets[6] = {o1, o2, o3, o4, o5, o6};
  const Rz27Mk2Decoded r = survey::DecodeRz27Mk2(frame, offsets, Mk2InphaseFactors());
  survey::CopyChannels(r.channels, valid, values);
  // Only dipole and marker are handed back; the temperatures and raw values of the decode are
  // dropped.
  dipole = r.dipole;
  marker = r.marker;
}

void DecodeStoredReading(const unsigned char* record, const float offsets[6], int32_t* valid, float* values) {
  char dipole = 0;
  char marker = 0;
  // RZ27-MK2 frames go to the RZ27-MK2 record decoder; every other frame family goes to the meter
  // decoder.
  if (ThisModel().frames == FrameFamily::kRz27Mk2) {
    DecodeRz27Mk2Record(record, valid, values, dipole, marker, offsets[0], offsets[1], offsets[2], offsets[3],
                        offsets[4], offsets[5]);
    return;
  }
  // The meter decoder's scalar outputs land in these locals and are discarded; only valid and
  // values reach the caller.
  float value1 = 0.0f;
  float value2 = 0.0f;
  int16_t range = 0;
  int32_t frameKind = 0;
  DecodeMeterRecord(record, valid, values, value1, value2, dipole, range, marker, frameKind);
}

}  // namespace handheld
