// The site's own form templates, submitted the way a browser submits them, through the
// built program: add, move and delete an appointment, a clash, the delete question,
// and notes. Catches a template that fails to post what the actions read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/Harness.h"
#include "writer_requests.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string DecodeEntities(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), plain);
  }
  return text;
}

std::map<std::string, std::string> Attributes(const std::string& tagText) {
  std::map<std::string, std::string> attributes;
  static const std::regex attribute(R"re(([A-Za-z-]+)(\s*=\s*"([^"]*)")?)re");
  for (std::sregex_iterator it(tagText.begin(), tagText.end(), attribute), end; it != end; ++it)
    attributes[Lower((*it)[1])] = DecodeEntities((*it)[3]);
  return attributes;
}

// One control of a form, in document order; a select keeps its options.
struct Control {
  std::string Kind;  // input, select, textarea, button
  std::string Name;
  std::string Value;  // input, textarea and button
  std::vector<std::pair<std::string, bool>> Options;  // select: value, selected
  bool Multiple = false;
  bool Checkbox = false;
  bool Checked = false;
};

// What a browser without scripts makes of the page's first form: comments are no
// markup, so controls inside a comment do not exist, and a disabled fieldset's controls
// are not sent (the form's script enables the end time).
std::vector<Control> FormControls(std::string page) {
  static const std::regex comment("<!--[\\s\\S]*?-->");
  static const std::regex disabled(R"(<fieldset\b[^>]*\bdisabled\b[^>]*>[\s\S]*?</fieldset>)", std::regex::icase);
  page = std::regex_replace(page, comment, "");
  page = std::regex_replace(page, disabled, "");
  const size_t start = Lower(page).find("<form");
  const size_t end = Lower(page).find("</form>", start);
  EXPECT_NE(start, std::string::npos) << "no form on the page";
  const std::string form = page.substr(start, end - start);
  static const std::regex control(R"(<(input|select|textarea|button)\b([^>]*)>)", std::regex::icase);
  std::vector<Control> controls;
  for (std::sregex_iterator it(form.begin(), form.end(), control), stop; it != stop; ++it) {
    Control c;
    c.Kind = Lower((*it)[1]);
    const auto attributes = Attributes((*it)[2]);
    if (!attributes.count("name")) continue;
    c.Name = attributes.at("name");
    const size_t after = static_cast<size_t>(it->position(0) + it->length(0));
    if (c.Kind == "input" || c.Kind == "button") {
      c.Value = attributes.count("value") ? attributes.at("value") : "";
      // A radio button is sent, as a checkbox is, only when it is checked.
      c.Checkbox = attributes.count("type") &&
                   (Lower(attributes.at("type")) == "checkbox" || Lower(attributes.at("type")) == "radio");
      c.Checked = attributes.count("checked") > 0;
    } else if (c.Kind == "textarea") {
      c.Value = DecodeEntities(form.substr(after, Lower(form).find("</textarea>", after) - after));
    } else {
      c.Multiple = attributes.count("multiple") > 0;
      const std::string options = form.substr(after, Lower(form).find("</select>", after) - after);
      static const std::regex option(R"(<option\b([^>]*)>([^<]*))", std::regex::icase);
      for (std::sregex_iterator o(options.begin(), options.end(), option), oend; o != oend; ++o) {
        const auto optionAttributes = Attributes((*o)[1]);
        const std::string value =
            optionAttributes.count("value") ? optionAttributes.at("value") : DecodeEntities((*o)[2]);
        c.Options.push_back({value, optionAttributes.count("selected") > 0});
      }
    }
    controls.push_back(c);
  }
  return controls;
}

std::string UrlEncode(const std::string& text) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else if (c == '\n') {
      out += "%0D%0A";  // browsers send line breaks of a text area as CR LF
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The person's choices: the new value of a field, the chosen options of a select or
// the ticked values of a set of checkboxes.
struct Choices {
  std::map<std::string, std::string> Values;
  std::map<std::string, std::vector<std::string>> Selections;
};

// The form body a browser posts when the button with that name and value is pressed.
std::string Submit(const std::vector<Control>& controls, const std::string& buttonName, const std::string& buttonValue,
                   const Choices& choices = {}) {
  std::string body;
  auto add = [&](const std::string& name, const std::string& value) {
    body += (body.empty() ? "" : "&") + UrlEncode(name) + "=" + UrlEncode(value);
  };
  bool pressed = false;
  for (const Control& c : controls) {
    if (c.Kind == "button") {
      if (c.Name == buttonName && c.Value == buttonValue && !pressed) {
        add(c.Name, c.Value);
        pressed = true;
      }
      continue;
    }
    if (c.Kind == "select") {
      // Hidden fields share names with selects: a choice applies to the select only.
      std::vector<std::string> chosen;
      if (choices.Selections.count(c.Name)) {
        chosen = choices.Selections.at(c.Name);
      } else {
        for (const auto& [value, selected] : c.Options)
          if (selected) chosen.push_back(value);
        if (!c.Multiple && chosen.empty() && !c.Options.empty()) chosen.push_back(c.Options.front().first);
        if (!c.Multiple && chosen.size() > 1) chosen.resize(1);
      }
      for (const std::string& value : chosen) add(c.Name, value);
      continue;
    }
    if (c.Checkbox) {
      const auto chosen = choices.Selections.find(c.Name);
      const bool ticked = chosen == choices.Selections.end()
                              ? c.Checked
                              : std::find(chosen->second.begin(), chosen->second.end(), c.Value) != chosen->second.end();
      if (ticked) add(c.Name, c.Value);
      continue;
    }
    const bool hidden = c.Kind == "input" && choices.Selections.count(c.Name) > 0;
    if (!hidden && choices.Values.count(c.Name)) {
      add(c.Name, choices.Values.at(c.Name));
    } else {
      add(c.Name, c.Value);
    }
  }
  EXPECT_TRUE(pressed) << "no button " << buttonName << "=" << buttonValue << " on the form";
  return body;
}

// The query of the first link on a page whose address holds needle, as a browser sends it.
std::string LinkQuery(const std::string& page, const std::string& needle) {
  static const std::regex link(R"re(<a\b[^>]*?\bhref\s*=\s*"([^"]*)")re", std::regex::icase);
  for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it) {
    const std::string address = DecodeEntities((*it)[1]);
    if (address.find(needle) != std::string::npos) return address.substr(address.find('?') + 1);
  }
  ADD_FAILURE() << "no link with " << needle << " on\n" << page;
  return "";
}

class Road : public ::testing::Test {
 protected:
  AdminSite site;
  int32_t sales = 0;

  void SetUp() override {
    site.AddUser(1, "Ek, Ola", "ola");
    site.AddUser(2, "Berg, Anna", "anna");
    sales = site.AddGroup(1, "Sales");
    site.CopySiteTemplates();
  }

  RunResult Get(const std::string& query) { return site.Get(query, {{"REMOTE_USER", "ola"}}); }
  RunResult Post(const std::string& body) { return site.Post(body, {{"REMOTE_USER", "ola"}}); }

  std::string Page(const std::string& name) { return site.ReadFile("diary/1/" + name); }

  std::string Failure() {
    return site.Exists("diary/errorcode.txt") ? site.ReadFile("diary/errorcode.txt") : std::string("(none)");
  }

  // Opens a form and returns its controls.
  std::vector<Control> OpenForm(const std::string& query, const std::string& pageName) {
    const RunResult result = Get(query);
    EXPECT_EQ(result.Out, Location("/diary/1/" + pageName)) << Failure();
    return FormControls(Page(pageName));
  }

  // The week of 4-10 March 2024 as user 1 sees someone's diary.
  std::string WeekOf(const std::string& users) {
    const RunResult result = Get("view=Week&userid=1&year=2024&month=March&day=5&useridlist=" + users + "&groupidlist=0");
    EXPECT_EQ(result.Out, Location("/diary/1/week.htm")) << Failure();
    return Page("week.htm");
  }

  std::string DayOf(const std::string& day, const std::string& users) {
    const RunResult result =
        Get("view=Day&userid=1&year=2024&month=March&day=" + day + "&useridlist=" + users + "&groupidlist=0");
    EXPECT_EQ(result.Out, Location("/diary/1/day.htm")) << Failure();
    return Page("day.htm");
  }
};

const std::string NewAppointment =
    "view=Add_Appointment&userid=1&year=2024&month=March&day=5&timeslot=40&duration=None&entryid=None"
    "&viewold=Week&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0";
const std::string NewWeekNote =
    "view=Add_Note&userid=1&year=2024&month=March&day=5&timeslot=None&entryid=None&viewold=Week"
    "&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0";

TEST_F(Road, AddMoveAndDeleteAnAppointment) {
  auto form = OpenForm(NewAppointment, "appointment.htm");
  // A new entry is for oneself until others are ticked.
  const std::string fresh = Page("appointment.htm");
  for (const char* box : {"name=\"useridlist\" value=\"1\" checked> Ola Ek<", "name=\"useridlist\" value=\"2\"> Anna Berg<",
                          "name=\"groupidlist\" value=\"-268435455\"> Sales<"})
    EXPECT_NE(fresh.find(box), std::string::npos) << box;
  EXPECT_NE(fresh.find("<h1>New appointment on 5 March 2024</h1>"), std::string::npos);
  Choices choices;
  choices.Values = {{"entry", "Budget <review>"}, {"durationdays", "0"}};
  choices.Selections = {{"durationhours", {"1"}}, {"durationminutes", {"30"}}};
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment", choices)).Out, Location("/diary/1/week.htm")) << Failure();
  std::string week = Page("week.htm");
  EXPECT_NE(week.find("Budget &lt;review&gt;"), std::string::npos) << week;
  EXPECT_NE(week.find("10:00 - 11:30"), std::string::npos);
  const std::string done = "<p class=\"done\" role=\"status\">The appointment was ";
  EXPECT_NE(week.find(done + "added.</p>"), std::string::npos);

  // Opened from its link, the form shows the stored appointment; it moves to the 7th.
  form = OpenForm(LinkQuery(week, "view=Edit_Appointment"), "appointment.htm");
  const std::string edit = Page("appointment.htm");
  EXPECT_NE(edit.find(">Budget &lt;review&gt;</textarea>"), std::string::npos) << edit;
  EXPECT_NE(edit.find("value=\"Delete_Appointment\""), std::string::npos);
  EXPECT_NE(edit.find("<h1>Change appointment on 5 March 2024</h1>"), std::string::npos);
  ASSERT_EQ(Post(Submit(form, "action", "Edit_Appointment", {{{"day", "7"}}, {}})).Out, Location("/diary/1/week.htm"))
      << Failure();
  EXPECT_NE(Page("week.htm").find(done + "changed.</p>"), std::string::npos);
  EXPECT_EQ(DayOf("5", "1").find("Budget"), std::string::npos);
  EXPECT_NE(DayOf("7", "1").find("Budget &lt;review&gt;"), std::string::npos);

  // Deleted from its link, it is gone.
  week = WeekOf("1");
  form = OpenForm(LinkQuery(week, "view=Edit_Appointment"), "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Delete_Appointment")).Out, Location("/diary/1/week.htm")) << Failure();
  EXPECT_EQ(Page("week.htm").find("Budget"), std::string::npos);
  EXPECT_NE(Page("week.htm").find(done + "deleted.</p>"), std::string::npos);
  // A page asked for directly says nothing of the sort.
  EXPECT_EQ(WeekOf("1").find("class=\"done\""), std::string::npos);
}

TEST_F(Road, TheAddFormOffersNoDelete) {
  const std::vector<Control> form = OpenForm(NewAppointment, "appointment.htm");
  ASSERT_FALSE(form.empty());
  for (const Control& c : form) EXPECT_NE(c.Value, "Delete_Appointment");
  EXPECT_NE(Page("appointment.htm").find("<!--\r\n<details class=\"confirm-delete\">"), std::string::npos);
}

TEST_F(Road, AClashingAppointmentIsStoredAsNotesAndExplained) {
  // Anna has 10:00-11:00 on the 5th.
  auto form = OpenForm(NewAppointment, "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment",
                        {{{"entry", "Annas slot"}}, {{"useridlist", {"2"}}, {"durationhours", {"1"}}}}))
                .Out,
            Location("/diary/1/week.htm"))
      << Failure();

  form = OpenForm(NewAppointment, "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment",
                        {{{"entry", "Planning"}}, {{"useridlist", {"1", "2"}}, {"durationhours", {"2"}}}}))
                .Out,
            Location("/diary/1/conflict.htm"))
      << Failure();
  const std::string conflict = Page("conflict.htm");
  EXPECT_NE(conflict.find("<LI><B>Anna Berg</B> has an appointment at 10:00 on 5 March 2024 "
                          "until 11:00: &ldquo;Annas slot&rdquo; (<A HREF = \"/diary/orvo.cgi?day=5&month=March&year=2024&userid=1&view=Day&useridlist=2\">"
                          "View</A>)<P>"),
            std::string::npos)
      << conflict;
  EXPECT_NE(conflict.find("stored as timed notes"), std::string::npos);
  EXPECT_NE(conflict.find("<!--\r\n<p class=\"panel notice\">Your change"), std::string::npos) << conflict;
  // The note stands in both diaries; the day link of the clash opens Anna's day.
  EXPECT_NE(DayOf("5", "1").find("Planning"), std::string::npos);
  const RunResult annasDay = Get(LinkQuery(conflict, "view=Day&useridlist=2"));
  ASSERT_EQ(annasDay.Out, Location("/diary/1/day.htm")) << Failure();
  EXPECT_NE(Page("day.htm").find("Annas slot"), std::string::npos);
  EXPECT_NE(Page("day.htm").find("Planning"), std::string::npos);
}

