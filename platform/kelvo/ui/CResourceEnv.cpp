/*
 * Opens a JSON resource file and serves its string sets, descriptions and pictures to the element
 * builder. The constructor reads and parses the file, walks it with Checker, converts the texts
 * and only then publishes the result in data_, so a refused file leaves data_ null and each lookup
 * answers with nothing. Order matters in that walk: images and styles are checked before elements,
 * which refer to them. Descriptions are handed out as pointers into the stored tree, while
 * numbered pictures are decoded on first request and copied from a cache after that.
 */
#include "kelvo/ui/CResourceEnv.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/gfx/CPngFile.h"
#include "kelvo/core/CIntlSupport.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

using nlohmann::json;

namespace {

// 64 MiB, tested before the buffer for the file is allocated.
constexpr size_t kMaxFileBytes = size_t(64) << 20;
// The outermost element has depth 0 and depth 64 still passes, so a chain of 65 elements is the
// longest accepted. This bounds the recursion of Checker::Element here and of CResBuilder::Build
// later.
constexpr int kMaxDepth = 64;
// Counted after conversion to Windows-1252, where a character is one byte: an accented letter that
// takes two bytes in UTF-8 counts once.
constexpr size_t kMaxText = 515;

const std::set<std::string> kTopKeys = {"format", "version", "comment", "stringSets", "images",
                                        "styles", "elements", "canvases"};
// A field that CResBuilder learns to read must be listed here too, or files using it are refused
// as having an unknown field. It also needs its own check in Checker::Element, because the builder
// reads values without testing their types.
const std::set<std::string> kElementKeys = {
    "kind", "name", "rect", "fillDesktop", "visible", "priority", "positioner", "userData", "state0",
    "images", "imageIndex", "opacity", "alpha", "fitH", "fitV", "fill", "text", "style", "origin",
    "align", "wrap", "lists", "children", "deferChildren", "wanted", "shadow", "glow", "comment"};
const std::set<std::string> kShadowKeys = {"offset", "softness", "opacity", "comment"};
const std::set<std::string> kGlowKeys = {"radius", "colour", "comment"};
// Keep in step with MakeOfKind in CResBuilder.cpp, where a kind added only here would become a
// plain element.
const std::set<std::string> kKinds = {"canvas", "container", "image", "text", "plain", "map"};
const std::set<std::string> kPositionerKeys = {"relPos", "offset", "relSize", "size", "anchor", "scale", "further"};
const std::set<std::string> kStyleKeys = {"face", "size", "colour", "comment"};

// Accepts names that are relative and never step up a folder. Whole segments are compared, so
// "ui/../a.png" is refused while "ui/a..b.png" passes.
bool SafeRelative(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == "..") return false;
    return true;
}

// Compares only the eight signature bytes; a missing or shorter file gives false. The picture
// itself is decoded later, so a file that passes here can still fail in LoadImageFile.
bool LooksLikePng(const std::string &path)
{
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::ifstream in(path, std::ios::binary);
    unsigned char buf[8] = {};
    if (!in.read(reinterpret_cast<char *>(buf), 8)) return false;
    return std::equal(buf, buf + 8, kSig);
}

// A checked walk: the first problem found is kept and everything after it is skipped.
struct Checker {
    // Empty as long as nothing has failed.
    std::string problem;
    // These two point into the parsed tree and stay null when the file has no such section, in
    // which case a reference to a style or image number fails.
    const json *styles = nullptr;
    const json *images = nullptr;
    std::string folder;

