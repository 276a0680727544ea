// Reminder notifications: what the advert manager schedules when the app goes to the background and
// cancels when it returns, the schedule kept in the progress database, and the desktop service that
// shows reminders as they come due.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/headless_driver.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/store/pref_store.hpp"
#include "scenario/scenario.hpp"
#include "support/files.hpp"
#include "support/trace_recorder.hpp"

namespace ink {
namespace {

using scenario::Scenario;
// Times here are in seconds, since an hour is 3600, and a fixed start lets the tests compare fire
// times exactly.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kHour = 3600;

// Keeps only the "schedule" records, in the order they were traced, because the "notify" events
// also carry the "channel" and "cancel" operations. Index 0 is therefore the reminder scheduled
// first.
std::vector<TraceRecord> Scheduled(const Scenario& game) {
  std::vector<TraceRecord> found;
  for (const TraceRecord& r : game.Events("notify")) {
    if (r["op"] == "schedule") {
      found.push_back(r);
    }
  }
  return found;
}

TEST(Reminders, TwoAreScheduledInTheBackgroundBelowLevel148Only) {
  struct Case {
    const char* reached;  // "" leaves LevelReached absent
    const char* first;
    const char* second;
  };
  // With LevelReached absent the two texts fall back to different numbers, 1 in the first and 0 in
  // the second, while a stored "0" gives 0 in both. The cases 147 and 148 sit on either side of
  // the limit: the former still gets both reminders, the latter none.
  for (const Case& c : {Case{"", "Did you forget about level 1?", "Don't let level 0 beat you!"},
                        Case{"0", "Did you forget about level 0?", "Don't let level 0 beat you!"},
                        Case{"147", "Did you forget about level 147?", "Don't let level 147 beat you!"},
                        Case{"148", nullptr, nullptr}}) {
    SCOPED_TRACE(c.reached);
    FixedClock clock(kNow);
    Scenario game(SessionOptions{.firstScene = "2", .clock = &clock});
    ASSERT_TRUE(game.Run("frames 1"));
    // Compares the first character with the terminator, so the empty string skips the command and
    // the preference stays unset instead of becoming empty.
    if (*c.reached != 0) {
      ASSERT_TRUE(game.Run(std::string("pref set LevelReached ") + c.reached));
    }
    ASSERT_TRUE(game.Run("background\nframes 10"));
    const std::vector<TraceRecord> scheduled = Scheduled(game);
    const auto& stored = game.Driver().Session().Store().Reminders();
    if (c.first == nullptr) {
      EXPECT_TRUE(scheduled.empty());
      EXPECT_TRUE(stored.empty());
      // Leaves before the checks that index into the two lists, which are empty in this case.
      continue;
    }
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0]["title"], c.first);
    EXPECT_EQ(scheduled[0]["text"], "Come back and play some more, use a hint if you are stuck.");
    // 48 hours are 172,800 seconds, so the first reminder is due at 1,800,172,800; the second, at
    // 96 hours, is due at 1,800,345,600.
    EXPECT_EQ(scheduled[0]["fireTime"], kNow + 48 * kHour);
    EXPECT_EQ(scheduled[1]["title"], "Come back!");
    EXPECT_EQ(scheduled[1]["text"], c.second);
    EXPECT_EQ(scheduled[1]["fireTime"], kNow + 96 * kHour);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].channel, "channel_id");
    EXPECT_EQ(stored[1].title, "Come back!");
    // Takes the unfiltered events, to check that the channel is announced before the first
    // reminder is scheduled.
    const std::vector<TraceRecord> channels = game.Events("notify");
    EXPECT_EQ(channels.front()["op"], "channel");
    EXPECT_EQ(channels.front()["name"], "Notifications Channel");
  }
}

TEST(Reminders, EveryReturnCancelsThemAllSoABriefPauseLeavesNothing) {
  FixedClock clock(kNow);
  Scenario game(SessionOptions{.firstScene = "2", .clock = &clock});
  ASSERT_TRUE(game.Run("frames 1"));
  for (int i = 0; i < 3; ++i) {
    // Each round schedules reminders on the way out and drops them on return, long before the 48
    // hours are up.
    ASSERT_TRUE(game.Run("background\nwait 30\nforeground\nframes 1"));
  }
  EXPECT_TRUE(game.Driver().Session().Store().Reminders().empty());
  int cancels = 0;
  for (const TraceRecord& r : game.Events("notify")) {
    cancels += r["op"] == "cancel";
  }
  // Three rounds give three cancels: one for each return, not one for each reminder, and none from
  // start-up.
  EXPECT_EQ(cancels, 3);
}

TEST(Reminders, TheScheduleAndItsCancelOutliveTheProcess) {
  support::ScratchDir dir("reminders");
  const std::filesystem::path file = dir.Path() / "progress.db";
  FixedClock clock(kNow);
  {
    // The inner scope destroys the whole game before the file is opened again, so the two
    // reminders found afterwards can only have come from disk.
    Scenario game(SessionOptions{.storePath = file, .firstScene = "2", .clock = &clock});
    ASSERT_TRUE(game.Run("frames 1\nbackground"));
  }
  support::RecordedLog log;
  EXPECT_EQ(PrefStore::Open(file, log.log)->Reminders().size(), 2u);
  {
    Scenario game(SessionOptions{.storePath = file, .firstScene = "2", .clock = &clock});
    // This run finds the earlier run's reminders in the file and goes to the background itself.
    // Its one return must clear everything, or the last check would find rows left.
    ASSERT_TRUE(game.Run("frames 1\nbackground\nforeground"));
  }
  EXPECT_TRUE(PrefStore::Open(file, log.log)->Reminders().empty());
}

