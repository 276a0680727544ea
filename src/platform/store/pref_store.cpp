#include "platform/store/pref_store.hpp"

#include <SDL.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/base/log.hpp"
#include "platform/base/trace_sink.hpp"

namespace ink {

namespace {

namespace fs = std::filesystem;

// The schema, one step per version: step i brings a database at user_version i to i + 1, and runs in
// the same transaction as the version bump. Steps are only ever appended; a released step is never
// edited, so a store from any earlier release can be brought forward.
constexpr const char* kMigrations[] = {
    // 1: one row per key. STRICT keeps each value's storage class exactly as written (an integer stays
    // an integer, a text stays a text), which is what makes the store typed.
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, WITHOUT ROWID",
    // 2: the reminders scheduled with the device's notification service, kept so that a schedule and
    // its cancel outlive the process. Not STRICT: a row another program damaged is read, found wrong
    // and dropped, not refused with the whole store.
    "CREATE TABLE reminders (id INTEGER PRIMARY KEY, channel, title, body, fire_time)",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// The shape of every table a database holds, one line per column; two databases with the same text
// have the same tables.
constexpr const char* kSchemaShapeQuery =
    "SELECT m.type, m.name, p.cid, p.name, p.type, p.\"notnull\", p.pk"
    " FROM sqlite_schema AS m LEFT JOIN pragma_table_info(m.name) AS p"
    " WHERE m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.type, m.name, p.cid";

// What the aside rename takes along with the database: its journals and WAL index, so that a fresh
// store made at the old path never replays another file's journal.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Errors that say the file's content is not a usable database of any kind. Every other error (locked,
// unreadable, out of space...) says nothing about the content: such a file is left as it is.
bool IsDamage(int code) {
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db) {
  return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

// Runs `sql` and returns every row, columns joined by '|' and rows ended by '\n'; on failure the
// SQLite error code.
int QueryRows(sqlite3* db, const char* sql, std::string& rows) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  rows.clear();
  while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (column > 0) {
        rows += '|';
      }
      if (const unsigned char* text = sqlite3_column_text(statement, column)) {
        rows += reinterpret_cast<const char*>(text);
      }
    }
    rows += '\n';
    code = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

int Exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Brings `db` from `version` to kSchemaVersion, one committed transaction per step.
int Migrate(sqlite3* db, int version) {
  for (; version < kSchemaVersion; ++version) {
    int code = Exec(db, "BEGIN IMMEDIATE");
    if (code == SQLITE_OK) {
      code = Exec(db, kMigrations[version]);
    }
    if (code == SQLITE_OK) {
      code = Exec(db, "PRAGMA user_version = " + std::to_string(version + 1));
    }
    if (code == SQLITE_OK) {
      code = Exec(db, "COMMIT");
    }
    if (code != SQLITE_OK) {
      if (sqlite3_get_autocommit(db) == 0) {
        Exec(db, "ROLLBACK");
      }
      return code;
    }
  }
  return SQLITE_OK;
}

// The table shapes a store of ours has at `version`, made by running the migrations in memory.
std::optional<std::string> ExpectedShape(int version) {
  sqlite3* db = nullptr;
  std::string shape;
  int code = sqlite3_open(":memory:", &db);
  for (int step = 0; code == SQLITE_OK && step < version; ++step) {
    code = Exec(db, kMigrations[step]);
  }
  if (code == SQLITE_OK) {
    code = QueryRows(db, kSchemaShapeQuery, shape);
  }
  sqlite3_close(db);
  return code == SQLITE_OK ? std::optional(std::move(shape)) : std::nullopt;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path result = path;
  result += suffix;
  return result;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Renames the database at `path` and its companions to the first free "<path>.corrupt-<N>". Returns
// the new name, or nothing (with `problem` set) when the file could not be moved.
std::optional<fs::path> MoveAside(const fs::path& path, std::string& problem) {
  fs::path aside;
  for (int n = 1; aside.empty() || Exists(aside); ++n) {
    aside = WithSuffix(path, ".corrupt-" + std::to_string(n));
  }
  std::error_code error;
  fs::rename(path, aside, error);
  for (const char* suffix : kCompanionSuffixes) {
    if (!error && Exists(WithSuffix(path, suffix))) {
      fs::rename(WithSuffix(path, suffix), WithSuffix(aside, suffix), error);
    }
  }
  if (error) {
    problem = error.message();
    return std::nullopt;
  }
  return aside;
}

// Up to `size` bytes from the start of the file; fewer when it is shorter or unreadable.
std::string ReadHead(const fs::path& path, size_t size) {
  std::string bytes(size, '\0');
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const size_t read = file != nullptr ? std::fread(bytes.data(), 1, size, file) : 0;
  if (file != nullptr) {
    std::fclose(file);
  }
  bytes.resize(read);
  return bytes;
}

unsigned BigEndian(std::string_view bytes, size_t offset, size_t width) {
  unsigned value = 0;
  for (size_t i = 0; i < width; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// Why the write-ahead log beside the database at `path` cannot be the database's own, or nothing when
// it may be (or there is none). SQLite replays whatever log it finds under the database's name, and the
// log does not name its database, so the store vouches for it from the database's header: the store
// leaves its database in rollback mode (header bytes 18 and 19 are 1) whenever it closes, and only a
// store still open, or killed while open, has its database in WAL mode (both bytes 2) with a log beside
// it. Such a log must also have the database's page size. An empty log holds nothing to replay.
std::optional<std::string> ForeignJournal(const fs::path& path) {
  std::error_code error;
  const fs::path log = WithSuffix(path, "-wal");
  if (!Exists(log) || fs::file_size(log, error) == 0) {
    return std::nullopt;
  }
  const std::string database = ReadHead(path, 100);
  const std::string header = ReadHead(log, 32);
  if (database.size() < 100 || database.compare(0, 16, std::string_view("SQLite format 3\0", 16)) != 0) {
    return "is not beside a database";
  }
  if (database[18] != 2 || database[19] != 2) {
    return "is beside a database that was closed, which leaves no log";
  }
  const unsigned magic = header.size() == 32 ? BigEndian(header, 0, 4) : 0;
  if (magic != 0x377f0682 && magic != 0x377f0683) {
    return "is not a write-ahead log";
  }
  // The database header stores a page size of 65536 as 1.
  const unsigned pageSize = BigEndian(database, 16, 2);
  if (BigEndian(header, 8, 4) != (pageSize == 1 ? 65536 : pageSize)) {
    return "has another page size than the database";
  }
  return std::nullopt;
}

// Renames the write-ahead log beside `path` and its index to the first free "<path>-wal.foreign-<N>"
// (the index as "<path>-shm.foreign-<N>"), so that nothing replays it into the database. Returns the
// log's new name, or nothing (with `problem` set).
std::optional<fs::path> MoveJournalAside(const fs::path& path, std::string& problem) {
  const fs::path log = WithSuffix(path, "-wal");
  const fs::path index = WithSuffix(path, "-shm");
  std::string suffix;
  for (int n = 1; suffix.empty() || Exists(WithSuffix(log, suffix)) || Exists(WithSuffix(index, suffix));
       ++n) {
    suffix = ".foreign-" + std::to_string(n);
  }
  std::error_code error;
  fs::rename(log, WithSuffix(log, suffix), error);
  if (!error && Exists(index)) {
    fs::rename(index, WithSuffix(index, suffix), error);
  }
  if (error) {
    problem = error.message();
    return std::nullopt;
  }
  return WithSuffix(log, suffix);
}

// Texts keep every byte, embedded zeros included.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                         : std::string();
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may have no data pointer, and SQLite binds a null pointer as NULL, not as "".
  sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
}

}  // namespace

enum class PrefStore::AttachResult {
  Ready,     // the database is open, current and loaded
  Foreign,   // the file is not a store of ours this version can use: move it aside
  Unusable,  // the file cannot be used now; leave it alone and run in memory
};

PrefStore::PrefStore(Log& log, std::filesystem::path path) : log_(log), path_(std::move(path)) {}

PrefStore::~PrefStore() {
  // A store open at all is a store of ours (Open detaches from anything else). Back in rollback mode
  // the database is complete in its own file and its log is gone, and its header says that no log
  // belongs beside it: a log found there later is someone else's.
  if (db_ != nullptr) {
    Exec(db_, "PRAGMA journal_mode = DELETE");
  }
  Detach();
}

fs::path PrefStore::DefaultPath() {
  if (char* folder = SDL_GetPrefPath("inkbounce", "inkbounce")) {
    fs::path path = fs::path(folder) / "progress.db";
    SDL_free(folder);
    return path;
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "inkbounce" / "progress.db";
}

std::unique_ptr<PrefStore> PrefStore::InMemory(Log& log) {
  return std::unique_ptr<PrefStore>(new PrefStore(log, {}));
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::filesystem::path& path, Log& log) {
  std::unique_ptr<PrefStore> store(new PrefStore(log, path));
  std::error_code error;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), error);
  }
  if (error) {
    log.Warning("Preference store " + path.string() + ": cannot create its folder (" + error.message() +
                "); progress is kept in memory only");
    return store;
  }
  store->OpenFile();
  return store;
}

void PrefStore::OpenFile() {
  const std::string name = "Preference store " + path_.string();
  std::string problem;
  if (std::optional<std::string> foreign = ForeignJournal(path_)) {
    const std::string log = WithSuffix(path_, "-wal").string();
    std::optional<fs::path> aside = MoveJournalAside(path_, problem);
    if (!aside) {
      log_.Warning(name + ": the write-ahead log " + log + " " + *foreign + " and cannot be moved aside (" +
                   problem + "); progress is kept in memory only");
      return;
    }
    log_.Warning(name + ": the write-ahead log " + log + " " + *foreign +
                 ", so it was not replayed; kept it as " + aside->string());
  }
  AttachResult result = Attach(problem);
  if (result == AttachResult::Foreign) {
    Detach();
    std::string moveProblem;
    std::optional<fs::path> aside = MoveAside(path_, moveProblem);
    if (!aside) {
      log_.Warning(name + " " + problem + " and cannot be moved aside (" + moveProblem +
                   "); progress is kept in memory only");
      return;
    }
    log_.Warning(name + " " + problem + "; kept it as " + aside->string() + " and started a fresh store");
    result = Attach(problem);
  }
  if (result != AttachResult::Ready) {
    Detach();
    log_.Warning(name + " " + problem + "; progress is kept in memory only");
  }
}

PrefStore::AttachResult PrefStore::Attach(std::string& problem) {
  auto fail = [&](int code, std::string_view doing) {
    problem = std::string(doing) + " (" + ErrorText(db_) + ")";
    return IsDamage(code) ? AttachResult::Foreign : AttachResult::Unusable;
  };
  // With URI names enabled (as Debian builds SQLite), a relative name starting "file:" would be taken
  // for a URI; "./" keeps every name a plain path.
  const fs::path file = path_.is_relative() ? fs::path(".") / path_ : path_;
  int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    return fail(code, "cannot be opened");
  }
  if (sqlite3_db_readonly(db_, "main") != 0) {
    problem = "is read-only";
    return AttachResult::Unusable;
  }

