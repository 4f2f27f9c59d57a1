#pragma once
#include <windows.h>

#include <functional>

namespace testing_support {

// Long enough that only a broken run ever reaches it; a passing run waits for
// its condition, never for the deadline.
inline constexpr DWORD kWaitDeadlineMs = 30000;

// Dispatches this thread's messages until `done` is true or `deadlineMs`
// passes; returns `done()`.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD deadlineMs = kWaitDeadlineMs);
void PumpPendingMessages();

// A worker stuck where no cancel reaches it: StuckWorker, as a thread
// procedure, ends only once ReleaseStuckWorkers() is called (or after a
// minute). ArmStuckWorkers() before starting one.
unsigned __stdcall StuckWorker(void*);
void ArmStuckWorkers();
void ReleaseStuckWorkers();

// Watches a stuck worker's thread through a handle of its own, as the job's
// may be closed by a join. Release() (or the end of the watch) lets the stuck
// workers go and waits for this one to end.
class StuckWorkerWatch {
 public:
  explicit StuckWorkerWatch(HANDLE thread);
  ~StuckWorkerWatch() { Release(); }
  StuckWorkerWatch(const StuckWorkerWatch&) = delete;
  StuckWorkerWatch& operator=(const StuckWorkerWatch&) = delete;
  bool Watching() const { return thread_ != nullptr; }
  bool Running() const;
  void Release();

 private:
  HANDLE thread_ = nullptr;
};

}  // namespace testing_support
