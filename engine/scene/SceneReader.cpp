/*
 * Turns scene and template JSON into game objects and components in two passes. The first walks
 * the object tree, creates objects and components, registers ids, places nested templates and
 * queues the component fields. The second reads the queued fields, when the objects they may refer
 * to exist. Problems are collected with file and JSON path instead of stopping at the first, and
 * the registered validators run only when there are none. Any error destroys what was built, so
 * the caller gets a complete result or nothing.
 */
#include "engine/scene/SceneReader.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/core/reflection/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {

// A static inside a function is made on first use, so validators can be registered from static
// initializers in any order. The map also fixes the order in which they run: by name.
std::map<std::string, SceneValidator>& Validators() {
    static std::map<std::string, SceneValidator> validators;
    return validators;
}

// The keys of plain objects and template placements together. Each of the two builders refuses the
// one that does not fit it: "overrides" on a plain object, "components" on a placement.
const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> keys = {"id",       "name",     "tag",        "layer",    "active",
                                               "position", "rotation", "scale",      "components", "children",
                                               "template", "overrides", "comment"};
    return keys;
}

// Ids are scoped to one file; each placed template gets a scope of its own.
struct Scope {
    std::string file;
    // Objects and components share this one id space, so a component cannot reuse the id of an
    // object in the same file.
    std::unordered_map<std::string, Object*> ids;
};

// Deeper than any scene needs (the shipped ones nest a few levels, templates included) and shallow
// enough for the reader's recursion.
constexpr int kMaxObjectNesting = 64;
// Templates whose fields refer to templates: each is read by a reader of its own, so this bounds
// the recursion across readers (the shipped files go one deep).
constexpr int kMaxTemplateReferenceNesting = 16;

// JSON paths as a tree of segments: an object deep in a file costs its own segment, not a copy of
// every parent's path.
class PathTree {
public:
    static constexpr int kTop = -1;
    // The result is an index into nodes_, which only grows, so it stays usable for the life of the
    // tree. A segment may hold several steps, such as "objects/2".
    int Add(int parent, std::string segment) {
        nodes_.push_back({parent, std::move(segment)});
        return static_cast<int>(nodes_.size()) - 1;
    }
    // Walks from the node up to the top, then joins the segments in reverse. A node "components/0"
    // under "objects/2" gives "/objects/2/components/0"; kTop itself gives an empty string.
    std::string Text(int node) const {
        std::vector<const std::string*> parts;
        for (int n = node; n != kTop; n = nodes_[static_cast<size_t>(n)].parent) parts.push_back(&nodes_[static_cast<size_t>(n)].segment);
        std::string out;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += "/" + **it;
        return out;
    }

private:
    struct Node {
        int parent;
        std::string segment;
    };
    std::vector<Node> nodes_;
};

// One block of fields waiting for the second pass. The JSON and the scope are pointed to, not
// copied, so both must stay in place until ReadAllFields has run.
struct PendingFields {
    Component* component;
    const nlohmann::json* json;
    Scope* scope;
    int path;  // JSON path of `json`
    // True for a component's own JSON, where "type", "id", "enabled" and "comment" are not fields;
    // false for the "fields" of an override, where every key is one.
    bool isComponentJson;
};

// Holds the state of one read: the scopes, the queued fields, and the stacks that say which file
// and template are being read. As the ReadContext it is also what the field readers call to report
// errors and resolve references. Build first, then call ReadAllFields once; references read
// earlier could miss objects that come later in the file.
class Builder final : public ReadContext {
public:
    Builder(AssetDatabase& assets, const ProjectSettings& settings, int intoScene, ContentErrors& errors)
        : assets_(assets), settings_(settings), scene_(intoScene), errors_(errors) {}

    size_t startErrors = 0;

    // ---- ReadContext ----
    void Error(const std::string& expected, const nlohmann::json& found) override {
        AddError("expected " + expected + ", found " + DescribeJson(found));
    }
    void Fail(const std::string& message) override { AddError(message); }
    int LayerByName(std::string_view name) const override { return settings_.LayerByName(name); }

