#pragma once
// Signal<Args...>: one notification that listeners connect to. Emitting is re-entrant: a
// listener may disconnect itself or any other listener, connect new ones (they are first called
// by the next emit), emit again, or destroy the object that owns the signal; the emit then stops
// calling listeners and returns without touching freed memory. Main-thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

struct SlotBase {
    bool connected = true;
};

struct SignalCore {
    bool alive = true;  // false once the owning signal is destroyed
    std::vector<std::shared_ptr<SlotBase>> slots;
    int emitting = 0;    // nesting depth of emits in progress
    bool dirty = false;  // a slot was disconnected during an emit: compact afterwards

    // Dropped listeners are destroyed only after `slots` is whole again: a listener's captures
    // may disconnect other listeners of this signal as they die.
    void compact() {
        std::vector<std::shared_ptr<SlotBase>> gone;
        std::vector<std::shared_ptr<SlotBase>> kept;
        kept.reserve(slots.size());
        for (std::shared_ptr<SlotBase>& s : slots)
            (s->connected ? kept : gone).push_back(std::move(s));
        slots = std::move(kept);
        dirty = false;
    }
};

}  // namespace detail

// A handle to one connection. Copyable; disconnecting twice, or after the signal died, is fine.
class Connection {
public:
    Connection() = default;
    void disconnect();
    bool connected() const;

private:
    template <typename...>
    friend class Signal;
    Connection(std::weak_ptr<detail::SignalCore> core, std::weak_ptr<detail::SlotBase> slot)
        : _core(std::move(core)), _slot(std::move(slot)) {}
    std::weak_ptr<detail::SignalCore> _core;
    std::weak_ptr<detail::SlotBase> _slot;
};

// Disconnects when it goes out of scope: for listeners that may die before the signal.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : _c(std::move(c)) {}  // NOLINT: implicit by design
    ScopedConnection(ScopedConnection&& o) noexcept : _c(std::exchange(o._c, Connection())) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            _c.disconnect();
            _c = std::exchange(o._c, Connection());
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { _c.disconnect(); }
    void disconnect() { _c.disconnect(); }
    bool connected() const { return _c.connected(); }

private:
    Connection _c;
};

// Holds many scoped connections; all end together with it.
class ConnectionGroup {
public:
    void add(Connection c) { _list.emplace_back(std::move(c)); }
    void clear() { _list.clear(); }

private:
    std::vector<ScopedConnection> _list;
};

template <typename... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() : _core(std::make_shared<detail::SignalCore>()) {}
    ~Signal() { _core->alive = false; }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Connection connect(Listener listener) {  // the listener is called on every later emit
        auto slot = std::make_shared<Slot>();
        slot->listener = std::move(listener);
        _core->slots.push_back(slot);
        return Connection(_core, slot);
    }

    void emit(Args... args) {  // calls every listener connected before the emit began
        std::shared_ptr<detail::SignalCore> core = _core;  // survives the signal's destruction
        const size_t count = core->slots.size();
        core->emitting++;
        for (size_t i = 0; i < count && core->alive; i++) {
            std::shared_ptr<detail::SlotBase> base = core->slots[i];
            if (!base->connected) continue;
            // Keep the listener alive while it runs, even if it disconnects itself.
            static_cast<Slot&>(*base).listener(args...);
        }
        core->emitting--;
        if (core->emitting == 0 && core->dirty) core->compact();
    }

    void disconnect_all() {
        for (auto& s : _core->slots) s->connected = false;
        if (_core->emitting == 0) {
            std::vector<std::shared_ptr<detail::SlotBase>> gone;
            gone.swap(_core->slots);  // destroyed after the signal is consistent again
        } else {
            _core->dirty = true;
        }
    }

    size_t listener_count() const {
        size_t n = 0;
        for (auto& s : _core->slots) n += s->connected ? 1 : 0;
        return n;
    }

private:
    struct Slot : detail::SlotBase {
        Listener listener;
    };
    std::shared_ptr<detail::SignalCore> _core;
};

inline void Connection::disconnect() {
    std::shared_ptr<detail::SlotBase> slot = _slot.lock();
    if (!slot || !slot->connected) return;
    slot->connected = false;
    if (std::shared_ptr<detail::SignalCore> core = _core.lock()) {
        if (core->emitting > 0) {
            core->dirty = true;
        } else {
            core->compact();
        }
    }
    _slot.reset();
}

inline bool Connection::connected() const {
    std::shared_ptr<detail::SlotBase> slot = _slot.lock();
    std::shared_ptr<detail::SignalCore> core = _core.lock();
    return slot && core && core->alive && slot->connected;
}

}  // namespace engine
