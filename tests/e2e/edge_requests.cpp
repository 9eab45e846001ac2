// What a request may ask and cost at the edge: actions sent from another site, bodies
// over the limit, and the answer line a web server is given.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>

#include "writer_requests.h"

using namespace writer_e2e;
namespace fs = std::filesystem;

namespace {

class EdgeRequests : public ::testing::Test {
 protected:
  AdminSite site;

  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
  }

  // Every file of the site with its bytes.
  // Every file of the site but the form tokens, which the test's requests are issued.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(site.Root))
      if (entry.is_regular_file() && !entry.is_symlink() &&
          entry.path().filename().string().rfind("formtokens.", 0) != 0)
        files[entry.path().string()] = site.ReadFile(entry.path().string().substr(site.Root.size()));
    return files;
  }

  static std::string AddBody() { return Query(AppointmentRequest("Add_Appointment", {2026, 3, 4, 40}, 4, "1,2")); }
  void Expect(const FormPairs& request, const std::string& page) {
    const RunResult result = site.Post(Query(request));
    ASSERT_EQ(result.Out, Location(page)) << Query(request) << result.Err;
  }

  static std::string PreferencesBody() { return "action=Edit_Preferences&userid=1&useridlistview=1&groupidlistview=0&refreshrate=45"; }
};

struct Headers {
  const char* Label;
  std::map<std::string, std::string> Env;
};