    // A reference to a component stands for the object that carries it. Null means the reference
    // could not be resolved, and ResolveAny has then reported why.
    GameObject* ResolveObject(const nlohmann::json& ref) override {
        Object* o = ResolveAny(ref);
        if (!o) return nullptr;
        if (auto* go = dynamic_cast<GameObject*>(o)) return go;
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
        return nullptr;
    }

    // A referenced component that does not match is not yet an error: the search goes on among all
    // components of its object, and the first match is taken. So an id on one component can serve
    // to reach a sibling of another type.
    Component* ResolveComponent(const nlohmann::json& ref, const char* typeName, bool (*matches)(const Component*)) override {
        Object* o = ResolveAny(ref);
        if (!o) return nullptr;
        if (auto* c = dynamic_cast<Component*>(o)) {
            if (matches(c)) return c;
            o = c->gameObject();
        }
        auto* go = dynamic_cast<GameObject*>(o);
        if (!go) return nullptr;
        for (auto& c : go->components())
            if (matches(c.get())) return c.get();
        AddError(std::string("the referenced object \"") + go->name + "\" has no " + typeName + " component");
        return nullptr;
    }

    // ---- building ----
    GameObject* BuildRootOfFile(const nlohmann::json& obj, Scope& scope, size_t index) {
        return BuildObject(obj, nullptr, scope, paths_.Add(PathTree::kTop, "objects/" + std::to_string(index)));
    }

    // Runs in queue order, which gives overrides their effect: a template's own fields are queued
    // while its root is built, the placement's overrides after that, so the later value is written
    // last. With nested templates the outermost placement wins for the same reason.
    void ReadAllFields() {
        for (size_t i = 0; i < pending_.size(); ++i) ReadFields(pending_[i]);
    }

    // The reference stays valid while more scopes are added, because a deque does not move its
    // elements on push_back. Queued fields, current_ and the keys of fileRoots_ rely on that.
    Scope& NewScope(std::string file) {
        scopes_.push_back(Scope{std::move(file), {}});
        return scopes_.back();
    }

    std::vector<GameObject*> built;  // every object made, for cleanup on failure
    // Lets a validator's finding, made after the build, be traced back to a place in a file. The
    // int is a PathTree node, turned into text only when an error needs it.
    std::unordered_map<const GameObject*, std::pair<std::string, int>> origin;  // file and path
    std::string PathText(int node) const { return paths_.Text(node); }

    void PushFile(const std::string& file) { fileStack_.push_back(file); }
    void PopFile() { fileStack_.pop_back(); }

private:
    const std::string& CurrentFile() const {
        static const std::string none;
        return fileStack_.empty() ? none : fileStack_.back();
    }

    void AddError(std::string message) { errors_.push_back({CurrentFile(), 0, 0, path(), std::move(message)}); }