    // Returns false so that a check can report and leave in one statement. Later calls do not
    // replace the first message.
    bool Fail(const std::string &where, const std::string &what)
    {
        if (problem.empty()) problem = where + ": " + what;
        return false;
    }
    // A number written as 1.0 is stored as floating point and does not count as an integer.
    static bool IsInt(const json &v) { return v.is_number_integer() || v.is_number_unsigned(); }
    bool Int(const json &v, const std::string &where, int64_t lo, int64_t hi)
    {
        if (!IsInt(v)) return Fail(where, "not an integer");
        // Values above INT64_MAX are clamped rather than cast. A plain cast would turn
        // 18446744073709551615 into -1, which would pass the rect range of -1000000 to 1000000;
        // clamped, it is out of range.
        int64_t n = v.is_number_unsigned() ? int64_t(std::min<uint64_t>(v.get<uint64_t>(), uint64_t(INT64_MAX)))
                                           : v.get<int64_t>();
        if (n < lo || n > hi) return Fail(where, "out of range");
        return true;
    }
    bool Numbers(const json &v, const std::string &where, size_t count)
    {
        if (!v.is_array() || v.size() != count) return Fail(where, "needs " + std::to_string(count) + " numbers");
        for (const json &x : v)
            if (!x.is_number()) return Fail(where, "not a number");
        return true;
    }
    bool Colour(const json &v, const std::string &where)
    {
        if (!v.is_array() || v.size() != 4) return Fail(where, "a colour is [a, r, g, b]");
        for (const json &x : v)
            if (!Int(x, where, 0, 255)) return false;
        return true;
    }
    bool Text(const json &v, const std::string &where)
    {
        if (!v.is_string()) return Fail(where, "not a text");
        std::string out;
        // The conversion is done for the test alone and its result dropped; ToCp1252 repeats it
        // once the whole file has been accepted.
        if (!CIntlSupport::Utf8ToSysStrict(v.get<std::string>(), out)) return Fail(where, "a character outside Windows-1252");
        if (out.size() > kMaxText) return Fail(where, "longer than 515 characters");
        return true;
    }
    // Also proves that the value is an object, which the callers rely on when they look up fields
    // afterwards.
    bool Keys(const json &obj, const std::set<std::string> &allowed, const std::string &where)
    {
        if (!obj.is_object()) return Fail(where, "not an object");
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (!allowed.count(it.key())) return Fail(where, "unknown field \"" + it.key() + "\"");
        return true;
    }
    bool TextArray(const json &v, const std::string &where)
    {
        if (!v.is_array()) return Fail(where, "not a list of texts");
        // The position goes into the message: a number as third entry of the set "menu" is
        // reported as "stringSets.menu[2]: not a text".
        for (size_t i = 0; i < v.size(); ++i)
            if (!Text(v[i], where + "[" + std::to_string(i) + "]")) return false;
        return true;
    }
    // A string is a reference and must name an entry of the file's styles; anything else must be a
    // style object.
    bool Style(const json &v, const std::string &where)
    {
        if (v.is_string()) {
            if (!styles || !styles->contains(v.get<std::string>())) return Fail(where, "no such style");
            return true;
        }
        if (!Keys(v, kStyleKeys, where)) return false;
        if (v.contains("face") && !v["face"].is_string()) return Fail(where + ".face", "not a text");
        if (v.contains("size") && !(v["size"].is_number() && v["size"].get<double>() > 0 &&
                                    v["size"].get<double>() <= 1000))
            return Fail(where + ".size", "not a size");
        if (v.contains("colour") && !Colour(v["colour"], where + ".colour")) return false;
        return true;
    }
    // Checks one element and, through its children, the tree below it. The kind does not limit the
    // fields: an image field on a text element is checked here in the same way and then ignored by
    // the builder.
    bool Element(const json &e, const std::string &where, int depth)
    {
        if (depth > kMaxDepth) return Fail(where, "nested too deeply");
        if (!Keys(e, kElementKeys, where)) return false;
        if (!e.contains("kind") || !e["kind"].is_string() || !kKinds.count(e["kind"].get<std::string>()))
            return Fail(where + ".kind", "not one of canvas, container, image, text, plain, map");
        if (e.contains("name") && !Text(e["name"], where + ".name")) return false;
        if (e.contains("rect")) {
            const json &r = e["rect"];
            if (!r.is_array() || r.size() != 4) return Fail(where + ".rect", "needs [top, left, bottom, right]");
            for (const json &x : r)
                if (!Int(x, where + ".rect", -1000000, 1000000)) return false;
            // Equal edges are allowed, so [10, 20, 10, 50] passes as a rectangle of height 0.
            if (r[2].get<int64_t>() < r[0].get<int64_t>() || r[3].get<int64_t>() < r[1].get<int64_t>())
                return Fail(where + ".rect", "bottom or right before top or left");
        }
        for (const char *b : {"visible", "alpha", "fitH", "fitV", "deferChildren", "fillDesktop"})
            if (e.contains(b) && !e[b].is_boolean()) return Fail(where + "." + b, "not true or false");
        // The range takes a 32-bit value written either signed or unsigned: both -1 and 4294967295
        // pass.
        if (e.contains("priority") && !Int(e["priority"], where + ".priority", INT32_MIN, INT64_C(0xFFFFFFFF)))
            return false;
        if (e.contains("state0") && !Int(e["state0"], where + ".state0", 0, 255)) return false;
        if (e.contains("wanted") && !Int(e["wanted"], where + ".wanted", 0, INT64_C(0xFFFFFFFF))) return false;
        if (e.contains("imageIndex") && !Int(e["imageIndex"], where + ".imageIndex", 0, 1000000)) return false;
        if (e.contains("opacity") &&
            !(e["opacity"].is_number() && e["opacity"].get<double>() >= 0 && e["opacity"].get<double>() <= 1))
            return Fail(where + ".opacity", "not between 0 and 1");
        if (e.contains("userData")) {
            const json &u = e["userData"];
            // The builder uses the position in this list as the user data index, so this limit
            // keeps the index within 0..3.
            if (!u.is_array() || u.size() > 4) return Fail(where + ".userData", "at most four numbers");
            for (const json &x : u)
                if (!Int(x, where + ".userData", INT64_MIN, INT64_MAX)) return false;
        }
        if (e.contains("positioner")) {
            const json &p = e["positioner"];
            if (!Keys(p, kPositionerKeys, where + ".positioner")) return false;
            for (auto it = p.begin(); it != p.end(); ++it)
                if (!Numbers(it.value(), where + ".positioner." + it.key(), 2)) return false;
        }
        if (e.contains("images")) {
            const json &im = e["images"];
            if (!im.is_array()) return Fail(where + ".images", "not a list");
            for (const json &x : im) {
                if (IsInt(x)) {
                    // The number is looked up as decimal text. That works because the constructor
                    // accepts only keys in that exact spelling.
                    if (!images || !images->contains(std::to_string(x.get<int64_t>())))
                        return Fail(where + ".images", "no image resource " + x.dump());
                } else if (!x.is_string()) {
                    return Fail(where + ".images", "an image is a number or a file name");
                } else if (!SafeRelative(x.get<std::string>()) || !LooksLikePng(folder + "/" + x.get<std::string>())) {
                    return Fail(where + ".images", x.get<std::string>() + " is missing or not a PNG file");
                }
            }
        }
        if (e.contains("shadow")) {
            const json &sh = e["shadow"];
            std::string at = where + ".shadow";
            if (!Keys(sh, kShadowKeys, at)) return false;
            if (sh.contains("offset")) {
                const json &o = sh["offset"];
                if (!o.is_array() || o.size() != 2) return Fail(at + ".offset", "needs [x, y]");
                // Unlike the numbers of a positioner, these must be integers, as the builder reads
                // them as int32_t.
                for (const json &x : o)
                    if (!Int(x, at + ".offset", -1024, 1024)) return false;
            }
            if (sh.contains("softness") && !Int(sh["softness"], at + ".softness", 0, 1024)) return false;
            if (sh.contains("opacity") &&
                !(sh["opacity"].is_number() && sh["opacity"].get<double>() >= 0 && sh["opacity"].get<double>() <= 1))
                return Fail(at + ".opacity", "not between 0 and 1");
        }
        if (e.contains("glow")) {
            const json &gl = e["glow"];
            std::string at = where + ".glow";
            if (!Keys(gl, kGlowKeys, at)) return false;
            if (gl.contains("radius") && !Int(gl["radius"], at + ".radius", 0, 1024)) return false;
            if (gl.contains("colour") && !Colour(gl["colour"], at + ".colour")) return false;
        }
        if (e.contains("fill") && !Colour(e["fill"], where + ".fill")) return false;
        if (e.contains("text") && !Text(e["text"], where + ".text")) return false;
        if (e.contains("style") && !Style(e["style"], where + ".style")) return false;
        if (e.contains("origin") && !Numbers(e["origin"], where + ".origin", 2)) return false;
        if (e.contains("align")) {
            const json &a = e["align"];
            if (!a.is_string() || (a != "left" && a != "center" && a != "right"))
                return Fail(where + ".align", "not left, center or right");
        }
        if (e.contains("wrap") && !e["wrap"].is_boolean()) return Fail(where + ".wrap", "not true or false");
        if (e.contains("lists")) {
            const json &l = e["lists"];
            if (!l.is_object()) return Fail(where + ".lists", "not an object");
            for (auto it = l.begin(); it != l.end(); ++it)
                if (!TextArray(it.value(), where + ".lists." + it.key())) return false;
        }
        if (e.contains("children")) {
            const json &c = e["children"];
            if (!c.is_array()) return Fail(where + ".children", "not a list");
            for (size_t i = 0; i < c.size(); ++i) {
                // Tested before descending, because Element itself accepts the kind "canvas" and
                // does not know whether it is at the top level.
                if (c[i].is_object() && c[i].contains("kind") && c[i]["kind"] == "canvas")
                    return Fail(where + ".children", "a canvas inside an element");
                // The path grows with each level, giving messages such as
                // "elements.panel.children[2].rect: out of range".
                if (!Element(c[i], where + ".children[" + std::to_string(i) + "]", depth + 1)) return false;
            }
        }
        return true;
    }
};