TEST_F(EdgeRequests, ActionsFromAnotherSiteChangeNothing) {
  const std::map<std::string, std::string> host = {{"HTTP_HOST", "diary.example:8080"}};
  auto with = [&](std::map<std::string, std::string> env) {
    env.insert(host.begin(), host.end());
    return env;
  };
  const Headers foreign[] = {
      {"cross-site fetch", with({{"HTTP_SEC_FETCH_SITE", "cross-site"}})},
      {"cross-site fetch, own origin", with({{"HTTP_SEC_FETCH_SITE", "cross-site"}, {"HTTP_ORIGIN", "http://diary.example:8080"}})},
      {"other host", with({{"HTTP_ORIGIN", "http://evil.example:8080"}})},
      {"other port", with({{"HTTP_ORIGIN", "http://diary.example:8081"}})},
      {"default port", with({{"HTTP_ORIGIN", "http://diary.example"}})},
      {"other scheme's port", with({{"HTTP_ORIGIN", "https://diary.example"}})},
      {"opaque origin", with({{"HTTP_ORIGIN", "null"}})},
      {"no scheme", with({{"HTTP_ORIGIN", "diary.example:8080"}})},
      {"host as a prefix", with({{"HTTP_ORIGIN", "http://diary.example:8080.evil.example"}})},
      {"server name and port", {{"SERVER_NAME", "diary.example"}, {"SERVER_PORT", "8080"}, {"HTTP_ORIGIN", "http://evil.example:8080"}}},
  };
  for (const std::string& body : {AddBody(), PreferencesBody()}) {
    for (const Headers& headers : foreign) {
      const auto before = Snapshot();
      EXPECT_EQ(site.Post(body, headers.Env).Out, Location("/diary/error009.htm")) << headers.Label;
      EXPECT_EQ(Snapshot(), before) << headers.Label;
    }
    // The same refusal for a link (GET).
    const auto before = Snapshot();
    EXPECT_EQ(site.Get(body, foreign[0].Env).Out, Location("/diary/error009.htm"));
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_TRUE(site.Exists("diary/error009.htm"));
}

TEST_F(EdgeRequests, ActionsFromTheDiarysOwnPagesAndOtherClientsGoThrough) {
  const Headers own[] = {
      {"no headers", {}},
      {"same origin fetch", {{"HTTP_SEC_FETCH_SITE", "same-origin"}, {"HTTP_HOST", "diary.example:8080"}}},
      {"typed address", {{"HTTP_SEC_FETCH_SITE", "none"}}},
      {"own origin", {{"HTTP_ORIGIN", "http://diary.example:8080"}, {"HTTP_HOST", "diary.example:8080"}}},
      {"case and default port", {{"HTTP_ORIGIN", "http://Diary.Example"}, {"HTTP_HOST", "diary.example:80"}}},
      {"https default port", {{"HTTP_ORIGIN", "https://diary.example"}, {"HTTP_HOST", "diary.example"}, {"HTTPS", "on"}}},
      {"server name and port", {{"HTTP_ORIGIN", "http://diary.example:8080"}, {"SERVER_NAME", "diary.example"}, {"SERVER_PORT", "8080"}}},
  };
  for (const Headers& headers : own) {
    EXPECT_EQ(site.Post(PreferencesBody(), headers.Env).Out, Location("/diary/1/diary2.htm")) << headers.Label;
  }
  EXPECT_EQ(site.Post(AddBody(), own[1].Env).Out, Location("/diary/1/week.htm"));
  EXPECT_TRUE(site.Exists("diary/2/year2026.bin"));
  // Pages are no change to the diary: a link from anywhere may open one.
  EXPECT_EQ(site.Get("view=Main&userid=1", {{"HTTP_SEC_FETCH_SITE", "cross-site"}}).Out,
            Location("/diary/1/diary2.htm"));
}

TEST_F(EdgeRequests, ABodyOverTheLimitIsNotRead) {
  // A valid action padded to exactly the limit is taken.
  std::string atLimit = AddBody() + "&formtoken=" + site.IssueToken("1") + "&padding=";
  atLimit.append(static_cast<size_t>(1024 * 1024) - atLimit.size(), 'x');
  ASSERT_EQ(atLimit.size(), 1048576u);
  EXPECT_EQ(site.Post(atLimit).Out, Location("/diary/1/week.htm"));
  EXPECT_TRUE(site.Exists("diary/2/year2026.bin"));

  const auto before = Snapshot();
  const std::string over = Query(AppointmentRequest("Add_Appointment", {2027, 3, 4, 40}, 4, "1,2")) + "&padding=" +
                           std::string(1024 * 1024, 'x');
  EXPECT_EQ(site.Post(over).Out, Location("/diary/error010.htm"));
  // A length that announces more than the limit ends the request before any of it is read.
  EXPECT_EQ(site.Post(AddBody(), {{"CONTENT_LENGTH", "1048577"}}).Out, Location("/diary/error010.htm"));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(site.Exists("diary/error010.htm"));
}

TEST_F(EdgeRequests, SeeOtherSettingPutsAStatusLineBeforeTheLocation) {
  EXPECT_EQ(site.Get("view=Main&userid=1").Out, "Location: /diary/1/diary2.htm\r\n\r\n");
  site.SetIni("server", "SeeOther", "1");
  EXPECT_EQ(site.Get("view=Main&userid=1").Out, "Status: 303 See Other\r\nLocation: /diary/1/diary2.htm\r\n\r\n");
  EXPECT_EQ(site.Post(AddBody()).Out, "Status: 303 See Other\r\nLocation: /diary/1/week.htm\r\n\r\n");
  EXPECT_EQ(site.Get("view=Nonsense&userid=1").Out, "Status: 303 See Other\r\nLocation: /diary/error001.htm\r\n\r\n");
  site.SetIni("server", "SeeOther", "0");
  EXPECT_EQ(site.Get("view=Main&userid=1").Out, "Location: /diary/1/diary2.htm\r\n\r\n");
}

// Form-encodes text as a browser sends a text field (line breaks as %0D%0A).
std::string FormEncoded(const std::string& text) {
  static const char* const Hex = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += Hex[c >> 4];
      encoded += Hex[c & 15];
    }
  }
  return encoded;
}

// What a browser makes of a text field's page text: the five entities back to characters.
std::string FieldValue(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  std::string value;
  for (size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [entity, character] : entities) {
      if (text.compare(i, std::strlen(entity), entity) == 0) {
        value += character;
        i += std::strlen(entity) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) value += text[i];
  }
  return value;
}

