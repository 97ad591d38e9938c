// Every desktop app of apps/app_list.h has what its model needs: a model row of its own (never the
// unknown model's), the splash and dialog templates its row names in its build's resources, and a
// meter decoder rule exactly when its run start reads meter frames, one that decodes the
// simulated instrument's frame.
#include <gtest/gtest.h>
#include <plat/testing.h>

#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "desktop/engine/decoders.h"
#include "desktop/engine/models.h"
#include "desktop/resources/resources.h"
#include "desktop/resources/templates.h"
#include "desktop_test_support.h"
#include "instrument_frames.h"

namespace desktop {
namespace {

struct App {
  const char* name;
  int32_t model, gpsSimulator, smallLayout, monitorVariant;
};
const std::vector<App> kApps = {
#define DESKTOP_APP(name, model, gpsSimulator, smallLayout, monitorVariant) \
  {name, model, gpsSimulator, smallLayout, monitorVariant},
#include "apps/app_list.h"
#undef DESKTOP_APP
};

bool ReadsMeterFrames(const ModelRow& row) {
  return row.reader == RunReader::kMeter || row.reader == RunReader::kProbed || row.reader == RunReader::kZol12;
}

using AppRows = test::EngineTest;

TEST_F(AppRows, EveryAppHasItsOwnRowSplashResourcesAndDecoder) {
  ASSERT_FALSE(kApps.empty());
  for (const App& app : kApps) {
    SCOPED_TRACE(app.name);
    BuildSwitches build;
    build.modelIndex = app.model;
    build.gpsSimulator = app.gpsSimulator;
    build.smallLayout = app.smallLayout;
    build.monitorVariant = app.monitorVariant;
    test::UseBuild(build);
    ASSERT_TRUE(KnownModel(app.model));
    const ModelRow& row = ThisModel();
    EXPECT_EQ(row.model, app.model);

    const ResourceTableT& table = DesktopResources();
    EXPECT_EQ(table.iconCount, 1u);
    if (row.splash == nullptr) {
      EXPECT_EQ(table.bitmapCount, 0u);
    } else {
      ASSERT_EQ(table.bitmapCount, 1u);
      EXPECT_TRUE(SameName(table.bitmaps[0].name, row.splash)) << row.splash;
    }
    std::set<std::string> held;
    for (size_t i = 0; i < table.dialogCount; ++i) {
      const wchar_t* name = table.dialogs[i].name;
      held.insert(std::string(name, name + std::wcslen(name)));
    }
    for (const char* name : {row.surveySetupDialog, row.systemSetupDialog, row.profilesDialog, row.displayDialog,
                             row.scaleDialog}) {
      if (name != nullptr) {
        EXPECT_TRUE(held.count(name)) << name;
      }
    }

    ASSERT_EQ(row.meterFormat != survey::MeterFormat::kNone, ReadsMeterFrames(row));
    if (!ReadsMeterFrames(row)) continue;
    test_support::ExpectReadingOfSimulatedFrame(app.model, DecodeMeterRecord);
  }
}

}  // namespace
}  // namespace desktop
