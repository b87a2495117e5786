#include "platform/store/settings_store.hpp"

#include "platform/log/log.hpp"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace ape {
namespace fs = std::filesystem;

namespace {

constexpr int kTypeInt = 0;
constexpr int kTypeString = 1;
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS settings ("
                                     "key TEXT PRIMARY KEY NOT NULL, "
                                     "type INTEGER NOT NULL CHECK (type IN (0, 1)), "
                                     "value NOT NULL) WITHOUT ROWID";

struct Column {
    const char* name;
    const char* type;
    int notNull;
    int pk;
};
// What PRAGMA table_info reports for the table kCreateTable makes.
constexpr std::array<Column, 3> kColumns{{
    {"key", "TEXT", 1, 1},
    {"type", "INTEGER", 1, 0},
    {"value", "", 1, 0},
}};

// sqlite3_bind_text with a null pointer binds NULL, so an empty view must still point somewhere.
int bindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text64(s, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// Resets on scope exit; clearing the bindings drops the borrowed key and value pointers.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* s_;
};

bool isCorruptCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

enum class OpenStatus { Ok, Corrupt, Failed };

struct OpenResult {
    OpenStatus status = OpenStatus::Ok;
    std::string reason;
};

std::string timestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Side files travel with the main file: a stale -wal or hot -journal would otherwise be replayed
// into the fresh store that takes the old name.
constexpr std::array<const char*, 4> kFileSuffixes{"", "-wal", "-shm", "-journal"};

bool anyExists(const fs::path& base) {
    for (const char* suffix : kFileSuffixes) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(fs::path(base.string() + suffix), ec))) return true;
    }
    return false;
}

// Renames the file and its side files to "<name>.corrupt-<timestamp>[-n]"; returns the new main name.
bool moveAside(const fs::path& file, fs::path* moved, std::string* error) {
    const std::string base = file.string() + ".corrupt-" + timestampNow();
    fs::path target = base;
    for (int n = 1; anyExists(target); ++n)
        target = base + '-' + std::to_string(n);
    for (const char* suffix : kFileSuffixes) {
        fs::path from(file.string() + suffix);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, fs::path(target.string() + suffix), ec);
        if (ec) {
            *error = "Cannot move the damaged settings store " + from.string() + " aside: " + ec.message();
            return false;
        }
    }
    *moved = target;
    return true;
}

// Files that do not even start like SQLite are rejected before SQLite opens them, because opening
// rewrites or deletes side files that should be kept with the damaged file.
bool lacksSqliteHeader(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0) return false; // an empty file is a new database
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char head[16] = {};
    in.read(head, sizeof head);
    if (in.bad()) return false; // unreadable is not the same as damaged
    return in.gcount() != sizeof head || std::memcmp(head, "SQLite format 3", sizeof head) != 0;
}

// A value as the table holds it.
struct Stored {
    int type = kTypeInt;
    int i = 0;
    std::string s;
};

int bindStored(sqlite3_stmt* s, int index, const Stored& v) {
    return v.type == kTypeInt ? sqlite3_bind_int(s, index, v.i) : bindText(s, index, v.s);
}

// Failures that a later attempt may get past: a full disk, an I/O error, a lock held by another
// process, a folder made read-only. Anything else (a value too big, say) never will.
bool mayPassLater(int rc) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

} // namespace

