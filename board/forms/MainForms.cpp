// The root form that parents the tabs, the favourites tab and the Main tab.
#include "board/data/FormIds.h"
#include "board/forms/FormWriter.h"

namespace vexo::board {

void WriteRootForms(FormWriter &w) {
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormRoot, kStrFormSetTitle);
  w.Submenu(kStrMain, kFormMain);
  w.Submenu(kStrTweaker, kFormTweaker);
  w.Submenu(kStrAdvanced, kFormAdvanced);
  w.Submenu(kStrMyFavorite, kFormMyFavorite);
  w.Submenu(kStrMonitor, kFormMonitor);
  w.Submenu(kStrBoot, kFormBoot);
  w.Submenu(kStrSecurity, kFormSecurity);
  w.Submenu(kStrExit, kFormExit);
  ifr.End();

  // The favourites tab is filled by the front end; the form only gives it its title.
  ifr.Form(kFormMyFavorite, kStrMyFavorite);
  w.Subtitle(kStrMyFavorite);
  ifr.End();
}

void WriteMainForm(FormWriter &w) {
  fwbuild::IfrBuilder &ifr = w.Ifr();
  ifr.Form(kFormMain, kStrMain);
  w.Subtitle(kStrBiosInfo);
  w.Text(kStrBiosVersion, kStrBiosVersionValue);
  w.Text(kStrBuildDate, kStrBuildDateValue);
  w.Text(kStrModelName, kStrModelNameValue);
  w.Text(kStrSeparator);

  // The platform language: the engine shows the position in its language table.
  SetupField language{kPlatformLangIndex, 0, 2, 0, 0};
  w.OneOf(language, kStrSystemLanguage,
          {{kStrLangEnglish, 0}, {kStrLangFrench, 1}, {kStrLangTraditionalChinese, 2}, {kStrLangSimplifiedChinese, 3},
           {kStrLangJapanese, 4}, {kStrLangGerman, 5}, {kStrLangSpanish, 6}, {kStrLangRussian, 7},
           {kStrLangKorean, 8}});

  // Date and time live in the RTC.
  ifr.Date({kStrSystemDate, kStrEmpty, kStrSystemDate, 0, 0, 0}, QF_DATE_STORAGE_TIME);
  // The time ticks on while the page is open: refreshed every second.
  ifr.Time({kStrSystemTime, kStrEmpty, kStrSystemTime, 0, 0, 0}, QF_TIME_STORAGE_TIME, fwbuild::Scope::Open);
  ifr.Refresh(1);
  ifr.End();

  ifr.String(w.Question(setup::AssetTag, kStrAssetTag), 0, (UINT8)kAssetTagChars);
  w.OneOf(setup::SetupMode, kStrSetupMode, {{kStrAdvancedMode, 0}, {kStrGlimMode, 1}});
  ifr.End();
}

}  // namespace vexo::board
