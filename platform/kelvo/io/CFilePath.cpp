/*
 * Keeps a path text in a counted heap block shared between copies. SetText makes a block with one
 * holder, copying adds a holder, moving hands the block over, and Drop gives it up and frees it
 * with the last one. An empty text has no block, so text_ is null exactly then. The two numbers
 * are held by each object and are not shared.
 */
#include "kelvo/io/CFilePath.h"

#include "kelvo/core/ResultCodes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// The count of holders, then the characters and their terminator, in one block.
struct CFilePath::Shared {
    std::atomic<uint32_t> holders;
    char chars[1];
};

// The text must not lie in this object's own block, because Drop may free that before the copy.
void CFilePath::SetText(std::string_view text)
{
    Drop();
    if (text.empty()) return;
    // With chars at offset 4, "a.shp" takes 4 + 5 + 1 = 10 bytes.
    void *block = std::malloc(offsetof(Shared, chars) + text.size() + 1);
    if (!block) throw std::bad_alloc();
    text_ = static_cast<Shared *>(block);
    new (&text_->holders) std::atomic<uint32_t>(1);
    std::memcpy(text_->chars, text.data(), text.size());
    text_->chars[text.size()] = 0;
}

void CFilePath::Drop()
{
    // fetch_sub returns the count before the change, so 1 marks the last holder. Acquire-release
    // order makes the other holders' use of the block finish before it is freed.
    if (text_ && text_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        text_->holders.~atomic();
        std::free(text_);
    }
    text_ = nullptr;
}

CFilePath::CFilePath(const CFilePath &other) : volume(other.volume), directory(other.directory), text_(other.text_)
{
    // Relaxed is enough: the source holds a count, so the block cannot vanish meanwhile.
    if (text_) text_->holders.fetch_add(1, std::memory_order_relaxed);
}

CFilePath::CFilePath(CFilePath &&other) noexcept
    : volume(other.volume), directory(other.directory), text_(other.text_)
{
    // The source becomes empty but keeps its volume and directory.
    other.text_ = nullptr;
}

CFilePath::~CFilePath() { Drop(); }

CFilePath &CFilePath::operator=(const CFilePath &other)
{
    if (this != &other) {
        if (other.text_) other.text_->holders.fetch_add(1, std::memory_order_relaxed);
        Drop();
        text_ = other.text_;
        volume = other.volume;
        directory = other.directory;
    }
    return *this;
}

CFilePath &CFilePath::operator=(CFilePath &&other) noexcept
{
    if (this != &other) {
        Drop();
        text_ = other.text_;
        other.text_ = nullptr;
        volume = other.volume;
        directory = other.directory;
    }
    return *this;
}

CFilePath &CFilePath::operator=(const CFileSp &spec)
{
    volume = spec.volume;
    directory = spec.directory;
    SetText(spec.Text());
    return *this;
}

long CFilePath::Set(std::string_view text, int16_t vol, int32_t dir)
{
    volume = vol;
    directory = dir;
    Drop();
    // A refused text leaves the path empty with the new numbers already stored.
    if (text.size() >= CFileSp::kPathBytes || text.find('\0') != std::string_view::npos) return kErrBadData;
    SetText(text);
    return kNoErr;
}

const char *CFilePath::Text() const { return text_ ? text_->chars : ""; }

CFileSp CFilePath::Spec() const
{
    // The text came from a file spec, so it fits one.
    return CFileSp(Text(), volume, directory);
}

bool CFilePath::operator==(const CFilePath &other) const
{
    // Compares characters, not blocks, so equal texts made separately match; "a/b" and "a\b"
    // differ.
    return volume == other.volume && directory == other.directory && std::strcmp(Text(), other.Text()) == 0;
}

bool CFilePath::operator==(const CFileSp &other) const
{
    return volume == other.volume && directory == other.directory && std::strcmp(Text(), other.Text()) == 0;
}