TEST(Reminders, ADamagedRowIsDroppedWithAWarning) {
  support::ScratchDir dir("reminders-damaged");
  const std::filesystem::path file = dir.Path() / "progress.db";
  support::RecordedLog log;
  {
    auto store = PrefStore::Open(file, log.log);
    store->AddReminder({.channel = "channel_id", .title = "Come back!", .text = "t", .fireTime = kNow});
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Each row spoils one value: a NULL where text belongs, a word as the fire time, and a fraction
  // as the fire time. The inserts go through SQLite directly and must succeed, which leaves it to
  // PrefStore::Open to reject the rows.
  for (const char* row : {"(7, 'channel_id', NULL, 'x', 5)", "(8, 'channel_id', 'x', 'x', 'soon')",
                          "(9, 'channel_id', 'x', 'x', 2.5)"}) {
    ASSERT_EQ(sqlite3_exec(db, (std::string("INSERT INTO reminders VALUES ") + row).c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
  }
  sqlite3_close(db);
  auto store = PrefStore::Open(file, log.log);
  ASSERT_EQ(store->Reminders().size(), 1u);
  EXPECT_EQ(store->Reminders()[0].title, "Come back!");
  // The log has been in use since the store was first created, so exactly three warnings also
  // means that adding the good row caused none.
  EXPECT_EQ(log.warnings.size(), 3u);
  store.reset();
  // A separate log keeps the three earlier warnings out of the count. If the bad rows had only
  // been skipped, not deleted from the file, this second opening would warn again.
  support::RecordedLog again;
  EXPECT_EQ(PrefStore::Open(file, again.log)->Reminders().size(), 1u);
  EXPECT_TRUE(again.warnings.empty()) << "dropped for good";
}

// Shows what it is given and remembers what it closed.
class RecordingNotifier final : public DesktopNotifier {
 public:
  // Ids are the count of notifications shown so far, so the first gets 1 and an id is never 0. The
  // body text is ignored.
  std::optional<std::uint32_t> Show(const std::string& title, const std::string&) override {
    shown.push_back(title);
    return static_cast<std::uint32_t>(shown.size());
  }
  void Close(std::uint32_t id) override { closed.push_back(id); }
  std::vector<std::string> shown;
  std::vector<std::uint32_t> closed;
};

// Stands in for the database, with ids that start at 1 and are not reused, since neither Remove
// nor Clear turns the counter back.
class MemoryReminders final : public ReminderStorage {
 public:
  // Returns a copy, so a caller can remove entries while it walks the result.
  std::vector<Entry> Scheduled() const override { return entries; }
  void Add(const std::string& channelId, const Notification& n) override {
    entries.push_back({next++, channelId, n});
  }
  void Remove(std::int64_t id) override {
    // An id that is not stored removes nothing.
    std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() override { entries.clear(); }
  std::vector<Entry> entries;
  std::int64_t next = 1;
};

TEST(DesktopNotifications, AReminderIsShownOnceWhenItComesDueAndClosedWithTheDisplayed) {
  MemoryReminders storage;
  RecordingNotifier notifier;
  FixedClock clock(kNow);
  DesktopNotificationService service(storage, clock, notifier);
  service.Send({.title = "soon", .text = "", .fireTime = kNow + 10}, "channel_id");
  service.Send({.title = "later", .text = "", .fireTime = kNow + 20}, "channel_id");
  service.DeliverDue();
  EXPECT_TRUE(notifier.shown.empty());
  // Exactly the fire time of "soon", which shows that a reminder is due at that second and not
  // only after it.
  clock.Set(kNow + 10);
  service.DeliverDue();
  // The second call must show nothing new: delivering "soon" took it out of storage, where only
  // "later" is left.
  service.DeliverDue();
  EXPECT_EQ(notifier.shown, std::vector<std::string>{"soon"});
  EXPECT_EQ(storage.entries.size(), 1u);
  service.CancelAllDisplayed();
  // 1 is the id the notifier returned for "soon", so the service has to remember the ids it was
  // given.
  EXPECT_EQ(notifier.closed, std::vector<std::uint32_t>{1});
  service.CancelAllScheduled();
  // Well past the fire time of "later" (kNow + 20), so only the cancel can explain why it is not
  // shown.
  clock.Set(kNow + 100);
  service.DeliverDue();
  EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST(DesktopNotifications, WithNoSessionBusOneWarningAndNothingShown) {
  support::RecordedLog log;
  // No bus address at all: the connection cannot be made, whatever the machine runs.
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied into a string because the setenv below may invalidate the text that getenv points to.
  const std::string previous = saved != nullptr ? saved : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/inkbounce-bus", 1);
  {
    // Scoped so that the notifier is gone before the variable gets its old value back.
    SessionBusNotifier notifier(log.log);
    EXPECT_FALSE(notifier.Show("a", "b"));
    EXPECT_FALSE(notifier.Show("c", "d"));
    // Closing without a connection must also pass quietly: the single warning expected below
    // covers both Show calls and this one.
    notifier.Close(3);
  }
  // A variable that was not set is removed again, since leaving it empty would be a different
  // state for later tests.
  if (saved != nullptr) {
    setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  EXPECT_EQ(log.warnings.size(), 1u);
}

}  // namespace
}  // namespace ink