// Every text of the tree, names included, into Windows-1252 (already checked convertible).
json ToCp1252(const json &v)
{
    std::string out;
    if (v.is_string()) {
        CIntlSupport::Utf8ToSysStrict(v.get<std::string>(), out);
        // The stored text is no longer UTF-8, so nlohmann's dump() with its default error handling
        // throws on a tree holding accented letters.
        return json(out);
    }
    if (v.is_array()) {
        json a = json::array();
        for (const json &x : v) a.push_back(ToCp1252(x));
        return a;
    }
    if (v.is_object()) {
        json o = json::object();
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Keys are converted like values, so a style reference still equals the key it names.
            // Callers of the lookup methods must likewise pass Windows-1252 names.
            CIntlSupport::Utf8ToSysStrict(it.key(), out);
            o[out] = ToCp1252(it.value());
        }
        return o;
    }
    // Numbers, booleans and null are copied unchanged.
    return v;
}

}  // namespace

// Defined here so that the header does not need the JSON library.
struct CResourceEnv::Data {
    // Description pointers given out by the lookups lead into this tree, so it must not be altered
    // or replaced after loading.
    json root;
    std::map<std::string, std::vector<std::string>> strings;
    // File names by image number, with their bytes as they stand in the file.
    std::map<int32_t, std::string> imageFiles;
    // Decoded pictures, added by LoadImage on first use and kept as long as the environment lives.
    std::map<int32_t, CImage> imageCache;
};

