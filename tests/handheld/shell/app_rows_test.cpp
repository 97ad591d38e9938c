// Every handheld app of apps/app_list.h has what its model needs: a model row of its own (never
// the unknown model's), the title bitmaps, menus and dialog templates its row names in its build's
// resources, and a meter decoder rule exactly when it reads meter frames, one that decodes the
// simulated instrument's frame.
#include <gtest/gtest.h>
#include <plat/testing.h>

#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "handheld/engine/decoders.h"
#include "handheld/engine/models.h"
#include "handheld/engine/state.h"
#include "handheld/resources/resources.h"
#include "instrument_frames.h"

namespace handheld {
namespace {

struct App {
  const char* name;
  int32_t model, zolOption, storageRoot, rz27Scale10, rz27Mk2Diagnostics;
};
const std::vector<App> kApps = {
#define HANDHELD_APP(name, model, zolOption, storageRoot, rz27Scale10, rz27Mk2Diagnostics) \
  {name, model, zolOption, storageRoot, rz27Scale10, rz27Mk2Diagnostics},
#include "apps/app_list.h"
#undef HANDHELD_APP
};

std::set<std::wstring> Names(const auto* items, size_t count) {
  std::set<std::wstring> names;
  for (size_t i = 0; i < count; ++i) names.insert(items[i].name);
  return names;
}

class AppRows : public ::testing::Test {
 protected:
  void TearDown() override { ResetEngineState(); }
};

TEST_F(AppRows, EveryAppHasItsOwnRowTitlesResourcesAndDecoder) {
  ASSERT_FALSE(kApps.empty());
  for (const App& app : kApps) {
    SCOPED_TRACE(app.name);
    BuildSwitches build;
    build.modelIndex = app.model;
    build.zolOptionAvailable = app.zolOption;
    build.storageRoot = app.storageRoot;
    build.rz27Scale10 = app.rz27Scale10;
    build.rz27Mk2Diagnostics = app.rz27Mk2Diagnostics;
    test::UseBuild(build);
    ASSERT_TRUE(KnownModel(app.model));
    const ModelRow& row = ThisModel();
    EXPECT_EQ(row.model, app.model);

    const ResourceTableT& table = HandheldResources();
    EXPECT_GT(table.menuCount, 0u);
    const std::set<std::wstring> bitmaps = Names(table.bitmaps, table.bitmapCount);
    const TitleBitmaps& titles = IceBuild() ? kIceVariant.titles : row.titles;
    for (const wchar_t* title :
         {titles.portrait, app.storageRoot != 0 ? titles.landscapeStorage : titles.landscapeDrive}) {
      if (title != nullptr) {
        EXPECT_TRUE(bitmaps.count(title)) << std::string(title, title + std::wcslen(title));
      }
    }
    const std::set<std::wstring> dialogs = Names(table.dialogs, table.dialogCount);
    // An ice build has display options of its own.
    for (const wchar_t* name : {row.surveySetup.portrait, IceBuild() ? L"GetOptionsZOLNew" : row.optionsDialog}) {
      if (name != nullptr) {
        EXPECT_TRUE(dialogs.count(name)) << std::string(name, name + std::wcslen(name));
      }
    }

    const bool meterFrames = row.frames == FrameFamily::kMeter || row.frames == FrameFamily::kZol12;
    ASSERT_EQ(row.meterFormat != survey::MeterFormat::kNone, meterFrames);
    if (!meterFrames) continue;
    test_support::ExpectReadingOfSimulatedFrame(app.model, DecodeMeterRecord);
  }
}

}  // namespace
}  // namespace handheld
