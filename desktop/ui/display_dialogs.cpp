// The display options (channels shown, their colours and widths, the grid or amplitude list), the
// readings scale and the GPS port setup. Colours and widths are live while the display options are
// open and go back on Cancel; every other value changes only on OK, which saves the settings file.
#include <commdlg.h>

#include "desktop/engine/models.h"
#include "desktop/engine/plot_scale.h"
#include "desktop/engine/settings.h"
#include "desktop/engine/state.h"
#include "desktop/resources/dialog_ids.h"
#include "desktop/ui/dialogs.h"
#include "desktop/ui/logging.h"
#include "desktop/ui/plot.h"
#include "desktop/ui/setup_rules.h"

namespace desktop {
namespace {

using survey::FillAndSelect;
using survey::ReadNumber;
using survey::SelectedEntry;
using survey::ShowNumber;
using survey::StoreSelection;

// Sizes the saved copies and the loops over traceThickness, traceColour and traceVisible; the
// lists and check boxes are filled only for the model's DisplayChannelCount.
constexpr int kChannels = 8;
// One combo box holds either the amplitude list or the grid-scale list, chosen by the model's
// displayChoice.
constexpr int kChoiceList = 1200;

// A text's position in its list is the value kept in rz56ScaleMode (or gridScale for the list
// below).
constexpr const wchar_t* kAmplitudes[] = {L"Linear", L"Compressed"};
constexpr const wchar_t* kGridScales[] = {L"Conductivity", L"Inphase"};

// The widths and colours in force when the display options opened, put back on Cancel.
struct DisplayOptionsCopy {
  int32_t width[kChannels] = {};
  int32_t colour[kChannels] = {};
};
// Filled on each DisplayOnInit and read only by DisplayOnCancel.
DisplayOptionsCopy Saved;

int32_t Model() { return BuildConfig.modelIndex; }

// Widths and colours are copied before anything else, because later edits write straight into
// SurveySettings.
void DisplayOnInit(HWND dialog) {
  const SurveySettingsData& s = SurveySettings;
  const int32_t model = Model();
  for (int c = 0; c < kChannels; ++c) {
    Saved.width[c] = s.traceThickness[c];
    Saved.colour[c] = s.traceColour[c];
  }
  // The width lists use base 1, matching the sel + 1 that DisplayOnCommand stores as the width.
  const int n = DisplayChannelCount(model);
  for (int c = 0; c < n; ++c) FillAndSelect(dialog, kDisplayWidthIds[c], survey::WidthList(),
                                     survey::ListPosition(s.traceThickness[c], 1));
  // kGridLines and kShownOnly both show the grid-scale list; kScale1Grid shows no list.
  switch (ModelRowOf(model).displayChoice) {
    case DisplayChoice::kAmplitude:
      FillAndSelect(dialog, kChoiceList, survey::List(kAmplitudes), s.rz56ScaleMode);
      break;
    case DisplayChoice::kGridLines:
    case DisplayChoice::kShownOnly:
      FillAndSelect(dialog, kChoiceList, survey::List(kGridScales), s.gridScale);
      break;
    case DisplayChoice::kScale1Grid:
      break;
  }
  for (int c = 0; c < n; ++c) {
    // Only a stored value of exactly 1 shows as checked.
    CheckDlgButton(dialog, kDisplayCheckIds[c], s.traceVisible[c] == 1 ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Widths and colours are already in SurveySettings from live edits, so OK only saves them with the
// list and visibility choices.
void DisplayOnOk(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  const int32_t model = Model();
  const DisplayChoice choice = ModelRowOf(model).displayChoice;
  // Without a list the grid goes on scale 1: a missing list reads as position 0.
  if (choice == DisplayChoice::kGridLines || choice == DisplayChoice::kScale1Grid) {
    StoreSelection(dialog, kChoiceList, &s.gridScale);
  }
  if (choice == DisplayChoice::kAmplitude) StoreSelection(dialog, kChoiceList, &s.rz56ScaleMode);
  // All eight boxes are read, not only the model's shown channels.
  for (int c = 0; c < kChannels; ++c) {
    s.traceVisible[c] = IsDlgButtonChecked(dialog, kDisplayCheckIds[c]) == BST_CHECKED ? 1 : 0;
  }
  // The visibility flags are corrected before SelectTraces and the save, so both see the same
  // flags.
  KeepOneVisible(model, s.traceVisible);
  SelectTraces();
  LoadSaveSettings(kSave);
  // Pens are rebuilt last, from the saved widths and colours.
  CreateTracePens(1);
  EndDialog(dialog, 0);
}

// Only widths and colours change while the dialog is open, so these are all that need restoring.
void DisplayOnCancel(HWND dialog) {
  for (int c = 0; c < kChannels; ++c) {
    SurveySettings.traceThickness[c] = Saved.width[c];
    SurveySettings.traceColour[c] = Saved.colour[c];
  }
  EndDialog(dialog, 0);
}

void DisplayOnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    DisplayOnOk(dialog);
  } else if (id == IDCANCEL) {
    DisplayOnCancel(dialog);
  } else if (const int c = ColourButtonChannel(id); c >= 0) {
    if (PickColour(dialog, c)) {
      // PickColour leaves its result in PlotState.pickedColour; copying it into settings makes the
      // owner-drawn sample repaint in the new colour.
      SurveySettings.traceColour[c] = static_cast<int32_t>(PlotState.pickedColour[c]);
      InvalidateRect(dialog, nullptr, TRUE);
      UpdateWindow(dialog);
    }
  } else if (const int w = WidthListChannel(id); w >= 0 && HIWORD(wParam) == CBN_SELCHANGE) {
    const int sel = SelectedEntry(dialog, id);
    // A negative index means nothing is selected; for example, entry 2 sets the width to 3.
    if (sel < 0) return;
    SurveySettings.traceThickness[w] = sel + 1;
    InvalidateRect(dialog, nullptr, FALSE);
    UpdateWindow(dialog);
  }
}

// ---- Readings scale --------------------------------------------------------------------------

constexpr int kScale1Min = 1174, kScale1Max = 1177;
constexpr int kScale2Min = 1180, kScale2Max = 1181;
// Buffer length that ReadNumber is given for each field.
constexpr int kNumberChars = 15;

// When false, the second pair of fields is never filled or read.
bool HasScale2() { return ThisModel().scale2; }

void ScaleOnInit(HWND dialog) {
  const SurveySettingsData& s = SurveySettings;
  ShowNumber(dialog, kScale1Min, "%.1f", s.scale1Min);
  ShowNumber(dialog, kScale1Max, "%.1f", s.scale1Max);
  if (HasScale2()) {
    ShowNumber(dialog, kScale2Min, "%.1f", s.scale2Min);
    ShowNumber(dialog, kScale2Max, "%.1f", s.scale2Max);
  }
}

// PixelsPerUnit works from the values already narrowed to float, so the stored range and the scale
// factor agree.
void StoreScale(HWND dialog, int minId, int maxId, double widen, float* min, float* max, float* pxPerUnit) {
  const ScaleRange r =
      WidenedScale(ReadNumber(dialog, minId, kNumberChars), ReadNumber(dialog, maxId, kNumberChars), widen);
  *min = static_cast<float>(r.min);
  *max = static_cast<float>(r.max);
  *pxPerUnit = PixelsPerUnit(ScreenLayout.plotHeight, *min, *max);
}

void ScaleOnOk(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  StoreScale(dialog, kScale1Min, kScale1Max, 100.0, &s.scale1Min, &s.scale1Max, &PlotState.pxPerUnit0);
  // Scale 2 is widened by 10 where scale 1 is widened by 100.
  if (HasScale2()) StoreScale(dialog, kScale2Min, kScale2Max, 10.0, &s.scale2Min, &s.scale2Max, &PlotState.pxPerUnit1);
  ComputeGridInForce();
  // Every havePrev flag and started are cleared, so plotting begins afresh under the new scale.
  for (int32_t& have : PlotState.havePrev) have = 0;
  PlotState.started = 0;
  LoadSaveSettings(kSave);
  EndDialog(dialog, 0);
}

// ---- GPS port setup --------------------------------------------------------------------------

struct GpsListRow {
  int id;
  survey::TextList (*list)();
  int32_t SurveySettingsData::*setting;
};
constexpr GpsListRow kGpsLists[] = {
    {1162, survey::OnOffList, &SurveySettingsData::gpsEnabled},
    {1165, survey::ComPortList, &SurveySettingsData::gpsPort},
    {1166, survey::BaudList, &SurveySettingsData::gpsBaudIndex},
    {1167, survey::ParityList, &SurveySettingsData::gpsParityIndex},
    {1168, survey::DataBitsList, &SurveySettingsData::gpsDataBitsIndex},
    {1169, survey::StopBitsList, &SurveySettingsData::gpsStopBitsIndex},
};

}  // namespace

INT_PTR CALLBACK DisplayOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      DisplayOnInit(dialog);
      return TRUE;
    case WM_DRAWITEM:
      // The colour buttons are owner-drawn and get their sample here.
      DrawColourButton(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      DisplayOnCommand(dialog, wParam);
      return TRUE;
    default:
      return FALSE;
  }
}

int DrawColourButton(HWND, const DRAWITEMSTRUCT* item) {
  if (item == nullptr) return 0;
  const int c = ColourButtonChannel(static_cast<int>(item->CtlID));
  if (c < 0) return 0;
  // The sample uses the channel's current width and colour, so live edits show at once.
  survey::DrawColourSample(*item, SurveySettings.traceThickness[c], static_cast<COLORREF>(SurveySettings.traceColour[c]));
  return 0;
}

BOOL PickColour(HWND owner, int channel) {
  // The picker opens on black each time; the custom colours persist in PlotState between calls.
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.hInstance = nullptr;
  cc.rgbResult = RGB(0, 0, 0);
  cc.lpCustColors = PlotState.customColours;
  cc.Flags = CC_ANYCOLOR;
  if (!ChooseColorA(&cc)) return FALSE;
  // An out-of-range channel still returns TRUE but stores nothing.
  if (channel >= 0 && channel < kChannels) PlotState.pickedColour[channel] = cc.rgbResult;
  return TRUE;
}

INT_PTR CALLBACK ProfileScaleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    ScaleOnInit(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    ScaleOnOk(dialog);
  } else if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
  }
  // Cancel ends the dialog without reading the fields.
  return TRUE;
}

INT_PTR CALLBACK GpsPortSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const GpsListRow& r : kGpsLists) FillAndSelect(dialog, r.id, r.list(), SurveySettings.*r.setting);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    for (const GpsListRow& r : kGpsLists) StoreSelection(dialog, r.id, &(SurveySettings.*r.setting));
    LoadSaveSettings(kSave);
    // 1 for OK and 0 for Cancel let the caller tell whether the port settings changed.
    EndDialog(dialog, 1);
  } else if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
  }
  return TRUE;
}

}  // namespace desktop