    // Accepts three forms. "template" is tried first and the other keys are then ignored; "ref"
    // looks up an id in the current scope; "path" is taken from the object found by "ref", or from
    // the file's roots when there is none. Each null result comes with an error, so callers need
    // not add their own.
    Object* ResolveAny(const nlohmann::json& ref) {
        if (!ref.is_object()) {
            Error("a reference {\"ref\": id}, {\"path\": \"/Root/Child\"} or {\"template\": file}", ref);
            return nullptr;
        }
        if (ref.contains("template")) {
            if (!ref["template"].is_string()) {
                Error("a template file path", ref["template"]);
                return nullptr;
            }
            std::string file = ref["template"].get<std::string>();
            const std::string key = AssetDatabase::ContentKey(file);
            // Tested before loading, as LoadTemplate would begin to read a file whose reading has
            // not finished. The content key is compared so that another spelling of the path
            // counts as the same file.
            if (std::find(templateStack_.begin(), templateStack_.end(), key) != templateStack_.end() ||
                assets_.IsLoadingTemplate(key)) {
                AddError("template \"" + file + "\" refers to itself");
                return nullptr;
            }
            if (assets_.TemplatesBeingLoaded() >= static_cast<size_t>(kMaxTemplateReferenceNesting)) {
                AddError("templates refer to templates deeper than " + std::to_string(kMaxTemplateReferenceNesting) + " levels");
                return nullptr;
            }
            // Collected apart so that the error at the referring field comes first in the list,
            // followed by the causes inside the template.
            ContentErrors tErrors;
            GameObject* t = assets_.LoadTemplate(file, tErrors);
            if (!t) {
                AddError("the template \"" + file + "\" could not be loaded");
                errors_.insert(errors_.end(), tErrors.begin(), tErrors.end());
            }
            return t;
        }
        Object* base = nullptr;
        if (ref.contains("ref")) {
            if (!ref["ref"].is_string()) {
                Error("an id string", ref["ref"]);
                return nullptr;
            }
            std::string id = ref["ref"].get<std::string>();
            auto it = current_->ids.find(id);
            if (it == current_->ids.end()) {
                AddError("reference to a missing id \"" + id + "\"");
                return nullptr;
            }
            base = it->second;
        }
        if (ref.contains("path")) {
            if (!ref["path"].is_string()) {
                Error("a slash path of object names", ref["path"]);
                return nullptr;
            }
            std::string p = ref["path"].get<std::string>();
            Transform* start = nullptr;
            if (base) {
                GameObject* go = dynamic_cast<GameObject*>(base);
                // The ids hold only objects and components, so what is not a GameObject must be a
                // Component; a new kind of object with an id would break this cast.
                if (!go) go = static_cast<Component*>(base)->gameObject();
                start = go->transform();
                // An empty path means the starting object itself.
                Transform* found = p.empty() ? start : start->Find(p);
                if (!found) {
                    AddError("no object at path \"" + p + "\" under \"" + go->name + "\"");
                    return nullptr;
                }
                return found->gameObject();
            }
            // Absolute: the first name is a root object of this file.
            std::string_view rest = p;
            if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
            // For "/Root/Child" the slash is dropped, rootName is "Root", and the remaining
            // "Child" is looked up below that root. For "/Root" the two sizes are equal and the
            // root itself is the answer.
            std::string_view rootName = rest.substr(0, rest.find('/'));
            for (GameObject* r : fileRoots_[current_]) {
                // Roots may share a name: when the rest of the path is not found under one, the
                // next is tried, and the error comes only after the last.
                if (r->name != rootName) continue;
                if (rest.size() == rootName.size()) return r;
                if (Transform* f = r->transform()->Find(rest.substr(rootName.size() + 1))) return f->gameObject();
            }
            AddError("no object at path \"" + p + "\"");
            return nullptr;
        }
        if (!base) AddError("a reference needs \"ref\", \"path\" or \"template\"");
        return base;
    }

    // True only when the key is present and reading it added no error. Callers apply the value
    // only then, so a missing or faulty key leaves the object's setting as it was.
    template <class T>
    bool ReadValue(const nlohmann::json& obj, const char* key, T& out) {
        if (!obj.contains(key)) return false;
        PathScope s(*this, key);
        size_t before = errors_.size();
        FieldTraits<T>::Read(out, obj[key], *this);
        return errors_.size() == before;
    }

