/*
 * Turns JSON element descriptions, already checked and converted by CResourceEnv, into live
 * elements. Build picks a class from the description's kind, has Setup copy the fields onto the
 * new element, then has BuildChildren call Build again for each child. Descriptions travel as void
 * pointers into the environment's JSON tree, and elements are handed that same pointer, so the
 * environment has to outlive them. Field values are read without type tests here, since a file
 * that breaks the format never yields a description.
 */
#include "kelvo/ui/CResBuilder.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CCoElement.h"
#include "kelvo/ui/CImElement.h"
#include "kelvo/ui/CMapElement.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CTxElement.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

C2Vector Pair(const json &v) { return C2Vector{v[0].get<float>(), v[1].get<float>()}; }

// The four numbers are in the order alpha, red, green, blue, each held to 0..255 when the file was
// opened, so the narrowing to uint8_t loses nothing.
CImVector Colour(const json &v)
{
    return CImVector(v[0].get<uint8_t>(), v[1].get<uint8_t>(), v[2].get<uint8_t>(), v[3].get<uint8_t>());
}

// The style is either written in place or given by name. A name is followed one step only, which
// suffices because the environment accepts only objects as named styles. Missing fields give size
// 12 and opaque black.
std::unique_ptr<CFoStyle> MakeStyle(CResourceEnv *env, const json &s)
{
    const json *d = &s;
    if (s.is_string()) d = static_cast<const json *>(env->StyleDesc(s.get<std::string>()));
    auto style = std::make_unique<CFoStyle>(d->value("face", std::string()), d->value("size", 12.0f),
                                            d->contains("colour") ? Colour((*d)["colour"]) : CImVector(255, 0, 0, 0));
    return style;
}

// The caller owns the result. A canvas is built as a container, and "plain", like any kind not
// listed, falls through to the base class.
CElement *MakeOfKind(const std::string &kind)
{
    if (kind == "image") return new CImElement();
    if (kind == "text") return new CTxElement();
    if (kind == "map") return new CMapElement();
    if (kind == "container" || kind == "canvas") return new CCoElement();
    return new CElement();
}

}  // namespace

// The kind is not consulted: the element's real class decides which of the later blocks apply, so
// "fill" on a text element is passed over. Absent fields leave the element as it was, and an error
// leaves the fields already applied in place.
long CResBuilder::Setup(CResourceEnv *env, const void *descPtr, CElement *e)
{
    if (!env || !env->IsValid() || !descPtr || !e) return UiFail(kErrResource);
    const json &d = *static_cast<const json *>(descPtr);
    e->SetResource(env, descPtr);
    if (d.contains("name")) e->SetName(d["name"].get<std::string>());
    if (d.contains("rect")) {
        const json &r = d["rect"];
        // The file's order is top, left, bottom, right.
        e->SetRectQuietFromRes(CiRect(r[0].get<int32_t>(), r[1].get<int32_t>(), r[2].get<int32_t>(), r[3].get<int32_t>()));
    }
    if (d.contains("priority")) e->SetPriorityQuietFromRes(d["priority"].get<long>());
    if (d.contains("visible")) e->SetVisibleQuietFromRes(d["visible"].get<bool>());
    if (d.contains("state0")) e->SetState0(d["state0"].get<uint8_t>(), 0);
    if (d.contains("wanted")) e->WantMessages(d["wanted"].get<uint32_t>(), 1);
    if (d.contains("userData")) {
        const json &u = d["userData"];
        for (size_t i = 0; i < u.size(); ++i) e->SetUserData(int(i), intptr_t(u[i].get<int64_t>()));
    }
    if (d.contains("positioner")) {
        const json &p = d["positioner"];
        // Fields the description omits keep the defaults of CPositioner, notably a scale of 1 by 1
        // and zeros elsewhere.
        CPositioner pos;
        if (p.contains("relPos")) pos.relPos = Pair(p["relPos"]);
        if (p.contains("offset")) pos.offset = Pair(p["offset"]);
        if (p.contains("relSize")) pos.relSize = Pair(p["relSize"]);
        if (p.contains("size")) pos.size = Pair(p["size"]);
        if (p.contains("anchor")) pos.anchor = Pair(p["anchor"]);
        if (p.contains("scale")) pos.scale = Pair(p["scale"]);
        if (p.contains("further")) pos.further = Pair(p["further"]);
        e->SetPositioner(pos);
    }
    if (d.contains("lists"))
        for (auto it = d["lists"].begin(); it != d["lists"].end(); ++it)
            e->SetTextList(it.key(), it.value().get<std::vector<std::string>>());
    if (auto *co = dynamic_cast<CCoElement *>(e); co && d.contains("fill")) co->SetFillColor(Colour(d["fill"]));
    if (auto *im = dynamic_cast<CImElement *>(e)) {
        bool alpha = d.value("alpha", false);
        if (d.contains("images")) {
            for (const json &x : d["images"]) {
                auto pic = std::make_unique<CImage>();
                long err = x.is_string() ? env->LoadImageFile(x.get<std::string>(), *pic)
                                         : env->LoadImage(x.get<int32_t>(), *pic);
                if (err) return UiFail(err);
                // The flag goes on this element's own copy of the picture, so another element
                // using the same numbered image can choose differently.
                pic->usesAlpha = alpha;
                im->AddSetImage(std::move(pic));
            }
        }
        // The index refers to the images added just above, so this has to follow that loop.
        if (d.contains("imageIndex") && im->SetImage(d["imageIndex"].get<int32_t>(), 0, 1, 1, 0) != kNoErr)
            return UiFail(kErrBadData);
        if (d.contains("opacity")) im->SetImOpacity(d["opacity"].get<float>(), 0);
        // Only true has an effect: false does not undo a fit that an existing element already has.
        if (d.value("fitH", false)) im->SetImFitH(1, 0);
        if (d.value("fitV", false)) im->SetImFitV(1, 0);
        if (d.contains("shadow")) {
            const json &sh = d["shadow"];
            CShadowData data;
            if (sh.contains("offset")) {
                data.offsetX = sh["offset"][0].get<int32_t>();
                data.offsetY = sh["offset"][1].get<int32_t>();
            }
            data.softness = sh.value("softness", 0);
            data.opacity = sh.value("opacity", 0.0f);
            im->SetImShadowData(data, 0);
            im->ResetImShadow();
        }
        if (d.contains("glow")) {
            const json &gl = d["glow"];
            CGlowData data;
            data.radius = gl.value("radius", 0u);
            if (gl.contains("colour")) data.colour = Colour(gl["colour"]).Word();
            im->SetImGlowData(data, 0);
            im->ResetImGlow();
        }
    }
    if (auto *tx = dynamic_cast<CTxElement *>(e)) {
        if (d.contains("style")) tx->SetTxStyle(MakeStyle(env, d["style"]));
        if (d.contains("origin")) tx->SetTxLogicalOrigin(Pair(d["origin"]));
        if (d.contains("align")) {
            std::string a = d["align"].get<std::string>();
            // Any value other than "center" and "right" means left.
            tx->SetTxAlign(a == "center" ? CTxElement::kAlignCenter : a == "right" ? CTxElement::kAlignRight
                                                                                   : CTxElement::kAlignLeft);
        }
        if (d.value("wrap", false)) tx->SetTxWrap(true);
        if (d.contains("text")) tx->SetText(d["text"].get<std::string>(), 0);
    }
    return kNoErr;
}

