/*
 * Binds the shared frame decoders to this program's state. A live decoder copies the current link
 * frame once and hands it to the pointer overload. That overload decodes the frame, writes the
 * eight display channels into TraceSet and puts the scalar outputs into the caller's references. A
 * record decoder first copies the stored record into a zeroed local frame, then writes the
 * channels to the caller's arrays. Meter inputs are rebuilt on each call from the settings, build
 * switches and model row, while ValuesToRows turns channel values into plot rows by the model's
 * channel groups.
 */
#include "desktop/engine/decoders.h"

#include <cstring>

#include "common/decoders.h"
#include "desktop/engine/models.h"
#include "desktop/engine/plot_scale.h"
#include "desktop/engine/state.h"

namespace desktop {
namespace {

using survey::MeterDecoded;
using survey::Rz27Mk2Decoded;

// These checks tie the local sizes to the shared decoders: eight channels are copied, and each
// record buffer below holds exactly one frame.
static_assert(TraceSetData::kChannels == survey::kTraceChannels, "TraceSet holds the decoded channels");
static_assert(kMeterRecordBytes == survey::kMeterFrameBytes, "a meter record holds a whole frame");
static_assert(kRz27Mk2RecordBytes == survey::kRz27Mk2FrameBytes, "an RZ27-MK2 record holds a whole frame");

// The RZ12 range codes of this program: no battery frames, every code not 0, 4 or 6 is range 10.
// The factors are double constants.
constexpr survey::Rz12RangeRow kRz12Ranges[8] = {{1000, -0.25}, {10, -0.0025}, {10, -0.0025}, {10, -0.0025},
                                                 {100, -0.025}, {10, -0.0025}, {1000, -0.25}, {10, -0.0025}};

// This program's RZ12 arithmetic is double: a value is rounded to a float only once, at the end.
survey::MeterDecodeInputs CurrentInputs() {
  // Rebuilt on each decode, so a changed setting or model takes effect with the next frame.
  survey::MeterDecodeInputs in = survey::MeterInputsOf(SurveySettings, BuildConfig, ThisModel(), kRz12Ranges, false);
  in.rz12InDouble = true;
  return in;
}

// The desktop program has no diagnostic build: the inphase factors always apply.
constexpr bool kMk2InphaseFactors = true;

}  // namespace

void DecodeMeterFrame(float& value1, float& value2, char& dipole, int16_t& range, char& marker, int32_t& frameKind,
                      uint16_t& range2) {
  // One snapshot of the live frame goes through the same path as a handler's copy.
  DecodeMeterFrame(CopyLiveFrame().bytes, value1, value2, dipole, range, marker, frameKind, range2);
}

void DecodeMeterFrame(const unsigned char* frame, float& value1, float& value2, char& dipole, int16_t& range, char& marker,
                      int32_t& frameKind, uint16_t& range2) {
  const MeterDecoded d = survey::DecodeMeter(frame, CurrentInputs());
  survey::CopyChannels(d.channels, TraceSet.traceValid, TraceSet.traceValue);
  survey::PutMeterOutputs(d, value1, value2, dipole, range, marker, frameKind);
  // Without a second range, the caller's range2 keeps its previous value.
  if (d.hasRange2) range2 = d.range2;
}

void DecodeMeterRecord(const unsigned char* record, int32_t* valid, float* values, float& value1, float& value2,
                       char& dipole, int16_t& range, char& marker, int32_t& frameKind) {
  // The record's first twelve bytes are copied into a zeroed frame, so a null record decodes as
  // all zeros; a non-null record must hold at least that many bytes.
  unsigned char frame[kMeterRecordBytes] = {};
  if (record) std::memcpy(frame, record, sizeof frame);
  const MeterDecoded d = survey::DecodeMeter(frame, CurrentInputs());
  survey::CopyChannels(d.channels, valid, values);
  // Unlike the frame decoder, this one passes back no second range.
  survey::PutMeterOutputs(d, value1, value2, dipole, range, marker, frameKind);
}

void DecodeRz27Mk2Frame(float& cond1m, float& inph1m, float& cond05m, float& inph05m, int32_t& rawCond1m,
                        int32_t& rawInph1m, int32_t& rawCond05m, int32_t& rawInph05m, float& temp1, float& temp2,
                        int32_t& rawTemp1, int32_t& rawTemp2, char& dipole, char& marker) {
  DecodeRz27Mk2Frame(CopyLiveFrame().bytes, cond1m, inph1m, cond05m, inph05m, rawCond1m, rawInph1m, rawCond05m, rawInph05m,
                     temp1, temp2, rawTemp1, rawTemp2, dipole, marker);
}

void DecodeRz27Mk2Frame(const unsigned char* frame, float& cond1m, float& inph1m, float& cond05m, float& inph05m,
                        int32_t& rawCond1m, int32_t& rawInph1m, int32_t& rawCond05m, int32_t& rawInph05m, float& temp1,
                        float& temp2, int32_t& rawTemp1, int32_t& rawTemp2, char& dipole, char& marker) {
  const Rz27Mk2Decoded r = survey::DecodeRz27Mk2(frame, SurveySettings.mk2Offset, kMk2InphaseFactors);
  survey::CopyChannels(r.channels, TraceSet.traceValid, TraceSet.traceValue);
  survey::PutRz27Mk2Outputs(r, cond1m, inph1m, cond05m, inph05m, rawCond1m, rawInph1m, rawCond05m, rawInph05m, rawTemp1,
                            rawTemp2, dipole, marker);
  temp1 = static_cast<float>(r.rawTemp1);
  temp2 = static_cast<float>(r.rawTemp2);
}

void DecodeRz27Mk2Record(const unsigned char* record, int32_t* valid, float* values, char& dipole, char& marker,
                         float o1, float o2, float o3, float o4, float o5, float o6) {
  unsigned char frame[kRz27Mk2RecordBytes] = {};
  // As with the meter record, a null record decodes as fourteen zero bytes.
  if (record) std::memcpy(frame, record, sizeof frame);
  const float offsets[6] = {o1, o2, o3, o4, o5, o6};
  // The six caller offsets take the place of the SurveySettings.mk2Offset used for a live frame.
  const Rz27Mk2Decoded r = survey::DecodeRz27Mk2(frame, offsets, kMk2InphaseFactors);
  survey::CopyChannels(r.channels, valid, values);
  // Only the letters come back through references; the values come back through the arrays.
  dipole = r.dipole;
  marker = r.marker;
}

void ValuesToRows(const float values[8], int32_t rows[8]) {
  const ChannelGroups& groups = ThisModel().channelGroups;
  // A channel in group 1 or 2 gets a row from that group's maximum and factor: maximum 50, value
  // 30 and factor 2 give 40 before clamping. A channel in any other group keeps its row.
  for (int c = 0; c < TraceSetData::kChannels; ++c) {
    if (groups[c] == 1) rows[c] = ValueToRow(SurveySettings.scale1Max, values[c], PlotState.pxPerUnit0);
    if (groups[c] == 2) rows[c] = ValueToRow(SurveySettings.scale2Max, values[c], PlotState.pxPerUnit1);
  }
}

void TracesToRows(int32_t rows[8]) { ValuesToRows(TraceSet.traceValue, rows); }

}  // namespace desktop
