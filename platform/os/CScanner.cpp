/*
 * Lists SANE devices and scans one picture from a named device. Both calls hold a SaneSession on
 * the stack; Scan declares its OpenDevice after it, so on each return the device is closed before
 * SANE ends. Scan asks for colour, reads one or more frames into a shared RGB buffer, converting
 * samples to 8 bits on the way, and builds the CImage only once the last frame is in. SANE
 * statuses leave as the program's result codes through Code.
 */
#include "os/CScanner.h"

#include "kelvo/core/ResultCodes.h"

#include "os/ScannerCalls.h"

#include <sane/saneopts.h>

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// SANE started for the life of the object.
class SaneSession {
public:
    // ok_ stays false when the SANE calls are not available or sane_init fails. Callers must test
    // Ok() before any other SANE call, and the destructor ends only a session that did start.
    SaneSession()
    {
        SANE_Int version = 0;
        ok_ = vornos::Sane() && vornos::Sane()->sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneSession()
    {
        if (ok_) vornos::Sane()->sane_exit();
    }
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

// An open device, cancelled and closed on every way out.
class OpenDevice {
public:
    // The open happens in the body, after the member initialisers have run; they would otherwise
    // overwrite the handle and status it stores.
    explicit OpenDevice(const std::string &name) { status_ = vornos::Sane()->sane_open(name.c_str(), &handle_); }
    ~OpenDevice()
    {
        if (status_ != SANE_STATUS_GOOD) return;
        // Some backends cancel their reader thread asynchronously, and one cancelled while it is still
        // starting can hang inside the allocator; a device that failed on its first reads gets a moment.
        if (failed_) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Cancel also runs after a complete scan: SANE expects it once the frames are read, and it
        // must come before the close.
        vornos::Sane()->sane_cancel(handle_);
        vornos::Sane()->sane_close(handle_);
    }
    OpenDevice(const OpenDevice &) = delete;
    OpenDevice &operator=(const OpenDevice &) = delete;
    SANE_Status Status() const { return status_; }
    SANE_Handle Handle() const { return handle_; }
    void Failed() { failed_ = true; }

private:
    bool failed_ = false;
    SANE_Handle handle_ = nullptr;
    SANE_Status status_ = SANE_STATUS_INVAL;
};

long Code(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_GOOD: return kNoErr;
    case SANE_STATUS_CANCELLED: return kErrCancelled;
    case SANE_STATUS_DEVICE_BUSY: return kErrBusy;
    case SANE_STATUS_NO_MEM: return kErrMemory;
    case SANE_STATUS_IO_ERROR: return kErrRead;
    case SANE_STATUS_UNSUPPORTED: return kErrBadData;
    case SANE_STATUS_INVAL: return kErrNothing;
    default: return kErrGeneric;
    }
}

// Colour, when the device offers it, at 8 bits a sample when it offers that.
void AskForColour(SANE_Handle h)
{
    // Option 0 holds the number of options, itself included, so the real ones run from 1 to count
    // - 1.
    SANE_Int count = 0;
    if (vornos::Sane()->sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = vornos::Sane()->sane_get_option_descriptor(h, i);
        if (!d || !d->name || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) continue;
        if (std::strcmp(d->name, SANE_NAME_SCAN_MODE) == 0 && d->type == SANE_TYPE_STRING &&
            d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            for (const SANE_String_Const *s = d->constraint.string_list; *s; ++s) {
                if (std::strcmp(*s, SANE_VALUE_SCAN_MODE_COLOR) != 0) continue;
                // SANE copies strings through a buffer of the option's own size. It is filled with
                // NULs and at most size - 1 bytes are copied, so the value stays terminated.
                std::string value(size_t(d->size > 0 ? d->size : 1), '\0');
                std::strncpy(value.data(), *s, value.size() - 1);
                vornos::Sane()->sane_control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
                break;
            }
        } else if (std::strcmp(d->name, SANE_NAME_BIT_DEPTH) == 0 && d->type == SANE_TYPE_INT &&
                   d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            // Element 0 of a SANE word list is its length: in {2, 8, 16} the values sit at k = 1
            // and 2, and 8 is found at k = 1.
            for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) {
                if (d->constraint.word_list[k] != 8) continue;
                SANE_Int eight = 8;
                vornos::Sane()->sane_control_option(h, i, SANE_ACTION_SET_VALUE, &eight, nullptr);
                break;
            }
        }
    }
}

// One sample of a line as 8 bits: 8-bit samples as they are, 16-bit ones (native order) by their high
// byte, 1-bit ones (1 is black) as 0 or 255.
uint8_t Sample(const uint8_t *line, int32_t index, int32_t depth)
{
    if (depth == 8) return line[index];
    if (depth == 16) {
        uint16_t v;
        std::memcpy(&v, line + 2 * index, 2);
        return uint8_t(v >> 8);
    }
    return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;
}

} // namespace

bool CScanDevice::IsCamera() const { return type.find("camera") != std::string::npos; }