// Only the path is used. Each failed step calls Refuse and returns at once, so valid becomes 1
// only when the last line is reached.
CResourceEnv::CResourceEnv(const std::string &path, int, uint32_t, uint32_t, uint32_t, void *, int, int, void *, long)
    : path_(path)
{
    size_t slash = path.find_last_of('/');
    // "ui/main.json" gives "ui", "main.json" gives "." and "/main.json" gives "/", where cutting
    // at the slash would leave an empty string.
    folder_ = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Refuse("cannot open the file");
        return;
    }
    std::string bytes;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 when the seek failed, and that is refused here as well, before the cast to
    // size_t could make it huge.
    if (size < 0 || size_t(size) > kMaxFileBytes) {
        Refuse("file too large");
        return;
    }
    in.seekg(0);
    bytes.resize(size_t(size));
    // An empty file skips the read and is refused below, since empty input is not valid JSON.
    if (size > 0 && !in.read(bytes.data(), size)) {
        Refuse("cannot read the file");
        return;
    }
    // The last argument turns exceptions off: malformed input gives a discarded value instead of a
    // throw.
    json parsed = json::parse(bytes, nullptr, false);
    if (parsed.is_discarded()) {
        Refuse("not JSON");
        return;
    }
    Checker check;
    check.folder = folder_;
    if (!check.Keys(parsed, kTopKeys, "file")) {
        Refuse(check.problem);
        return;
    }
    // The contains test must come first, because operator[] on a non-const object inserts a null
    // for a missing key.
    if (!parsed.contains("format") || parsed["format"] != "vorn-resources") {
        Refuse("format is not \"vorn-resources\"");
        return;
    }
    // The integer test is needed because the library compares numbers by value, so 1.0 would equal
    // 1.
    if (!parsed.contains("version") || !Checker::IsInt(parsed["version"]) || parsed["version"] != kFormatVersion) {
        Refuse("unsupported version");
        return;
    }
    auto data = std::make_unique<Data>();
    if (parsed.contains("images")) {
        const json &im = parsed["images"];
        if (!im.is_object()) {
            Refuse("images: not an object");
            return;
        }
        for (auto it = im.begin(); it != im.end(); ++it) {
            const std::string &key = it.key();
            char *end = nullptr;
            long long n = std::strtoll(key.c_str(), &end, 10);
            // Only the plain decimal spelling is accepted: "7" passes, while "007" parses to 7 but
            // differs from to_string(7). One number thus cannot appear under two keys. A key too
            // long for long long saturates in strtoll and fails the INT32_MAX test.
            if (key.empty() || *end || n < 0 || n > INT32_MAX || std::to_string(n) != key) {
                Refuse("images: \"" + key + "\" is not an image number");
                return;
            }
            if (!it.value().is_string() || !SafeRelative(it.value().get<std::string>())) {
                Refuse("images." + key + ": not a relative file name");
                return;
            }
            std::string file = it.value().get<std::string>();
            if (!LooksLikePng(folder_ + "/" + file)) {
                Refuse("images." + key + ": " + file + " is missing or not a PNG file");
                return;
            }
            data->imageFiles[int32_t(n)] = file;
        }
        // Set before the element loop below, which resolves numbered images through it.
        check.images = &im;
    }
    if (parsed.contains("styles")) {
        const json &st = parsed["styles"];
        if (!st.is_object()) {
            Refuse("styles: not an object");
            return;
        }
        check.styles = &st;
        // The object test keeps a named style from being just the name of another. As it runs
        // before Style, problem may still be empty, hence the two messages.
        for (auto it = st.begin(); it != st.end(); ++it)
            if (!it.value().is_object() || !check.Style(it.value(), "styles." + it.key())) {
                Refuse(check.problem.empty() ? "styles." + it.key() + ": not an object" : check.problem);
                return;
            }
    }
    if (parsed.contains("stringSets")) {
        const json &ss = parsed["stringSets"];
        if (!ss.is_object()) {
            Refuse("stringSets: not an object");
            return;
        }
        for (auto it = ss.begin(); it != ss.end(); ++it)
            if (!check.TextArray(it.value(), "stringSets." + it.key())) {
                Refuse(check.problem);
                return;
            }
    }
    for (const char *group : {"elements", "canvases"}) {
        if (!parsed.contains(group)) continue;
        const json &g = parsed[group];
        if (!g.is_object()) {
            Refuse(std::string(group) + ": not an object");
            return;
        }
        for (auto it = g.begin(); it != g.end(); ++it) {
            std::string where = std::string(group) + "." + it.key();
            if (!check.Element(it.value(), where, 0)) {
                Refuse(check.problem);
                return;
            }
            // Reading "kind" needs no test, because Element has just proved that it is there.
            bool isCanvas = it.value()["kind"] == "canvas";
            // The two sides must agree: a canvas under "elements" compares true with false and an
            // image under "canvases" false with true, and both are refused.
            if (isCanvas != (std::string(group) == "canvases")) {
                Refuse(where + ": canvases belong under \"canvases\", and only they");
                return;
            }
        }
    }
    // File names are paths, kept as bytes; everything else becomes Windows-1252.
    json images = parsed.contains("images") ? parsed["images"] : json();
    data->root = ToCp1252(parsed);
    // Puts the unconverted names back over the converted ones, so the tree agrees with imageFiles.
    if (!images.is_null()) data->root["images"] = images;
    if (data->root.contains("stringSets"))
        for (auto it = data->root["stringSets"].begin(); it != data->root["stringSets"].end(); ++it)
            data->strings[it.key()] = it.value().get<std::vector<std::string>>();
    // Publishing comes last: the lookups and loaders take a non-null data_ as the sign of an
    // accepted file.
    data_ = std::move(data);
    valid = 1;
}

