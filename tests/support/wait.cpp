/*
 * Test helpers for waiting while still dispatching messages. StuckWorker threads all block on one
 * manual-reset event. ArmStuckWorkers creates that event and ReleaseStuckWorkers sets it.
 * StuckWorkerWatch keeps its own handle to such a thread so it can check it and, on Release, free
 * and join it.
 */
#include "wait.h"

namespace testing_support {

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD deadlineMs) {
  const ULONGLONG deadline = GetTickCount64() + deadlineMs;
  while (!done()) {
    // Checks done() once more at the deadline, so a condition met during the last wait still
    // counts.
    if (GetTickCount64() >= deadline) return done();
    PumpPendingMessages();
    // Wakes at once for new input; the time-out only bounds how long a
    // condition that no message announces (a file, another process) waits.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

void PumpPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

namespace {
// Manual-reset, so once set it wakes every waiting worker and stays set.
HANDLE stuckWorkerRelease;
}  // namespace

unsigned __stdcall StuckWorker(void*) {
  WaitForSingleObject(stuckWorkerRelease, 60000);
  return 0;
}

void ArmStuckWorkers() {
  // Re-arming swaps in a fresh unsignalled event.
  if (stuckWorkerRelease) CloseHandle(stuckWorkerRelease);
  stuckWorkerRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

void ReleaseStuckWorkers() { SetEvent(stuckWorkerRelease); }

StuckWorkerWatch::StuckWorkerWatch(HANDLE thread) {
  // On failure Watching() is false and Release does nothing.
  if (!DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &thread_, SYNCHRONIZE, FALSE, 0))
    thread_ = nullptr;
}

bool StuckWorkerWatch::Running() const { return WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT; }

void StuckWorkerWatch::Release() {
  if (thread_ == nullptr) return;
  ReleaseStuckWorkers();
  // Bounded in practice by the worker's own one-minute wait.
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

}  // namespace testing_support
