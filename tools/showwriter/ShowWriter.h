// Writes stand-alone show files for the tests, the benchmarks and the sample show, record by record as the
// show stream lays them out, with JPEG pictures in the show's media folder.
#pragma once

#include "engine/common/CImArchive.h"
#include "engine/common/CSoundFxData.h"
#include "kelvo/core/CMemBlock.h"
#include "kelvo/gfx/CImage.h"
#include "engine/common/CStack.h"
#include "kelvo/core/ByteOrder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace testshow {

// Turns a show described in memory into the bytes of a show file, and makes JPEG pictures and an
// empty show page to go with it. File calls Stream, which pushes the slides and then the settings
// on a CStack, and puts a checksum word in front; Write stores the result on disk. As the stream
// is a stack, things are pushed in the reverse of the order they come off: the last slide goes
// first, and a presence word follows the record it announces. Several fields can be set to odd
// values so that a test can produce a damaged or unusual file.
struct Link {
    std::string path;
    uint32_t kind = 0;   // the refusal word: 0 for a link to a file
    // When false, the rest of the 512-byte path field is filled with 'x', so no zero ends the
    // text.
    bool terminated = true;
};

// The three flags decide which records are written; a link or sound whose flag is false is
// ignored, whatever it holds.
struct Slide {
    bool hasPicture = false, hasArchived = false, hasSound = false;
    Link picture, archived;
    std::string transition;
    float speed = 0.5f, delay = 5.0f;
    float matrix[4] = {1, 0, 0, 1};
    CSoundFxData sound;
};

struct Show {
    std::vector<Slide> slides;
    int32_t countOverride = 0;   // when not 0, the stored count
    // When set, countOverride is stored as it stands, 0 included, while the real slides are still
    // all pushed.
    bool useOverride = false;
    uint32_t loop = 0, click = 1, standAlone = 1;
    float delay = 2.0f;
    std::string version = "version 0.24";
    std::vector<uint8_t> versionTail;   // bytes after the version's terminator
};

// The record has the same length for any path, since the text goes into a fixed field.
inline void PushLink(CStack &s, const Link &link)
{
    s.PushWord(3);          // status
    s.PushWord(1);          // linked
    for (int i = 0; i < 4; ++i) s.PushWord(0);
    s.PushWord(link.kind);
    s.PushWord(0);
    char text[32] = {};
    s.Push(text, sizeof text);
    for (int i = 0; i < 5; ++i) s.PushWord(0);
    s.PushWord(0);          // flag word
    s.PushWord(0);          // volume
    s.PushWord(0);          // directory
    char path[512];
    // The fill decides the ending: with zeros, a path of up to 511 bytes is terminated, while one
    // of 512 or more fills the field and has no terminator.
    std::memset(path, link.terminated ? 0 : 'x', sizeof path);
    std::memcpy(path, link.path.data(), std::min(link.path.size(), sizeof path));
    s.Push(path, sizeof path);
}

inline void PushPresence(CStack &s, bool present)
{
    uint8_t w[4];
    WriteLE32(w, present ? 1 : 0);
    s.Push(w, 4);
}

// The fixed block holds the name at 0, speed at 256, delay at 260 and the matrix from 264 to 279;
// the rest stays zero. Each presence word is pushed even when its record is absent, so the word on
// top tells whether a record lies beneath it.
inline void PushSlide(CStack &s, const Slide &slide)
{
    uint8_t block[328] = {};
    std::memcpy(block, slide.transition.data(), std::min<size_t>(slide.transition.size(), 256));
    WriteBEFloat(block + 256, slide.speed);
    WriteBEFloat(block + 260, slide.delay);
    for (int i = 0; i < 4; ++i) WriteBEFloat(block + 264 + 4 * i, slide.matrix[i]);
    s.Push(block, sizeof block);
    if (slide.hasPicture) PushLink(s, slide.picture);
    PushPresence(s, slide.hasPicture);
    if (slide.hasArchived) PushLink(s, slide.archived);
    PushPresence(s, slide.hasArchived);
    if (slide.hasSound) slide.sound.Write(s);
    PushPresence(s, slide.hasSound);
}

