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
// never claimed for writing.
TEST(SlotStates, WhatIsWrittenBeforeTheHandOverIsWhatIsShown) {
    constexpr int Pictures = 20000;
    SlotStates<3> slots;
    int payload[3] = {};
    std::atomic<int> posted{-1}; // the slot of the picture "posted", as a message would carry it
    std::atomic<int> onScreen{-1};
    std::thread writer([&] {
        for (int picture = 1; picture <= Pictures;) {
            if (posted.load(std::memory_order_acquire) != -1)
                continue; // one picture on its way at a time
            int slot = slots.Claim();
            ASSERT_NE(slot, -1) << "a slot is always free";
            ASSERT_NE(slot, onScreen.load());
            payload[slot] = picture;
            slots.Publish(slot, SlotState::Ready);
            posted.store(slot, std::memory_order_release);
            ++picture;
        }
    });
    int shown = -1;
    int last = 0;
    while (last < Pictures) {
        int slot = posted.load(std::memory_order_acquire);
        if (slot == -1)
            continue;
        ASSERT_EQ(slots.State(slot), SlotState::Ready);
        ASSERT_EQ(payload[slot], last + 1);
        last = payload[slot];
        slots.Publish(slot, SlotState::Shown);
        onScreen.store(slot);
        if (shown != -1)
            slots.Release(shown);
        shown = slot;
        posted.store(-1, std::memory_order_release);
    }
    writer.join();
    EXPECT_EQ(last, Pictures);
}
