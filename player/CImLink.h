// The player's image link: where one slide picture's file is, read from the show's flattened link record.
//
// The authoring program's links come from the image library; the player keeps only what a stand-alone show
// needs to find the file again. The fields the player never uses are kept as read.
#pragma once

#include "kelvo/core/CBaseObject.h"
#include "kelvo/io/CFilePath.h"

#include <cstddef>
#include <cstdint>

class CStack;

namespace player {

class CImLink : public CBaseObject {
public:
    // The flattened record on the stack: 608 bytes.
    static constexpr size_t kRecordSize = 608;
    static constexpr size_t kPathField = 512;
    static constexpr size_t kTextField = 32;
    // Stored paths this long or longer are refused rather than cut into another path.
    static constexpr size_t kMaxPath = 260;

    CImLink();
    ~CImLink() override = default;

    virtual bool Linked() const { return linked_ != 0; }
    virtual int32_t Status() const { return status_; }
    virtual CFileSp FileSpec() const { return spec_.Spec(); }
    // The same, shared rather than copied.
    const CFilePath &Path() const { return spec_; }
    void SetFileSpec(const CFileSp &spec) { spec_ = spec; }

    // Words of the record that the player stores but does not use, in push order.
    struct Unused {
        uint32_t words3to6[4] = {};
        uint32_t word8 = 0;
        char text[kTextField] = {};
        uint32_t words10to14[5] = {};
        uint32_t flagWord = 0;
    };
    const Unused &UnusedFields() const { return unused_; }

private:
    friend long ReadLinkRecord(CImLink &link, CStack &stack);

    int32_t status_ = 3;
    uint8_t linked_ = 0;
    CFilePath spec_;   // by its size: a show has a link or two for every slide
    uint32_t kind_ = 0;
    Unused unused_;
};

// Pops one flattened link record into the link. 2 when the record's kind word is not 0 (not a link to a
// file), when its path has no terminator within its field or is kMaxPath characters or longer; the pop's
// code when the stack runs out. The link is changed only when the whole record was good.
long ReadLinkRecord(CImLink &link, CStack &stack);

}  // namespace player
