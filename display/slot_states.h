// Which thread may touch which of a few slots, handed between a camera's worker and the GUI
// thread without a lock. One word a slot: a thread claims a free slot for itself, and the state
// it publishes when done passes the slot, with everything written into it, to whoever looks
// for that state. No OS types here, so the hand-over is tested natively as well.
#pragma once

#include <atomic>

namespace lumo {

enum class SlotState : int {
    Free,    // nobody's: the next claim takes it
    Writing, // the claimer's alone
    Ready,   // written whole by the worker; its post is on the way to the GUI thread
    Dropped, // the worker's write failed; the reason rides with its post
    Shown,   // the GUI thread's, on screen
};

template <int N> class SlotStates {
public:
    static constexpr int COUNT = N;

    // A free slot, now Writing for the caller; -1 when none is free.
    int Claim() {
        for (int i = 0; i < N; ++i)
            if (Claim(i))
                return i;
        return -1;
    }
    // The same for one slot: false when it is not free.
    bool Claim(int slot) {
        SlotState expected = SlotState::Free;
        return States[slot].compare_exchange_strong(
            expected, SlotState::Writing, std::memory_order_acquire, std::memory_order_relaxed);
    }
    // By the slot's present holder: what it wrote goes with the slot to the next.
    void Publish(int slot, SlotState state) {
        States[slot].store(state, std::memory_order_release);
    }
    SlotState State(int slot) const { return States[slot].load(std::memory_order_acquire); }
    void Release(int slot) { Publish(slot, SlotState::Free); }

private:
    std::atomic<SlotState> States[N] = {};
};

} // namespace lumo
