/*
 * Builds a canvas and its element tree from a JSON description. The canvas is created first
 * because its root element must exist before CResBuilder can set it up and attach children.
 * Failures are reported through UiFail and return null.
 */
#include "kelvo/ui/CHoCanvas.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CResBuilder.h"
#include "kelvo/ui/CResourceEnv.h"
#include "kelvo/ui/CScreen.h"

#include <nlohmann/json.hpp>

#include <memory>

CHoCanvas *CHoCanvas::CreateFromRes(CResourceEnv *env, const std::string &name)
{
    if (!env || !env->IsValid()) {
        UiFail(kErrResource);
        return nullptr;
    }
    const auto *desc = static_cast<const nlohmann::json *>(env->CanvasDesc(name));
    if (!desc) {
        UiFail(kErrNotFound);
        return nullptr;
    }
    CiRect rect = CScreen::Get().Desktop();
    // fillDesktop wins over a rectangle given beside it.
    if (desc->contains("rect") && !desc->value("fillDesktop", false)) {
        const auto &r = (*desc)["rect"];
        rect = CiRect(r[0].get<int32_t>(), r[1].get<int32_t>(), r[2].get<int32_t>(), r[3].get<int32_t>());
    }
    CImVector colour(255, 0, 0, 0);
    if (desc->contains("fill")) {
        const auto &f = (*desc)["fill"];
        colour = CImVector(f[0].get<uint8_t>(), f[1].get<uint8_t>(), f[2].get<uint8_t>(), f[3].get<uint8_t>());
    }
    // Held by a unique_ptr so that each failing return below also deletes the canvas.
    auto canvas = std::make_unique<CHoCanvas>(rect, 1, 0x80000000u, 0x3fffffffu, &colour);
    if (!canvas->IsValid()) {
        UiFail(kErrResource);
        return nullptr;
    }
    CElement *root = canvas->RootElement();
    // Saved before Setup, which may apply a rectangle from the description to the root.
    CiRect rootRect = root->Location();
    long err = CResBuilder::Setup(env, desc, root);
    // The root always covers the canvas and is shown with it.
    root->SetRectQuietFromRes(rootRect);
    root->SetVisibleQuietFromRes(true);
    // With deferChildren the root gets no children here and is not marked constructed.
    if (!err && !desc->value("deferChildren", false)) {
        err = CResBuilder::BuildChildren(env, desc, root);
        if (!err) root->SetConstructed(1);
    }
    if (err) {
        UiFail(err);
        return nullptr;
    }
    // A name set from the resource is kept; the canvas name is only the default.
    if (root->Name().empty()) root->SetName(name);
    return canvas.release();
}