  std::string rows;
  if ((code = QueryRows(db_, "PRAGMA quick_check", rows)) != SQLITE_OK) {
    return fail(code, "cannot be read");
  }
  if (rows != "ok\n") {
    problem = "is damaged (" + rows.substr(0, rows.find('\n')) + ")";
    return AttachResult::Foreign;
  }
  if ((code = QueryRows(db_, "PRAGMA user_version", rows)) != SQLITE_OK) {
    return fail(code, "cannot be read");
  }
  const int version = std::atoi(rows.c_str());
  if (version < 0 || version > kSchemaVersion) {
    problem = "has schema version " + rows.substr(0, rows.find('\n')) + ", which this version of the game (" +
              std::to_string(kSchemaVersion) + ") cannot read";
    return AttachResult::Foreign;
  }
  std::optional<std::string> expected = ExpectedShape(version);
  if (!expected) {
    problem = "cannot be checked (out of memory)";
    return AttachResult::Unusable;
  }
  if ((code = QueryRows(db_, kSchemaShapeQuery, rows)) != SQLITE_OK) {
    return fail(code, "cannot be read");
  }
  if (rows != *expected) {
    problem = "holds tables that are not a preference store's";
    return AttachResult::Foreign;
  }

  // Durability. In WAL mode a commit appends to the log, and synchronous FULL or higher fsyncs the log
  // (and the folder when the log is created) before the commit returns: the transaction survives the
  // process being killed and the power failing, for one fsync per write instead of the rollback
  // journal's three or four. EXTRA is FULL plus a folder sync after a rollback journal is deleted, so
  // writes stay durable even where WAL is refused (journal_mode then keeps the rollback journal).
  if ((code = Exec(db_, "PRAGMA journal_mode = WAL")) != SQLITE_OK ||
      (code = Exec(db_, "PRAGMA synchronous = EXTRA")) != SQLITE_OK) {
    return fail(code, "cannot be set up");
  }
  if ((code = Migrate(db_, version)) != SQLITE_OK) {
    return fail(code, "cannot be upgraded");
  }
  const char* upsert =
      "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
  if ((code = sqlite3_prepare_v3(db_, upsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr)) !=
          SQLITE_OK ||
      (code = sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &clear_,
                                 nullptr)) != SQLITE_OK) {
    return fail(code, "cannot be prepared");
  }
  if ((code = Load()) != SQLITE_OK) {
    return fail(code, "cannot be read");
  }
  return AttachResult::Ready;
}

