/*
 * Checks how the settings file becomes a SiteConfig: values that are set, values derived from
 * others, and defaults. AdminSite supplies a settings file that the tests extend, and
 * ReadSiteConfig turns it into the structure. A file that is missing or incomplete does not throw:
 * the reason is put in Problem, and the other fields still hold usable defaults.
 */
#include <gtest/gtest.h>

#include "Harness.h"
#include "orvo/store/SiteConfig.h"

namespace {

TEST(SiteConfig, EveryValueComesFromTheOneFile) {
  AdminSite site;
  site.SetIni("paths", "Orvo", site.Root + "d");  // a folder without its slash gets one
  site.SetIni("server", "Type", "IIS");
  site.SetIni("server", "SeeOther", "1");
  site.SetIni("security", "RequireLogin", "1");
  // Zero is a value of its own and must come back as 0, not be taken for a missing setting.
  site.SetIni("monitor", "LingerSeconds", "0");
  site.SetIni("monitor", "IdleSeconds", "4");
  site.SetIni("site", "Name", "");
  site.SetIni("site", "TimeZone", "Europe/Oslo");
  site.SetIni("site", "WorkingHours", "09:00-17:00");
  const SiteConfig config = ReadSiteConfig(site.Ini);
  EXPECT_EQ(config.IniPath, site.Ini);
  EXPECT_EQ(config.CounterPath, site.Ini);  // a site in one file
  EXPECT_EQ(config.AdminPath, site.Admin);
  EXPECT_EQ(config.DiaryPath, site.Root + "d/");
  EXPECT_EQ(config.ScriptUrl, "/diary/orvo.exe");
  EXPECT_TRUE(config.SeeOther);
  EXPECT_TRUE(config.RequireLogin);
  EXPECT_EQ(config.Monitor.Socket, site.Socket);
  EXPECT_EQ(config.Monitor.Program, DIARYMON_BINARY);
  // This test does not set the wait. The 10 differs from the 30 that a missing file gives, as
  // checked further down.
  EXPECT_EQ(config.Monitor.WaitSeconds, 10);
  EXPECT_EQ(config.Monitor.LingerSeconds, 0);
  EXPECT_EQ(config.Monitor.IdleSeconds, 4);
  EXPECT_EQ(config.Monitor.StoreLock, site.Admin + "store.lock");
  EXPECT_EQ(config.SiteName, std::optional<std::string>(""));  // present but empty: not the host name
  EXPECT_EQ(config.TimeZone, "Europe/Oslo");
  EXPECT_EQ(config.WorkingDays, "1,2,3,4,5");
  EXPECT_EQ(config.WorkingHours, "09:00-17:00");
  EXPECT_EQ(config.Problem, "");
}

// Where root owns the settings, the counter orvo rewrites is a file of its own.
TEST(SiteConfig, TheCounterFileIsNamedByTheSettings) {
  AdminSite site;
  site.SetIni("ids", "CounterFile", site.Admin + "counter.ini");
  EXPECT_EQ(ReadSiteConfig(site.Ini).CounterPath, site.Admin + "counter.ini");
}

TEST(SiteConfig, MissingValuesGiveDefaultsAndAProblem) {
  AdminSite site;
  struct Case {
    const char* Name;
    std::string Ini;
    std::string Problem;
  };
  const std::string missing = site.Root + "none.ini";
  // This file names neither folder, yet the expected problem mentions the diary folder alone, so
  // that check comes before the one for the admin folder.
  site.WriteFile("empty.ini", "[server]\nType=Apache\n");
  site.WriteFile("no-admin.ini", "[paths]\nOrvo=" + site.Diary + "\n");
  for (const Case& c :
       {Case{"no file", missing, "cannot read " + missing + ": No such file or directory"},
        Case{"no diary folder", site.Root + "empty.ini", site.Root + "empty.ini names no diary folder ([paths] Orvo)"},
        Case{"no admin folder", site.Root + "no-admin.ini",
             site.Root + "no-admin.ini names no admin folder ([paths] Admin)"}}) {
    SCOPED_TRACE(c.Name);
    const SiteConfig config = ReadSiteConfig(c.Ini);
    EXPECT_EQ(config.Problem, c.Problem);
    EXPECT_EQ(config.ScriptUrl, "");
    EXPECT_FALSE(config.RequireLogin);
    EXPECT_FALSE(config.SeeOther);
    EXPECT_EQ(config.Monitor.WaitSeconds, 30);
    EXPECT_EQ(config.Monitor.LingerSeconds, DefaultLingerSeconds);
    EXPECT_EQ(config.Monitor.IdleSeconds, 10);
    // Without a Name the optional has no value, unlike the empty string that a Name set to nothing
    // gives.
    EXPECT_FALSE(config.SiteName);
    EXPECT_EQ(config.WorkingHours, "08:00-18:00");
  }
}

}  // namespace
