#include "display/slot_states.h"

#include <gtest/gtest.h>

#include <atomic>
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
    std::atomic<int> posted{
        Nothing}; // the slot of the picture "posted", as a message would carry it
    std::atomic<int> onScreen{-1};
    std::atomic<bool> claimFailed{false};
    std::thread writer([&] {
        for (int picture = 1; picture <= Pictures; ++picture) {
            // One picture on its way at a time.
            for (int now = posted.load(std::memory_order_acquire); now != Nothing;
                 now = posted.load(std::memory_order_acquire)) {
                if (now == Stop)
                    return;
                posted.wait(now, std::memory_order_acquire);
            }
            int slot = slots.Claim();
            if (slot == -1 || slot == onScreen.load()) {
                claimFailed = true;
                posted.store(Stop, std::memory_order_release);
                posted.notify_one();
                return;
            }
            payload[slot] = picture;
            slots.Publish(slot, SlotState::Ready);
            posted.store(slot, std::memory_order_release);
            posted.notify_one();
        }
    });
    int shown = -1;
    int last = 0;
    bool faultSeen = false;
    while (last < Pictures) {
        int slot = posted.load(std::memory_order_acquire);
        if (slot == Nothing) {
            posted.wait(Nothing, std::memory_order_acquire);
            continue;
        }
        if (slot == Stop)
            break;
        if (slots.State(slot) != SlotState::Ready || payload[slot] != last + 1) {
            ADD_FAILURE() << "slot " << slot << " holds picture " << payload[slot] << " after "
                          << last;
            faultSeen = true;
            posted.store(Stop, std::memory_order_release);
            posted.notify_one();
            break;
        }
        last = payload[slot];
        slots.Publish(slot, SlotState::Shown);
        onScreen.store(slot);
        if (shown != -1)
            slots.Release(shown);
        shown = slot;
        posted.store(Nothing, std::memory_order_release);
        posted.notify_one();
    }
    writer.join();
    EXPECT_FALSE(claimFailed) << "a slot is always free, and never the one on screen";
    if (!faultSeen) {
        EXPECT_EQ(last, Pictures);
    }
}