// Save, Back, Save again: the second sending of a new-entry form adds nothing and
// leads where the first led, also when the first became timed notes.
TEST_F(Road, ANewEntryFormSentTwiceAddsOnce) {
  auto form = OpenForm(NewAppointment, "appointment.htm");
  const std::string annas = Submit(form, "action", "Add_Appointment",
                                   {{{"entry", "Annas slot"}}, {{"useridlist", {"2"}}, {"durationhours", {"1"}}}});
  form = OpenForm(NewAppointment, "appointment.htm");
  const std::string clashing = Submit(form, "action", "Add_Appointment",
                                      {{{"entry", "Planning"}}, {{"useridlist", {"1", "2"}}, {"durationhours", {"2"}}}});
  form = OpenForm(NewWeekNote, "note.htm");
  const std::string note = Submit(form, "action", "Add_Note", {{{"entry", "Call"}}, {{"entrytype", {"2"}}}});
  EXPECT_NE(annas.find("formtoken="), std::string::npos) << annas;
  const struct {
    const std::string& Body;
    const char* Page;
    int LastEntry;
  } cases[] = {{annas, "week.htm", 1}, {clashing, "conflict.htm", 2}, {note, "week.htm", 3}};
  for (const auto& sent : cases) {
    SCOPED_TRACE(sent.Page);
    for (int time = 0; time < 2; ++time) {
      ASSERT_EQ(Post(sent.Body).Out, Location(std::string("/diary/1/") + sent.Page)) << Failure();
      EXPECT_EQ(writer_e2e::LastEntry(site), sent.LastEntry);
    }
  }
  // Tokens of the forms are their own: a form opened anew adds again.
  form = OpenForm(NewWeekNote, "note.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Note", {{{"entry", "Call"}}, {{"entrytype", {"2"}}}})).Out,
            Location("/diary/1/week.htm"));
  EXPECT_EQ(writer_e2e::LastEntry(site), 4);
}

