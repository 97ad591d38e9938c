// The start screen's buttons and keys: the selection frame and the seven actions.
#include "desktop/engine/models.h"
#include "desktop/engine/state.h"
#include "desktop/ui/dialogs.h"
#include "desktop/ui/main_window.h"
#include "desktop/ui/run_start.h"
#include "desktop/ui/start_screen.h"

namespace desktop {
namespace {

// Any index outside 0 to kMenuButtons - 1, e.g. -1, gives nullptr instead of reading past the
// array.
HWND MenuButton(int32_t index) {
  return index >= 0 && index < kMenuButtons ? AppWindows.menuButtons[index] : nullptr;
}

// Called only for the four dialog actions. kProfilesOptions and any other unlisted action get
// DisplayOptionsDlgProc.
DLGPROC ProcOf(MenuAction action) {
  switch (action) {
    case MenuAction::kSurveySetup: return SurveySetupDlgProc;
    case MenuAction::kSystemSetup: return LoggerSetupDlgProc;
    case MenuAction::kGpsPortSetup: return GpsPortSetupDlgProc;
    default: return DisplayOptionsDlgProc;
  }
}

void RunAction(HWND main, MenuAction action) {
  switch (action) {
    case MenuAction::kLogging:
      StartSurveyRun(main);
      break;
    case MenuAction::kSurveySetup:
    case MenuAction::kSystemSetup:
    case MenuAction::kGpsPortSetup:
    case MenuAction::kProfilesOptions:
      // With no template for this model no dialog opens, but the main window is still repainted.
      if (const char* name = MenuDialogTemplate(action, ThisModel())) RunDialog(name, main, ProcOf(action));
      InvalidateRect(main, nullptr, TRUE);
      if (action == MenuAction::kProfilesOptions) SetFocus(main);
      break;
    case MenuAction::kGpsMonitoring:
      StartGpsMonitoring(main);
      break;
    case MenuAction::kExit:
      SendMessageA(main, WM_CLOSE, 0, 0);
      break;
    case MenuAction::kNone:
      break;
  }
}

}  // namespace

// Modal; returns the dialog's end result once the user closes it.
INT_PTR RunDialog(const char* name, HWND owner, DLGPROC proc) {
  return DialogBoxParamA(AppWindows.instance, name, owner, proc, 0);
}

bool FocusCoveringWindow() {
  for (HWND covering : {AppWindows.loggingWnd, AppWindows.monitorGpsWnd}) {
    if (IsWindowVisible(covering)) {
      SetFocus(covering);
      return true;
    }
  }
  return false;
}

// Also serves WM_KEYDOWN. When the selection moves, the old button loses the default style and the
// new one gains it, each redrawn at once. keyAction is cleared before the action runs.
LRESULT MainOnCommand(HWND main, UINT, WPARAM wParam, LPARAM) {
  if (FocusCoveringWindow()) return 0;
  SetFocus(main);
  const MainMenuStep step = DecodeMainMenu(MainMenu.mode, MainMenu.selected, wParam, IsMonitorVariant(BuildConfig));
  if (step.moved) {
    SendMessageA(MenuButton(MainMenu.selected), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    MainMenu.selected = step.selected;
    SendMessageA(MenuButton(MainMenu.selected), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
  MainMenu.keyAction = kKeyActionNone;
  RunAction(main, step.action);
  return 0;
}

}  // namespace desktop
