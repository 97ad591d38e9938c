// The display options dialog (channels shown, colours, line widths, grid and, with the ice option,
// the profile shown) and the profile scale dialog. Colours and widths are live while the display
// options are open and go back on Cancel; both dialogs save the settings file on OK.
#include "handheld/engine/scale.h"
#include "handheld/engine/settings.h"
#include "handheld/engine/state.h"
#include "handheld/logging/dialogs.h"
#include "handheld/logging/logging.h"
#include "handheld/shell/setup_dialogs.h"

namespace handheld {
namespace {

// Control ids are laid out in runs of eight per channel: checkboxes 750..757, colour buttons
// 758..765 and width boxes 766..773, so channel 2 has check 752, colour 760 and width box 768.
constexpr int kChannels = 8;
constexpr int kCheckBase = 750;
constexpr int kColourBase = 758;
constexpr int kWidthBase = 766;
constexpr int kGridList = 775;
constexpr int kProfileList = 777;

// The widths and colours in force when the display options opened, put back on Cancel.
struct DisplayOptionsCopy {
  int32_t width[kChannels] = {};
  COLORREF colour[kChannels] = {};
};
// Written by DisplayOnInit and read back only by Cancel; entries past ChannelCount are never
// written or restored.
DisplayOptionsCopy Saved;

// Gives 1 only when zolOptionAvailable is exactly 1; any other value gives 0.
int32_t IceOption() { return BuildConfig.zolOptionAvailable == 1 ? 1 : 0; }
ScaleChoice Scales() { return ThisModel().scales; }
// Bounds the init and Cancel loops, while OK's visibility loop runs over all eight checkboxes.
int ChannelCount() { return DisplayChannelCount(BuildConfig.modelIndex, IceOption()); }

// The snapshot must be taken before any edit, because colour and width changes go into
// SurveySettings at once rather than on OK.
void DisplayOnInit(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  const int n = ChannelCount();
  for (int c = 0; c < n; ++c) {
    Saved.width[c] = s.traceThickness[c];
    Saved.colour[c] = s.traceColour[c];
    // Width box entry e stands for width e + 1, as the change handler stores sel + 1, so width 3
    // selects entry 2.
    FillAndSelect(dialog, kWidthBase + c, WidthList(), survey::ListPosition(s.traceThickness[c], 1));
  }
  if (IceBuild()) {
    FillAndSelect(dialog, kProfileList, ProfileChoiceList(), s.showIceProfile);
    // Runs before the grid list is filled, so that list opens on the grid adjusted to the profile.
    s.gridScale = GridForProfile(s.showIceProfile, s.gridScale);
  }
  // Conductivity-scale models get no grid list here, and OK skips reading it as well.
  if (Scales() != ScaleChoice::kConductivity) {
    FillAndSelect(dialog, kGridList, GridList(BuildConfig.modelIndex, IceOption()), s.gridScale);
  }
  // Only a stored 1 counts as visible; any other value leaves the box unchecked.
  for (int c = 0; c < n; ++c) CheckDlgButton(dialog, kCheckBase + c, s.traceVisible[c] == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void DisplayOnOk(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  // The grid is read first, so on ice builds the profile's grid from GridForProfile has the last
  // word.
  if (Scales() != ScaleChoice::kConductivity) StoreSelection(dialog, kGridList, &s.gridScale);
  if (IceBuild()) {
    StoreSelection(dialog, kProfileList, &s.showIceProfile);
    s.gridScale = GridForProfile(s.showIceProfile, s.gridScale);
  }
  // All eight checkboxes are read back, not just the model's ChannelCount.
  for (int c = 0; c < kChannels; ++c) s.traceVisible[c] = IsDlgButtonChecked(dialog, kCheckBase + c) == BST_CHECKED ? 1 : 0;
  // Settings are saved before the traces are selected.
  LoadSaveSettings(kSave);
  SelectTraces();
  // Done after SelectTraces, so on an Mk2 of type 1 channels 4 to 7 stay hidden whatever it set.
  if (ThisModel().types == TypeChoice::kMk2 && s.mk2Type == 1) {
    for (int c = 4; c < kChannels; ++c) PlotState.traceShown[c] = 0;
  }
  EndDialog(dialog, 0);
}

// Only widths and colours are put back; visibility, grid and profile are written solely by OK.
void DisplayOnCancel(HWND dialog) {
  const int n = ChannelCount();
  for (int c = 0; c < n; ++c) {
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
  } else if (id >= kColourBase && id < kColourBase + kChannels) {
    // For example, id 761 is channel 3's colour button.
    const int c = id - kColourBase;
    // The setting changes only when a colour was picked; invalidating the button makes WM_DRAWITEM
    // repaint its sample.
    if (PickColour(dialog, c)) {
      SurveySettings.traceColour[c] = PlotState.pickedColour[c];
      InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
    }
  } else if (id >= kWidthBase && id < kWidthBase + kChannels) {
    // Only selection changes are acted on; other combo box notifications are ignored.
    if (HIWORD(wParam) != CBN_SELCHANGE) return;
    const int sel = SelectedEntry(dialog, id);
    if (sel < 0) return;
    SurveySettings.traceThickness[id - kWidthBase] = sel + 1;
    // All children are redrawn because each colour sample is drawn with its channel's width.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else if (id == kProfileList) {
    // The grid follows the profile chosen; the settings wait for OK.
    const int profile = SelectedEntry(dialog, kProfileList);
    // With no profile selected the grid box is left as it is.
    if (profile < 0) return;
    const int grid = GridForProfile(profile, SelectedEntry(dialog, kGridList));
    SendDlgItemMessageW(dialog, kGridList, CB_SETCURSEL, static_cast<WPARAM>(grid), 0);
  }
}

// ---- Profile scale ---------------------------------------------------------------------------

constexpr int kGroupLabel = 830;
constexpr int kScale1Min = 833, kScale1Max = 834;
constexpr int kScale2Min = 838, kScale2Max = 839;
constexpr int kIceMin = 843, kIceMax = 844;

// A group counts as present only when both its minimum and maximum edits exist in the template.
bool HasEdits(HWND dialog, int minId, int maxId) {
  return GetDlgItem(dialog, minId) != nullptr && GetDlgItem(dialog, maxId) != nullptr;
}

// The ice group is there on the RZ12 with the ice option enabled, when the open template holds its
// edits (the file review's template does not).
bool IceGroup(HWND dialog) {
  return ThisModel().iceOption && SurveySettings.zolEnabled == 1 && HasEdits(dialog, kIceMin, kIceMax);
}
// The second group needs a model that is not conductivity-only and a template holding its edits.
bool InphaseGroup(HWND dialog) {
  return Scales() != ScaleChoice::kConductivity && HasEdits(dialog, kScale2Min, kScale2Max);
}

void ScaleOnInit(HWND dialog) {
  const SurveySettingsData& s = SurveySettings;
  const bool zol12 = Scales() == ScaleChoice::kThicknessInphase;  // metres, to a tenth
  SetDlgItemTextW(dialog, kGroupLabel, zol12 ? L"Thickness" : L"Conductivity");
  // For example, 3.7 shows as "3.7" for thickness and as "4" for conductivity.
  ShowNumber(dialog, kScale1Min, zol12 ? "%.1f" : "%.0f", s.scale1Min);
  ShowNumber(dialog, kScale1Max, zol12 ? "%.1f" : "%.0f", s.scale1Max);
  // Init and OK test the same predicates, so OK reads back only the groups that init filled.
  if (InphaseGroup(dialog)) {
    ShowNumber(dialog, kScale2Min, "%.0f", s.scale2Min);
    ShowNumber(dialog, kScale2Max, "%.0f", s.scale2Max);
  }
  if (IceGroup(dialog)) {
    ShowNumber(dialog, kIceMin, "%.0f", s.iceScaleMin);
    ShowNumber(dialog, kIceMax, "%.0f", s.iceScaleMax);
  }
}

// Stores a range and its pixels per unit; the curves start afresh.
void StoreScale(const ScaleRange& range, float* min, float* max, float* pxPerUnit) {
  *min = static_cast<float>(range.min);
  *max = static_cast<float>(range.max);
  *pxPerUnit = PixelsPerUnit(*pxPerUnit, ScreenLayout.plotHeight, *min, *max);
  // Every havePrev flag is cleared, even when only one group's range is stored.
  for (int32_t& have : PlotState.havePrev) have = 0;
}

void ScaleOnOk(HWND dialog) {
  SurveySettingsData& s = SurveySettings;
  const double min1 = ReadNumber(dialog, kScale1Min), max1 = ReadNumber(dialog, kScale1Max);
  const ScaleRange group1 =
      Scales() == ScaleChoice::kThicknessInphase ? TenMetreScale(min1, max1) : WideScale(min1, max1);
  StoreScale(group1, &s.scale1Min, &s.scale1Max, &PlotState.pxPerUnit0);
  if (InphaseGroup(dialog)) {
    StoreScale(WideScale(ReadNumber(dialog, kScale2Min), ReadNumber(dialog, kScale2Max)), &s.scale2Min,
               &s.scale2Max, &PlotState.pxPerUnit1);
  }
  if (IceGroup(dialog)) {
    StoreScale(TenMetreScale(ReadNumber(dialog, kIceMin), ReadNumber(dialog, kIceMax)), &s.iceScaleMin,
               &s.iceScaleMax, &PlotState.pxPerUnitIce);
  }
  // Settings are saved only on OK; Cancel ends the dialog without touching them.
  LoadSaveSettings(kSave);
  EndDialog(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK DisplayOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      DisplayOnInit(dialog);
      return TRUE;
    case WM_DRAWITEM:
      // The colour buttons are owner-drawn, so their samples come from DrawColourButton.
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
  // Controls outside the colour run fall out of range and draw nothing; id 757, for example, gives
  // -1.
  const int c = static_cast<int>(item->CtlID) - kColourBase;
  if (c < 0 || c >= kChannels) return 0;
  survey::DrawColourSample(*item, SurveySettings.traceThickness[c], SurveySettings.traceColour[c]);
  return 0;
}

INT_PTR CALLBACK ProfileScaleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    ScaleOnInit(dialog);
    return TRUE;
  }
  // Every WM_COMMAND returns TRUE, including ids it ignores.
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    ScaleOnOk(dialog);
  } else if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
  }
  return TRUE;
}

}  // namespace handheld
