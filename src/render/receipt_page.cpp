#include "render/receipt_page.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "render/logo_ops.h"
#include "render/page_body.h"
#include "render/page_header.h"

namespace {

QImage fitted(const QImage &logo, int max_width, int max_height)
{
    return logo.isNull() ? QImage() : fit_logo(logo, max_width, max_height);
}

// One thread kept for the whole run, that takes the largest fit of each new logo while the
// calling thread does the two others: a thread made anew for each logo costs the first page
// more than a fit does, and the memory that the kept thread's fits leave behind serves the next
// logo's (logo_ops.cpp keeps it per thread). When no thread can be made, the calling thread
// does all three.
class FitWorker {
public:
    FitWorker()
    {
        try {
            thread_ = std::thread([this] { serve(); });
        } catch (const std::system_error &) {
        }
    }
    ~FitWorker()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    FitWorker(const FitWorker &) = delete;
    FitWorker &operator=(const FitWorker &) = delete;

    // The task's result, worked out on the kept thread (or here, without one).
    std::future<QImage> run(std::function<QImage()> task)
    {
        std::packaged_task<QImage()> packaged(std::move(task));
        std::future<QImage> result = packaged.get_future();
        if (!thread_.joinable()) {
            packaged();
            return result;
        }
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(packaged));
        }
        wake_.notify_one();
        return result;
    }

private:
    void serve()
    {
        for (;;) {
            std::packaged_task<QImage()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<QImage()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

FitWorker &fit_worker()
{
    static FitWorker worker;
    return worker;
}

// The three fits read the same cropped logo and write nothing shared. The watermark, the
// largest, runs on the kept thread beside the two others, which take about as long together:
// a new logo's first page waits for the slower half, on two cores as on many.
PageLogos fitted_logos(const QImage &logo)
{
    if (logo.isNull())
        return {};
    std::future<QImage> watermark
        = fit_worker().run([&logo] { return fitted(logo, 350, 250); });
    // The kept thread reads `logo` until its fit is done, even when a fit here throws.
    struct Wait {
        std::future<QImage> &result;
        ~Wait()
        {
            if (result.valid())
                result.wait();
        }
    } wait { watermark };
    QImage top = fitted(logo, 210, 130);
    QImage bottom = fitted(logo, 135, 95);
    return { std::move(top), watermark.get(), std::move(bottom) };
}

} // namespace

QImage load_page_logo(const QByteArray &logo_bytes)
{
    // The picture as its reader gives it: the crop converts only the part it keeps.
    const std::optional<QImage> decoded = decode_logo_picture(logo_bytes);
    if (!decoded || decoded->isNull())
        return {};
    return crop_transparent_edges(*decoded);
}

PageLogos prepare_page_logos(const QByteArray &logo_bytes)
{
    return fitted_logos(load_page_logo(logo_bytes));
}

const PageLogos &PageLogoCache::logos_for_bytes(const QByteArray &logo_bytes)
{
    // Equal bytes decode to equal pictures: reusing them gives the very same page.
    if (valid_ && !logo_bytes.isEmpty() && logo_bytes == bytes_)
        return logos_;
    logos_ = logo_bytes.isEmpty() ? PageLogos {} : prepare_page_logos(logo_bytes);
    bytes_ = logo_bytes;
    valid_ = !logo_bytes.isEmpty();
    return logos_;
}

Canvas draw_receipt_page(
    const ReceiptPageData &data, const PageLogos &logos, std::vector<DrawnText> *texts)
{
    const TemplateStyle &style = data.style;
    Canvas page(kPageWidth, kPageHeight, style.paper);
    std::vector<DrawnText> drawn;
    if (texts)
        page.record_texts(&drawn);
    page.fill_rect(0, 0, kPageWidth, 28, style.top_bar);
    const int section_y = draw_page_header(page, data, logos.top);
    draw_page_body(page, data, logos, section_y + 145);
    page.fill_rect(0, kPageHeight - 24, kPageWidth, kPageHeight, style.bottom_bar);
    page.record_texts(nullptr);
    if (texts)
        *texts = reading_order(std::move(drawn));
    return page;
}