TEST_F(EdgeRequests, TypedTextComesBackAsTypedAndASaveWithoutChangesKeepsIt) {
  const When when{2026, 3, 4, 40};
  const std::string typed = "Plan &lt;b&gt; & 'Q1' <i>x</i>\r\nsecond line <BR> kept";
  Expect(With(AppointmentRequest("Add_Appointment", when, 4, "1"), "entry", FormEncoded(typed)), "/diary/1/week.htm");
  const std::string stored = site.ReadFile("diary/1/" + AppointmentName(when, 1));
  EXPECT_EQ(stored, "Plan &lt;b&gt; & 'Q1' <i>x</i><BR>\r\nsecond line <BR> kept");
  // The week page shows every character as typed.
  EXPECT_NE(site.ReadFile("diary/1/week.htm").find("Plan &amp;lt;b&amp;gt; &amp; &#39;Q1&#39; &lt;i&gt;x&lt;/i&gt;<BR>"),
            std::string::npos);

  // The edit form's text field holds the typed line break; sent back unchanged, the
  // new entry's text is the same bytes.
  site.WriteTemplate("appointmenttemplate.htm", "<textarea>***DIARY_ENTRY***</textarea>\n");
  ASSERT_EQ(site.Get("view=Edit_Appointment&userid=1&year=2026&month=March&day=4&timeslot=40&duration=4&entryid=1"
                     "&viewold=Week&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0")
                .Out,
            Location("/diary/1/appointment.htm"));
  const std::string page = site.ReadFile("diary/1/appointment.htm");
  const size_t open = page.find('>') + 1;
  const std::string field = page.substr(open, page.find("</textarea>") - open);
  EXPECT_EQ(field, "Plan &amp;lt;b&amp;gt; &amp; &#39;Q1&#39; &lt;i&gt;x&lt;/i&gt;\r\nsecond line \r\n kept");
  const FormPairs save = WithOld(AppointmentRequest("Edit_Appointment", when, 4, "1"), when, 4, 1, "1");
  Expect(With(save, "entry", FormEncoded(FieldValue(field))), "/diary/1/week.htm");
  EXPECT_EQ(site.ReadFile("diary/1/" + AppointmentName(when, 2)), stored.substr(0, stored.find(" <BR> kept")) +
                                                                      " <BR>\r\n kept");
}

// The files that differ between two snapshots, or are in only one.
std::vector<std::string> ChangedPaths(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : before)
    if (!after.count(path) || after.at(path) != bytes) changed.push_back(path);
  for (const auto& [path, bytes] : after)
    if (!before.count(path)) changed.push_back(path);
  return changed;
}

// The one file of diary/1 whose name begins with prefix.
std::string OnlyFileStarting(const AdminSite& site, const std::string& prefix) {
  std::string found;
  for (const std::string& name : site.List("diary/1"))
    if (name.rfind(prefix, 0) == 0) {
      EXPECT_TRUE(found.empty()) << name;
      found = name;
    }
  return found;
}

