#pragma once
// One kind of the runtime's listeners (enterFrame, keys, sensors, system events, the wheel): each
// with the handle it was added under and, when given, an owner held weakly, whose end silences it.
// A dispatch runs over a snapshot of the list, so that listeners added or removed by a listener take
// effect from the next event on.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Handle for removing a listener.
using ListenerId = int;

// Whether a weak pointer was made from an owner at all (an empty one was not), even once it expired.
inline bool hasOwner(const std::weak_ptr<void>& w) {
    std::weak_ptr<void> none;
    return w.owner_before(none) || none.owner_before(w);
}

template <class Fn>
class ListenerList {
   public:
    void add(ListenerId id, Fn fn, std::weak_ptr<void> owner) {
        bool owned = hasOwner(owner);
        entries_.push_back({id, std::move(fn), std::move(owner), owned});
    }
    void remove(ListenerId id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    // Calls call(fn) for each live listener, the last added first when lastFirst; stops at the first
    // that returns true and returns whether one did. The owner is held during its listener's call.
    template <class Call>
    bool run(bool lastFirst, Call call) {
        std::erase_if(entries_, [](const Entry& e) { return !e.alive(); });
        auto snapshot = entries_;
        if (lastFirst) std::reverse(snapshot.begin(), snapshot.end());
        for (auto& e : snapshot) {
            if (!e.alive()) continue;
            auto keep = e.owner.lock();
            if (call(e.fn)) return true;
        }
        return false;
    }
    // Calls every live listener with the same arguments (none can claim the event).
    template <class... Args>
    void notify(const Args&... args) {
        run(false, [&](Fn& fn) {
            fn(args...);
            return false;
        });
    }
    bool anyAlive() const {
        return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive(); });
    }
    // Whether a live listener is there that skip(id) does not leave out.
    template <class Skip>
    bool anyAliveBut(Skip skip) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.alive() && !skip(e.id); });
    }
    // Drops the listeners whose owner `gone(owner)` says is going away.
    template <class Gone>
    void dropOwned(Gone gone) {
        std::erase_if(entries_, [&](const Entry& e) { return e.owned && gone(e.owner); });
    }
    void clear() { entries_.clear(); }

   private:
    struct Entry {
        ListenerId id;
        Fn fn;
        std::weak_ptr<void> owner;
        bool owned;
        bool alive() const { return !owned || !owner.expired(); }
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
