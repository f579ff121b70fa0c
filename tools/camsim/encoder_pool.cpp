/*
 * Worker threads take jobs from a shared queue, render and encode them without holding the lock,
 * and put the results in a second list. One mutex guards both and the stop flag. A write to the
 * eventfd then tells the owner to call TakeFinished; with several workers, pictures can finish in
 * a different order than submitted.
 */
#include "encoder_pool.h"

#include <unistd.h>

#include <chrono>

#include "jpeg_encoder.h"

namespace camsim {

EncoderPool::EncoderPool(const Renderer& renderer, int quality, int threads, int wakeFd)
    : renderer_(renderer), quality_(quality), wakeFd_(wakeFd) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Work(); });
}

// Jobs still queued are dropped, while a picture in progress is completed. It still writes to
// wakeFd, which must stay open until the joins are done.
EncoderPool::~EncoderPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void EncoderPool::Submit(const EncodeJob& job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    wake_.notify_one();
}

void EncoderPool::TakeFinished(std::vector<Encoded>* out) {
    std::lock_guard lock(mutex_);
    for (Encoded& e : finished_)
        out->push_back(std::move(e));
    finished_.clear();
}

void EncoderPool::Work() {
    using namespace std::chrono;
    // The encoder and pixel buffer belong to this thread and are reused from job to job.
    JpegEncoder encoder(renderer_.Width(), renderer_.Height(), quality_);
    std::vector<uint8_t> rgb(static_cast<size_t>(renderer_.Width()) * renderer_.Height() * 3);
    size_t lastSize = 0;
    for (;;) {
        EncodeJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_)
                return;
            job = jobs_.front();
            jobs_.pop_front();
        }
        auto picture = std::make_shared<Picture>();
        picture->frame = job.frame;
        picture->madeUs =
            duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
        int64_t epochMs =
            duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        renderer_.Render(rgb.data(), *job.name, job.frame, job.phase, epochMs);
        // Leaves a quarter of headroom over the last picture: after 40000 bytes, room for 50000
        // plus the header.
        picture->bytes.reserve(kHeaderSize + lastSize + lastSize / 4);
        // The header is filled in last, because it holds the JPEG size.
        picture->bytes.resize(kHeaderSize);
        encoder.Encode(rgb.data(), &picture->bytes);
        lastSize = picture->JpegSize();
        WriteHeader(picture->bytes.data(), kCodeImageOk, picture->JpegSize(), picture->frame);
        {
            std::lock_guard lock(mutex_);
            finished_.push_back({job.camera, std::move(picture)});
        }
        uint64_t one = 1;
        // The eventfd only fails when its counter would overflow, which a reader prevents.
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    }
}

} // namespace camsim
