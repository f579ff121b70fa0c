// Threads that render and encode pictures off the event loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "renderer.h"

namespace camsim {

struct EncodeJob {
    int camera;
    uint64_t frame;
    int phase;
    const std::string* name; // outlives the pool
};

struct Encoded {
    int camera;
    std::shared_ptr<const Picture> picture;
};

class EncoderPool {
public:
    // Each finished picture adds 1 to the eventfd wakeFd.
    EncoderPool(const Renderer& renderer, int quality, int threads, int wakeFd);
    ~EncoderPool();
    EncoderPool(const EncoderPool&) = delete;
    EncoderPool& operator=(const EncoderPool&) = delete;

    void Submit(const EncodeJob& job);
    // Moves the pictures finished so far to the end of *out.
    void TakeFinished(std::vector<Encoded>* out);

private:
    void Work();

    const Renderer& renderer_;
    const int quality_;
    const int wakeFd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<EncodeJob> jobs_;
    std::vector<Encoded> finished_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

} // namespace camsim