// Defined here because unique_ptr needs the complete Data type to delete it, and the header only
// declares it.
CResourceEnv::~CResourceEnv() = default;

// Records the reason with the file's path in front and reports kErrResource. It does not stop the
// constructor, so each call there is followed by a return.
bool CResourceEnv::Refuse(const std::string &why)
{
    problem_ = path_ + ": " + why;
    valid = 0;
    UiFail(kErrResource);
    return false;
}

// The pointer leads into the environment's own storage and is good only while the environment
// lives.
const std::vector<std::string> *CResourceEnv::StringSet(const std::string &name) const
{
    if (!data_) return nullptr;
    auto it = data_->strings.find(name);
    return it == data_->strings.end() ? nullptr : &it->second;
}

// A missing group and a missing name both give null. The result is the address of a node in root,
// which CResBuilder casts back to const json.
static const void *Lookup(const json &root, const char *group, const std::string &name)
{
    auto g = root.find(group);
    if (g == root.end()) return nullptr;
    auto it = g->find(name);
    return it == g->end() ? nullptr : &*it;
}

const void *CResourceEnv::ElementDesc(const std::string &name) const
{
    return data_ ? Lookup(data_->root, "elements", name) : nullptr;
}

const void *CResourceEnv::CanvasDesc(const std::string &name) const
{
    return data_ ? Lookup(data_->root, "canvases", name) : nullptr;
}

