// A scope guard that deletes the object it guards; CDeleter<CMemBlock *> and CDeleter<CMemBlock> alike.
#pragma once

#include <type_traits>

template <typename T>
class CDeleter {
public:
    using Pointer = std::conditional_t<std::is_pointer_v<T>, T, T *>;

    explicit CDeleter(Pointer object = nullptr) : object_(object) {}
    ~CDeleter() { delete object_; }
    CDeleter(const CDeleter &) = delete;
    CDeleter &operator=(const CDeleter &) = delete;

    // Deletes the guarded object when the guard owns one, and clears the pointer.
    void Release()
    {
        delete object_;
        object_ = nullptr;
    }
    // Guards another object; the one guarded before is deleted.
    void Reset(Pointer object)
    {
        if (object != object_) delete object_;
        object_ = object;
    }

    Pointer Get() const { return object_; }
    Pointer operator->() const { return object_; }

private:
    Pointer object_;
};
