/*
 * Moves the show builder's record between the builder and the persistent store. Saving pushes the
 * record and then the version text; loading pops them in the opposite order, so the size and the
 * version are checked before the builder reads its record.
 */
#include "shell/InRoomState.h"

#include "effects/CSSCWidget.h"
#include "engine/common/CStack.h"
#include "kelvo/core/ResultCodes.h"

#include <cstring>

long PushInRoomBlock(const CSSCWidget &builder, CStack &stack)
{
    if (long err = builder.Write(stack)) return err;
    // Zero filled, so the short text is padded to the full 64 bytes that are pushed.
    char version[kInRoomVersionBytes] = {};
    std::strncpy(version, kInRoomVersion, sizeof version - 1);
    return stack.Push(version, sizeof version);
}

long PopInRoomBlock(CSSCWidget &builder, CStack &stack)
{
    if (stack.Size() != kInRoomBlockBytes) return kErrBadData;
    char version[kInRoomVersionBytes];
    if (long err = stack.Pop(version, sizeof version)) return err;
    // strcmp needs a closing zero, so 64 bytes without one are refused first.
    if (strnlen(version, sizeof version) == sizeof version || std::strcmp(version, kInRoomVersion) != 0)
        return kErrBadData;
    return builder.Read(stack);
}

long SaveInRoomBlock(const CSSCWidget *builder, CResourceEnv *env)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    if (!builder) return kNoErr;
    if (long err = PushInRoomBlock(*builder, stack)) return err;
    return stack.SaveAtom(env, kInRoomAtom, kInRoomAtomType);
}

long LoadInRoomBlock(CSSCWidget *builder, CResourceEnv *env)
{
    CStack stack;
    if (!stack.IsValid()) return kErrMemory;
    if (!builder || stack.LoadAtom(env, kInRoomAtom, kInRoomAtomType) != kNoErr) return kNoErr;
    PopInRoomBlock(*builder, stack);
    return kNoErr;
}
