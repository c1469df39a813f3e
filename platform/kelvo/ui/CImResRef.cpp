/*
 * Checks the environment, then the kind, then loads the picture; the first failure is kept and
 * reported through UiFail.
 */
#include "kelvo/ui/CImResRef.h"

#include "kelvo/ui/UiError.h"
#include "kelvo/ui/CResourceEnv.h"

CImResRef::CImResRef(CResourceEnv *env, int32_t number, uint32_t kind)
{
    if (!env || !env->IsValid()) err_ = kErrResource;
    else if (kind != kCImageResType) err_ = kErrNotFound;
    else err_ = env->LoadImage(number, image_);
    if (err_) UiFail(err_);
}
