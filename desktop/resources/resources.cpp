// The desktop program's resource tables. The splash bitmaps are generated stand-ins: 484 x 271,
// 24 bits, a solid colour with the instrument's name, under the name the start screen loads.
#include "desktop/resources/resources.h"

#include <array>
#include <iterator>
#include <vector>

#include "desktop/engine/models.h"
#include "desktop/engine/state.h"
#include "desktop/resources/templates.h"

namespace desktop {
namespace {

constexpr IconT kIcons[] = {{108}};

constexpr BitmapT Splash(const wchar_t* name, const wchar_t* instrument) {
  return BitmapSolid(name, 484, 271, RGB(0, 64, 128), RGB(255, 255, 255), instrument, 28, true, 24);
}

// One splash per model, -2 to 7, in model order, under the name its row gives; the ZOL12 has none.
constexpr BitmapT kSplashes[] = {
    Splash(L"SPLASH56MK2", L"RZ56"),     Splash(L"SPLASH56MK2", L"RZ56-MK2"), Splash(L"SPLASH12", L"RZ12"),
    Splash(L"SPLASH27B", L"RZ27B"),      Splash(L"SPLASH27DD", L"RZ27-DD"),   Splash(L"SPLASH27", L"RZ27"),
    Splash(L"SPLASH45", L"RZ45-3"),      Splash(L"SPLASH27MK2", L"RZ89"),     Splash(L"", L"ZOL12"),  // unused
    Splash(L"SPLASH27MK2", L"RZ27-MK2"),
};
static_assert(std::size(kSplashes) == kModelCount, "one splash per model");

// Each splash has the name its model's row gives (none: the empty name).
constexpr bool SplashesInModelOrder() {
  for (int32_t i = 0; i < kModelCount; ++i) {
    const char* name = kModelRows[i].splash;
    if (!SameName(kSplashes[i].name, name != nullptr ? name : "")) return false;
  }
  return true;
}
static_assert(SplashesInModelOrder(), "each splash has the name of its model's row");

// A known model's table: its dialog templates, the icon and its splash.
ResourceTableT TableOf(const ModelRow& row, std::vector<DlgTemplateT>& dialogs) {
  dialogs = SetupTemplates(row.model);
  ResourceTableT t;
  t.dialogs = dialogs.data();
  t.dialogCount = dialogs.size();
  t.icons = kIcons;
  t.iconCount = 1;
  if (row.splash != nullptr) {
    t.bitmaps = &kSplashes[row.model - kModelFirst];
    t.bitmapCount = 1;
  }
  return t;
}

// A build with no resources of its own (a model outside the line).
constexpr ResourceTableT kEmptyTable{};

}  // namespace

const ResourceTableT& DesktopResources() {
  // The templates live for the rest of the run, one list per model.
  static std::array<std::vector<DlgTemplateT>, kModelCount> dialogs;
  static const std::array<ResourceTableT, kModelCount> tables = [] {
    std::array<ResourceTableT, kModelCount> t{};
    for (int32_t i = 0; i < kModelCount; ++i) t[i] = TableOf(kModelRows[i], dialogs[i]);
    return t;
  }();
  const int32_t model = BuildConfig.modelIndex;
  return KnownModel(model) ? tables[model - kModelFirst] : kEmptyTable;
}

void RegisterDesktopResources() { plat::RegisterResources(DesktopResources()); }

}  // namespace desktop