// A link planted where orvo keeps a file of its own: a secret outside the site never
// reaches a page, a file outside is never changed, and a store file that is a link ends
// the request as an unreadable one does. Session and preference files read as absent;
// a rewrite replaces the link itself.
TEST_F(EdgeRequests, LinksWhereTheDiaryKeepsItsFilesAreNeverFollowed) {
  const std::string secret = "[Config]\r\nForm method=Sesame\r\n[View]\r\nusers=2\r\nrefresh=7391\r\nSesame\r\n";
  const std::regex LeakedRefresh("(^|[^0-9a-fA-F])7391($|[^0-9a-fA-F])");
  const std::string kept = "[View]\r\nusers=1\r\nkeep me\r\n";
  site.MakeFolder("outside");
  site.WriteFile("outside/secret.ini", secret);
  site.WriteFile("outside/keep.ini", kept);
  const When when{2026, 3, 4, 40};
  Expect(AppointmentRequest("Add_Appointment", when, 4, "1"), "/diary/1/week.htm");
  Expect(TimedNoteRequest("Add_Note", {2026, 3, 4, 60}, "1"), "/diary/1/week.htm");
  Expect(DayNoteRequest("Add_Note", when, "1"), "/diary/1/week.htm");
  const std::string dayNote = "diary/1/" + OnlyFileStarting(site, "2026_day_");
  const std::string day = "view=Day&userid=1&year=2026&month=March&day=4&useridlist=1&groupidlist=0";
  const std::string week = "view=Week&userid=1&year=2026&month=March&day=4&useridlist=1&groupidlist=0";
  const std::string deleteBody =
      Query(WithOld(AppointmentRequest("Delete_Appointment", when, 4, "1"), when, 4, 1, "1"));
  const std::string addBody = Query(AppointmentRequest("Add_Appointment", {2026, 3, 5, 40}, 4, "1"));

  enum class LinkOutcome { LinkStays, LinkReplaced };
  struct Case {
    std::string Place;   // relative to the site
    std::string Target;  // the file outside the site the link leads to
    std::string Query;   // a GET request, or
    std::string Body;    // a POST request
    std::string Answer;
    LinkOutcome After;
  };
  const std::string Secret = "outside/secret.ini", Kept = "outside/keep.ini";
  const std::string Failed = "/exception.html";
  const Case cases[] = {
      {"diary/1/session.ini", Secret, "view=Main&userid=1", "", "/diary/1/diary2.htm", LinkOutcome::LinkStays},
      {"diary/1/session.ini", Kept, "view=Main&userid=1&methodtouse=Get", "", "/diary/1/diary2.htm",
       LinkOutcome::LinkReplaced},
      {"admin/1.ini", Secret, "view=Edit_Preferences&userid=1", "", "/diary/1/preferences.htm", LinkOutcome::LinkStays},
      {"admin/1.ini", Secret, week.substr(0, week.find("&useridlist")), "", "/diary/1/week.htm", LinkOutcome::LinkStays},
      {"admin/1.ini", Kept, "", PreferencesBody(), "/diary/1/diary2.htm", LinkOutcome::LinkReplaced},
      {"diary/1/year2026.bin", Secret, week, "", Failed, LinkOutcome::LinkStays},
      {"diary/1/year2026.bin", Kept, "", addBody, Failed, LinkOutcome::LinkStays},
      {"diary/1/" + AppointmentName(when, 1), Secret, day, "", Failed, LinkOutcome::LinkStays},
      {"diary/1/" + NoteName({2026, 3, 4, 60}, 2), Secret, day, "", Failed, LinkOutcome::LinkStays},
      {"diary/1/day2026.bin", Secret, day, "", Failed, LinkOutcome::LinkStays},
      {dayNote, Secret, day, "", Failed, LinkOutcome::LinkStays},
      {"diary/entry_1.data", Kept, "", deleteBody, Failed, LinkOutcome::LinkStays},
      {"diary/weektemplate.htm", Secret, week, "", Failed, LinkOutcome::LinkStays},
      {"admin/users.data", Secret, "view=Main&userid=1", "", Failed, LinkOutcome::LinkStays},
      {"admin/groups_alpha.data", Secret, "view=Edit_Preferences&userid=1", "", Failed, LinkOutcome::LinkStays},
  };
  for (const Case& c : cases) {
    const std::string label = c.Place + " -> " + c.Target + " " + c.Query + c.Body.substr(0, 30);
    const std::string place = site.Root + c.Place;
    const bool hadFile = site.Exists(c.Place);
    const std::string saved = hadFile ? site.ReadFile(c.Place) : "";
    fs::remove(place);
    fs::create_symlink(site.Root + c.Target, place);
    fs::remove(site.Diary + "errorcode.txt");
    auto before = Snapshot();

    const RunResult result = c.Body.empty() ? site.Get(c.Query) : site.Post(c.Body);
    EXPECT_EQ(result.Out, Location(c.Answer)) << label << "\n" << result.Err;
    if (c.Answer == Failed) {
      EXPECT_NE(site.ReadFile("diary/errorcode.txt").find("symbolic link"), std::string::npos) << label;
    }
    EXPECT_EQ(site.ReadFile("outside/secret.ini"), secret) << label;
    EXPECT_EQ(site.ReadFile("outside/keep.ini"), kept) << label;
    for (const auto& [path, bytes] : Snapshot()) {
      // The name index holds file times and sizes: its digits may spell anything.
      if (path.find("/outside/") != std::string::npos || path.find("/.names/") != std::string::npos) continue;
      EXPECT_EQ(bytes.find("Sesame"), std::string::npos) << label << ": " << path;
      // The refresh rate as a number of its own: form tokens and page names are hex and may
      // hold its digits.
      EXPECT_FALSE(std::regex_search(bytes, LeakedRefresh)) << label << ": " << path;
    }
    if (c.After == LinkOutcome::LinkReplaced) {
      EXPECT_FALSE(fs::is_symlink(place)) << label;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place))) << label;
    } else {
      EXPECT_TRUE(fs::is_symlink(place)) << label;
    }
    // A refused request writes nothing: only its report is new (and the index of names,
    // which follows the folder the link was put in).
    if (c.Answer == Failed) {
      auto after = Snapshot();
      after.erase(site.Diary + "errorcode.txt");
      after.erase(site.Diary + ".names/1");
      before.erase(site.Diary + ".names/1");
      EXPECT_EQ(ChangedPaths(before, after), std::vector<std::string>{}) << label;
    }
    fs::remove(place);
    if (hadFile) site.WriteFile(c.Place, saved);
  }
  // With every file back in its place, the diary shows what it holds.
  ASSERT_EQ(site.Get(day).Out, Location("/diary/1/day.htm"));
  EXPECT_NE(site.ReadFile("diary/1/day.htm").find("Meeting"), std::string::npos);

  // A delete reads no entry text: it takes the linked text away as the entry's own
  // (the link, never its target).
  const std::string text = site.Diary + "1/" + AppointmentName(when, 1);
  fs::remove(text);
  fs::create_symlink(site.Root + Kept, text);
  EXPECT_EQ(site.Post(deleteBody).Out, Location("/diary/1/week.htm"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(text)));
  EXPECT_EQ(site.ReadFile(Kept), kept);
}

