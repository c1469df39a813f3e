// A file spec held by its size: the text and numbers of a CFileSp without its fixed 1 KB of room, for what
// is kept by the thousand (a show's slides, pages and sounds). It turns into a CFileSp where one is asked
// for, and takes one; stored records keep their own fixed fields. The text is never changed in place, so
// copies share it (counted, so any thread may copy and drop them).
#pragma once

#include "kelvo/io/CFileSp.h"

#include <cstdint>
#include <string>
#include <string_view>

class CFilePath {
public:
    int16_t volume = 0;
    int32_t directory = 0;

    CFilePath() = default;
    CFilePath(const CFileSp &spec) { *this = spec; }
    CFilePath(const CFilePath &other);
    CFilePath(CFilePath &&other) noexcept;
    ~CFilePath();
    CFilePath &operator=(const CFilePath &other);
    CFilePath &operator=(CFilePath &&other) noexcept;
    CFilePath &operator=(const CFileSp &spec);
    // As CFileSp::Set: 0; 2 when the text would not fit a file spec (it is then left empty).
    long Set(std::string_view text, int16_t vol = 0, int32_t dir = 0);

    // The whole file spec, made afresh.
    CFileSp Spec() const;
    operator CFileSp() const { return Spec(); }

    const char *Text() const;
    bool IsEmpty() const { return !text_; }
    std::string PosixPath() const { return CFileSp::ToPosix(Text()); }
    std::string LeafName() const { return CFileSp::LeafOf(Text()); }

    // Same text and numbers.
    bool operator==(const CFilePath &other) const;
    bool operator==(const CFileSp &other) const;

private:
    struct Shared;
    void SetText(std::string_view text);
    void Drop();

    Shared *text_ = nullptr;   // null for an empty text
};