TEST_F(Road, AFormTokenIsUsedOnlyBySavedEntries) {
  const auto form = OpenForm(NewAppointment, "appointment.htm");
  // A refused sending leaves the token unused, so the corrected form saves.
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment", {{}, {{"useridlist", {}}, {"durationhours", {"1"}}}})).Out,
            Location("/diary/error008.htm"));
  // A form left at no length is refused (nothing would be stored) and the token stays unused too.
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment")).Out, Location("/diary/error004.htm"));
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment", {{}, {{"durationhours", {"1"}}}})).Out,
            Location("/diary/1/week.htm"))
      << Failure();
  EXPECT_EQ(writer_e2e::LastEntry(site), 1);
  // A token the program did not issue to this user is refused.
  for (const char* token : {"abc", "0123456789ABCDEF0123456789abcdef", "0123456789abcdef0123456789abcdef0",
                            "0123456789abcdef0123456789abcdef"}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(Post(Submit(form, "action", "Add_Appointment", {{{"formtoken", token}}, {{"durationhours", {"1"}}}})).Out,
              Location("/diary/error012.htm"));
  }
  EXPECT_EQ(writer_e2e::LastEntry(site), 1);
}

TEST_F(Road, AClashingEditChangesNothing) {
  auto form = OpenForm(NewAppointment, "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment",
                        {{{"entry", "Annas slot"}}, {{"useridlist", {"2"}}, {"durationhours", {"1"}}}}))
                .Out,
            Location("/diary/1/week.htm"));
  form = OpenForm(NewAppointment, "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment", {{{"entry", "Mine"}, {"timehours", "14"}}, {{"durationhours", {"1"}}}})).Out,
            Location("/diary/1/week.htm"));
  form = OpenForm(LinkQuery(WeekOf("1"), "view=Edit_Appointment"), "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Edit_Appointment", {{{"timehours", "10"}}, {{"useridlist", {"1", "2"}}}})).Out,
            Location("/diary/1/conflict.htm"))
      << Failure();
  const std::string conflict = Page("conflict.htm");
  EXPECT_NE(conflict.find("Nothing was changed"), std::string::npos);
  EXPECT_NE(conflict.find("<!--\r\n<p class=\"panel notice\">Your new appointment"), std::string::npos) << conflict;
  EXPECT_NE(DayOf("5", "1").find("14:00"), std::string::npos);
}

