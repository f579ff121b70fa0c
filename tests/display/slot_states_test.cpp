#include "display/slot_states.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using lumo::SlotState;
using lumo::SlotStates;

TEST(SlotStates, EachFreeSlotIsClaimedOnceUntilReleased) {
    SlotStates<3> slots;
    int claimed[3] = {slots.Claim(), slots.Claim(), slots.Claim()};
    EXPECT_EQ(claimed[0], 0);
    EXPECT_EQ(claimed[1], 1);
    EXPECT_EQ(claimed[2], 2);
    EXPECT_EQ(slots.Claim(), -1);
    // Ready, Dropped and Shown are nobody's to claim either.
    slots.Publish(0, SlotState::Ready);
    slots.Publish(1, SlotState::Dropped);
    slots.Publish(2, SlotState::Shown);
    EXPECT_EQ(slots.Claim(), -1);
    slots.Release(1);
    EXPECT_EQ(slots.State(1), SlotState::Free);
    EXPECT_EQ(slots.Claim(), 1);
    EXPECT_EQ(slots.State(1), SlotState::Writing);
}

// A writer and a shower hand three slots round as a camera's worker and its window do: what the
// writer put into a slot before publishing it is what the shower finds, and a slot on screen is
// never claimed for writing. Each side sleeps until the other has handed over, as a worker and a
// window do: two threads spinning against each other on a loaded machine take turns only when the
// scheduler happens to let them.
TEST(SlotStates, WhatIsWrittenBeforeTheHandOverIsWhatIsShown) {
    constexpr int Pictures = 5000;
    constexpr int Nothing = -1; // no picture on its way
    constexpr int Stop = -2;    // one side found a fault: the other stops too
    SlotStates<3> slots;
    int payload[3] = {};
    // The slot of the picture "posted", as a message would carry it.
    std::mutex handOver;
    std::condition_variable changed;
    int posted = Nothing;
    std::atomic<int> onScreen{-1};
    bool claimFailed = false;
    auto post = [&](int value) {
        {
            std::lock_guard<std::mutex> lock(handOver);
            posted = value;
        }
        changed.notify_all();
    };
    std::thread writer([&] {
        for (int picture = 1; picture <= Pictures; ++picture) {
            {
                // One picture on its way at a time.
                std::unique_lock<std::mutex> lock(handOver);
                changed.wait(lock, [&] { return posted != Nothing ? posted == Stop : true; });
                if (posted == Stop)
                    return;
            }
            int slot = slots.Claim();
            if (slot == -1 || slot == onScreen.load()) {
                claimFailed = true;
                post(Stop);
                return;
            }
            payload[slot] = picture;
            slots.Publish(slot, SlotState::Ready);
            post(slot);
        }
    });
    int shown = -1;
    int last = 0;
    bool faultSeen = false;
    while (last < Pictures) {
        int slot = Nothing;
        {
            std::unique_lock<std::mutex> lock(handOver);
            changed.wait(lock, [&] { return posted != Nothing; });
            slot = posted;
        }
        if (slot == Stop)
            break;
        if (slots.State(slot) != SlotState::Ready || payload[slot] != last + 1) {
            ADD_FAILURE() << "slot " << slot << " holds picture " << payload[slot] << " after "
                          << last;
            faultSeen = true;
            post(Stop);
            break;
        }
        last = payload[slot];
        slots.Publish(slot, SlotState::Shown);
        onScreen.store(slot);
        if (shown != -1)
            slots.Release(shown);
        shown = slot;
        post(Nothing);
    }
    writer.join();
    EXPECT_FALSE(claimFailed) << "a slot is always free, and never the one on screen";
    if (!faultSeen) {
        EXPECT_EQ(last, Pictures);
    }
}
