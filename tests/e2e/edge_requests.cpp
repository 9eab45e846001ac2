// What a request may ask and cost at the edge: actions sent from another site, bodies
// over the limit, and the answer line a web server is given.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>

#include "writer_requests.h"

using namespace writer_e2e;
namespace fs = std::filesystem;

namespace {

class EdgeRequests : public ::testing::Test {
 protected:
  tSite site;

  void SetUp() override {
    site.CopySiteTemplates();
    site.AddUser(1, "Berg, Anna", "anna");
    site.AddUser(2, "Alm, Per", "per");
  }

  // Every file of the site with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(site.Root))
      if (entry.is_regular_file()) files[entry.path().string()] = site.ReadFile(entry.path().string().substr(site.Root.size()));
    return files;
  }

  static std::string AddBody() { return Query(AppointmentRequest("Add_Appointment", {2026, 3, 4, 40}, 4, "1,2")); }
  void Expect(const tPairs& request, const std::string& page) {
    const tRunResult result = site.Post(Query(request));
    ASSERT_EQ(result.Out, Location(page)) << Query(request) << result.Err;
  }

  static std::string PreferencesBody() { return "action=Edit_Preferences&userid=1&useridlistview=1&groupidlistview=0&refreshrate=45"; }
};

struct tHeaders {
  const char* Label;
  std::map<std::string, std::string> Env;
};

TEST_F(EdgeRequests, ActionsFromAnotherSiteChangeNothing) {
  const std::map<std::string, std::string> host = {{"HTTP_HOST", "diary.example:8080"}};
  auto with = [&](std::map<std::string, std::string> env) {
    env.insert(host.begin(), host.end());
    return env;
  };
  const tHeaders foreign[] = {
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
    for (const tHeaders& headers : foreign) {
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
  const tHeaders own[] = {
      {"no headers", {}},
      {"same origin fetch", {{"HTTP_SEC_FETCH_SITE", "same-origin"}, {"HTTP_HOST", "diary.example:8080"}}},
      {"typed address", {{"HTTP_SEC_FETCH_SITE", "none"}}},
      {"own origin", {{"HTTP_ORIGIN", "http://diary.example:8080"}, {"HTTP_HOST", "diary.example:8080"}}},
      {"case and default port", {{"HTTP_ORIGIN", "http://Diary.Example"}, {"HTTP_HOST", "diary.example:80"}}},
      {"https default port", {{"HTTP_ORIGIN", "https://diary.example"}, {"HTTP_HOST", "diary.example"}, {"HTTPS", "on"}}},
      {"server name and port", {{"HTTP_ORIGIN", "http://diary.example:8080"}, {"SERVER_NAME", "diary.example"}, {"SERVER_PORT", "8080"}}},
  };
  for (const tHeaders& headers : own) {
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
  std::string atLimit = AddBody() + "&padding=";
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
  const tWhen when{2026, 3, 4, 40};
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
  const tPairs save = WithOld(AppointmentRequest("Edit_Appointment", when, 4, "1"), when, 4, 1, "1");
  Expect(With(save, "entry", FormEncoded(FieldValue(field))), "/diary/1/week.htm");
  EXPECT_EQ(site.ReadFile("diary/1/" + AppointmentName(when, 2)), stored.substr(0, stored.find(" <BR> kept")) +
                                                                      " <BR>\r\n kept");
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
  const tRunResult init = RunProgram(DIARYADMIN_BINARY, {"init", "--site", root, "--site-files", SITE_SOURCE_DIR, "--socket", longPath},
                                     {{"PATH", "/usr/bin:/bin"}}, "");
  EXPECT_EQ(init.Status, 1);
  EXPECT_NE(init.Err.find("the system allows at most 107"), std::string::npos) << init.Err;
  EXPECT_FALSE(fs::exists(root + "admin/orvo.ini"));
  const std::string fits = site.Root + "m.sock";
  EXPECT_EQ(RunProgram(DIARYADMIN_BINARY, {"init", "--site", root, "--site-files", SITE_SOURCE_DIR, "--socket", fits}, {{"PATH", "/usr/bin:/bin"}}, "")
                .Status,
            0);
}

}  // namespace