    // Serves plain objects, template placements and overrides alike. Keys that are absent change
    // nothing, which is what lets a placement or an override alter one setting and keep the rest
    // of the template's values.
    void ApplyObjectKeys(GameObject* go, const nlohmann::json& j) {
        if (j.contains("name")) {
            PathScope s(*this, "name");
            if (j["name"].is_string()) {
                go->name = j["name"].get<std::string>();
            } else {
                Error("a string", j["name"]);
            }
        }
        if (j.contains("tag")) {
            PathScope s(*this, "tag");
            if (!j["tag"].is_string()) {
                Error("a tag name", j["tag"]);
            } else if (!settings_.HasTag(j["tag"].get<std::string>())) {
                AddError("unknown tag \"" + j["tag"].get<std::string>() + "\" (not in the project settings)");
            } else {
                go->set_tag(j["tag"].get<std::string>());
            }
        }
        if (j.contains("layer")) {
            PathScope s(*this, "layer");
            const auto& l = j["layer"];
            if (l.is_number_integer()) {
                // Read wide so a huge number cannot wrap into range.
                const int64_t v = l.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(l.get<uint64_t>(), 32))
                                                         : l.get<int64_t>();
                // An unsigned 4294967299 has been capped to 32 and is refused here; cut to 32 bits
                // it would have passed as layer 3. The message prints the JSON value, so the
                // author sees the number as written.
                if (v < 0 || v > 31) {
                    AddError("expected a layer number 0..31, found " + l.dump());
                } else {
                    go->set_layer(static_cast<int>(v));
                }
            } else if (l.is_string()) {
                int v = settings_.LayerByName(l.get<std::string>());
                if (v < 0) {
                    AddError("unknown layer \"" + l.get<std::string>() + "\" (not in the project settings)");
                } else {
                    go->set_layer(v);
                }
            } else {
                Error("a layer number or name", l);
            }
        }
        bool active = true;
        if (ReadValue(j, "active", active)) go->SetActive(active);
        Vector3 v;
        if (ReadValue(j, "position", v)) go->transform()->set_localPosition(v);
        Quaternion q;
        if (ReadValue(j, "rotation", q)) go->transform()->set_localRotation(q);
        if (ReadValue(j, "scale", v)) go->transform()->set_localScale(v);
    }

    void RegisterId(const nlohmann::json& j, Object* obj, Scope& scope) {
        if (!j.contains("id")) return;
        PathScope s(*this, "id");
        if (!j["id"].is_string()) {
            Error("an id string", j["id"]);
            return;
        }
        std::string id = j["id"].get<std::string>();
        // emplace keeps the first owner of an id, and the duplicate is reported, which makes the
        // whole read fail.
        if (!scope.ids.emplace(id, obj).second) AddError("the id \"" + id + "\" is used twice in this file");
    }

    // Every object passes through here, whether root, child or template root, so the nesting limit
    // and the switch of scope are kept in one place. It replaces the current path and does not put
    // it back; callers that go on reporting must reset it.
    GameObject* BuildObject(const nlohmann::json& j, Transform* parent, Scope& scope, int path) {
        Scope* saved = current_;
        current_ = &scope;
        ResetPath(paths_.Text(path));
        GameObject* go = nullptr;
        // Tested before counting up, so 64 levels are accepted and the 65th is refused. A template
        // placement uses two of them, one for the placement and one for the template's root.
        if (nesting_ >= kMaxObjectNesting) {
            AddError("objects nested deeper than " + std::to_string(kMaxObjectNesting) + " levels (templates included)");
            current_ = saved;
            return nullptr;
        }
        ++nesting_;
        if (!j.is_object()) {
            Error("an object description", j);
        } else if (j.contains("template")) {
            go = BuildTemplateInstance(j, parent, scope, path);
        } else {
            go = BuildPlainObject(j, parent, scope, path);
        }
        --nesting_;
        current_ = saved;
        return go;
    }

    GameObject* BuildPlainObject(const nlohmann::json& j, Transform* parent, Scope& scope, int path) {
        for (auto& [key, value] : j.items())
            if (!ObjectKeys().count(key) || key == "overrides") {
                PathScope s(*this, key);
                AddError("unknown object key \"" + key + "\"");
            }
        GameObject* go = Runtime::current().world().CreateObject("GameObject", parent, scene_);
        // Recorded before anything else is read, so DestroyBuilt also finds objects whose keys or
        // components turn out faulty.
        built.push_back(go);
        origin[go] = {CurrentFile(), path};
        if (!parent) fileRoots_[&scope].push_back(go);
        RegisterId(j, go, scope);
        ApplyObjectKeys(go, j);
        if (j.contains("components")) {
            PathScope s(*this, "components");
            const auto& comps = j["components"];
            if (!comps.is_array()) {
                Error("a list of components", comps);
            } else {
                for (size_t i = 0; i < comps.size(); ++i) {
                    PathScope si(*this, i);
                    // The path is kept twice: the PathScope serves errors found now, the tree node
                    // those found when the fields are read in the second pass.
                    BuildComponent(go, comps[i], scope, paths_.Add(path, "components/" + std::to_string(i)));
                }
            }
        }
        BuildChildren(j, go, scope, path);
        return go;
    }

    void BuildChildren(const nlohmann::json& j, GameObject* go, Scope& scope, int path) {
        if (!j.contains("children")) return;
        const auto& kids = j["children"];
        if (!kids.is_array()) {
            PathScope s(*this, "children");
            Error("a list of objects", kids);
            return;
        }
        for (size_t i = 0; i < kids.size(); ++i) {
            BuildObject(kids[i], go->transform(), scope, paths_.Add(path, "children/" + std::to_string(i)));
            // Building the child replaced the path, so it is set back to this object's own.
            ResetPath(paths_.Text(path));
        }
    }

    // Creates the component and applies its id and enabled flag at once, but only queues the
    // remaining keys. A refused component is reported and skipped, and the object's other
    // components are still read, so their faults show up in the same run.
    void BuildComponent(GameObject* go, const nlohmann::json& c, Scope& scope, int path) {
        if (!c.is_object()) return Error("a component {\"type\": name, ...}", c);
        if (!c.contains("type") || !c["type"].is_string()) {
            PathScope s(*this, "type");
            return Error("a component type name", c.contains("type") ? c["type"] : nlohmann::json());
        }
        const std::string typeName = c["type"].get<std::string>();
        const TypeInfo* t = TypeRegistry::Get().Find(typeName);
        if (!t) {
            PathScope s(*this, "type");
            AddError("unknown component type \"" + typeName + "\"");
            return;
        }
        if (!t->factory) {
            PathScope s(*this, "type");
            AddError("component type \"" + typeName + "\" is abstract and cannot be placed");
            return;
        }
        // Compares exact types: a component of a derived type does not count as a second one.
        if (!t->allowMultiple)
            for (auto& existing : go->components())
                if (TypeRegistry::Get().Of(existing.get()) == t) {
                    PathScope s(*this, "type");
                    AddError("a second " + typeName + " on the same object is not allowed");
                    return;
                }
        Component* comp = go->AddComponent(t->factory());
        if (!comp) return;
        RegisterId(c, comp, scope);
        bool enabled = true;
        if (ReadValue(c, "enabled", enabled)) {
            if (auto* b = dynamic_cast<Behaviour*>(comp)) {
                b->set_enabled(enabled);
            } else if (!enabled) {
                // "enabled": true is accepted on a component that is no Behaviour, since it asks
                // for nothing; only false is an error there.
                PathScope s(*this, "enabled");
                AddError(typeName + " has no enabled flag");
            }
        }
        // The two vectors run in parallel and must be pushed together, as ReadFields finds the
        // file by the index of the entry.
        pending_.push_back({comp, &c, &scope, path, true});
        pendingFiles_.push_back(CurrentFile());
    }

    // Builds the template's objects first and then lays the placement's own keys, overrides and
    // extra children over them, so the placing file has the last word.
    GameObject* BuildTemplateInstance(const nlohmann::json& j, Transform* parent, Scope& scope, int path) {
        for (auto& [key, value] : j.items())
            if (!ObjectKeys().count(key) || key == "components") {
                PathScope s(*this, key);
                AddError(key == "components" ? "a template placement cannot add components; use overrides"
                                             : "unknown object key \"" + key + "\"");
            }
        PathScope ts(*this, "template");
        if (!j["template"].is_string()) {
            Error("a template file path", j["template"]);
            return nullptr;
        }
        const std::string file = j["template"].get<std::string>();
        // One file however it is spelled ("Prefabs/./A.json" is "Prefabs/A.json").
        const std::string key = AssetDatabase::ContentKey(file);
        // With A placing B and B placing A, the stack holds A and B when A turns up again, and the
        // message reads "A -> B -> A". Without this test the nesting limit would end the
        // recursion, with a message that does not name the cycle.
        if (std::find(templateStack_.begin(), templateStack_.end(), key) != templateStack_.end()) {
            std::string chain;
            for (auto& f : templateStack_) chain += f + " -> ";
            AddError("template \"" + file + "\" includes itself (" + chain + key + ")");
            return nullptr;
        }
        const nlohmann::json* tj = assets_.LoadJson(key, errors_);
        if (!tj) {
            AddError("the template \"" + file + "\" could not be read");
            return nullptr;
        }
        GameObject* root = BuildTemplateRoot(*tj, key, parent);
        if (!root) return nullptr;
        if (!parent) {
            // The root is already listed under the template's own scope. Listing it here as well
            // lets absolute paths in the placing file find it, by the name it has after the
            // placement's keys are applied.
            fileRoots_[&scope].push_back(root);
        }
        // The placement's own keys, read in the placing file's scope.
        ResetPath(paths_.Text(path));
        // The id goes into the placing file's scope, apart from any id the template gives its
        // root, so each file uses its own.
        RegisterId(j, root, scope);
        ApplyObjectKeys(root, j);
        // Replaces the origin noted while the template was built: findings about the root now
        // point to the placement, those about its descendants still to the template file.
        origin[root] = {CurrentFile(), path};
        // Done before the placement's children are added, so an override path can reach only
        // objects that come from the template.
        if (j.contains("overrides")) ReadOverrides(j["overrides"], root, scope, paths_.Add(path, "overrides"));
        BuildChildren(j, root, scope, path);
        return root;
    }