// The entry texts of a diary folder (appointments and notes), by file name.
std::map<std::string, std::string> EntryTexts(const AdminSite& site, const std::string& folder) {
  std::map<std::string, std::string> texts;
  for (const std::string& name : site.List("diary/" + folder))
    if (name.ends_with(".appt") || name.ends_with(".note")) texts[name] = site.ReadFile("diary/" + folder + "/" + name);
  return texts;
}

// After a clash, a free time chosen on the conflict page and saved leaves the one
// appointment at the free time in both diaries: a change moves its entry, an add
// replaces the timed notes it was stored as.
class FreeTimeRoad : public Road {
 protected:
  void SettleAtAFreeTime(bool changing) {
    // Anna has 10:00-11:00 on Tuesday 5 March.
    auto form = OpenForm(NewAppointment, "appointment.htm");
    ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment",
                          {{{"entry", "Annas slot"}}, {{"useridlist", {"2"}}, {"durationhours", {"1"}}}}))
                  .Out,
              Location("/diary/1/week.htm"));
    const Choices review{{{"entry", "Review"}, {"timehours", "10"}}, {{"useridlist", {"1", "2"}}, {"durationhours", {"1"}}}};
    if (changing) {
      // Ola's review at 08:00, then moved to Anna's 10:00 with her.
      form = OpenForm(NewAppointment, "appointment.htm");
      ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment",
                            {{{"entry", "Draft"}, {"timehours", "8"}}, {{"durationhours", {"1"}}}}))
                    .Out,
                Location("/diary/1/week.htm"));
      form = OpenForm(LinkQuery(WeekOf("1"), "view=Edit_Appointment"), "appointment.htm");
      ASSERT_EQ(Post(Submit(form, "action", "Edit_Appointment", review)).Out, Location("/diary/1/conflict.htm"))
          << Failure();
    } else {
      form = OpenForm(NewAppointment, "appointment.htm");
      ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment", review)).Out, Location("/diary/1/conflict.htm"))
          << Failure();
    }
    const std::string conflict = Page("conflict.htm");
    const std::string freeTime = LinkQuery(conflict, changing ? "view=Edit_Appointment" : "view=Add_Appointment");
    EXPECT_NE(conflict.find(">Tuesday 5 March 2024, 11:00 - 12:00</A>"), std::string::npos) << conflict;

    // The form shows the free time and the changed values; Save keeps them.
    form = OpenForm(freeTime, "appointment.htm");
    const std::string shown = Page("appointment.htm");
    for (const std::string part : {"name=\"timehours\" min=\"0\" max=\"23\" required value=\"11\"", ">Review</textarea>",
                                   "name=\"useridlist\" value=\"2\" checked>"})
      EXPECT_NE(shown.find(part), std::string::npos) << part;
    const std::string action = changing ? "Edit_Appointment" : "Add_Appointment";
    ASSERT_EQ(Post(Submit(form, "action", action)).Out, Location("/diary/1/week.htm")) << Failure();

    const std::string at11 = writer_e2e::AppointmentName({2024, 3, 5, 44}, writer_e2e::LastEntry(site));
    EXPECT_EQ(EntryTexts(site, "1"), (std::map<std::string, std::string>{{at11, "Review"}}));
    const std::map<std::string, std::string> annas = EntryTexts(site, "2");
    EXPECT_EQ(annas.size(), 2u);
    EXPECT_EQ(annas.count(at11), 1u);
    EXPECT_EQ(DayOf("5", "1,2").find("Draft"), std::string::npos);
    // No participants file is left for an entry that no longer stands.
    for (int id = 1; id <= writer_e2e::LastEntry(site); ++id) {
      const std::string participants = "diary/entry_" + std::to_string(id) + ".data";
      const bool stands = id == 1 || id == writer_e2e::LastEntry(site);
      EXPECT_EQ(site.Exists(participants), stands) << participants;
    }
  }
};

