// The recording's queue between a worker and the writer: every picture taken comes out whole
// and in order, a full queue refuses without waiting, and one too long for a slot is refused.
#include "camlink/picture_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(PictureQueue, AFullQueueDropsWithoutWaitingAndTooLongPicturesAreRefused) {
    PictureQueue queue;
    uint8_t byte = 7;
    EXPECT_EQ(queue.Front(), nullptr);
    for (uint32_t i = 0; i < PictureQueue::SLOTS; ++i)
        EXPECT_TRUE(queue.Offer(&byte, 1, i));
    EXPECT_FALSE(queue.Offer(&byte, 1, 99));
    std::vector<uint8_t> huge(lumo::MAX_IMAGE_DATA_LENGTH + 1, 1);
    queue.Pop();
    EXPECT_FALSE(queue.Offer(huge.data(), static_cast<int>(huge.size()), 100));
    EXPECT_FALSE(queue.Offer(&byte, 0, 100));
    EXPECT_EQ(queue.Dropped(), 3u);
    EXPECT_TRUE(queue.Offer(huge.data(), lumo::MAX_IMAGE_DATA_LENGTH, 101));
    ASSERT_NE(queue.Front(), nullptr);
    EXPECT_EQ(queue.Front()->ArrivedMs, 1u) << "the oldest first";
}

TEST(PictureQueue, PicturesCrossBetweenTwoThreadsWholeAndInOrder) {
    PictureQueue queue;
    constexpr int Pictures = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::vector<uint8_t> picture(3000);
        for (int i = 0; i < Pictures; ++i) {
            std::fill(picture.begin(), picture.end(), static_cast<uint8_t>(i));
            int length = 1000 + i % 2000;
            while (!queue.Offer(picture.data(), length, static_cast<uint64_t>(i)))
                std::this_thread::yield();
        }
        done = true;
    });
    int expected = 0;
    while (expected < Pictures) {
        const QueuedPicture* picture = queue.Front();
        if (!picture) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(picture->ArrivedMs, static_cast<uint64_t>(expected));
        ASSERT_EQ(picture->Length, 1000 + expected % 2000);
        for (int b = 0; b < picture->Length; b += 97)
            ASSERT_EQ(picture->Data[b], static_cast<uint8_t>(expected));
        queue.Pop();
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(queue.Front(), nullptr);
}

} // namespace