// The stream without the checksum word.
inline std::vector<uint8_t> Stream(const Show &show)
{
    CStack s;
    // Counts down without letting the unsigned index wrap: three slides are pushed as 2, 1, 0,
    // which leaves the first slide uppermost, and an empty show pushes none.
    for (size_t i = show.slides.size(); i-- > 0;) PushSlide(s, show.slides[i]);
    s.PushWord(uint32_t(show.useOverride ? show.countOverride : int32_t(show.slides.size())));
    s.PushWord(show.standAlone);
    s.PushFloat(show.delay);
    s.PushWord(show.click);
    s.PushWord(show.loop);
    uint8_t counter[4];
    WriteLE32(counter, 7);
    s.Push(counter, 4);
    uint8_t zeros[12] = {};
    s.Push(zeros, sizeof zeros);
    char version[64] = {};
    std::memcpy(version, show.version.data(), std::min<size_t>(show.version.size(), 64));
    // The tail starts one byte past the version, which leaves its terminator in place. After the
    // 12 characters of the default version it begins at byte 13, so up to 51 bytes fit and the
    // rest are dropped.
    for (size_t i = 0; i < show.versionTail.size() && show.version.size() + 1 + i < 64; ++i)
        version[show.version.size() + 1 + i] = char(show.versionTail[i]);
    s.Push(version, sizeof version);
    return std::vector<uint8_t>(s.Image(), s.Image() + s.Size());
}

// Skips the first four bytes, where the sum itself is stored, and any last bytes that don't fill a
// word. Each word is combined with its byte-swapped self, so 0x00000001 adds 0x01000001, and the
// total reads the same in either byte order.
inline uint32_t Checksum(const std::vector<uint8_t> &file)
{
    auto swap = [](uint32_t w) { return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24); };
    uint32_t x = 0;
    for (size_t i = 4; i + 4 <= file.size(); i += 4) {
        uint32_t w = ReadLE32(&file[i]);
        x ^= w ^ swap(w);
    }
    return swap(x);
}

// The whole file: checksum word (little-endian) and stream.
inline std::vector<uint8_t> File(const Show &show)
{
    // Reserves the checksum's place, which is filled in last because the sum needs the whole
    // stream.
    std::vector<uint8_t> file(4);
    std::vector<uint8_t> stream = Stream(show);
    file.insert(file.end(), stream.begin(), stream.end());
    WriteLE32(file.data(), Checksum(file));
    return file;
}

inline void Write(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

enum class JpegKind { Baseline, Progressive, Grey };

// A small picture with a pattern in every channel.
inline std::vector<uint8_t> MakeJpeg(int w, int h, JpegKind kind, int quality = 85)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    // A null buffer and zero size make jpeg_mem_dest allocate the memory itself; the caller must
    // free it.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = kind == JpegKind::Grey ? 1 : 3;
    c.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&c);
    // Set after jpeg_set_defaults, which would reset the density. Unit 2 is dots per centimetre,
    // so the pixels are marked as twice as tall as they are wide.
    c.density_unit = 2;
    c.X_density = 100;
    c.Y_density = 50;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * size_t(c.input_components));
    while (c.next_scanline < c.image_height) {
        int y = int(c.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < c.input_components; ++k)
                row[size_t(x * c.input_components + k)] = uint8_t((x * 7 + y * 3 + k * 80) & 0xFF);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // The buffer pointer and size are final only after this call, and destroying the compressor
    // doesn't free the buffer.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A JPEG of one colour, or of two halves (top and bottom) when bottom differs.
inline std::vector<uint8_t> SolidJpeg(int w, int h, uint32_t top, uint32_t bottom)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        // Halving rounds down: with a height of 5, rows 0 and 1 take the top colour and rows 2 to
        // 4 the bottom one.
        uint32_t rgb = int(c.next_scanline) < h / 2 ? top : bottom;
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = uint8_t(rgb >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(rgb >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(rgb);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A show page file with no elements: the 640 x 480 header with its background colour and, when given,
// a background picture item. 0 or the archive's code.
inline long WriteLayoutPage(const std::string &path, uint32_t colour, const CImage *background)
{
    CFileSp spec;
    if (long rc = spec.Set(path)) return rc;
    CImArchive archive(spec, 1, "VORN", "Oshp");
    // An archive that is invalid but reports 0 gives 1, so that the failure can't pass for
    // success.
    if (!archive.IsValid()) return archive.OpenResult() ? archive.OpenResult() : 1;
    long id = 0;
    if (background)
        if (long rc = archive.AddPicture(*background, id)) return rc;
    CMemBlock header(CMemPool::Data(), 80);
    std::memset(header.Data(), 0, 80);
    WriteBE32(header.Data(), 640);
    WriteBE32(header.Data() + 4, 480);
    WriteBE32(header.Data() + 8, colour);
    WriteBE32(header.Data() + 12, uint32_t(id));
    // The header is written after the picture because it carries the picture's id, which stays 0
    // when there is none.
    if (long rc = archive.WriteBlob(header, 0)) return rc;
    CStack list;
    list.PushWord(0);
    return archive.WriteStack(list, 1);
}

}  // namespace testshow