public:
    // Used both for a template placed in another file and for one read on its own. Each call opens
    // a new scope, so placing the same template twice does not make its ids clash. The template
    // stack, the file stack and current_ are put back before returning, whether or not a root was
    // made.
    GameObject* BuildTemplateRoot(const nlohmann::json& tj, const std::string& file, Transform* parent) {
        templateStack_.push_back(file);
        PushFile(file);
        Scope& tscope = NewScope(file);
        Scope* saved = current_;
        current_ = &tscope;
        GameObject* root = nullptr;
        // Paths inside the template are reported from its own top level.
        ResetPath("");
        if (!tj.is_object() || !tj.contains("root")) {
            Error("a template {\"root\": object}", tj);
        } else {
            for (auto& [key, value] : tj.items())
                if (key != "root" && key != "comment" && key != "$schema") {
                    PathScope s(*this, key);
                    AddError("unknown template key \"" + key + "\"");
                }
            root = BuildObject(tj["root"], parent, tscope, paths_.Add(PathTree::kTop, "root"));
        }
        current_ = saved;
        PopFile();
        templateStack_.pop_back();
        return root;
    }

private:
    // Object keys are applied to the target at once, while component fields are queued for the
    // second pass. A faulty entry is reported and skipped, so the entries after it are still
    // checked.
    void ReadOverrides(const nlohmann::json& list, GameObject* root, Scope& scope, int path) {
        ResetPath(paths_.Text(path));
        if (!list.is_array()) return Error("a list of overrides {path, component, fields}", list);
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope si(*this, i);
            const auto& o = list[i];
            if (!o.is_object()) {
                Error("an override {\"path\": child, \"component\": type, \"fields\": {...}}", o);
                continue;
            }
            GameObject* target = root;
            if (o.contains("path")) {
                PathScope sp(*this, "path");
                if (!o["path"].is_string()) {
                    Error("a slash path of object names inside the template", o["path"]);
                    continue;
                }
                std::string p = o["path"].get<std::string>();
                if (!p.empty()) {
                    Transform* t = root->transform()->Find(p);
                    if (!t) {
                        AddError("the template has no object at \"" + p + "\"");
                        continue;
                    }
                    target = t->gameObject();
                }
            }
            for (auto& [key, value] : o.items())
                if (key != "path" && key != "component" && key != "index" && key != "fields" && key != "active" &&
                    key != "name" && key != "tag" && key != "layer" && key != "position" && key != "rotation" &&
                    key != "scale") {
                    PathScope s(*this, key);
                    AddError("unknown override key \"" + key + "\"");
                }
            // Applied whether or not a component is named, so one entry can move an object and
            // change a component's fields.
            ApplyObjectKeys(target, o);
            if (!o.contains("component")) {
                if (o.contains("fields")) {
                    PathScope s(*this, "fields");
                    AddError("an override with fields needs \"component\"");
                }
                continue;
            }
            int index = 0;
            if (o.contains("index") && !(o["index"].is_number_integer() && JsonToInt(o["index"], index))) {
                PathScope si2(*this, "index");
                Error("an integer", o["index"]);
                continue;
            }
            PathScope sc(*this, "component");
            if (!o["component"].is_string()) {
                Error("a component type name", o["component"]);
                continue;
            }
            std::string typeName = o["component"].get<std::string>();
            const TypeInfo* t = TypeRegistry::Get().Find(typeName);
            if (!t) {
                AddError("unknown component type \"" + typeName + "\"");
                continue;
            }
            Component* comp = nullptr;
            int seen = 0;
            for (auto& c : target->components()) {
                const TypeInfo* ct = TypeRegistry::Get().Of(c.get());
                // IsA lets a base type name match derived components. The count goes up only on a
                // match: with components of types A, B, A and index 1 for type A, the first A
                // makes seen 1, B is passed over, and the last A is taken. An index out of range,
                // or negative, matches nothing and is reported below.
                if (ct && ct->IsA(*t) && seen++ == index) {
                    comp = c.get();
                    break;
                }
            }
            if (!comp) {
                AddError("\"" + target->name + "\" in the template has no " + typeName + " component to override");
                continue;
            }
            if (o.contains("fields")) {
                if (!o["fields"].is_object()) {
                    PathScope s(*this, "fields");
                    Error("an object of field values", o["fields"]);
                    continue;
                }
                // The placing file's scope is queued with the fields, so references in an override
                // use that file's ids, not the template's. The path becomes, for example,
                // "/objects/4/overrides/0/fields".
                pending_.push_back({comp, &o["fields"], &scope, paths_.Add(path, std::to_string(i) + "/fields"), false});
                pendingFiles_.push_back(CurrentFile());
            }
        }
    }

    // Sets up again the file, scope and path the fields were found under, since the first pass has
    // long moved on. The argument must be an element of pending_ itself, not a copy, because its
    // position is worked out from its address.
    void ReadFields(const PendingFields& p) {
        size_t index = static_cast<size_t>(&p - pending_.data());
        fileStack_.push_back(pendingFiles_[index]);
        current_ = p.scope;
        ResetPath(paths_.Text(p.path));
        const TypeInfo* t = TypeRegistry::Get().Of(p.component);
        for (auto& [key, value] : p.json->items()) {
            if (p.isComponentJson && (key == "type" || key == "id" || key == "enabled" || key == "comment")) continue;
            PathScope s(*this, key);
            // Unknown keys and runtime-only fields are errors rather than ignored, so a misspelt
            // field name cannot quietly leave a default in place.
            const FieldInfo* f = t->FindField(key);
            if (!f) {
                AddError("unknown field \"" + key + "\" of " + t->name);
                continue;
            }
            if (!f->serialized) {
                AddError("field \"" + key + "\" of " + t->name + " is runtime state, not scene content");
                continue;
            }
            f->Read(p.component, value, *this);
        }
        fileStack_.pop_back();
    }

    AssetDatabase& assets_;
    const ProjectSettings& settings_;
    int scene_;
    ContentErrors& errors_;
    std::deque<Scope> scopes_;
    Scope* current_ = nullptr;
    std::vector<PendingFields> pending_;
    std::vector<std::string> pendingFiles_;
    std::vector<std::string> fileStack_;
    std::vector<std::string> templateStack_;
    // Top-level objects by scope, in file order; absolute reference paths start from these.
    std::unordered_map<const Scope*, std::vector<GameObject*>> fileRoots_;
    PathTree paths_;
    int nesting_ = 0;  // objects being built, templates included
};