// The element stays in a unique_ptr until everything has succeeded, so a failure deletes it and
// out stays null. On success the caller takes ownership.
long CResBuilder::Build(CResourceEnv *env, const void *descPtr, CElement *&out)
{
    out = nullptr;
    if (!env || !env->IsValid() || !descPtr) return UiFail(kErrResource);
    const json &d = *static_cast<const json *>(descPtr);
    std::unique_ptr<CElement> e(MakeOfKind(d["kind"].get<std::string>()));
    long err = Setup(env, descPtr, e.get());
    // With deferChildren the element is returned childless and without SetConstructed(1).
    // BuildChildren can be called later with the same description.
    if (!err && !d.value("deferChildren", false)) {
        err = BuildChildren(env, descPtr, e.get());
        if (!err) e->SetConstructed(1);
    }
    if (err) return err;
    out = e.release();
    return kNoErr;
}

long CResBuilder::CreateNamed(CResourceEnv *env, const std::string &name, CElement *&out)
{
    out = nullptr;
    if (!env || !env->IsValid()) return UiFail(kErrResource);
    // Only the "elements" group is searched, so the name of a canvas gives kErrNotFound.
    const void *desc = env->ElementDesc(name);
    if (!desc) return UiFail(kErrNotFound);
    return Build(env, desc, out);
}

// Children are added in file order. The first failure ends the loop, and those added before it
// remain with the parent.
long CResBuilder::BuildChildren(CResourceEnv *env, const void *descPtr, CElement *parent)
{
    if (!env || !env->IsValid() || !descPtr || !parent) return UiFail(kErrResource);
    const json &d = *static_cast<const json *>(descPtr);
    if (!d.contains("children")) return kNoErr;
    auto *map = dynamic_cast<CMapElement *>(parent);
    bool oneShown = false;
    for (const json &c : d["children"]) {
        CElement *child = nullptr;
        long err = Build(env, &c, child);
        if (err) return err;
        // A map element shows at most one of its pages, the children its description gives: the first visible one.
        if (map && child->Visible()) {
            // With three pages whose visible flags are true, true, false, the first stays shown
            // and the second is hidden before it is added. The count starts afresh on each call.
            if (oneShown) child->SetVisibleQuietFromRes(false);
            oneShown = true;
        }
        // Setup has already run inside Build, so Priority() here reflects the description's value.
        parent->AddDescendent(child, child->Priority());
        if (map) map->SetPage(child);
    }
    return kNoErr;
}