int PrefStore::Load() {
  sqlite3_stmt* select = nullptr;
  int code = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &select, nullptr);
  std::map<std::string, Value, std::less<>> loaded;
  while (code == SQLITE_OK && (code = sqlite3_step(select)) == SQLITE_ROW) {
    code = SQLITE_OK;
    std::string key = ColumnText(select, 0);
    const int type = sqlite3_column_type(select, 1);
    const sqlite3_int64 number = type == SQLITE_INTEGER ? sqlite3_column_int64(select, 1) : 0;
    if (type == SQLITE_TEXT) {
      loaded.emplace(std::move(key), ColumnText(select, 1));
    } else if (type == SQLITE_INTEGER && number == static_cast<int>(number)) {
      loaded.emplace(std::move(key), static_cast<int>(number));
    } else {
      // Only another program can have written this: the key reads as absent until the game writes it.
      log_.Warning("Preference store " + path_.string() + ": ignoring key \"" + key +
                   "\", whose value is neither a 32-bit integer nor a text");
    }
  }
  sqlite3_finalize(select);
  if (code != SQLITE_DONE) {
    return code;
  }
  std::vector<StoredReminder> reminders;
  if ((code = LoadReminders(reminders)) != SQLITE_OK) {
    return code;
  }
  values_ = std::move(loaded);
  reminders_ = std::move(reminders);
  return SQLITE_OK;
}