struct SettingsStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* getStmt = nullptr;
    sqlite3_stmt* putStmt = nullptr;
    sqlite3_stmt* hasStmt = nullptr;
    sqlite3_stmt* eraseStmt = nullptr;
    sqlite3_stmt* eraseAllStmt = nullptr;
    std::string name; // how log lines name the store
    std::mutex mutex; // the reused statements are not safe to step from two threads

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        for (sqlite3_stmt* s : {getStmt, putStmt, hasStmt, eraseStmt, eraseAllStmt})
            sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }

    std::string errmsg() const { return sqlite3_errmsg(db); }

    // Runs a statement that returns rows of one text column.
    int queryColumn(const char* sql, std::vector<std::string>* rows) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) rows->push_back(columnText(s, 0));
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Empty when the file holds our table or nothing at all; otherwise why it does not.
    int checkSchema(std::string* problem) {
        std::vector<std::string> objects;
        int rc = queryColumn("SELECT name FROM sqlite_schema", &objects);
        if (rc != SQLITE_OK || objects.empty()) return rc;
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &s, nullptr);
        std::size_t seen = 0;
        bool match = true;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(s);
            if (rc != SQLITE_ROW) break;
            if (seen < kColumns.size()) {
                const Column& want = kColumns[seen];
                match = match && sqlite3_stricmp(columnText(s, 1).c_str(), want.name) == 0 &&
                        sqlite3_stricmp(columnText(s, 2).c_str(), want.type) == 0 &&
                        sqlite3_column_int(s, 3) == want.notNull && sqlite3_column_int(s, 5) == want.pk;
            }
            ++seen;
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return rc;
        if (seen == 0)
            *problem = "it has no settings table";
        else if (!match || seen != kColumns.size())
            *problem = "its settings table has the wrong columns";
        return SQLITE_OK;
    }

    OpenResult open(const std::string& path, bool inMemory) {
        auto failed = [&](const std::string& what) {
            return OpenResult{OpenStatus::Failed,
                              "Cannot " + what + " settings store " + name + ": " + errmsg()};
        };
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            std::string why = db ? errmsg() : sqlite3_errstr(rc);
            return {OpenStatus::Failed, "Cannot open settings store " + name + ": " + why};
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Until the file is known good, closing must not checkpoint the log into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // SQLite quietly falls back to read-only when the file denies writes.
        if (sqlite3_db_readonly(db, "main") == 1)
            return {OpenStatus::Failed, "Cannot write settings store " + name + ": the file is read-only"};

        std::vector<std::string> check;
        rc = queryColumn("PRAGMA quick_check", &check);
        if (isCorruptCode(rc)) return {OpenStatus::Corrupt, errmsg()};
        if (rc != SQLITE_OK) return failed("read");
        if (check.size() != 1 || check[0] != "ok")
            return {OpenStatus::Corrupt,
                    "quick_check: " + (check.empty() ? std::string("no result") : check[0])};

        std::string problem;
        rc = checkSchema(&problem);
        if (isCorruptCode(rc)) return {OpenStatus::Corrupt, errmsg()};
        if (rc != SQLITE_OK) return failed("read");
        if (!problem.empty()) return {OpenStatus::Corrupt, problem};

        if (!inMemory) {
            std::vector<std::string> mode;
            rc = queryColumn("PRAGMA journal_mode=WAL", &mode);
            if (rc != SQLITE_OK) return failed("set up");
            if (mode.size() != 1 || mode[0] != "wal")
                return {OpenStatus::Failed, "Cannot write settings store " + name +
                                                ": write-ahead log unavailable (journal mode " +
                                                (mode.empty() ? std::string("unknown") : mode[0]) + ")"};
        }
        // With WAL a commit is in the OS before the call returns, which survives a killed process.
        if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
            return failed("set up");
        if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) return failed("write");

        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&getStmt, "SELECT type, value FROM settings WHERE key = ?1"},
            {&putStmt, "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&hasStmt, "SELECT 1 FROM settings WHERE key = ?1"},
            {&eraseStmt, "DELETE FROM settings WHERE key = ?1"},
            {&eraseAllStmt, "DELETE FROM settings"},
        };
        for (const auto& [stmt, sql] : statements) {
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
                return failed("prepare");
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return {};
    }

    // Changes the file has refused so far, folded in order: a later change to a key replaces the
    // earlier one, and deleteAll drops every earlier one. They are written together in one
    // transaction, so the file only ever holds the state before them or after all of them.
    struct Unsaved {
        bool clearAll = false;
        std::map<std::string, std::optional<Stored>, std::less<>> keys; // nullopt: deleted
        bool empty() const { return !clearAll && keys.empty(); }
    };
    Unsaved unsaved;

    void logWriteError(const char* action, std::string_view key, int rc) {
        ape::log("Settings store ", name, ": could not ", action, " key \"", key, "\": ", errmsg(),
                 mayPassLater(rc) ? "; keeping it in memory and trying again" : "");
    }

    // Runs one change in autocommit mode (one transaction). SQLITE_DONE, or why not.
    int apply(std::string_view key, const std::optional<Stored>& v) {
        sqlite3_stmt* s = v ? putStmt : eraseStmt;
        StatementUse use(s);
        int rc = bindText(s, 1, key);
        if (rc == SQLITE_OK && v) rc = sqlite3_bind_int(s, 2, v->type);
        if (rc == SQLITE_OK && v) rc = bindStored(s, 3, *v);
        return rc == SQLITE_OK ? sqlite3_step(s) : rc;
    }

    int applyClearAll() {
        StatementUse use(eraseAllStmt);
        return sqlite3_step(eraseAllStmt);
    }

    // A change is written at once while nothing waits; otherwise it joins the changes waiting, so
    // it never lands before them.
    void change(std::string_view key, std::optional<Stored> v, const char* action) {
        std::lock_guard lock(mutex);
        if (unsaved.empty()) {
            int rc = apply(key, v);
            if (rc == SQLITE_DONE) return;
            logWriteError(action, key, rc);
            if (!mayPassLater(rc)) return;
            unsaved.keys.insert_or_assign(std::string(key), std::move(v));
            return;
        }
        unsaved.keys.insert_or_assign(std::string(key), std::move(v));
        flushUnsaved();
    }

    void clearAll() {
        std::lock_guard lock(mutex);
        if (unsaved.empty()) {
            int rc = applyClearAll();
            if (rc == SQLITE_DONE) return;
            ape::log("Settings store ", name, ": could not delete all keys: ", errmsg(),
                     mayPassLater(rc) ? "; trying again" : "");
            if (mayPassLater(rc)) unsaved.clearAll = true;
            return;
        }
        unsaved.keys.clear();
        unsaved.clearAll = true;
        flushUnsaved();
    }

    // Writes every waiting change in one transaction; true when none is left. The caller holds
    // the mutex.
    bool flushUnsaved() {
        if (unsaved.empty()) return true;
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        auto abandon = [this] {
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        };
        if (unsaved.clearAll && applyClearAll() != SQLITE_DONE) return abandon();
        for (auto it = unsaved.keys.begin(); it != unsaved.keys.end();) {
            int rc = apply(it->first, it->second);
            if (rc == SQLITE_DONE) {
                ++it;
                continue;
            }
            if (mayPassLater(rc)) return abandon();
            // This one can never be written; the rest still can.
            logWriteError(it->second ? "write" : "delete", it->first, rc);
            it = unsaved.keys.erase(it);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return abandon();
        ape::log("Settings store ", name, ": saved the changes kept in memory");
        unsaved = {};
        return true;
    }

    // What a waiting change says of a key: its value, absent, or nothing (ask the file).
    const std::optional<Stored>* unsavedValue(std::string_view key) const {
        auto it = unsaved.keys.find(key);
        if (it != unsaved.keys.end()) return &it->second;
        static const std::optional<Stored> absent;
        return unsaved.clearAll ? &absent : nullptr;
    }

    // Calls read(statement) when the key holds a value of the wanted type.
    template <class F, class G> void fetch(std::string_view key, int type, F read, G readUnsaved) {
        std::lock_guard lock(mutex);
        if (const std::optional<Stored>* v = unsavedValue(key)) {
            if (*v && (*v)->type == type) readUnsaved(**v);
            return;
        }
        StatementUse use(getStmt);
        if (bindText(getStmt, 1, key) != SQLITE_OK) {
            logReadError(key);
            return;
        }
        int rc = sqlite3_step(getStmt);
        if (rc == SQLITE_ROW) {
            if (sqlite3_column_int(getStmt, 0) == type) read(getStmt);
        } else if (rc != SQLITE_DONE) {
            logReadError(key);
        }
    }

    void logReadError(std::string_view key) {
        ape::log("Settings store ", name, ": could not read key \"", key, "\": ", errmsg());
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl, fs::path file)
    : impl_(std::move(impl)), file_(std::move(file)) {}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& file, std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<SettingsStore> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    try {
        if (file.empty()) return fail("Cannot open settings store: the path is empty");
        fs::path parent = file.parent_path();
        if (!parent.empty()) {
            std::error_code ec;
            fs::create_directories(parent, ec);
            if (ec) return fail("Cannot create the settings folder " + parent.string() + ": " + ec.message());
        }
        auto impl = std::make_unique<Impl>();
        impl->name = file.string();
        OpenResult result;
        if (lacksSqliteHeader(file))
            result = {OpenStatus::Corrupt, "not an SQLite file"};
        else
            result = impl->open(file.string(), false);
        if (result.status == OpenStatus::Corrupt) {
            impl = std::make_unique<Impl>(); // closes the damaged file before it is renamed
            impl->name = file.string();
            fs::path moved;
            std::string moveError;
            if (!moveAside(file, &moved, &moveError)) return fail(moveError);
            ape::log("Settings store ", file.string(), " is not a valid store (", result.reason,
                     "); moved it to ", moved.string(), " and started an empty store");
            result = impl->open(file.string(), false);
        }
        if (result.status != OpenStatus::Ok) return fail(result.reason);
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), file));
    } catch (const std::exception& e) {
        return fail("Cannot open settings store " + file.string() + ": " + e.what());
    }
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() {
    auto impl = std::make_unique<Impl>();
    impl->name = "(in memory)";
    OpenResult result = impl->open(":memory:", true);
    if (result.status != OpenStatus::Ok) {
        ape::log(result.reason);
        return nullptr;
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), fs::path()));
}

