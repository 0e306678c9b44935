/*
 * Exercises an event's subscriber list: call order, removal, changes made during a raise,
 * destroyed owners and listeners that throw. Three Listener components on objects a, b and c write
 * to the shared journal when called, and RaiseAndTake returns what a single raise produced.
 * Comparing whole entry lists checks both who was called and in which order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::Journal;
using zorvan::test::Note;
using Entries = std::vector<std::string>;

namespace {

class Listener : public Behaviour {
public:
    // Set by the fixture; Leave, RemoveVictim and AddVictim use it to change the event from inside
    // its own raise.
    Event<int>* ev = nullptr;
    // The listener whose OnValue gets added or removed. It stays null unless a test sets it, and
    // that must happen before RemoveVictim or AddVictim is subscribed and raised.
    Listener* victim = nullptr;

    void OnValue(int v) { Note(name() + ".OnValue " + std::to_string(v)); }
    void OnOther(int v) { Note(name() + ".OnOther " + std::to_string(v)); }
    void Leave(int v) {
        Note(name() + ".Leave " + std::to_string(v));
        ev->Unsubscribe(this, &Listener::Leave);
    }
    void RemoveVictim(int v) {
        Note(name() + ".RemoveVictim " + std::to_string(v));
        ev->Unsubscribe(victim, &Listener::OnValue);
    }
    void AddVictim(int v) {
        Note(name() + ".AddVictim " + std::to_string(v));
        ev->Subscribe(victim, &Listener::OnValue);
    }
    void Throw(int) { throw std::runtime_error("listener failed"); }
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        for (const char* n : {"a", "b", "c"}) {
            Listener* l = w.Create(n)->AddComponent<Listener>();
            l->ev = &ev;
            ls.push_back(l);
        }
        a = ls[0];
        b = ls[1];
        c = ls[2];
    }
    // Clears first, so the result holds the entries of this raise and nothing from earlier ones.
    Entries RaiseAndTake(int v) {
        Journal().clear();
        ev.Raise(v);
        return Journal();
    }
    zorvan::test::TestWorld w;
    Event<int> ev;
    std::vector<Listener*> ls;
    Listener *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(EventTest, RaisesInSubscriptionOrder) {
    ev.Subscribe(c, &Listener::OnValue);
    ev.Subscribe(a, &Listener::OnValue);
    // A null owner is allowed: the function belongs to no object and takes its turn in order like
    // the others.
    ev.Subscribe(nullptr, [](int v) { Note("code " + std::to_string(v)); });
    ev.Subscribe(b, &Listener::OnValue);
    EXPECT_EQ(RaiseAndTake(7), (Entries{"c.OnValue 7", "a.OnValue 7", "code 7", "b.OnValue 7"}));
    EXPECT_EQ(ev.subscriberCount(), 4u);
}

TEST_F(EventTest, UnsubscribeMatchesObjectAndOperation) {
    ev.Subscribe(a, &Listener::OnValue);
    ev.Subscribe(b, &Listener::OnValue);
    ev.Subscribe(a, &Listener::OnOther);

    ev.Unsubscribe(a, &Listener::OnValue);
    EXPECT_EQ(RaiseAndTake(1), (Entries{"b.OnValue 1", "a.OnOther 1"})) << "same method on another object stays";
    ev.Unsubscribe(c, &Listener::OnValue);  // never subscribed
    ev.Unsubscribe(a, &Listener::OnValue);  // already gone
    EXPECT_EQ(RaiseAndTake(2), (Entries{"b.OnValue 2", "a.OnOther 2"}));
    ev.Unsubscribe(a, &Listener::OnOther);
    EXPECT_EQ(RaiseAndTake(3), (Entries{"b.OnValue 3"}));
}

// Duplicates are kept as separate entries, and Unsubscribe takes out one matching entry per call.
TEST_F(EventTest, SubscribingTwiceNeedsTwoUnsubscribes) {
    ev.Subscribe(a, &Listener::OnValue);
    ev.Subscribe(a, &Listener::OnValue);
    EXPECT_EQ(RaiseAndTake(1).size(), 2u);
    ev.Unsubscribe(a, &Listener::OnValue);
    EXPECT_EQ(RaiseAndTake(2), (Entries{"a.OnValue 2"}));
}

// The first raise still calls c.OnValue, although a.RemoveVictim has just removed it, and does not
// yet call the new b.OnValue. The second raise shows the result: Leave and c.OnValue are gone and
// b.OnValue runs once. AddVictim adds another b.OnValue during that raise, which again has to wait
// for the next one.
TEST_F(EventTest, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    a->victim = c;
    b->victim = b;
    ev.Subscribe(a, &Listener::Leave);
    ev.Subscribe(a, &Listener::RemoveVictim);  // removes c.OnValue, which comes later
    ev.Subscribe(b, &Listener::AddVictim);     // adds b.OnValue
    ev.Subscribe(c, &Listener::OnValue);
    EXPECT_EQ(RaiseAndTake(1), (Entries{"a.Leave 1", "a.RemoveVictim 1", "b.AddVictim 1", "c.OnValue 1"}))
        << "the raise runs the subscribers it started with";
    EXPECT_EQ(RaiseAndTake(2), (Entries{"a.RemoveVictim 2", "b.AddVictim 2", "b.OnValue 2"}));
}

// A subscription ends with the object or component that owns it, without an Unsubscribe.
// Destroying component b costs one entry, 4 to 3. Destroying the whole object c costs two, the
// function owned by the object and the method owned by its component, which leaves 1.
TEST_F(EventTest, DestroyedSubscribersAreDroppedNotCalled) {
    ev.Subscribe(a, &Listener::OnValue);
    ev.Subscribe(b, &Listener::OnValue);
    ev.Subscribe(c->gameObject(), [](int v) { Note("c's listener " + std::to_string(v)); });
    ev.Subscribe(c, &Listener::OnValue);

    Object::Destroy(b);
    EXPECT_EQ(RaiseAndTake(1).size(), 4u) << "destruction is deferred to the end of the frame";
    w.Frames(1);
    EXPECT_EQ(RaiseAndTake(2), (Entries{"a.OnValue 2", "c's listener 2", "c.OnValue 2"}));
    EXPECT_EQ(ev.subscriberCount(), 3u);

    Object::DestroyImmediate(c->gameObject());
    EXPECT_EQ(RaiseAndTake(3), (Entries{"a.OnValue 3"}));
    EXPECT_EQ(ev.subscriberCount(), 1u);
}

TEST_F(EventTest, RaiseWithNoSubscribersDoesNothing) {
    EXPECT_TRUE(RaiseAndTake(1).empty());
    ev.Subscribe(a, &Listener::OnValue);
    ev.Unsubscribe(a, &Listener::OnValue);
    EXPECT_TRUE(RaiseAndTake(2).empty());
    EXPECT_TRUE(ev.empty());
}

// The exception must not escape Raise or stop the loop. It becomes a log entry that carries the
// exception's text and the name of the object whose listener failed, so the culprit can be found.
TEST_F(EventTest, AFailingSubscriberIsLoggedAndTheRestStillRun) {
    ev.Subscribe(a, &Listener::OnValue);
    ev.Subscribe(b, &Listener::Throw);
    ev.Subscribe(c, &Listener::OnValue);
    EXPECT_EQ(RaiseAndTake(4), (Entries{"a.OnValue 4", "c.OnValue 4"}));
    ASSERT_EQ(w.log.entries.size(), 1u);
    EXPECT_NE(w.log.entries[0].message.find("listener failed"), std::string::npos);
    EXPECT_NE(w.log.entries[0].message.find("\"b\""), std::string::npos) << w.log.entries[0].message;
}

TEST_F(EventTest, RemoveOwnerDropsEveryListenerOfThatObject) {
    ev.Subscribe(a, &Listener::OnValue);
    ev.Subscribe(a, &Listener::OnOther);
    // No method pointer identifies this function, so it can't be matched the way OnValue is;
    // removal by owner still reaches it.
    ev.Subscribe(a, [](int) { Note("a's code"); });
    ev.Subscribe(b, &Listener::OnValue);
    ev.RemoveOwner(a);
    EXPECT_EQ(RaiseAndTake(5), (Entries{"b.OnValue 5"}));
}

}  // namespace