void DestroyBuilt(Builder& b) {
    World& w = Runtime::current().world();
    // Roots only: children go with them. Nothing was ever awake, so no hook runs. The roots are
    // picked first because destroying one frees its children, which `built` also lists.
    std::vector<GameObject*> roots;
    for (GameObject* go : b.built)
        if (go && !go->transform()->parent()) roots.push_back(go);
    for (GameObject* go : roots) w.DestroyNow(go);
}

// Called only when building and reading added no errors, so validators see objects whose fields
// have all been read. What they add to errors makes the read fail just as a reading error does.
void RunValidators(const std::vector<GameObject*>& roots, Builder& b, ContentErrors& errors, bool thorough, bool wholeScene) {
    SceneCheckContext ctx{roots,
                          [&b](const GameObject* go, std::string message) {
                              ContentError e;
                              // An object without a recorded origin still gets its message, but
                              // with no file or path.
                              auto it = b.origin.find(go);
                              if (it != b.origin.end()) {
                                  e.file = it->second.first;
                                  e.path = b.PathText(it->second.second);
                              }
                              e.message = std::move(message);
                              return e;
                          },
                          errors,
                          thorough,
                          wholeScene};
    for (auto& [name, v] : Validators()) v(ctx);
}

}  // namespace

// Visits parents before children and siblings in order, with a stack of its own instead of
// recursion. Pushing in reverse does this: for a root A with children B and C, C is pushed before
// B, so B is popped first. The callback must leave its object alive, as the children are read
// afterwards.
void SceneCheckContext::ForEachObject(const std::function<void(GameObject*)>& f) const {
    std::vector<GameObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        f(go);
        auto& kids = go->transform()->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
    }
}