const void *CResourceEnv::StyleDesc(const std::string &name) const
{
    return data_ ? Lookup(data_->root, "styles", name) : nullptr;
}

// Says only that the file lists the number, not that its picture can be decoded.
bool CResourceEnv::HasImage(int32_t number) const { return data_ && data_->imageFiles.count(number); }

// On failure out is left untouched. Errors are not cached, so a later call tries the file again.
long CResourceEnv::LoadImage(int32_t number, CImage &out)
{
    if (!data_) return UiFail(kErrResource);
    auto file = data_->imageFiles.find(number);
    if (file == data_->imageFiles.end()) return UiFail(kErrNotFound);
    auto cached = data_->imageCache.find(number);
    if (cached == data_->imageCache.end()) {
        CImage picture;
        long err = LoadImageFile(file->second, picture);
        if (err) return err;
        // The picture enters the cache only after a successful load, so an entry found there is
        // complete.
        cached = data_->imageCache.emplace(number, std::move(picture)).first;
    }
    // A copy, so changes the caller makes, such as the builder's usesAlpha, do not reach the
    // cache.
    out = cached->second;
    return kNoErr;
}

// Nothing is cached here: two elements naming the same file each decode it.
long CResourceEnv::LoadImageFile(const std::string &relative, CImage &out)
{
    if (!data_) return UiFail(kErrResource);
    // Repeated although names in the resource file were checked at opening, since this method is
    // public and takes any string.
    if (!SafeRelative(relative)) return UiFail(kErrNotFound);
    long err = LoadPng(folder_ + "/" + relative, out);
    // A file that has gone since the check at opening gets the same code as an unknown image
    // number.
    if (err == kErrFileNotFound) err = kErrNotFound;
    return err ? UiFail(err) : kNoErr;
}
