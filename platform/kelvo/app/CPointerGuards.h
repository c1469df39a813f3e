// Scope guards over the pointer and the modal state: hidden, busy, under the system's control, modal.
#pragma once

// Hides a visible pointer and stops the busy animation; the pointer comes back at the end unless it was
// hidden before.
class CPointerHider {
public:
    CPointerHider();
    ~CPointerHider();
    CPointerHider(const CPointerHider &) = delete;
    CPointerHider &operator=(const CPointerHider &) = delete;

private:
    bool wasHidden_;
};

// Busy pointer unless it already was; restored at the end.
class CPointerBusy {
public:
    CPointerBusy();
    ~CPointerBusy();
    CPointerBusy(const CPointerBusy &) = delete;
    CPointerBusy &operator=(const CPointerBusy &) = delete;

private:
    bool wasBusy_;
};

// The normal arrow, neither hidden nor busy, for a prompt; restored at the end.
class CPointerSys {
public:
    CPointerSys();
    ~CPointerSys();
    CPointerSys(const CPointerSys &) = delete;
    CPointerSys &operator=(const CPointerSys &) = delete;

private:
    bool wasHidden_, wasBusy_;
};

// A modal state: Modality() is non-zero, a hidden pointer is shown and a busy one made ready; undone at the end.
class CModality {
public:
    CModality();
    ~CModality();
    CModality(const CModality &) = delete;
    CModality &operator=(const CModality &) = delete;

private:
    CPointerSys pointer_;
};

// The modal state around a native dialog: Modality() is non-zero, nothing else.
class COsModality {
public:
    explicit COsModality(int a = 1, int b = 1, int c = 1, int d = 1);
    ~COsModality();
    COsModality(const COsModality &) = delete;
    COsModality &operator=(const COsModality &) = delete;
};