SettingsStore::~SettingsStore() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->flushUnsaved())
        ape::log("Settings store ", impl_->name, ": ", impl_->unsaved.keys.size(),
                 " change(s) could not be saved before closing: ", impl_->errmsg());
}

int SettingsStore::getInt(std::string_view key) const {
    int value = 0;
    impl_->fetch(
        key, kTypeInt, [&](sqlite3_stmt* s) { value = sqlite3_column_int(s, 1); },
        [&](const Stored& v) { value = v.i; });
    return value;
}

void SettingsStore::setInt(std::string_view key, int value) {
    impl_->change(key, Stored{kTypeInt, value, {}}, "write");
}

std::string SettingsStore::getString(std::string_view key) const {
    std::string value;
    impl_->fetch(
        key, kTypeString, [&](sqlite3_stmt* s) { value = columnText(s, 1); },
        [&](const Stored& v) { value = v.s; });
    return value;
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    impl_->change(key, Stored{kTypeString, 0, std::string(value)}, "write");
}

bool SettingsStore::hasKey(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (const std::optional<Stored>* v = impl_->unsavedValue(key)) return v->has_value();
    sqlite3_stmt* s = impl_->hasStmt;
    StatementUse use(s);
    if (bindText(s, 1, key) != SQLITE_OK) {
        impl_->logReadError(key);
        return false;
    }
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->logReadError(key);
    return rc == SQLITE_ROW;
}

void SettingsStore::deleteKey(std::string_view key) {
    impl_->change(key, std::nullopt, "delete");
}

void SettingsStore::deleteAll() {
    impl_->clearAll();
}

bool SettingsStore::hasUnsavedChanges() const {
    std::lock_guard lock(impl_->mutex);
    return !impl_->unsaved.empty();
}

bool SettingsStore::retryUnsaved() {
    std::lock_guard lock(impl_->mutex);
    return impl_->flushUnsaved();
}

} // namespace ape