ContentError SceneCheckContext::ErrorAtComponent(const Component* c, const std::string& field, std::string message) const {
    const GameObject* go = c->gameObject();
    ContentError e = errorAt(go, std::move(message));
    // The Transform is not listed among a file's components.
    int index = 0;
    // Counts the components before c, leaving out the Transform, to get the index used in the
    // file. For Transform, A, B the component B gets "/components/1".
    for (auto& existing : go->components()) {
        if (existing.get() == c) break;
        if (!dynamic_cast<const Transform*>(existing.get())) ++index;
    }
    e.path += "/components/" + std::to_string(index);
    if (!field.empty()) e.path += "/" + field;
    return e;
}

// Registering a name again replaces the earlier validator.
void RegisterSceneValidator(std::string name, SceneValidator validator) { Validators()[std::move(name)] = std::move(validator); }

// The caller's list may already hold errors, so success is judged by whether it grew, not by
// whether it is empty. On failure after the file was loaded, roots is emptied, since its objects
// have been destroyed.
bool SceneReader::ReadScene(const std::string& relative, int intoScene, std::vector<GameObject*>& roots, ContentErrors& errors) {
    const size_t before = errors.size();
    const nlohmann::json* j = assets_.LoadJson(relative, errors);
    if (!j) return false;
    Builder b(assets_, settings_, intoScene, errors);
    b.PushFile(relative);
    Scope& scope = b.NewScope(relative);
    if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
        b.Error("a scene {\"objects\": [...]}", *j);
    } else {
        for (auto& [key, value] : j->items())
            if (key != "objects" && key != "comment" && key != "$schema") {
                PathScope s(b, key);
                b.Fail("unknown scene key \"" + key + "\"");
            }
        const auto& objs = (*j)["objects"];
        for (size_t i = 0; i < objs.size(); ++i)
            if (GameObject* go = b.BuildRootOfFile(objs[i], scope, i)) roots.push_back(go);
        // Runs even when building found errors, so faults in field values are reported together
        // with those in the structure.
        b.ReadAllFields();
    }
    if (errors.size() == before) RunValidators(roots, b, errors, thorough, true);
    if (errors.size() != before) {
        DestroyBuilt(b);
        roots.clear();
        return false;
    }
    return true;
}

// Follows the same steps as ReadScene, with the template's single root in place of the object
// list. Validators are told this is no whole scene, so they can leave out checks that need one.
GameObject* SceneReader::ReadTemplate(const std::string& relative, int intoScene, ContentErrors& errors) {
    const size_t before = errors.size();
    const nlohmann::json* j = assets_.LoadJson(relative, errors);
    if (!j) return nullptr;
    Builder b(assets_, settings_, intoScene, errors);
    GameObject* root = b.BuildTemplateRoot(*j, relative, nullptr);
    if (root) b.ReadAllFields();
    if (root && errors.size() == before) RunValidators({root}, b, errors, thorough, false);
    if (errors.size() != before) {
        // Clears away what was built even when no root came back.
        DestroyBuilt(b);
        return nullptr;
    }
    return root;
}

}  // namespace engine