long CScanner::Devices(std::vector<CScanDevice> &out)
{
    out.clear();
    SaneSession sane;
    if (!sane.Ok()) return kErrGeneric;
    const SANE_Device **list = nullptr;
    // SANE_TRUE limits the search to devices attached to this machine. A failed search is reported
    // as an empty list, not as an error.
    if (vornos::Sane()->sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list) return kNoErr;
    for (; *list; ++list) {
        const SANE_Device *d = *list;
        // The list belongs to SANE and does not outlive the session, so the strings are copied;
        // null ones become empty.
        out.push_back(CScanDevice{d->name ? d->name : "", d->vendor ? d->vendor : "", d->model ? d->model : "",
                                  d->type ? d->type : ""});
    }
    return kNoErr;
}

long CScanner::Scan(const std::string &device, CImage *&picture, Progress progress, void *data)
{
    picture = nullptr;
    SaneSession sane;
    if (!sane.Ok()) return kErrGeneric;
    OpenDevice open(device);
    if (open.Status() != SANE_STATUS_GOOD)
        return open.Status() == SANE_STATUS_INVAL ? kErrNothing : Code(open.Status());
    SANE_Handle h = open.Handle();
    AskForColour(h);

    // The picture as rows of RGB bytes; three-pass devices fill one channel a frame.
    std::vector<uint8_t> rgb;
    int32_t width = 0, height = 0;
    // Each frame needs its own sane_start. A colour or grey picture usually arrives in one frame,
    // a three-pass one in three, and last_frame tells when to stop.
    for (bool last = false; !last;) {
        if (SANE_Status s = vornos::Sane()->sane_start(h); s != SANE_STATUS_GOOD) return Code(s);
        SANE_Parameters p;
        if (SANE_Status s = vornos::Sane()->sane_get_parameters(h, &p); s != SANE_STATUS_GOOD) return Code(s);
        last = p.last_frame != 0;
        const bool known = p.format == SANE_FRAME_RGB || p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RED ||
                           p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
        const bool depthOk = p.depth == 8 || p.depth == 16 || (p.depth == 1 && p.format != SANE_FRAME_RGB);
        if (!known || !depthOk || p.pixels_per_line <= 0 || p.bytes_per_line <= 0) return kErrBadData;
        // All frames share one buffer, so a later frame of another width cannot be merged; width
        // is still 0 on the first.
        if (width && width != p.pixels_per_line) return kErrBadData;
        width = p.pixels_per_line;
        // SANE gives -1 lines when the length is not known in advance, as with hand-held scanners;
        // total is then 0 and the buffer grows as data comes.
        const int64_t total = p.lines > 0 ? int64_t(p.lines) * p.bytes_per_line : 0;

        std::vector<uint8_t> bytes;
        try {
            if (total > 0) bytes.reserve(size_t(total));
            uint8_t chunk[32768];
            for (;;) {
                SANE_Int got = 0;
                SANE_Status s = vornos::Sane()->sane_read(h, chunk, sizeof chunk, &got);
                if (s == SANE_STATUS_EOF) break;
                if (s != SANE_STATUS_GOOD) {
                    open.Failed();
                    return Code(s);
                }
                bytes.insert(bytes.end(), chunk, chunk + got);
                // Both counts are for the current frame. Only kErrCancelled stops the scan; other
                // return values are ignored.
                if (progress && progress(data, int64_t(bytes.size()), total) == kErrCancelled) return kErrCancelled;
            }
        } catch (const std::bad_alloc &) {
            return kErrMemory;
        }
        // The height comes from the bytes received, not from p.lines, which may be unknown. An
        // incomplete last line is dropped: 250 bytes at 100 a line make 2 lines.
        const int32_t lines = int32_t(bytes.size() / size_t(p.bytes_per_line));
        if (lines <= 0) return kErrRead;
        if (height && height != lines) return kErrBadData;
        height = lines;
        try {
            // On later frames the size is unchanged, so resize keeps the channels already filled.
            rgb.resize(size_t(width) * size_t(height) * 3);
        } catch (const std::bad_alloc &) {
            return kErrMemory;
        }
        for (int32_t y = 0; y < height; ++y) {
            // Input lines advance by bytes_per_line, which may include padding; output rows are
            // packed at 3 bytes a pixel.
            const uint8_t *line = bytes.data() + size_t(y) * size_t(p.bytes_per_line);
            uint8_t *out = rgb.data() + size_t(y) * size_t(width) * 3;
            for (int32_t x = 0; x < width; ++x) {
                switch (p.format) {
                case SANE_FRAME_RGB:
                    for (int c = 0; c < 3; ++c) out[3 * x + c] = Sample(line, 3 * x + c, p.depth);
                    break;
                case SANE_FRAME_GRAY: out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = Sample(line, x, p.depth); break;
                case SANE_FRAME_RED: out[3 * x] = Sample(line, x, p.depth); break;
                case SANE_FRAME_GREEN: out[3 * x + 1] = Sample(line, x, p.depth); break;
                default: out[3 * x + 2] = Sample(line, x, p.depth); break;
                }
            }
        }
    }

    auto *made = new (std::nothrow) CImage(width, height);
    // The image can exist and still lack its pixels, so both are tested; deleting null does
    // nothing.
    if (!made || !made->IsValid()) {
        delete made;
        return kErrMemory;
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t *c = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            // Packs opaque ARGB: bytes 0x12, 0x34, 0x56 become 0xFF123456.
            made->At(x, y) = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
        }
    // Set only now, so picture stays null on every earlier return.
    picture = made;
    return kNoErr;
}
