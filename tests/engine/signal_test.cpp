/*
 * Checks what an emit does when a listener changes the signal under it: by disconnecting itself or
 * others, connecting more, emitting again or destroying the signal. Listeners record their calls
 * in vectors or counters captured by reference, and the expected results rest on listeners running
 * in the order they were connected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/signal.h"

using engine::Connection;
using engine::ScopedConnection;
using engine::Signal;

TEST(Signal, ListenerDisconnectingItselfStillLetsTheOthersRun) {
    Signal<int> s;
    std::vector<std::string> calls;
    Connection self;
    // The listener captures this handle by reference, so it must be declared before the connect;
    // it is filled by the time emit runs.
    self = s.connect([&](int) {
        calls.push_back("a");
        self.disconnect();
    });
    s.connect([&](int) { calls.push_back("b"); });
    s.emit(1);
    s.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_FALSE(self.connected());
    EXPECT_EQ(s.listener_count(), 1u);
}

TEST(Signal, DisconnectingALaterListenerDuringEmitSkipsIt) {
    Signal<> s;
    std::vector<std::string> calls;
    Connection later;
    s.connect([&] {
        calls.push_back("a");
        later.disconnect();
    });
    later = s.connect([&] { calls.push_back("b"); });
    s.emit();
    s.emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
}

TEST(Signal, ListenerConnectedDuringEmitWaitsForTheNextEmit) {
    Signal<> s;
    int late_calls = 0;
    bool added = false;
    s.connect([&] {
        // Without this guard the second emit would connect another 64 listeners.
        if (added) return;
        added = true;
        // Enough connections to make the list grow while it is being walked.
        for (int i = 0; i < 64; i++) s.connect([&] { late_calls++; });
    });
    s.emit();
    EXPECT_EQ(late_calls, 0);
    s.emit();
    EXPECT_EQ(late_calls, 64);
}

TEST(Signal, RecursiveEmitCallsEveryListenerAtEachDepth) {
    Signal<int> s;
    std::vector<int> seen;
    Connection first = s.connect([&](int depth) {
        seen.push_back(depth);
        if (depth < 2) s.emit(depth + 1);
    });
    Connection second = s.connect([&](int depth) {
        seen.push_back(100 + depth);
        if (depth == 1) first.disconnect();  // from inside a nested emit
    });
    s.emit(0);
    // Each nested emit finishes before the outer one goes on: 0, 1, 2 going down, then 102, 101,
    // 100 coming back. The disconnect at depth 1 comes after the first listener has run at every
    // depth, so it shows only in the next emit.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 102, 101, 100}));
    seen.clear();
    s.emit(5);
    EXPECT_EQ(seen, (std::vector<int>{105}));
}

TEST(Signal, OwnerDestroyedDuringEmitStopsTheEmitSafely) {
    struct Owner {
        Signal<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    std::string captured = "kept alive while running";
    std::string seen;
    // Captured by value, so the string lives in the listener itself, which must outlast the signal
    // that held it until the call returns.
    Connection c = owner->changed.connect([&, captured] {
        owner.reset();    // the signal dies inside its own emit
        seen = captured;  // the running listener's captures are still whole
    });
    owner->changed.connect([&] { after++; });
    owner->changed.emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(seen, captured);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(c.connected());
    c.disconnect();  // after the signal died: nothing happens
}

TEST(Signal, ListenerWhoseCapturesDisconnectOthersWhenDestroyed) {
    Signal<> s;
    int b_calls = 0;
    auto b = std::make_shared<ScopedConnection>(s.connect([&] { b_calls++; }));
    // a's listener alone owns b's connection: when a is tidied away after the emit, b goes too,
    // while the signal's list is being tidied.
    Connection a;
    // The listener of b was connected first, so it still runs once in this emit before a drops
    // out.
    a = s.connect([b, &a] { a.disconnect(); });
    b.reset();
    s.emit();
    EXPECT_EQ(b_calls, 1);
    EXPECT_EQ(s.listener_count(), 0u);
    s.emit();
    EXPECT_EQ(b_calls, 1);

    auto d = std::make_shared<ScopedConnection>(s.connect([&] { b_calls++; }));
    // Here disconnect_all destroys the last owner of d, which disconnects another listener in the
    // middle of the clearing.
    s.connect([d] {});
    d.reset();
    s.disconnect_all();
    EXPECT_EQ(s.listener_count(), 0u);
}

TEST(Signal, DisconnectAllDuringEmitAndScopedConnections) {
    Signal<> s;
    int calls = 0;
    s.connect([&] {
        calls++;
        s.disconnect_all();
    });
    s.connect([&] { calls++; });
    s.emit();
    s.emit();
    EXPECT_EQ(calls, 1);
    {
        // Counts one call, then disconnects at the closing brace, so the emit after the block
        // leaves calls at 2.
        ScopedConnection scoped = s.connect([&] { calls++; });
        s.emit();
    }
    s.emit();
    EXPECT_EQ(calls, 2);
}