TEST_F(FreeTimeRoad, AfterAClashingChangeSavingMovesTheEntry) { SettleAtAFreeTime(true); }

TEST_F(FreeTimeRoad, AfterAClashingAddSavingReplacesItsNotes) { SettleAtAFreeTime(false); }

TEST_F(Road, TakingAParticipantOffAsksAndDeletesFromTheirDiary) {
  auto form = OpenForm(NewAppointment, "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Appointment",
                        {{{"entry", "Review"}},
                         {{"useridlist", {"1", "2"}}, {"groupidlist", {std::to_string(sales)}}, {"durationminutes", {"45"}}}}))
                .Out,
            Location("/diary/1/week.htm"))
      << Failure();
  form = OpenForm(LinkQuery(WeekOf("1"), "view=Edit_Appointment"), "appointment.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Edit_Appointment", {{}, {{"useridlist", {"1"}}, {"groupidlist", {"0"}}}})).Out,
            Location("/diary/1/deletequery.htm"))
      << Failure();
  const std::string query = Page("deletequery.htm");
  EXPECT_NE(query.find("<LI>Anna Berg<BR><LI>Sales<BR>"), std::string::npos) << query;
  EXPECT_NE(WeekOf("2").find("Review"), std::string::npos);  // still in Anna's diary

  // "Keep it" goes back to the week without deleting anything.
  ASSERT_EQ(Get(LinkQuery(query, "view=Week")).Out, Location("/diary/1/week.htm")) << Failure();
  EXPECT_NE(WeekOf("2").find("Review"), std::string::npos);

  ASSERT_EQ(Post(Submit(FormControls(query), "action", "Delete_Appointment")).Out, Location("/diary/1/week.htm"))
      << Failure();
  EXPECT_EQ(WeekOf("2").find("Review"), std::string::npos);
  const RunResult salesWeek =
      Get("view=Week&userid=1&year=2024&month=March&day=5&useridlist=0&groupidlist=" + std::to_string(sales));
  ASSERT_EQ(salesWeek.Out, Location("/diary/1/week.htm"));
  EXPECT_EQ(Page("week.htm").find("Review"), std::string::npos);
  EXPECT_NE(WeekOf("1").find("Review"), std::string::npos);  // the editor keeps the changed entry
}

