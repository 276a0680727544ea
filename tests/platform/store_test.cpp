/*
 * Runs the preference store against real SQLite files in scratch folders, and against its
 * in-memory form. The usual path is to write through a store, destroy it, and then check the
 * result by a second route: a newly opened store, or plain SQL over a separate connection.
 * Warnings land in a recorded log, and the tests count them as strictly as the values. Cases that
 * change a process-wide limit, or need a game running while its file is swapped, work in a child
 * process that answers by exit status or through a pipe.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/store/pref_store.hpp"
#include "support/files.hpp"
#include "support/store_kill_trial.hpp"
#include "support/trace_recorder.hpp"

namespace ink {
namespace {

namespace fs = std::filesystem;
using support::ReadFile;
using support::RecordedLog;
using support::RemoveStoreFiles;
using support::ScratchDir;
using support::TraceRecorder;
using support::WriteFile;

// Runs SQL on a database with a connection of its own; returns the rows, columns joined by '|', each
// row ended by '\n'. Fails the test on an SQL error.
std::string Sql(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string rows;
  // EXPECT is used because the ASSERT macros cannot be used in a function that returns a value.
  // Opening creates the file if it is absent, which the cases that build a foreign database rely
  // on.
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // The lambda captures nothing so that it converts to the plain function pointer sqlite3_exec
  // takes; the result string reaches it through the void pointer instead. It is called once per
  // row.
  auto collect = [](void* out, int count, char** values, char**) {
    auto& text = *static_cast<std::string*>(out);
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        text += '|';
      }
      // SQL NULL arrives as a null pointer. Writing it out as a word keeps it apart from an empty
      // text: 'a' and NULL give "a|NULL", 'a' and '' give "a|".
      text += values[i] != nullptr ? values[i] : "NULL";
    }
    text += '\n';
    // Any other value would make sqlite3_exec stop and report an abort.
    return 0;
  };
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), collect, &rows, &error), SQLITE_OK) << (error ? error : "") << "\n"
                                                                              << sql;
  // The message is still null after success, and sqlite3_free accepts that.
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

// Every row of the store's table as "key|type|value" lines, in key order.
std::string StoredRows(const fs::path& path) {
  // The type column separates the text "42" from the number 42, which would print alike. The fixed
  // order lets a test compare the whole table with one string.
  return Sql(path, "SELECT key, typeof(value), value FROM prefs ORDER BY key");
}

// An empty list gives an empty text, so comparing the result with "" both demands that there were
// no problems and prints them if there were. Every line ends in a newline, which lets a caller
// count lines.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// GoogleTest builds a new fixture for each test. The folder must be declared before the path,
// whose initialiser reads it. The log outlives the stores the test bodies hold as locals.
class StoreTest : public testing::Test {
 protected:
  // Each call opens the same path, so a second call in a test stands for restarting the game.
  // Problems from all of these opens add up in one list.
  std::unique_ptr<PrefStore> Open() { return PrefStore::Open(file_, log_.log); }

  ScratchDir dir_{"store-test"};
  fs::path file_ = dir_.Path() / "progress.db";
  RecordedLog log_;
};

// ---- Values ---------------------------------------------------------------------------------------

struct Entry {
  std::string key;
  std::variant<int, std::string> value;
};

// The list covers the edges of what a key or value can be: both int limits, zero, empty texts, an
// empty key, SQL inside a key and a value, bytes beyond ASCII, embedded null bytes and a long
// text. The keys are all different, so the number of entries is also the number of rows expected.
const std::vector<Entry>& Entries() {
  // Two entries depend on how their literals are spelled. The texts with a null byte pass their
  // length, 7 and 9, because without it they would end at "nul". The umlaut's literal is split
  // because a hex escape swallows following hex digits, and the "be" of "ber" would count as such.
  static const std::vector<Entry> entries = {
      {"LevelReached", 148},
      {"Coins", 0},
      {"Lowest", INT_MIN},
      {"Highest", INT_MAX},
      {"Negative", -1},
      {"LockedColors", std::string("10000001")},
      {"EmptyText", std::string()},
      {"", std::string("value under the empty key")},
      {"Quotes", std::string("it's \"quoted\"'); DROP TABLE prefs; --")},
      {"Robert'); DROP TABLE prefs; --", 7},
      {"Unicode", std::string("\xC3\xBC"
                              "ber \xE2\x9C\x93")},
      {std::string("nul\0key", 7), std::string("nul\0value", 9)},
      {"Long", std::string(100'000, 'x')},
  };
  return entries;
}

// The alternative held by the variant picks the setter, so the type of an entry is tested along
// with its value.
void WriteEntries(PrefStore& store) {
  for (const Entry& entry : Entries()) {
    if (const int* number = std::get_if<int>(&entry.value)) {
      store.SetInt(entry.key, *number);
    } else {
      store.SetString(entry.key, std::get<std::string>(entry.value));
    }
  }
}

// The defaults 12345 and "absent" occur in no entry, so a missing key cannot pass for a stored
// one. That matters most for Coins, stored as 0, and for the empty text.
void ExpectEntries(const PrefStore& store, std::string_view when) {
  for (const Entry& entry : Entries()) {
    SCOPED_TRACE(std::string(when) + ", key \"" + entry.key + "\"");
    if (const int* number = std::get_if<int>(&entry.value)) {
      EXPECT_EQ(store.GetInt(entry.key, 12345), *number);
    } else {
      EXPECT_EQ(store.GetString(entry.key, "absent"), std::get<std::string>(entry.value));
    }
  }
}

TEST_F(StoreTest, ValuesRoundTripExactlyAcrossReopen) {
  {
    // The inner scope destroys the first store before the second opens, so the later checks read
    // what reached the file and not values held in memory.
    auto store = Open();
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Path(), file_);
    WriteEntries(*store);
    ExpectEntries(*store, "same session");
  }
  auto store = Open();
  ASSERT_TRUE(store->IsPersistent());
  ExpectEntries(*store, "after reopen");
  // The row count shows that no keys were merged and no extra row appeared. It also shows that the
  // DROP TABLE texts were stored as data, since the table is still there.
  EXPECT_EQ(Sql(file_, "SELECT count(*) FROM prefs"), std::to_string(Entries().size()) + "\n");
  EXPECT_EQ(Join(log_.problems), "");
}

TEST_F(StoreTest, AbsentKeysReadTheCallersDefault) {
  auto store = Open();
  // With no default given, an absent number reads as 0. The reads below show that a caller's own
  // default comes back unchanged, even a negative one.
  EXPECT_EQ(store->GetInt("Coins"), 0);
  EXPECT_EQ(store->GetInt("Sound", 1), 1);
  EXPECT_EQ(store->GetInt("LevelReached", -3), -3);
  EXPECT_EQ(store->GetString("LockedColors", "10000000"), "10000000");
  EXPECT_EQ(store->GetString("LockedTrails", ""), "");
  EXPECT_TRUE(store->IsPersistent());
  // Opening alone creates the file; nothing has been written here.
  EXPECT_TRUE(fs::exists(file_));
  EXPECT_EQ(Join(log_.problems), "");
}

TEST_F(StoreTest, ReadingAKeyAsTheOtherTypeGivesTheDefault) {
  // The same checks run in the writing session and after reopening, so a rule that held only for
  // values in memory, or only for values loaded from the file, would fail one of the two runs.
  auto expectTypes = [](const PrefStore& store) {
    EXPECT_EQ(store.GetString("Number", "default"), "default");
    EXPECT_EQ(store.GetInt("Text", 3), 3);
    EXPECT_EQ(store.GetInt("Text"), 0);
    EXPECT_EQ(store.GetInt("Digits", 4), 4) << "a text of digits is still a text";
    EXPECT_EQ(store.GetInt("Number", 9), 5);
    EXPECT_EQ(store.GetString("Text", "default"), "seven");
  };
  {
    auto store = Open();
    store->SetInt("Number", 5);
    store->SetString("Text", "seven");
    store->SetString("Digits", "42");
    expectTypes(*store);
  }
  auto store = Open();
  expectTypes(*store);
  EXPECT_EQ(StoredRows(file_), "Digits|text|42\nNumber|integer|5\nText|text|seven\n");
}

TEST_F(StoreTest, WritingTheOtherTypeChangesTheKeysType) {
  {
    auto store = Open();
    store->SetInt("Key", 1);
    store->SetString("Key", "now a text");
    // The key held 1 a moment ago. Reading the default shows that the number is gone, not kept
    // beside the text.
    EXPECT_EQ(store->GetInt("Key", -1), -1);
    EXPECT_EQ(store->GetString("Key", ""), "now a text");
    store->SetString("Other", "a text");
    store->SetInt("Other", 2);
    EXPECT_EQ(store->GetString("Other", "default"), "default");
    EXPECT_EQ(store->GetInt("Other"), 2);
  }
  // One row per key: the second write replaced the first together with its type.
  EXPECT_EQ(StoredRows(file_), "Key|text|now a text\nOther|integer|2\n");
}

TEST_F(StoreTest, DeleteAllEmptiesTheStoreOnDisk) {
  {
    auto store = Open();
    store->SetInt("Coins", 250);
    store->SetString("LockedColors", "11000000");
    store->DeleteAll();
    // The default -1 tells a removed key from one reset to 0.
    EXPECT_EQ(store->GetInt("Coins", -1), -1);
    EXPECT_EQ(store->GetString("LockedColors", "10000000"), "10000000");
    // A write after the clear must survive it on disk as well, so the two have to be applied in
    // the order they were made.
    store->SetInt("Coins", 3);
    EXPECT_EQ(store->GetInt("Coins"), 3);
  }
  EXPECT_EQ(StoredRows(file_), "Coins|integer|3\n");
}

// The game's reset of all progress, as the store sees it: read "Sound" (absent = 1), delete every key,
// write "LevelReached" = 1, write "Sound" back. Only these two keys survive.
TEST_F(StoreTest, ResetOfAllProgressKeepsOnlyLevelAndSound) {
  struct Case {
    std::optional<int> soundBefore;  // nothing: never toggled
    std::string expectedRows;
  };
  const Case cases[] = {
      {std::nullopt, "LevelReached|integer|1\nSound|integer|1\n"},
      {0, "LevelReached|integer|1\nSound|integer|0\n"},
      {1, "LevelReached|integer|1\nSound|integer|1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soundBefore ? "sound was " + std::to_string(*c.soundBefore) : "sound never set");
    // The cases share one path. Without this, the "never toggled" state could not be relied on, as
    // a Sound key left by an earlier case would still be there.
    RemoveStoreFiles(file_);
    {
      auto store = Open();
      store->SetInt("LevelReached", 37);
      store->SetInt("Coins", 120);
      store->SetString("LockedColors", "11000001");
      store->SetInt("Vibrate", 1);
      store->SetInt("CompletedGame", 2);
      if (c.soundBefore) {
        store->SetInt("Sound", *c.soundBefore);
      }
      // This has to be read before the clear. A stored 0 read afterwards would come back as the
      // default 1, and the reset would turn the sound on.
      const int sound = store->GetInt("Sound", 1);
      store->DeleteAll();
      store->SetInt("LevelReached", 1);
      store->SetInt("Sound", sound);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("Coins"), 0);
    EXPECT_EQ(store->GetString("LockedColors", "10000000"), "10000000");
    EXPECT_EQ(StoredRows(file_), c.expectedRows);
  }
  EXPECT_EQ(Join(log_.problems), "");
}

// ---- Files that are not a store of ours -------------------------------------------------------------

// Makes a store of ours at `path` holding one key, then applies `sql` to it with another connection.
void MakeStoreThenRun(const fs::path& path, const std::string& sql) {
  RecordedLog log;
  // The store is a temporary that dies at the end of this statement, so it is gone before the
  // second connection touches the file.
  PrefStore::Open(path, log.log)->SetInt("Coins", 99);
  if (!sql.empty()) {
    Sql(path, sql);
  }
}

// Each case builds a file, records its bytes and opens a store on it. The store must be persistent
// and empty, the old bytes must sit unchanged under the ".corrupt-1" name, and a second open must
// accept the replacement without another warning.
TEST_F(StoreTest, FilesThatAreNotOurStoreAreMovedAsideKeptAndReplaced) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"random bytes",
       [](const fs::path& path) {
         // The fixed seed makes the same bytes on every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(5000, '\0');
         for (char& byte : bytes) {
           byte = static_cast<char>(random());
         }
         WriteFile(path, bytes);
       }},
      {"a short text file", [](const fs::path& path) { WriteFile(path, "progress: level 12\n"); }},
      {"a database header followed by junk",
       [](const fs::path& path) {
         // The length 16 takes in the null byte that ends the header. Without it the text would
         // stop after 15 characters and the junk would start one byte early.
         WriteFile(path, std::string("SQLite format 3\0", 16) + std::string(300, '\xAB'));
       }},
      {"a store with its table's page overwritten",
       [](const fs::path& path) {
         MakeStoreThenRun(path, "");
         std::string bytes = ReadFile(path);
         // The size is checked because the offset below depends on it: 12288 is three pages of
         // 4096, so offset 4096 is where the second page starts. With another page size the junk
         // would land elsewhere.
         ASSERT_EQ(bytes.size(), 12288u);  // page 1: schema, page 2: the preferences, page 3: reminders
         bytes.replace(4096, 4096, std::string(4096, '\x5A'));
         WriteFile(path, bytes);
       }},
      {"another program's database",
       [](const fs::path& path) {
         Sql(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 3)");
       }},
      {"another program's table named like ours",
       [](const fs::path& path) { Sql(path, "CREATE TABLE prefs (key, value); PRAGMA user_version = 1"); }},
      {"our store with a table added",
       [](const fs::path& path) { MakeStoreThenRun(path, "CREATE TABLE extra (x)"); }},
      {"a store from a newer version",
       [](const fs::path& path) { MakeStoreThenRun(path, "PRAGMA user_version = 3"); }},
      {"a negative schema version",
       [](const fs::path& path) { MakeStoreThenRun(path, "PRAGMA user_version = -1"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own for each case means that the first copy moved aside is number 1 every
    // time.
    ScratchDir dir("store-aside");
    const fs::path file = dir.Path() / "progress.db";
    c.make(file);
    // A log beside the file would hold part of its content, and comparing the main file alone
    // would then prove too little.
    ASSERT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
    // Taken before the store opens, because opening moves the file away from this path.
    const std::string original = ReadFile(file);
    RecordedLog log;
    {
      auto store = PrefStore::Open(file, log.log);
      ASSERT_TRUE(store->IsPersistent());
      EXPECT_EQ(store->GetInt("Coins", -1), -1) << "nothing is read from the file moved aside";
      store->SetInt("Coins", 5);
    }
    ASSERT_EQ(log.problems.size(), 1u) << Join(log.problems);
    const fs::path aside = file.string() + ".corrupt-1";
    EXPECT_NE(log.problems[0].find(aside.string()), std::string::npos) << log.problems[0];
    EXPECT_EQ(ReadFile(aside), original) << "the file moved aside is kept byte for byte";

    // The same log is passed again, so a count that stays at 1 shows that the reopening raised
    // nothing new.
    auto store = PrefStore::Open(file, log.log);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("Coins"), 5);
    EXPECT_EQ(log.problems.size(), 1u) << Join(log.problems);
  }
}

TEST_F(StoreTest, MovingAsideNeverOverwritesAnEarlierCopy) {
  WriteFile(file_, "first junk");
  // The returned store is dropped at once. Opening was enough to move the junk aside and leave a
  // fresh store, which the next write to the path then overwrites with the second junk.
  Open();
  WriteFile(file_, "second junk");
  Open();
  EXPECT_EQ(ReadFile(file_.string() + ".corrupt-1"), "first junk");
  EXPECT_EQ(ReadFile(file_.string() + ".corrupt-2"), "second junk");
  EXPECT_EQ(log_.problems.size(), 2u) << Join(log_.problems);
}

// A foreign database still open in another program, its last write only in its write-ahead log: the log
// and its index go aside with the file (the copy stays complete), and the fresh store shares neither.
TEST_F(StoreTest, FileMovedAsideTakesItsWriteAheadLogAlong) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // The checkpoint puts the table into the main file. Automatic checkpoints are then switched off,
  // so the row 42 stays in the log, and a copy moved without its log would lack it.
  ASSERT_EQ(
      sqlite3_exec(other,
                   "PRAGMA journal_mode = WAL; CREATE TABLE scores (points INTEGER);"
                   "PRAGMA wal_checkpoint; PRAGMA wal_autocheckpoint = 0; INSERT INTO scores VALUES (42)",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  {
    auto store = Open();
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("Coins", 1);
    ASSERT_EQ(log_.problems.size(), 1u) << Join(log_.problems);
    EXPECT_TRUE(fs::exists(file_.string() + ".corrupt-1-wal"));
    // The row is found through the new name while the first connection is still open, which shows
    // that the log still belongs to the moved file.
    EXPECT_EQ(Sql(file_.string() + ".corrupt-1", "SELECT points FROM scores"), "42\n");
  }
  EXPECT_EQ(Sql(file_, "SELECT name FROM sqlite_schema"), "prefs\nreminders\n");
  EXPECT_EQ(StoredRows(file_), "Coins|integer|1\n");
  // Closing the last connection lets SQLite fold the log into its database and delete it. The two
  // reads that follow show that this neither loses the row nor touches the new store at the old
  // path.
  sqlite3_close(other);
  EXPECT_EQ(Sql(file_.string() + ".corrupt-1", "SELECT points FROM scores"), "42\n");
  EXPECT_EQ(StoredRows(file_), "Coins|integer|1\n");
}

// A default-constructed view has no data pointer; it is still the empty text, never SQL NULL.
TEST_F(StoreTest, EmptyViewsAreEmptyTexts) {
  {
    auto store = Open();
    store->SetString("Empty", std::string_view());
    store->SetString(std::string_view(), "under the empty key");
    EXPECT_EQ(store->GetString("Empty", "absent"), "");
  }
  // The empty key sorts first, so its line begins with the separator. A NULL value would show as
  // "Empty|null|NULL" instead.
  EXPECT_EQ(StoredRows(file_), "|text|under the empty key\nEmpty|text|\n");
  EXPECT_EQ(Join(log_.problems), "");
}

// SQLite takes a file of zero bytes for a database with nothing in it, so there is no foreign
// content to keep and nothing is moved aside.
TEST_F(StoreTest, EmptyFileIsANewStore) {
  WriteFile(file_, "");
  {
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    store->SetString("LockedTrails", "110000");
  }
  EXPECT_EQ(StoredRows(file_), "LockedTrails|text|110000\n");
  EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
  EXPECT_EQ(Join(log_.problems), "");
}

// Values another program put in our table that the game can never write read as absent.
TEST_F(StoreTest, ValuesOfOtherKindsReadAsAbsent) {
  // 9000000000 is stored as an integer but lies above INT_MAX, 2147483647, so it cannot be
  // returned as an int and must not be cut down to one. The other two are a real and a blob.
  MakeStoreThenRun(file_, "INSERT INTO prefs VALUES ('Real', 1.5), ('Huge', 9000000000), ('Blob', x'00ff')");
  auto store = Open();
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("Coins"), 99);
  for (const char* key : {"Real", "Huge", "Blob"}) {
    EXPECT_EQ(store->GetInt(key, -1), -1) << key;
    EXPECT_EQ(store->GetString(key, "absent"), "absent") << key;
  }
  // The three keys were each read as both types, six reads in all, yet there are three problems:
  // one for each key, not one for each read.
  EXPECT_EQ(log_.problems.size(), 3u) << Join(log_.problems);
}

// ---- Stores that cannot be used ---------------------------------------------------------------------

// Parent folders that cannot exist and paths that name a folder fail for root too.
TEST_F(StoreTest, UnusablePathRunsInMemoryWithAWarning) {
  WriteFile(dir_.Path() / "plain-file", "not a folder");
  fs::create_directories(dir_.Path() / "a-folder");
  // The first two paths need a folder where a plain file stands; the third names a folder as if it
  // were the store's file.
  const fs::path paths[] = {
      dir_.Path() / "plain-file" / "progress.db",
      dir_.Path() / "plain-file" / "deeper" / "progress.db",
      dir_.Path() / "a-folder",
  };
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path.string());
    RecordedLog log;
    auto store = PrefStore::Open(path, log.log);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->Path(), path);
    ASSERT_EQ(log.problems.size(), 1u) << Join(log.problems);
    EXPECT_NE(log.problems[0].find("in memory"), std::string::npos) << log.problems[0];
    store->SetInt("Coins", 7);
    store->SetString("LockedColors", "11000000");
    EXPECT_EQ(store->GetInt("Coins"), 7);
    EXPECT_EQ(store->GetString("LockedColors", ""), "11000000");
    EXPECT_EQ(log.problems.size(), 1u) << "writes in memory are not failures";
  }
  // The obstacles are left as they were: neither is moved aside as a broken store would be.
  EXPECT_EQ(ReadFile(dir_.Path() / "plain-file"), "not a folder");
  EXPECT_TRUE(fs::is_empty(dir_.Path() / "a-folder"));
}

// Another program (or a second copy of the game) holding the file locked says nothing about its
// content: the file must stay where it is, untouched.
TEST_F(StoreTest, LockedStoreIsLeftAloneAndUsedInMemory) {
  MakeStoreThenRun(file_, "");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
  // BEGIN EXCLUSIVE alone still lets others read a database in WAL mode. The exclusive locking
  // mode shuts readers out too, so the store cannot look at the content at all.
  ASSERT_EQ(
      sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
      SQLITE_OK);
  {
    auto store = Open();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(log_.problems.size(), 1u) << Join(log_.problems);
  }
  // Closing the connection ends its transaction and frees the lock. The next open then finds the
  // store in place with its 99 coins.
  sqlite3_close(holder);
  EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
  auto store = Open();
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("Coins"), 99);
}

TEST_F(StoreTest, RemovedFileWarnsOnceAndKeepsValuesInMemory) {
  auto store = Open();
  store->SetInt("Coins", 1);
  RemoveStoreFiles(file_);
  // On POSIX systems an open file still accepts writes after its name is removed, so this write
  // could appear to succeed and vanish with the process. The store has to notice the missing file
  // for the warning to appear.
  store->SetInt("Coins", 2);
  ASSERT_EQ(log_.problems.size(), 1u) << Join(log_.problems);
  EXPECT_NE(log_.problems[0].find("removed"), std::string::npos) << log_.problems[0];
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("Coins"), 2);
  // These calls run after the store has fallen back to memory. They must go on working there
  // without repeating the warning.
  store->SetString("LockedColors", "11000000");
  store->DeleteAll();
  store->SetInt("Coins", 3);
  EXPECT_EQ(store->GetInt("Coins"), 3);
  EXPECT_EQ(log_.problems.size(), 1u) << Join(log_.problems);
}

// Runs in a child process (the file size limit is per process): writes fail once the store's files
// reach the limit, and succeed again when it is lifted.
std::string FillDiskAndRecover(const fs::path& path) {
  signal(SIGXFSZ, SIG_IGN);  // an oversized write then fails with EFBIG instead of killing the process
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Holds the soft limit found at the start, whatever it was. The hard limit is left alone, which
  // is what permits raising the soft one again later.
  const rlim_t unlimited = limit.rlim_cur;
  RecordedLog log;
  auto store = PrefStore::Open(path, log.log);
  if (!store->IsPersistent()) {
    return "could not open";
  }
  store->SetInt("Coins", 10);
  // The first write is already made when the limit of 524288 bytes comes into force. Eight values
  // of 65536 bytes would fill it, and the loop offers up to 64 of them, so it ends at the first
  // warning well before its bound.
  limit.rlim_cur = 512 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  const std::string big(64 * 1024, 'b');
  std::string failedKey;
  for (int i = 0; i < 64 && failedKey.empty(); ++i) {
    const std::string key = "Big" + std::to_string(i);
    store->SetString(key, big);
    if (!log.problems.empty()) {
      failedKey = key;
    }
  }
  if (failedKey.empty()) {
    return "no write failed under the file size limit";
  }
  if (store->GetString(failedKey, "") != big) {
    return "the failed write was not kept in memory";
  }
  limit.rlim_cur = unlimited;
  setrlimit(RLIMIT_FSIZE, &limit);
  // This write must succeed by itself. The failed value stays in memory and is not carried to the
  // disk along with it, as the check after reopening shows.
  store->SetInt("Coins", 11);
  if (log.problems.size() != 1) {
    return "after the limit was lifted: " + Join(log.problems);
  }
  // The old store goes first. A plain assignment would open the new one while the old one was
  // still alive, and two stores would share the file for a moment.
  store.reset();
  store = PrefStore::Open(path, log.log);
  if (!store->IsPersistent() || log.problems.size() != 1) {
    return "reopen: " + Join(log.problems);
  }
  if (store->GetInt("Coins") != 11) {
    return "the write after the limit was lifted is lost";
  }
  if (store->GetString(failedKey, "absent") != "absent") {
    return "the failed write reached the disk after all";
  }
  if (store->GetString("Big0", "") != big) {
    return "a write before the failure is lost";
  }
  return {};
}

TEST_F(StoreTest, FullDiskWarnsKeepsTheValueAndLaterWritesLand) {
  // The statement runs in a child process, so the lowered limit and the ignored signal do not
  // reach the other tests. The problem text goes to stderr, which GoogleTest prints when the exit
  // code is not 0; the empty pattern accepts any output.
  EXPECT_EXIT(
      {
        const std::string problem = FillDiskAndRecover(file_);
        std::fprintf(stderr, "%s", problem.c_str());
        std::_Exit(problem.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// ---- Groups of writes -------------------------------------------------------------------------------

// A group's writes are read at once, reach the disk together when the outermost group ends, and a
// reader of the file meanwhile sees none of them.
TEST_F(StoreTest, GroupReachesTheDiskWholeWhenItsOutermostScopeEnds) {
  auto store = Open();
  store->SetInt("Coins", 100);
  {
    PrefStore::Transaction purchase(*store);
    store->SetString("LockedColors", "10000100");
    {
      // The inner group joins the outer one: its end saves nothing by itself, so the file still
      // shows 100 coins while the store already reads 25.
      PrefStore::Transaction payment(*store);
      store->SetInt("Coins", 25);
    }
    EXPECT_EQ(StoredRows(file_), "Coins|integer|100\n") << "an inner group committed on its own";
    store->SetInt("PlayerColor", 5);
    EXPECT_EQ(store->GetInt("Coins"), 25);
    EXPECT_EQ(store->GetString("LockedColors", ""), "10000100");
    // The SQL helper has a connection of its own and therefore sees committed rows alone, which
    // makes it the outside reader here.
    EXPECT_EQ(StoredRows(file_), "Coins|integer|100\n");
  }
  EXPECT_EQ(StoredRows(file_), "Coins|integer|25\nLockedColors|text|10000100\nPlayerColor|integer|5\n");
  store->SetInt("Coins", 24);  // after the group, writes commit one by one again
  EXPECT_EQ(StoredRows(file_), "Coins|integer|24\nLockedColors|text|10000100\nPlayerColor|integer|5\n");
  store.reset();
  EXPECT_TRUE(log_.problems.empty()) << Join(log_.problems);
  store = Open();
  EXPECT_EQ(store->GetInt("PlayerColor"), 5);
}

TEST_F(StoreTest, GroupWorksInMemoryAndAroundDeleteAll) {
  // Both kinds of store go through the same steps, so a group must read the same with or without a
  // file behind it.
  std::unique_ptr<PrefStore> stores[] = {Open(), PrefStore::InMemory(log_.log)};
  for (auto& store : stores) {
    SCOPED_TRACE(store->IsPersistent() ? "on disk" : "in memory");
    store->SetInt("Coins", 7);
    {
      PrefStore::Transaction reset(*store);
      // The clear is part of the group, and the write after it must not be cleared as well. On
      // disk, 7 coins become a single LevelReached row.
      store->DeleteAll();
      store->SetInt("LevelReached", 1);
    }
    EXPECT_EQ(store->GetInt("Coins", -1), -1);
    EXPECT_EQ(store->GetInt("LevelReached"), 1);
  }
  EXPECT_EQ(StoredRows(file_), "LevelReached|integer|1\n");
  EXPECT_TRUE(log_.problems.empty()) << Join(log_.problems);
}

// Runs in a child process (the file size limit is per process): a group with a write that cannot reach
// the disk saves none of its writes, warns once, and keeps them in memory; later writes land.
std::string FailGroupUnderALimit(const fs::path& path) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlim_t unlimited = limit.rlim_cur;
  RecordedLog log;
  auto store = PrefStore::Open(path, log.log);
  store->SetInt("Coins", 300);
  // The limit of 256 KiB is a quarter of the 1 MiB value written below, so that value cannot fit
  // whatever else the files hold.
  limit.rlim_cur = 256 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  {
    PrefStore::Transaction group(*store);
    // Small writes stand on both sides of the one that fails. Neither may be saved: the 300 coins
    // from before the group must still be on disk afterwards, and LockedTrails must be absent.
    store->SetInt("Coins", 75);
    store->SetString("Big", std::string(1024 * 1024, 'b'));
    store->SetString("LockedTrails", "100100");
  }
  // Lifted after the group's scope has closed, so that the attempt to save the group happens under
  // the limit.
  limit.rlim_cur = unlimited;
  setrlimit(RLIMIT_FSIZE, &limit);
  if (log.problems.size() != 1 || log.problems[0].find("none of the group") == std::string::npos) {
    return "expected one warning about the group, got: " + Join(log.problems);
  }
  if (store->GetInt("Coins") != 75 || store->GetString("LockedTrails", "") != "100100") {
    return "the group's values were not kept in memory";
  }
  // This write lands on its own. If it took the group's pending values along, the reopened store
  // would read 75 coins instead of 300.
  store->SetInt("LevelReached", 4);
  store.reset();
  store = PrefStore::Open(path, log.log);
  if (store->GetInt("Coins") != 300 || store->GetString("LockedTrails", "absent") != "absent" ||
      store->GetString("Big", "absent") != "absent") {
    return "part of the failed group reached the disk";
  }
  if (store->GetInt("LevelReached") != 4) {
    return "the write after the group is lost";
  }
  return log.problems.size() == 1 ? "" : "reopen: " + Join(log.problems);
}

TEST_F(StoreTest, GroupWithAWriteThatCannotBeSavedSavesNoneOfIt) {
  EXPECT_EXIT(
      {
        const std::string problem = FailGroupUnderALimit(file_);
        std::fprintf(stderr, "%s", problem.c_str());
        std::_Exit(problem.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// ---- Files replaced and logs left beside them ------------------------------------------------------

// Makes a store of ours at `path` holding `values`, closed, its database in `journalMode`.
void MakeStoreFile(const fs::path& path, const std::vector<std::pair<const char*, int>>& values,
                   const std::string& journalMode) {
  {
    RecordedLog log;
    auto store = PrefStore::Open(path, log.log);
    for (const auto& [key, value] : values) {
      store->SetInt(key, value);
    }
  }
  // Changing the journal mode needs the database to itself, hence the scope that destroys the
  // store first. WAL mode is recorded in the file and stays in force for later connections.
  Sql(path, "PRAGMA journal_mode = " + journalMode);
}

// The game runs in a child process: it opens the store, plays (its writes are still in the log when the
// backup arrives), waits until `replace` has run in this process, writes once more and ends. Returns what
// it logged and read after that write.
std::string PlayWhileReplaced(const fs::path& file, const std::function<void()>& replace) {
  // Three pipes, each one way: the child says it is ready, the parent tells it to go on, and the
  // child sends its report. In each pair, index 0 is for reading and index 1 for writing.
  int ready[2];
  int go[2];
  int report[2];
  if (pipe(ready) != 0 || pipe(go) != 0 || pipe(report) != 0) {
    return "pipe failed";
  }
  const pid_t child = fork();
  if (child == 0) {
    RecordedLog log;
    auto store = PrefStore::Open(file, log.log);
    store->SetInt("LevelReached", 22);
    store->SetString("LockedTrails", "110000");
    char byte = 'r';
    // The child blocks here with its store open until the parent has swapped the file. Without
    // this handshake the swap could come before the first writes or after the last one.
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) {
      _exit(1);
    }
    // The first write after the swap, and the point where the store has to find out that its file
    // was replaced. The text below is put together after it for that reason.
    store->SetInt("Coins", 41);
    const std::string text = Join(log.problems) + "persistent " + std::to_string(store->IsPersistent()) +
                             ", LevelReached " + std::to_string(store->GetInt("LevelReached")) +
                             ", PlayerColor " + std::to_string(store->GetInt("PlayerColor")) +
                             ", LockedTrails \"" + store->GetString("LockedTrails", "") + "\"";
    // The store is closed before the report is sent, so the file is no longer in use once the
    // parent has the text.
    store.reset();
    // _exit ends the child without running the destructors and exit handlers it inherited from the
    // test process, so it cannot clean up things the parent still uses.
    _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  // The parent must give up its own writing end. While it stayed open, the reading loop below
  // would wait for more instead of seeing the end of the report.
  close(report[1]);
  char byte = 0;
  if (read(ready[0], &byte, 1) != 1) {
    return "the game did not start";
  }
  replace();
  if (write(go[1], &byte, 1) != 1) {
    return "the game went away";
  }
  std::string text;
  char buffer[512];
  // A read of 0 means that the last writing end has closed, which happens when the child exits.
  // Reading in pieces copes with a report longer than the buffer.
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(child, &status, 0);
  for (int end : {ready[0], ready[1], go[0], go[1], report[0]}) {
    close(end);
  }
  // The report counts only if the child ended normally with status 0; otherwise its text is passed
  // on as the reason for the failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the game failed: " + text;
}

// A backup copied over the store during play (written beside it, then renamed over it, as file managers
// and copy tools do) is what the game goes on with; nothing of the replaced file's log reaches it.
TEST_F(StoreTest, BackupCopiedOverTheStoreDuringPlayIsAdoptedAsItIs) {
  for (const char* journalMode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(std::string("backup in journal mode ") + journalMode);
    ScratchDir dir("store-replaced");
    const fs::path file = dir.Path() / "progress.db";
    const fs::path backup = dir.Path() / "backup" / "progress.db";
    fs::create_directories(backup.parent_path());
    MakeStoreFile(backup, {{"LevelReached", 3}, {"PlayerColor", 1}}, journalMode);
    const std::string report = PlayWhileReplaced(file, [&] {
      // The existing log proves that the game's writes are still outside the main file at the
      // moment of the swap. If the log were gone, the test would not reach the situation it is
      // about.
      ASSERT_TRUE(fs::exists(file.string() + "-wal"));
      fs::copy_file(backup, file.string() + ".copying");
      // The rename puts a different file under the path in one step, while the game's connection
      // still holds the old one.
      fs::rename(file.string() + ".copying", file);
    });
    EXPECT_NE(
        report.find(file.string() + " was replaced while in use; the game now uses the file found there\n"),
        std::string::npos)
        << report;
    // The backup's level 3 replaces the 22 played, and LockedTrails, which was written before the
    // swap and is not in the backup, is gone.
    EXPECT_NE(report.find("persistent 1, LevelReached 3, PlayerColor 1, LockedTrails \"\""),
              std::string::npos)
        << report;
    // Each logged problem ends in a newline and the closing line of state has none, so one newline
    // means one warning.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << "one warning only: " << report;

    RecordedLog log;
    auto store = PrefStore::Open(file, log.log);
    EXPECT_EQ(store->GetInt("LevelReached"), 3);
    EXPECT_EQ(store->GetInt("PlayerColor"), 1);
    EXPECT_EQ(Join(log.problems), "");
    store.reset();
    // Coins was written after the swap and belongs to the adopted file, so 41 stands beside the
    // backup's two keys.
    EXPECT_EQ(StoredRows(file), "Coins|integer|41\nLevelReached|integer|3\nPlayerColor|integer|1\n")
        << "the backup's keys exactly, and the write made after it arrived";
  }
}

// A log whose database cannot be the file beside it is kept aside, never replayed (nor deleted, as
// SQLite does with a log beside an empty file).
TEST_F(StoreTest, LogOfAnotherDatabaseIsKeptAsideNeverReplayed) {
  struct Case {
    const char* name;
    const char* store;  // journal mode of the store at the path, or null for none
    int pageSize;       // of the database whose log is placed beside it
    const char* reason;
  };
  const Case cases[] = {
      {"beside a store that was closed", "DELETE", 4096,
       "is beside a database that was closed, which leaves no log"},
      {"beside a store in WAL mode, other page size", "WAL", 1024, "has another page size than the database"},
      {"with no database", nullptr, 4096, "is not beside a database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("store-stray-log");
    const fs::path file = dir.Path() / "progress.db";
    const fs::path other = dir.Path() / "other" / "progress.db";
    fs::create_directories(other.parent_path());
    if (c.store != nullptr) {
      MakeStoreFile(file, {{"LevelReached", 3}, {"PlayerColor", 1}}, c.store);
    }
    // The other database's last write is only in its log, which is copied while it is open.
    MakeStoreFile(other, {{"LevelReached", 22}}, "DELETE");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &holder), SQLITE_OK);
    // The order matters. A new page size takes effect through VACUUM, and not in WAL mode, so both
    // come before the switch; this is also why the database is made in DELETE mode. Level 23 and
    // 500 coins then exist in the log alone and would show up if it were replayed.
    const std::string setup = "PRAGMA page_size = " + std::to_string(c.pageSize) +
                              "; VACUUM; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                              " UPDATE prefs SET value = 23; INSERT INTO prefs VALUES ('Coins', 500)";
    ASSERT_EQ(sqlite3_exec(holder, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Copied while the holder is open, since closing the last connection would fold the log into
    // its database and delete it.
    fs::copy_file(other.string() + "-wal", file.string() + "-wal");
    sqlite3_close(holder);
    // Read before the store opens, because opening renames this file.
    const std::string stray = ReadFile(file.string() + "-wal");

    RecordedLog log;
    {
      auto store = PrefStore::Open(file, log.log);
      ASSERT_TRUE(store->IsPersistent());
      // With a store at the path its own level 3 must remain; with none, the key is absent and
      // reads 0. A 22 or 23 would have come from the other database.
      EXPECT_EQ(store->GetInt("LevelReached"), c.store != nullptr ? 3 : 0);
      EXPECT_EQ(store->GetInt("Coins", -1), -1);
    }
    ASSERT_EQ(log.problems.size(), 1u) << Join(log.problems);
    EXPECT_EQ(log.problems[0],
              "Preference store " + file.string() + ": the write-ahead log " + file.string() + "-wal " +
                  c.reason + ", so it was not replayed; kept it as " + file.string() + "-wal.foreign-1");
    EXPECT_EQ(ReadFile(file.string() + "-wal.foreign-1"), stray) << "kept byte for byte";
    EXPECT_EQ(StoredRows(file), c.store != nullptr ? "LevelReached|integer|3\nPlayerColor|integer|1\n" : "");
    // The log now has another name, so this open finds nothing to set aside and adds no problem.
    auto reopened = PrefStore::Open(file, log.log);
    EXPECT_EQ(log.problems.size(), 1u) << Join(log.problems);
  }
}

// ---- Trace and in-memory stores ---------------------------------------------------------------------

TEST_F(StoreTest, EveryWriteAndClearIsTraced) {
  std::unique_ptr<PrefStore> stores[] = {Open(), PrefStore::InMemory(log_.log)};
  for (auto& store : stores) {
    SCOPED_TRACE(store->IsPersistent() ? "on disk" : "in memory");
    TraceRecorder trace;
    store->SetTrace(&trace);
    // A read leaves no line in the trace, even one answered from the default.
    store->GetInt("Sound", 1);
    store->SetInt("Coins", 35);
    store->SetString("LockedTrails", "100001");
    store->DeleteAll();
    store->SetInt("LevelReached", 1);
    // Null detaches the recorder. The write after it still reaches the store but is missing from
    // the expected text.
    store->SetTrace(nullptr);
    store->SetInt("Coins", 36);
    EXPECT_EQ(Join(trace.prefs), "int Coins=35\ntext LockedTrails=100001\nclear\nint LevelReached=1\n");
  }
}

TEST(PrefStoreInMemory, KeepsTypedValuesForTheSessionOnly) {
  RecordedLog log;
  auto store = PrefStore::InMemory(log.log);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_TRUE(store->Path().empty());
  WriteEntries(*store);
  ExpectEntries(*store, "in memory");
  // The types are kept apart without a file too: a number read as a text gives the default.
  EXPECT_EQ(store->GetString("Coins", "text default"), "text default");
  store->DeleteAll();
  EXPECT_EQ(store->GetInt("Coins", -1), -1);
  EXPECT_EQ(Join(log.problems), "");
}

TEST(PrefStoreDefaultPath, IsInTheUsersDataFolder) {
  ScratchDir dir("store-home");
  const char* oldData = std::getenv("XDG_DATA_HOME");
  // The value is copied because the pointer from getenv may no longer hold it once setenv has
  // changed the variable.
  const std::optional<std::string> saved = oldData ? std::optional<std::string>(oldData) : std::nullopt;
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  const fs::path path = PrefStore::DefaultPath();
  // The variable is put back before the checks. If it was not set, it is removed again, since an
  // empty value is not the same as none.
  if (saved) {
    setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(path.filename(), "progress.db");
  // No store has been opened, so asking for the path is enough for its folder to exist.
  EXPECT_TRUE(fs::is_directory(path.parent_path()));
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(path.string().rfind(dir.Path().string() + "/inkbounce", 0), 0u) << path;
}

// ---- Durability -------------------------------------------------------------------------------------

// A writer killed at random moments (bench_store --durability-trials=N runs many more) never loses a
// write whose call had returned, and never leaves a store that fails to open.
TEST_F(StoreTest, KilledWriterNeverLosesAReturnedWrite) {
  // An empty text means that the trials found nothing wrong; any other text is printed by the
  // failed comparison.
  EXPECT_EQ(support::RunKillTrials(file_, 300, 2024), "");
}

}  // namespace
}  // namespace ink
