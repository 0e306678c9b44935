#pragma once
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Object;
class GameObject;
class Component;

// What field readers need from the scene reader: error reporting at the current JSON path and
// resolution of references. Implemented by the scene file reader.
class ReadContext {
public:
    virtual ~ReadContext() = default;

    // A content fault at the current path: what was expected and what the file holds.
    virtual void Error(const std::string& expected, const nlohmann::json& found) = 0;
    virtual void Fail(const std::string& message) = 0;

    virtual GameObject* ResolveObject(const nlohmann::json& ref) = 0;
    // A component of the wanted type on the referenced object (or the referenced component itself).
    virtual Component* ResolveComponent(const nlohmann::json& ref, const char* typeName,
                                        bool (*matches)(const Component*)) = 0;
    virtual int LayerByName(std::string_view name) const = 0;  // -1 when unknown

    // Replaces the whole path with a JSON path such as "/objects/2/components/0".
    void ResetPath(const std::string& base) {
        path_.clear();
        size_t start = 1;
        while (start < base.size()) {
            size_t slash = base.find('/', start);
            if (slash == std::string::npos) slash = base.size();
            path_.push_back(base.substr(start, slash - start));
            start = slash + 1;
        }
    }
    void Push(std::string key) { path_.push_back(std::move(key)); }
    void Push(size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() {
        if (!path_.empty()) path_.pop_back();
    }
    std::string path() const {
        std::string out;
        for (auto& p : path_) out += "/" + p;
        return out.empty() ? "/" : out;
    }

private:
    std::vector<std::string> path_;
};

class PathScope {
public:
    PathScope(ReadContext& c, std::string key) : c_(c) { c_.Push(std::move(key)); }
    PathScope(ReadContext& c, size_t index) : c_(c) { c_.Push(index); }
    ~PathScope() { c_.Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    ReadContext& c_;
};

class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual nlohmann::json RefToJson(const Object* target) = 0;
};

// Instantiate's mapping from the original's objects to the copy's.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    virtual Object* Remap(Object* original) const = 0;  // the copy, or the original when outside the copied tree
};

}  // namespace engine
