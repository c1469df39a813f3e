// One turn handed strictly between the thread that makes the baton and one worker thread, and the state
// the two share, which only the thread holding the turn may touch.
//
// The maker holds the turn from the start. Yield() gives the turn to the other thread and waits until it
// comes back, so every yield grants the other side exactly one turn; on the maker's side it also returns
// when the worker has ended (or none runs), so a yield with nobody to yield to costs nothing. A worker
// starts by waiting for its first turn. When its body returns it gives the turn back for good and is
// joined. A plain mutex released and taken again hands nothing over; this does.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CTurnBatonCore {
public:
    CTurnBatonCore();
    // Gives a worker still running its turns until it ends, then joins it: owners ask it to end first.
    virtual ~CTurnBatonCore();
    CTurnBatonCore(const CTurnBatonCore &) = delete;
    CTurnBatonCore &operator=(const CTurnBatonCore &) = delete;

    // Maker's thread only. False when a worker runs already or no thread can be made.
    bool StartWorker(std::function<void()> body);
    void Yield();
    // The worker is started and its body has not returned.
    bool WorkerRunning() const;
    // Maker's thread: gives the worker turns until its body has returned, then joins its thread. The
    // worker's body must be on its way out (told to stop); nothing when none was started.
    void JoinWorker();
    // The calling thread holds the turn now.
    bool HoldsTurn() const;

protected:
    // Says so on stderr and aborts.
    [[noreturn]] static void TurnNotHeld();

private:
    enum class Turn { Maker, Worker };
    void WorkerMain(std::function<void()> body);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Turn turn_ = Turn::Maker;
    bool alive_ = false;
    std::thread::id maker_;
    std::thread::id workerId_;
    std::thread worker_;
};

template <typename Shared>
class CTurnBaton : public CTurnBatonCore {
public:
    // The shared state; only the thread holding the turn may call this. Any other thread stops the
    // program there and then, in every build: a race on the shared state is never let through.
    Shared &Held()
    {
        CheckHeld();
        return shared_;
    }
    const Shared &Held() const
    {
        CheckHeld();
        return shared_;
    }

private:
    void CheckHeld() const;
    Shared shared_{};
};

template <typename Shared>
void CTurnBaton<Shared>::CheckHeld() const
{
    if (!HoldsTurn()) TurnNotHeld();
}
