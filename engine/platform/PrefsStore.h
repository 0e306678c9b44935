#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class SqlStore;

// The persistent integer store behind PlayerPrefs: SQLite, one durable transaction per Save().
// Values set without a Save live in memory only. A store file that cannot be read is kept aside
// and a fresh one started (said once, at the first frame).
class PrefsStore final : public RuntimeModule {
public:
    static constexpr const char* kInMemory = ":memory:";  // an SQLite database that lives in memory
    explicit PrefsStore(std::string databasePath);
    ~PrefsStore() override;

    bool ok() const;
    const std::string& path() const { return path_; }

    std::optional<int> Get(std::string_view key) const;
    void Set(std::string_view key, int value);
    bool Has(std::string_view key) const { return values_.count(std::string(key)) != 0; }
    void Delete(std::string_view key);
    // Every key with its value, saved or not, by key.
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    void DeleteAll();
    bool Save();  // false (and a log line) when the write failed; memory keeps the values

    size_t saveCount() const { return saves_; }

    int order() const override { return ModuleOrder::Stores; }
    void OnFrameBegin() override;

private:
    bool SetUp(SqlStore& db);
    bool Load(SqlStore& db);
    bool Write();

    std::string path_;
    std::unique_ptr<SqlStore> db_;
    std::map<std::string, int, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    std::set<std::string, std::less<>> deleted_;
    bool clearAll_ = false;
    size_t saves_ = 0;
};

struct PlayerPrefs {
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};

}  // namespace engine