int PrefStore::LoadReminders(std::vector<StoredReminder>& out) {
  sqlite3_stmt* select = nullptr;
  int code = sqlite3_prepare_v2(db_, "SELECT id, channel, title, body, fire_time FROM reminders ORDER BY id",
                                -1, &select, nullptr);
  std::vector<sqlite3_int64> damaged;
  while (code == SQLITE_OK && (code = sqlite3_step(select)) == SQLITE_ROW) {
    code = SQLITE_OK;
    const bool isSound =
        sqlite3_column_type(select, 1) == SQLITE_TEXT && sqlite3_column_type(select, 2) == SQLITE_TEXT &&
        sqlite3_column_type(select, 3) == SQLITE_TEXT && sqlite3_column_type(select, 4) == SQLITE_INTEGER;
    if (!isSound) {
      damaged.push_back(sqlite3_column_int64(select, 0));
      continue;
    }
    out.push_back({.id = sqlite3_column_int64(select, 0),
                   .channel = ColumnText(select, 1),
                   .title = ColumnText(select, 2),
                   .text = ColumnText(select, 3),
                   .fireTime = sqlite3_column_int64(select, 4)});
  }
  sqlite3_finalize(select);
  if (code != SQLITE_DONE) {
    return code;
  }
  for (const sqlite3_int64 id : damaged) {
    log_.Warning("Preference store " + path_.string() + ": dropping the damaged reminder row " +
                 std::to_string(id));
    Exec(db_, "DELETE FROM reminders WHERE id = " + std::to_string(id));
  }
  return SQLITE_OK;
}

void PrefStore::AddReminder(StoredReminder reminder) {
  const bool isSaving = IsSaving();
  reminder.id = nextReminderId_++;
  for (const StoredReminder& r : reminders_) {
    reminder.id = std::max(reminder.id, r.id + 1);
  }
  if (isSaving) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db_, "INSERT INTO reminders (id, channel, title, body, fire_time) VALUES (?1, ?2, ?3, ?4, ?5)", -1,
        &insert, nullptr);
    sqlite3_bind_int64(insert, 1, reminder.id);
    BindText(insert, 2, reminder.channel);
    BindText(insert, 3, reminder.title);
    BindText(insert, 4, reminder.text);
    sqlite3_bind_int64(insert, 5, reminder.fireTime);
    Persist(insert, "reminder");
    sqlite3_finalize(insert);
  }
  reminders_.push_back(std::move(reminder));
}

void PrefStore::RemoveReminder(std::int64_t id) {
  const bool isSaving = IsSaving();
  std::erase_if(reminders_, [id](const StoredReminder& r) { return r.id == id; });
  if (isSaving) {
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM reminders WHERE id = ?1", -1, &remove, nullptr);
    sqlite3_bind_int64(remove, 1, id);
    Persist(remove, "reminder");
    sqlite3_finalize(remove);
  }
}

void PrefStore::ClearReminders() {
  const bool isSaving = IsSaving();
  reminders_.clear();
  if (isSaving) {
    sqlite3_stmt* clear = nullptr;
    sqlite3_prepare_v2(db_, "DELETE FROM reminders", -1, &clear, nullptr);
    Persist(clear, "reminders");
    sqlite3_finalize(clear);
  }
}

