#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ink {

class Log;

// A reminder scheduled with the device's notification service (see AdManager), kept in the store's
// database beside the preferences so that a schedule and its cancel survive the process.
struct StoredReminder {
  std::int64_t id = 0;  // given by AddReminder
  std::string channel;
  std::string title;
  std::string text;
  std::int64_t fireTime = 0;  // seconds since the Unix epoch
};
class TraceSink;

// The player's saved progress: a small key -> value store kept in an SQLite database.
//
// Each key holds either an integer or a text; the type is the one its last write gave it. Reading a key
// as the other type (GetInt on a text, GetString on an integer) returns the caller's default, exactly as
// if the key were absent. Keys come into existence on their first write and disappear only through
// DeleteAll.
//
// Reads come from an in-memory copy loaded at open and never touch the disk. Every write updates that
// copy and, before it returns, is a committed transaction in the database, so it survives the process
// being killed or the machine losing power right after the call. A write that cannot reach the disk
// (disk full, file removed) is logged as a warning and kept in memory, so the session goes on; the
// store never reports errors to the game and never throws.
//
// The store's database is in WAL mode only while a store has it open; closing puts it back in rollback
// mode, complete in its own file. At open, a write-ahead log beside the file that cannot be the file's
// own (the file was closed, is not a database, or has another page size) is never replayed: it is
// renamed to "<path>-wal.foreign-<N>" (its index to "<path>-shm.foreign-<N>"), kept, with a warning.
//
// When the file is replaced while the game runs (a backup copied over it), the next write notices: the
// old file is finished (its log copied into it and emptied, so nothing of it reaches the new file), a
// warning says so, and the store adopts the file now at the path exactly as Open would: its values
// replace the in-memory copy, and that write and every later one land in it. When the file was
// removed instead, the store goes on in memory only.
//
// Not thread-safe: one store is used from the main thread. The Log (and the trace, when set) must
// outlive the store.
class PrefStore {
 public:
  // The host's store file: "progress.db" in SDL's per-user data folder for the game (created if
  // missing), or $HOME/.local/share/inkbounce/progress.db when SDL cannot name one.
  static std::filesystem::path DefaultPath();

  // Opens the database at `path`, creating it and its folder when missing (an empty file counts as a
  // new store). A file that is not one of our stores (not a database, damaged, another program's
  // tables, or written by a newer version of the game) is renamed to "<path>.corrupt-<N>" (first free
  // N from 1, its journal files along with it), never deleted; a warning is logged and a fresh store is
  // made at `path`. When the file cannot be opened or written (or the aside rename fails), the store
  // runs in memory only, with a warning, and the file is left untouched. Never returns null.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& path, Log& log);
  // A store that keeps nothing after it is destroyed. Path() is empty.
  static std::unique_ptr<PrefStore> InMemory(Log& log);

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  ~PrefStore();

  // Absent key, or a key holding a text -> `defaultValue`.
  int GetInt(std::string_view key, int defaultValue) const;
  // Absent key, or a key holding a text -> 0.
  int GetInt(std::string_view key) const { return GetInt(key, 0); }
  // Absent key, or a key holding an integer -> `defaultValue`.
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  // Whether the key holds a text (so that GetInt gives the default whatever the text says).
  bool HoldsText(std::string_view key) const;

  // Either write replaces whatever the key held, whatever its type.
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteAll();

  // The scheduled reminders, oldest first. Like the preferences they are read once at open (a row
  // of the wrong shape is dropped there, with a warning) and each change is committed before the
  // call returns. DeleteAll leaves them alone: they are the device's, not the player's progress.
  const std::vector<StoredReminder>& Reminders() const { return reminders_; }
  void AddReminder(StoredReminder reminder);
  void RemoveReminder(std::int64_t id);
  void ClearReminders();

  // Groups writes: every write made while a Transaction of this store lives is committed together when
  // the outermost one ends, so a kill or a power loss keeps all of them or none (a purchase keeps its
  // item and its payment together). Transactions nest; only the outermost commits. Reads see each write
  // at once, as outside a group. A group that cannot reach the disk (it cannot begin, a write fails,
  // the commit fails) is logged as a warning, and none of it is saved, while the values stay in
  // memory for the session like any write that cannot be saved. A file replaced while the game runs
  // is noticed when the outermost group begins, never inside one.
  class Transaction {
   public:
    explicit Transaction(PrefStore& store);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

   private:
    PrefStore& store_;
  };

  // Every write and clear is reported to `trace` (null: none) after it took effect in memory, whether
  // or not it reached the disk.
  void SetTrace(TraceSink* trace) { trace_ = trace; }

  // False when running in memory: made by InMemory, the file could not be used at open, or it went
  // away during the session (then later writes are not even tried).
  bool IsPersistent() const { return db_ != nullptr; }
  // The path given to Open (also when running in memory because of it); empty for InMemory.
  const std::filesystem::path& Path() const { return path_; }

 private:
  using Value = std::variant<int, std::string>;
  enum class AttachResult;

  PrefStore(Log& log, std::filesystem::path path);

  // Opens the file at path_ (moving a foreign log and a file that is not a store aside) and loads it;
  // on failure, with a warning, the store runs in memory.
  void OpenFile();
  // Before a write: when the file has been replaced, finishes with the old one and opens the new one;
  // when it has been removed, runs in memory from now on.
  void FollowFile();
  AttachResult Attach(std::string& problem);
  void Detach();
  int Load();  // SQLite result code
  int LoadReminders(std::vector<StoredReminder>& out);
  // Runs a write statement whose parameters are bound; `key` names the write in a warning.
  void Persist(sqlite3_stmt* statement, std::string_view key);
  void Store(std::string_view key, Value value);
  // Before a write: follows a replaced file (outside a group) and says whether the write goes to disk.
  bool IsSaving();
  void BeginGroup();
  void EndGroup();
  // Warns that the open group will not be saved (`why`), rolls back what it holds, and saves nothing
  // more of it.
  void AbandonGroup(std::string_view why);

  Log& log_;
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;  // ?1 key, ?2 value
  sqlite3_stmt* clear_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::vector<StoredReminder> reminders_;
  std::int64_t nextReminderId_ = 1;
  TraceSink* trace_ = nullptr;
  int groupDepth_ = 0;             // Transactions alive
  bool isGroupOnDisk_ = false;     // the outermost one holds an open SQLite transaction
  bool isGroupAbandoned_ = false;  // its writes go to memory only
};

}  // namespace ink
