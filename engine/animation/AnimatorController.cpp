/*
 * Turns JSON controllers and clips into the structs the animator runs on, gathering every fault it
 * can find in one pass instead of stopping at the first. A load goes from the asset database's
 * JSON through an AssetReader, which files each fault under its path, into ParseClip or a
 * ControllerParser. Parsing resolves names of parameters and states to indices, so parameters are
 * read before layers, and states before the transitions that name them. The parsers may hand back
 * half-filled objects; the public readers compare the error count before and after and return null
 * if it grew. Only a controller without faults goes on to BindCurves, which builds the shared
 * table of animated properties. The check functions run the same readers and keep just the errors.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/animation/internal/ComponentProperties.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

namespace {

using nlohmann::json;

// The closing slash matters to the prefix test in CheckAnimatorAsset: "Animators/ClipsOld/A.json"
// is read as a controller, not as a clip.
constexpr const char* kClipFolder = "Animators/Clips/";

// Field readers report through a ReadContext; this one collects into the asset's error list.
class AssetReader final : public ReadContext {
public:
    // The error list belongs to the caller and must outlive the reader. It may already hold faults
    // from earlier files.
    AssetReader(std::string file, ContentErrors& errors) : file_(std::move(file)), errors_(errors) {}

    void Error(const std::string& expected, const json& found) override {
        Fail("expected " + expected + ", found " + DescribeJson(found));
    }
    // The fault takes path() as it stands at the call, so a caller must still hold the PathScope
    // of the key it complains about; FailAt opens one for that purpose.
    void Fail(const std::string& message) override { errors_.push_back({file_, 0, 0, path(), message}); }
    GameObject* ResolveObject(const json&) override {
        Fail("an animator asset cannot refer to scene objects");
        return nullptr;
    }
    Component* ResolveComponent(const json&, const char*, bool (*)(const Component*)) override {
        Fail("an animator asset cannot refer to scene objects");
        return nullptr;
    }
    int LayerByName(std::string_view) const override { return -1; }

    // Counts the whole shared list, not just this file's faults, so only the difference between
    // two calls says anything.
    size_t errorCount() const { return errors_.size(); }
    const std::string& file() const { return file_; }
    ContentErrors& errors() { return errors_; }

private:
    std::string file_;
    ContentErrors& errors_;
};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Reports each unknown key at its own path and goes on, so a misspelt optional key is a fault
// instead of a silently kept default. "comment" passes in every object checked here.
void CheckKeys(AssetReader& r, const json& obj, std::initializer_list<std::string_view> allowed) {
    for (auto& [key, value] : obj.items()) {
        if (key == "comment" || std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        PathScope s(r, key);
        r.Fail("unknown key " + Quoted(key));
    }
}

// True only when the key is present and its value read without a new fault. A missing key gives
// false with no fault and leaves `out` at the caller's default. Callers chain their range check
// with &&, so a value that failed to read is not reported a second time as out of range.
template <class T>
bool ReadOptional(AssetReader& r, const json& obj, const char* key, T& out) {
    if (!obj.contains(key)) return false;
    PathScope s(r, key);
    const size_t before = r.errorCount();
    FieldTraits<T>::Read(out, obj[key], r);
    return r.errorCount() == before;
}

template <class T>
bool ReadRequired(AssetReader& r, const json& obj, const char* key, T& out) {
    // The fault lands on the enclosing object, since there is no value at the key to point to.
    if (!obj.contains(key)) {
        r.Fail("missing " + Quoted(key));
        return false;
    }
    return ReadOptional(r, obj, key, out);
}

// Used for checks made after a ReadOptional or ReadRequired has returned and closed its own scope
// on the key.
void FailAt(AssetReader& r, const char* key, const std::string& message) {
    PathScope s(r, key);
    r.Fail(message);
}

struct PropertyName {
    std::string_view name;
    AnimatedProperty property;
};
// Read in both directions: ParseClip goes from name to enum, ToString from enum to name. ToString
// returns data() as a C string, so each name must stay a whole string literal with its terminating
// zero.
constexpr PropertyName kProperties[] = {
    {"localPosition.x", AnimatedProperty::PositionX},    {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ},    {"localEulerAngles.x", AnimatedProperty::EulerX},
    {"localEulerAngles.y", AnimatedProperty::EulerY},    {"localEulerAngles.z", AnimatedProperty::EulerZ},
    {"localScale.x", AnimatedProperty::ScaleX},          {"localScale.y", AnimatedProperty::ScaleY},
    {"localScale.z", AnimatedProperty::ScaleZ},          {"active", AnimatedProperty::Active},
};

// Component names can take a leading ", " unconditionally, because the table before them is never
// empty.
std::string PropertyList() {
    std::string s;
    for (auto& p : kProperties) s += (s.empty() ? "" : ", ") + std::string(p.name);
    for (const std::string& name : ComponentPropertyNames()) s += ", " + name;
    return s;
}

// Depends on the enum's order: PositionX to EulerZ are values 0 to 5 and ScaleX is 6. A new
// enumerator placed before EulerZ would count as root motion.
bool IsRootMotionProperty(AnimatedProperty p) { return p <= AnimatedProperty::EulerZ; }

// "Arm/Hand" passes; "/Arm", "Arm/" and "Arm//Hand" do not, as each holds an empty segment. The
// empty test comes first because front() and back() are undefined on an empty view.
bool ValidObjectPath(std::string_view p) {
    if (p.empty()) return true;
    return p.front() != '/' && p.back() != '/' && p.find("//") == std::string_view::npos;
}

// Serves inline clips and clip files alike. Null comes back only when the JSON is not an object;
// after other faults the clip is returned partly filled, so callers must judge it by the error
// count.
std::shared_ptr<AnimationClip> ParseClip(AssetReader& r, const json& j) {
    if (!j.is_object()) {
        r.Error("a clip {\"length\": seconds, \"curves\": [...]}", j);
        return nullptr;
    }
    CheckKeys(r, j, {"length", "curves"});
    auto clip = std::make_shared<AnimationClip>();
    // Written as !(x > 0) and not x <= 0 so that a NaN would fail too; the other range checks here
    // follow the same form.
    if (ReadRequired(r, j, "length", clip->length) && !(clip->length > 0.0f))
        FailAt(r, "length", "a clip's length must be above 0 seconds");
    // A clip without curves is valid and simply lasts its length.
    if (!j.contains("curves")) return clip;
    PathScope sc(r, "curves");
    const json& curves = j["curves"];
    if (!curves.is_array()) {
        r.Error("a list of curves {\"path\", \"property\", \"keys\"}", curves);
        return clip;
    }
    for (size_t i = 0; i < curves.size(); ++i) {
        PathScope si(r, i);
        const json& c = curves[i];
        if (!c.is_object()) {
            r.Error("a curve {\"path\", \"property\", \"keys\"}", c);
            continue;
        }
        CheckKeys(r, c, {"path", "property", "keys"});
        ClipCurve cc;
        // Without "path" the curve keeps the empty path, which means the animator's own object.
        if (ReadOptional(r, c, "path", cc.path) && !ValidObjectPath(cc.path))
            FailAt(r, "path", "expected a slash path below the animator's object (\"Arm/Hand\", \"\" for the object itself)");
        std::string prop;
        bool propOk = false;
        if (ReadRequired(r, c, "property", prop)) {
            // The fixed table is searched before the registered component properties, so a
            // built-in name wins if both have it.
            for (auto& p : kProperties)
                if (p.name == prop) {
                    cc.property = p.property;
                    propOk = true;
                }
            // All component properties share one enum value, so the name kept in `component` is
            // what tells "color.r" from "color.a". Code comparing curves or bindings has to
            // compare it as well.
            if (!propOk && FindComponentProperty(prop)) {
                cc.property = AnimatedProperty::Component;
                cc.component = prop;
                propOk = true;
            }
            if (!propOk) FailAt(r, "property", "unknown property " + Quoted(prop) + " (expected one of " + PropertyList() + ")");
        }
        if (ReadRequired(r, c, "keys", cc.curve) && cc.curve.length() == 0) FailAt(r, "keys", "a curve needs at least one key");
        // Skipped when the property is unknown: the curve then still holds the default PositionX
        // and could be reported as a duplicate of a real localPosition.x curve. The new curve is
        // added after the loop, so it is not compared with itself.
        if (propOk)
            for (auto& other : clip->curves)
                if (other.path == cc.path && other.property == cc.property && other.component == cc.component)
                    FailAt(r, "property", "the clip already animates " + Quoted(prop) + " of " + Quoted(cc.path));
        clip->curves.push_back(std::move(cc));
    }
    return clip;
}

// One controller file being read: its clip files are read once each.
class ControllerParser {
public:
    ControllerParser(AssetDatabase& assets, AssetReader& r) : assets_(assets), r_(r) {}

    // Never returns null; faults show only in the reader's list. Parameters are read first
    // whatever the key order in the file, because conditions look them up by name in the
    // controller being built.
    std::shared_ptr<AnimatorController> Parse(const json& j) {
        auto c = std::make_shared<AnimatorController>();
        c->file = r_.file();
        // The other Parse methods reach the controller through this plain pointer; the shared
        // pointer `c` owns it and keeps it alive for the length of the call.
        c_ = c.get();
        if (!j.is_object()) {
            r_.Error("an animator controller {\"parameters\": [...], \"layers\": [...]}", j);
            return c;
        }
        CheckKeys(r_, j, {"parameters", "layers"});
        if (j.contains("parameters")) {
            PathScope s(r_, "parameters");
            const json& ps = j["parameters"];
            if (!ps.is_array()) {
                r_.Error("a list of parameters {\"name\", \"type\", \"default\"}", ps);
            } else {
                for (size_t i = 0; i < ps.size(); ++i) {
                    PathScope si(r_, i);
                    ParseParameter(ps[i]);
                }
            }
        }
        if (!j.contains("layers")) {
            r_.Fail("missing \"layers\"");
            return c;
        }
        PathScope s(r_, "layers");
        const json& ls = j["layers"];
        if (!ls.is_array()) {
            r_.Error("a list of layers", ls);
        } else if (ls.empty()) {
            r_.Fail("a controller needs at least one layer");
        }
        // is_array() is tested again because size() is also non-zero for other JSON values: a
        // string has size 1, and indexing it with a number would throw.
        for (size_t i = 0; ls.is_array() && i < ls.size(); ++i) {
            PathScope si(r_, i);
            ParseLayer(ls[i]);
        }
        return c;
    }

private:
    // A parameter without a usable name is dropped, but one with a bad type is kept, so conditions
    // that name it do not add a misleading "no parameter named" fault.
    void ParseParameter(const json& p) {
        if (!p.is_object()) return r_.Error("a parameter {\"name\", \"type\", \"default\"}", p);
        CheckKeys(r_, p, {"name", "type", "default"});
        AnimatorParameter ap;
        bool named = ReadRequired(r_, p, "name", ap.name);
        if (named && ap.name.empty()) {
            FailAt(r_, "name", "a parameter name cannot be empty");
            named = false;
        }
        // Runs before the parameter is added, so a match is an earlier parameter and not this one.
        if (named && c_->FindParameter(ap.name) >= 0) FailAt(r_, "name", "a second parameter named " + Quoted(ap.name));
        std::string type;
        bool typed = false;
        if (ReadRequired(r_, p, "type", type)) {
            static const std::pair<std::string_view, AnimatorParameterType> kTypes[] = {
                {"float", AnimatorParameterType::Float},
                {"int", AnimatorParameterType::Int},
                {"bool", AnimatorParameterType::Bool},
                {"trigger", AnimatorParameterType::Trigger}};
            for (auto& [n, t] : kTypes)
                if (n == type) {
                    ap.type = t;
                    typed = true;
                }
            if (!typed)
                FailAt(r_, "type", "unknown parameter type " + Quoted(type) + " (expected \"float\", \"int\", \"bool\" or \"trigger\")");
        }
        // The type picks the reader. With an unknown type `ap.type` is still Float, and a default
        // of true would draw a second, misleading fault.
        if (typed && p.contains("default")) {
            switch (ap.type) {
                case AnimatorParameterType::Float: ReadOptional(r_, p, "default", ap.defaultFloat); break;
                case AnimatorParameterType::Int: ReadOptional(r_, p, "default", ap.defaultInt); break;
                case AnimatorParameterType::Bool: ReadOptional(r_, p, "default", ap.defaultBool); break;
                case AnimatorParameterType::Trigger: {
                    bool set = false;
                    // An explicit false is accepted, as it says no more than the unset start every
                    // trigger has.
                    if (ReadOptional(r_, p, "default", set) && set) FailAt(r_, "default", "a trigger starts unset; it takes no default");
                    break;
                }
            }
        }
        if (!named) return;
        // The two lists grow together: typeKnown_[i] describes parameters[i]. Adding to one
        // without the other would make ParseCondition check against the wrong parameter.
        c_->parameters.push_back(std::move(ap));
        typeKnown_.push_back(typed);
    }

    // States come first, since the default state and the transitions are stored as indices into
    // them. The per-state transition lists are built last, when both counts are final.
    void ParseLayer(const json& l) {
        if (!l.is_object()) return r_.Error("a layer {\"name\", \"defaultState\", \"states\", \"transitions\"}", l);
        CheckKeys(r_, l, {"name", "weight", "ikPass", "defaultState", "states", "transitions"});
        AnimatorLayerDef layer;
        if (ReadRequired(r_, l, "name", layer.name)) {
            if (layer.name.empty()) FailAt(r_, "name", "a layer name cannot be empty");
            // The layer joins the controller only at the end of this method, so the search sees
            // just the earlier layers.
            if (c_->FindLayer(layer.name) >= 0) FailAt(r_, "name", "a second layer named " + Quoted(layer.name));
        }
        if (ReadOptional(r_, l, "weight", layer.weight) && !(layer.weight >= 0.0f && layer.weight <= 1.0f))
            FailAt(r_, "weight", "a layer weight lies in 0..1");
        ReadOptional(r_, l, "ikPass", layer.ikPass);
        if (!l.contains("states")) {
            r_.Fail("missing \"states\"");
        } else {
            PathScope ss(r_, "states");
            const json& states = l["states"];
            if (!states.is_array()) {
                r_.Error("a list of states", states);
            } else if (states.empty()) {
                r_.Fail("a layer needs at least one state");
            }
            for (size_t i = 0; states.is_array() && i < states.size(); ++i) {
                PathScope si(r_, i);
                ParseState(states[i], layer);
            }
        }
        if (!l.contains("defaultState")) {
            r_.Fail("missing \"defaultState\"");
        } else {
            std::string name;
            if (ReadOptional(r_, l, "defaultState", name)) {
                int s = StateIndex(layer, name);
                if (s < 0) {
                    FailAt(r_, "defaultState", "no state named " + Quoted(name) + " in layer " + Quoted(layer.name));
                } else {
                    layer.defaultState = s;
                }
            }
        }
        if (l.contains("transitions")) {
            PathScope st(r_, "transitions");
            const json& ts = l["transitions"];
            if (!ts.is_array()) {
                r_.Error("a list of transitions {\"from\", \"to\", \"conditions\", ...}", ts);
            } else {
                for (size_t i = 0; i < ts.size(); ++i) {
                    PathScope si(r_, i);
                    ParseTransition(ts[i], layer);
                }
            }
        }
        // Gives each state a list, even an empty one, so it can be indexed by state. With Idle as
        // state 0 and the transitions Idle to Walk, Any to Hurt and Idle to Hurt, anyTransitions
        // becomes {1} and stateTransitions[0] becomes {0, 2}. Ascending indices keep file order,
        // which decides the transition tried first.
        layer.stateTransitions.resize(layer.states.size());
        for (size_t i = 0; i < layer.transitions.size(); ++i) {
            const int from = layer.transitions[i].from;
            // kAnyState is -1 and must be sorted out before the cast to size_t. Other values are
            // valid indices, because ParseTransition drops transitions whose ends were not found.
            if (from == kAnyState) {
                layer.anyTransitions.push_back(static_cast<int>(i));
            } else {
                layer.stateTransitions[static_cast<size_t>(from)].push_back(static_cast<int>(i));
            }
        }
        c_->layers.push_back(std::move(layer));
    }

    static int StateIndex(const AnimatorLayerDef& layer, std::string_view name) {
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Failures are remembered as well, as null. Three states using one broken clip file each get a
    // "cannot be used" fault at their own path, but the faults inside the file are added once.
    // States that name the same path share one clip object.
    std::shared_ptr<const AnimationClip> ClipFile(const std::string& file) {
        if (auto it = clips_.find(file); it != clips_.end()) {
            if (!it->second) r_.Fail("the clip " + Quoted(file) + " cannot be used");
            return it->second;
        }
        // A separate list lets the state's own fault be filed first, with the clip's details after
        // it. It is empty whenever the clip is not null.
        ContentErrors clipErrors;
        auto clip = ReadAnimationClip(assets_, file, clipErrors);
        if (!clip) {
            r_.Fail("the clip " + Quoted(file) + " cannot be used");
            r_.errors().insert(r_.errors().end(), clipErrors.begin(), clipErrors.end());
        }
        clips_[file] = clip;
        return clip;
    }

    // A faulty state is still added as long as it is an object, so transitions and the default
    // state that name it do not cause further faults.
    void ParseState(const json& s, AnimatorLayerDef& layer) {
        if (!s.is_object()) return r_.Error("a state {\"name\", \"length\" or \"clip\", ...}", s);
        CheckKeys(r_, s, {"name", "speed", "loop", "length", "clip", "rootMotion", "events"});
        AnimatorStateDef st;
        bool named = ReadRequired(r_, s, "name", st.name);
        if (named && st.name.empty()) FailAt(r_, "name", "a state name cannot be empty");
        // ParseTransition tests "from" for "Any" before it looks up states, so a state of that
        // name could not be the source of a transition.
        if (named && st.name == "Any") FailAt(r_, "name", "\"Any\" names the any-state of transitions; pick another state name");
        if (named && StateIndex(layer, st.name) >= 0)
            FailAt(r_, "name", "a second state named " + Quoted(st.name) + " in layer " + Quoted(layer.name));
        // Zero is allowed; only negative speeds are refused.
        if (ReadOptional(r_, s, "speed", st.speed) && !(st.speed >= 0.0f)) FailAt(r_, "speed", "a state's speed cannot be negative");
        ReadOptional(r_, s, "loop", st.loop);
        ReadOptional(r_, s, "rootMotion", st.rootMotion);
        if (s.contains("length") && s.contains("clip")) {
            FailAt(r_, "length", "a state with a clip takes the clip's length; remove \"length\"");
        } else if (s.contains("length")) {
            if (ReadOptional(r_, s, "length", st.length) && !(st.length > 0.0f))
                FailAt(r_, "length", "a state's length must be above 0 seconds");
        } else if (s.contains("clip")) {
            PathScope sc(r_, "clip");
            const json& cj = s["clip"];
            if (cj.is_string()) {
                st.clip = ClipFile(cj.get<std::string>());
            } else if (cj.is_object()) {
                st.clip = ParseClip(r_, cj);
            } else {
                r_.Error("a clip file path or an inline clip {\"length\", \"curves\"}", cj);
            }
            // The clip's length replaces the state's default of 1 second, so later code can read
            // st.length without asking whether there is a clip. The pointer is null when a clip
            // file could not be used.
            if (st.clip) st.length = st.clip->length;
        } else {
            r_.Fail("a state needs a \"length\" in seconds or a \"clip\"");
        }
        if (s.contains("events")) {
            PathScope se(r_, "events");
            const json& events = s["events"];
            if (!events.is_array()) {
                r_.Error("a list of events {\"time\", \"op\", \"arg\"}", events);
            } else {
                for (size_t i = 0; i < events.size(); ++i) {
                    PathScope si(r_, i);
                    ParseEvent(events[i], st);
                }
            }
            // The sort is stable so that events at the same time keep their file order: times 0.5,
            // 0.2, 0.5 become 0.2, then the first 0.5, then the second.
            std::stable_sort(st.events.begin(), st.events.end(),
                             [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
        }
        layer.states.push_back(std::move(st));
    }

    void ParseEvent(const json& e, AnimatorStateDef& st) {
        if (!e.is_object()) return r_.Error("an event {\"time\": 0..1, \"op\": name, \"arg\": value}", e);
        CheckKeys(r_, e, {"time", "op", "arg"});
        AnimationEventDef ev;
        if (ReadRequired(r_, e, "time", ev.time) && !(ev.time >= 0.0f && ev.time <= 1.0f))
            FailAt(r_, "time", "an event time is normalised: 0..1");
        if (ReadRequired(r_, e, "op", ev.op) && ev.op.empty()) FailAt(r_, "op", "an operation name cannot be empty");
        if (e.contains("arg")) {
            PathScope sa(r_, "arg");
            const json& a = e["arg"];
            // The order of the branches decides the argument's type: 1 is stored as an int, 1.0 as
            // a float. A whole number too large for an int is a fault; without its own branch it
            // would fall through to the float case and could lose digits.
            if (a.is_boolean()) {
                ev.arg = a.get<bool>();
            } else if (int i = 0; a.is_number_integer() && JsonToInt(a, i)) {
                ev.arg = i;
            } else if (a.is_number_integer()) {
                r_.Error("a whole number within the range of an int", a);
            } else if (float f = 0; a.is_number()) {
                if (ReadFloat(f, a, r_)) ev.arg = f;
            } else if (a.is_string()) {
                ev.arg = a.get<std::string>();
            } else {
                r_.Error("a bool, number or string", a);
            }
        }
        st.events.push_back(std::move(ev));
    }

    // `ok` tracks only whether both ends were found. Other faults leave the transition in the
    // list, while one with an unresolved end must go, because ParseLayer uses `from` as an index.
    void ParseTransition(const json& t, AnimatorLayerDef& layer) {
        if (!t.is_object()) return r_.Error("a transition {\"from\", \"to\", \"conditions\", ...}", t);
        CheckKeys(r_, t, {"from", "to", "conditions", "duration", "exitTime", "canTransitionToSelf"});
        AnimatorTransitionDef tr;
        bool ok = true;
        std::string from, to;
        if (ReadRequired(r_, t, "from", from)) {
            // For "Any" nothing is assigned, since `tr.from` already starts as kAnyState.
            if (from != "Any") {
                tr.from = StateIndex(layer, from);
                // StateIndex reports a miss as -1, the same value as kAnyState. Clearing `ok` is
                // what stops a misspelt source from turning into an Any-state transition.
                if (tr.from < 0) {
                    FailAt(r_, "from", "no state named " + Quoted(from) + " in layer " + Quoted(layer.name));
                    ok = false;
                }
            }
        } else {
            ok = false;
        }
        if (ReadRequired(r_, t, "to", to)) {
            tr.to = StateIndex(layer, to);
            if (tr.to < 0) {
                FailAt(r_, "to", to == "Any" ? std::string("a transition cannot go to \"Any\"")
                                             : "no state named " + Quoted(to) + " in layer " + Quoted(layer.name));
                ok = false;
            }
        } else {
            ok = false;
        }
        if (ReadOptional(r_, t, "duration", tr.duration) && !(tr.duration >= 0.0f))
            FailAt(r_, "duration", "a cross-fade duration cannot be negative");
        if (t.contains("exitTime") && ReadOptional(r_, t, "exitTime", tr.exitTime)) {
            tr.hasExitTime = true;
            // The Any-state test has to precede the loop test, which would otherwise index states
            // with -1; `ok` guards against an unresolved source in the same way. An exit time of
            // 1.0 is accepted for a non-looping state and 1.5 is not, while a looping state may
            // have either.
            if (!(tr.exitTime >= 0.0f)) {
                FailAt(r_, "exitTime", "an exit time cannot be negative");
            } else if (ok && tr.from == kAnyState) {
                FailAt(r_, "exitTime", "an Any-state transition takes no exit time");
            } else if (ok && !layer.states[static_cast<size_t>(tr.from)].loop && tr.exitTime > 1.0f) {
                FailAt(r_, "exitTime", "the state " + Quoted(from) + " does not loop, so it never passes exit time " +
                                           json(tr.exitTime).dump());
            }
        }
        ReadOptional(r_, t, "canTransitionToSelf", tr.canTransitionToSelf);
        bool hasConditions = false;
        if (t.contains("conditions")) {
            PathScope sc(r_, "conditions");
            const json& cs = t["conditions"];
            if (!cs.is_array()) {
                r_.Error("a list of conditions {\"parameter\", \"mode\", \"threshold\"}", cs);
                hasConditions = true;  // reported already
            } else {
                // An empty list counts as no conditions, so it needs an exit time just as a
                // missing list does.
                hasConditions = !cs.empty();
                for (size_t i = 0; i < cs.size(); ++i) {
                    PathScope si(r_, i);
                    ParseCondition(cs[i], tr);
                }
            }
        }
        // Asks for the key and not for hasExitTime, so an exit time that failed to read is not
        // also reported as absent.
        if (!hasConditions && !t.contains("exitTime"))
            r_.Fail("a transition needs conditions or an exit time; without either it would fire at once, every frame");
        if (ok) layer.transitions.push_back(std::move(tr));
    }

    // Resolves the parameter name to its index, checks that mode and parameter type fit, then
    // reads the threshold. Without a valid mode it stops early, because whether a threshold
    // belongs there depends on the mode.
    void ParseCondition(const json& c, AnimatorTransitionDef& tr) {
        if (!c.is_object()) return r_.Error("a condition {\"parameter\", \"mode\", \"threshold\"}", c);
        CheckKeys(r_, c, {"parameter", "mode", "threshold"});
        TransitionCondition cond;
        std::string name, mode;
        if (ReadRequired(r_, c, "parameter", name)) {
            cond.parameter = c_->FindParameter(name);
            if (cond.parameter < 0) FailAt(r_, "parameter", "no parameter named " + Quoted(name));
        }
        bool modeOk = false;
        if (ReadRequired(r_, c, "mode", mode)) {
            static const std::pair<std::string_view, ConditionMode> kModes[] = {
                {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},   {"Greater", ConditionMode::Greater},
                {"Less", ConditionMode::Less},       {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual}};
            for (auto& [n, m] : kModes)
                if (n == mode) {
                    cond.mode = m;
                    modeOk = true;
                }
            if (!modeOk) FailAt(r_, "mode", "unknown mode " + Quoted(mode) + " (expected If, IfNot, Greater, Less, Equals or NotEqual)");
        }
        if (!modeOk) return;
        const bool numericMode = cond.mode != ConditionMode::If && cond.mode != ConditionMode::IfNot;
        // Skipped when the parameter's type was not read: it would pass for Float, and a correct
        // If condition would be blamed for the parameter's fault.
        if (cond.parameter >= 0 && typeKnown_[static_cast<size_t>(cond.parameter)]) {
            const AnimatorParameterType type = c_->parameters[static_cast<size_t>(cond.parameter)].type;
            const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            if (boolish && numericMode)
                FailAt(r_, "mode", Quoted(name) + " is a " + ToString(type) + " parameter; it takes If or IfNot");
            if (!boolish && !numericMode)
                FailAt(r_, "mode", Quoted(name) + " is a " + ToString(type) + " parameter; it takes Greater, Less, Equals or NotEqual");
            // An int parameter's threshold must also pass the int reader. `whole` is thrown away,
            // since the value kept is the float read further down; returning on a fault avoids
            // reporting the same value twice.
            if (!boolish && numericMode && type == AnimatorParameterType::Int && c.contains("threshold")) {
                int whole = 0;
                PathScope st(r_, "threshold");
                const size_t before = r_.errorCount();
                FieldTraits<int>::Read(whole, c["threshold"], r_);
                if (r_.errorCount() != before) return;
            }
        }
        if (numericMode) {
            if (!c.contains("threshold")) {
                r_.Fail("missing \"threshold\"");
            } else {
                ReadOptional(r_, c, "threshold", cond.threshold);
            }
        } else if (c.contains("threshold")) {
            FailAt(r_, "threshold", "If and IfNot take no threshold");
        }
        tr.conditions.push_back(cond);
    }

    AssetDatabase& assets_;
    AssetReader& r_;
    AnimatorController* c_ = nullptr;
    std::vector<bool> typeKnown_;  // per parameter: its type was read, so conditions can be checked against it
    // Keyed by the path exactly as the controller writes it; a null entry marks a file that could
    // not be used.
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

// Gives each distinct (path, property, component) one index for the whole controller, across
// layers. If Idle and Walk both animate localPosition.x of "Arm", Idle adds binding 0 and Walk
// finds it. Run it once per controller: a second run would append every state's curves again.
void BindCurves(AnimatorController& c) {
    for (auto& layer : c.layers)
        for (auto& st : layer.states) {
            if (!st.clip) continue;
            // Must stay a reference: the address of its curve is stored in the state. That pointer
            // holds as long as the clip's curve list is unchanged and the state keeps its share of
            // the clip.
            for (const ClipCurve& curve : st.clip->curves) {
                int index = -1;
                for (size_t i = 0; i < c.bindings.size(); ++i)
                    if (c.bindings[i].path == curve.path && c.bindings[i].property == curve.property &&
                        c.bindings[i].component == curve.component)
                        index = static_cast<int>(i);
                if (index < 0) {
                    index = static_cast<int>(c.bindings.size());
                    c.bindings.push_back({curve.path, curve.property, curve.component});
                }
                // In a root-motion state, localPosition.z with path "" is motion; localScale.x
                // with path "" is not, nor is localPosition.x of "Arm". Those stay ordinary value
                // curves.
                const bool motion = st.rootMotion && curve.path.empty() && IsRootMotionProperty(curve.property);
                st.curves.push_back({index, &curve.curve, motion});
            }
        }
}

}  // namespace

const char* ToString(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    // Reached only by a value outside the enum.
    return "?";
}

const char* ToString(AnimatedProperty property) {
    for (auto& p : kProperties)
        if (p.property == property) return p.name.data();
    // Component has no row in the table because one enum value stands for many names; the actual
    // name is in the curve's or binding's `component`.
    return property == AnimatedProperty::Component ? "a component's float" : "?";
}

// Returns the first match or -1. The index is what TransitionCondition stores, so reordering the
// parameters after parsing would break the conditions.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
    // A layer of -1 is answered with -1, so the result of FindLayer can be passed in without a
    // check.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimationClip> ReadAnimationClip(AssetDatabase& assets, const std::string& path, ContentErrors& errors) {
    // Only faults added from here on count against this clip; the caller's list may already hold
    // others.
    const size_t before = errors.size();
    const json* j = assets.LoadJson(path, errors);
    if (!j) return nullptr;
    AssetReader r(path, errors);
    auto clip = ParseClip(r, *j);
    if (!clip || errors.size() != before) return nullptr;
    // Set only for clips read from a file, which is how they differ from inline ones.
    clip->file = path;
    return clip;
}

std::shared_ptr<const AnimatorController> ReadAnimatorController(AssetDatabase& assets, const std::string& path,
                                                                 ContentErrors& errors) {
    const size_t before = errors.size();
    const json* j = assets.LoadJson(path, errors);
    if (!j) return nullptr;
    AssetReader r(path, errors);
    ControllerParser parser(assets, r);
    auto c = parser.Parse(*j);
    // Faults inside clip files count too, since ClipFile copies them into this same list. Leaving
    // here keeps BindCurves away from half-read states and conditions.
    if (errors.size() != before) return nullptr;
    BindCurves(*c);
    return c;
}

ContentErrors CheckAnimatorAsset(AssetDatabase& assets, const std::string& path) {
    ContentErrors errors;
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the path.
    if (path.rfind(kClipFolder, 0) == 0) {
        ReadAnimationClip(assets, path, errors);
    } else {
        ReadAnimatorController(assets, path, errors);
    }
    return errors;
}

ContentErrors CheckAnimatorAssets(AssetDatabase& assets, size_t* files) {
    ContentErrors out;
    const std::vector<std::string> paths = assets.JsonFilesIn("Animators", out);
    // The count is of files found, whether or not they turn out faulty; callers who do not need it
    // pass null.
    if (files) *files = paths.size();
    // A clip used by several controllers reports each fault once.
    std::set<std::string> seen;
    // Faults are compared by their full text, which is taken before the error is moved out. The
    // list returned by CheckAnimatorAsset lives until its inner loop ends, so moving from its
    // elements is sound.
    for (const std::string& p : paths)
        for (ContentError& e : CheckAnimatorAsset(assets, p))
            if (seen.insert(e.ToString()).second) out.push_back(std::move(e));
    return out;
}

}  // namespace engine