void PrefStore::Detach() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(clear_);
  sqlite3_close(db_);
  upsert_ = nullptr;
  clear_ = nullptr;
  db_ = nullptr;
}

void PrefStore::FollowFile() {
  int hasMoved = 0;
  if (db_ == nullptr || sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &hasMoved) != SQLITE_OK ||
      hasMoved == 0) {
    return;
  }
  // The open handle still reaches the old file (removed, or moved elsewhere), but its log and index are
  // under the path's names, beside whatever is there now. Copy the log into the old file and empty it
  // before anything opens the path, so nothing of the old file is replayed into the new one; SQLite
  // itself neither checkpoints nor removes the log of a moved database when it closes.
  Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
  Detach();
  const std::string name = "Preference store " + path_.string();
  if (!Exists(path_)) {
    log_.Warning(name + " was removed while in use; progress is kept in memory only from now on");
    return;
  }
  log_.Warning(name + " was replaced while in use; the game now uses the file found there");
  OpenFile();
}

void PrefStore::Persist(sqlite3_stmt* statement, std::string_view key) {
  const int code = sqlite3_step(statement);
  if (code != SQLITE_DONE) {
    std::string what = statement == clear_ ? "the deletion of every key" : "\"" + std::string(key) + "\"";
    const std::string problem = "could not save " + what + " (" + ErrorText(db_) + ")";
    if (groupDepth_ > 0) {
      AbandonGroup(problem);
    } else {
      log_.Warning("Preference store " + path_.string() + ": " + problem +
                   "; it is kept in memory for this session");
    }
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

PrefStore::Transaction::Transaction(PrefStore& store) : store_(store) {
  store_.BeginGroup();
}

PrefStore::Transaction::~Transaction() {
  store_.EndGroup();
}

void PrefStore::BeginGroup() {
  if (groupDepth_++ > 0) {
    return;
  }
  FollowFile();
  isGroupAbandoned_ = false;
  isGroupOnDisk_ = false;
  if (db_ == nullptr) {
    return;
  }
  // IMMEDIATE takes the write lock now, so no write of the group can fail later for want of it.
  if (Exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK) {
    isGroupOnDisk_ = true;
  } else {
    AbandonGroup("could not begin a group of writes (" + ErrorText(db_) + ")");
  }
}

void PrefStore::EndGroup() {
  if (--groupDepth_ > 0) {
    return;
  }
  if (isGroupOnDisk_ && !isGroupAbandoned_ && Exec(db_, "COMMIT") != SQLITE_OK) {
    AbandonGroup("could not commit a group of writes (" + ErrorText(db_) + ")");
  }
  isGroupOnDisk_ = false;
  isGroupAbandoned_ = false;
}

void PrefStore::AbandonGroup(std::string_view why) {
  log_.Warning("Preference store " + path_.string() + ": " + std::string(why) +
               "; none of the group's writes is saved, they are kept in memory for this session");
  // Some errors end the transaction by themselves; one still open is undone, so nothing of the group
  // reaches the disk, and no later write of the group may commit alone.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
    Exec(db_, "ROLLBACK");
  }
  isGroupAbandoned_ = true;
}

void PrefStore::Store(std::string_view key, Value value) {
  if (auto it = values_.find(key); it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  const int* value = it != values_.end() ? std::get_if<int>(&it->second) : nullptr;
  return value != nullptr ? *value : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  const std::string* value = it != values_.end() ? std::get_if<std::string>(&it->second) : nullptr;
  return value != nullptr ? *value : std::string(defaultValue);
}

bool PrefStore::HoldsText(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second);
}

bool PrefStore::IsSaving() {
  if (groupDepth_ == 0) {
    FollowFile();  // inside a group the file in use is the group's
  }
  return db_ != nullptr && !isGroupAbandoned_;
}

void PrefStore::SetInt(std::string_view key, int value) {
  const bool isSaving = IsSaving();
  Store(key, value);
  if (isSaving) {
    BindText(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2, value);
    Persist(upsert_, key);
  }
  if (trace_ != nullptr) {
    trace_->OnPrefInt(key, value);
  }
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
  const bool isSaving = IsSaving();
  Store(key, std::string(value));
  if (isSaving) {
    BindText(upsert_, 1, key);
    BindText(upsert_, 2, value);
    Persist(upsert_, key);
  }
  if (trace_ != nullptr) {
    trace_->OnPrefText(key, value);
  }
}

void PrefStore::DeleteAll() {
  const bool isSaving = IsSaving();
  values_.clear();
  if (isSaving) {
    Persist(clear_, {});
  }
  if (trace_ != nullptr) {
    trace_->OnPrefClear();
  }
}

}  // namespace ink