TEST_F(EdgeRequests, AConfigurationThatIsALinkIsNotRead) {
  site.MakeFolder("outside");
  site.WriteFile("outside/orvo.ini", site.ReadFile("orvo.ini"));
  fs::remove(site.Ini);
  fs::create_symlink(site.Root + "outside/orvo.ini", site.Ini);
  const RunResult result = site.Get("view=Main", {{"REMOTE_USER", "anna"}});
  EXPECT_EQ(result.Out, Location("/diary/error002.htm"));
  EXPECT_NE(result.Err.find("configuration problem: cannot read " + site.Ini +
                            ": it is a symbolic link, which is not followed"),
            std::string::npos)
      << result.Err;
  const std::string before = site.ReadFile("outside/orvo.ini");
  // Without its configuration the diary knows no user 1.
  EXPECT_EQ(site.Post(AddBody()).Out, Location("/diary/error002.htm"));
  EXPECT_EQ(site.ReadFile("outside/orvo.ini"), before);
  EXPECT_TRUE(fs::is_symlink(site.Ini));
  EXPECT_FALSE(site.Exists("diary/1/year2026.bin"));
}

TEST_F(EdgeRequests, ASocketPathTooLongForTheSystemIsNamedAsTheCause) {
  const std::string longPath = site.Root + std::string(120, 's') + ".sock";
  site.SetIni("monitor", "Socket", longPath);
  EXPECT_EQ(site.Post(Query(AppointmentRequest("Add_Appointment", {2026, 3, 4, 40}, 4, "1"))).Out,
            Location("/exception.html"));
  const std::string report = site.ReadFile("diary/errorcode.txt");
  EXPECT_NE(report.find("bytes long; the system allows at most 107"), std::string::npos) << report;
  EXPECT_FALSE(site.Exists("diary/1/year2026.bin"));

  // diaryadmin refuses it when the site is made.
  const std::string root = site.Root + "made/";
  const RunResult init = RunProgram(DIARYADMIN_BINARY, {"init", "--site", root, "--site-files", SITE_SOURCE_DIR, "--socket", longPath},
                                     {{"PATH", "/usr/bin:/bin"}}, "");
  EXPECT_EQ(init.Status, 1);
  EXPECT_NE(init.Err.find("the system allows at most 107"), std::string::npos) << init.Err;
  EXPECT_FALSE(fs::exists(root + "orvo.ini"));
  const std::string fits = site.Root + "m.sock";
  EXPECT_EQ(RunProgram(DIARYADMIN_BINARY, {"init", "--site", root, "--site-files", SITE_SOURCE_DIR, "--socket", fits}, {{"PATH", "/usr/bin:/bin"}}, "")
                .Status,
            0);
}

}  // namespace