TEST_F(Road, DayNoteAndTimedNote) {
  const std::string newNote =
      "view=Add_Note&userid=1&year=2024&month=March&day=5&timeslot=None&entryid=None&viewold=Day"
      "&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0";
  auto form = OpenForm(newNote, "note.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Note", {{{"entry", "Office closed"}}, {{"entrytype", {"3"}}}})).Out,
            Location("/diary/1/day.htm"))
      << Failure();
  EXPECT_NE(Page("day.htm").find("Office closed"), std::string::npos);

  form = OpenForm(newNote, "note.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Note",
                        {{{"entry", "Call Per"}, {"timehours", "16"}},
                         {{"entrytype", {"2"}}, {"timeminutes", {"45"}}}}))
                .Out,
            Location("/diary/1/day.htm"))
      << Failure();
  const std::string day = Page("day.htm");
  EXPECT_NE(day.find("16:45"), std::string::npos);
  EXPECT_NE(day.find("Call Per"), std::string::npos);

  // The timed note opens as a timed note only and is deleted from its form.
  form = OpenForm(LinkQuery(day, "timeslot=67"), "note.htm");
  EXPECT_NE(Page("note.htm").find("<OPTION SELECTED VALUE=\"2\">Timed</select>"), std::string::npos);
  ASSERT_EQ(Post(Submit(form, "action", "Delete_Note")).Out, Location("/diary/1/day.htm")) << Failure();
  EXPECT_EQ(Page("day.htm").find("Call Per"), std::string::npos);
  EXPECT_NE(Page("day.htm").find("Office closed"), std::string::npos);
}

