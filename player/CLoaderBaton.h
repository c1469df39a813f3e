// The turn the player's main thread and its loader thread pass between them: only one runs at a time.
//
// The thread that makes the baton holds the turn. Yield on either thread hands the turn to the other
// and waits until it comes back, so every yield gives the other thread exactly one turn. The loader's
// body starts by waiting for its first turn; when it returns, the turn goes back to the main thread,
// which then joins it. Everything the two threads share is touched only by the thread holding the turn.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace player {

class CLoaderBaton {
public:
    CLoaderBaton();
    ~CLoaderBaton();
    CLoaderBaton(const CLoaderBaton &) = delete;
    CLoaderBaton &operator=(const CLoaderBaton &) = delete;

    // Starts the loader on body; it runs once the main thread first yields. False when a loader runs
    // already or the thread cannot be made.
    bool Start(std::function<void()> body);
    // From the main thread: the loader gets one turn (nothing when none runs). From the loader: the main
    // thread gets one turn.
    void Yield();
    // Main thread: waits for an ended loader's thread. Call once the loader has been told to end.
    void Join();
    // Main thread, while holding the turn.
    bool LoaderAlive() const;
    bool OnLoader() const;

private:
    enum class Turn { Main, Loader };
    void Run(std::function<void()> body);

    mutable std::mutex lock_;
    std::condition_variable changed_;
    Turn turn_ = Turn::Main;
    bool alive_ = false;
    std::thread loader_;
    std::thread::id loaderId_;
};

}  // namespace player
