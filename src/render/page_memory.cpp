#include "render/page_memory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#include "render/receipt_page.h"

namespace {

constexpr qsizetype kKeptBytes = qsizetype(kPageWidth) * kPageHeight * 4;

struct KeptMemory {
    std::mutex mutex;
    std::uint8_t *block = nullptr; // made on first use, and never freed
    bool lent = false;
};

// Never destroyed: a picture still alive while the program ends gives its memory back to it.
KeptMemory &kept_memory()
{
    static KeptMemory *const kept = new KeptMemory;
    return *kept;
}

void give_back(void *)
{
    KeptMemory &kept = kept_memory();
    const std::lock_guard lock(kept.mutex);
    kept.lent = false;
}

// The kept memory, now lent to the caller; null when it is lent already or cannot be made.
std::uint8_t *borrow()
{
    KeptMemory &kept = kept_memory();
    const std::lock_guard lock(kept.mutex);
    if (kept.lent)
        return nullptr;
    if (!kept.block)
        kept.block = new (std::nothrow) std::uint8_t[std::size_t(kKeptBytes)];
    kept.lent = kept.block != nullptr;
    return kept.block;
}

} // namespace

QImage page_memory_image(int width, int height)
{
    if (width > 0 && height > 0 && qsizetype(width) * height <= kKeptBytes / 4) {
        if (std::uint8_t *pixels = borrow()) {
            QImage image(pixels, width, height, qsizetype(width) * 4, QImage::Format_RGBA8888,
                give_back, nullptr);
            if (!image.isNull())
                return image;
            give_back(nullptr);
        }
    }
    return QImage(width, height, QImage::Format_RGBA8888);
}

bool uses_page_memory(const QImage &image)
{
    KeptMemory &kept = kept_memory();
    const std::lock_guard lock(kept.mutex);
    return kept.block && kept.lent && image.constBits() == kept.block;
}