TEST_F(Road, TakingAParticipantOffATimedNoteAsksWithTheNoteForm) {
  auto form = OpenForm(NewWeekNote, "note.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Note",
                        {{{"entry", "Call Per"}, {"timehours", "9"}},
                         {{"entrytype", {"2"}}, {"timeminutes", {"15"}}, {"useridlist", {"1", "2"}}}}))
                .Out,
            Location("/diary/1/week.htm"))
      << Failure();
  EXPECT_NE(WeekOf("2").find("Call Per"), std::string::npos);

  form = OpenForm(LinkQuery(WeekOf("1"), "view=Edit_Note"), "note.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Edit_Note", {{}, {{"useridlist", {"1"}}}})).Out,
            Location("/diary/1/deletequery.htm"))
      << Failure();
  const std::string query = Page("deletequery.htm");
  EXPECT_NE(query.find("<LI>Anna Berg<BR>"), std::string::npos) << query;
  EXPECT_NE(query.find("name=\"startold\" value=\"37\""), std::string::npos);
  ASSERT_EQ(Post(Submit(FormControls(query), "action", "Delete_Note")).Out, Location("/diary/1/week.htm")) << Failure();
  EXPECT_EQ(WeekOf("2").find("Call Per"), std::string::npos);
  EXPECT_NE(WeekOf("1").find("Call Per"), std::string::npos);
}

TEST_F(Road, TheDailyFormKeepsAnAbsenceAndItsLinkOpensItAgain) {
  auto form = OpenForm(
      "view=Add_Daily&userid=1&year=2024&month=March&day=5&duration=None&entryid=None&viewold=Week"
      "&useridlist=1&groupidlist=0&useridlistview=1&groupidlistview=0",
      "daily.htm");
  ASSERT_EQ(Post(Submit(form, "action", "Add_Daily", {{{"entry", "Holiday"}, {"duration", "3"}}, {}})).Out,
            Location("/diary/1/week.htm"))
      << Failure();
  const std::string week = Page("week.htm");
  EXPECT_NE(week.find("Holiday, 5\xE2\x80\x93" "7 March"), std::string::npos) << week;
  EXPECT_NE(week.find("view=Edit_Daily&year=2024&month=March&day=5&userid=1&useridlist=1&groupidlist=&duration=3&entryid=1&"),
            std::string::npos);
}

}  // namespace
