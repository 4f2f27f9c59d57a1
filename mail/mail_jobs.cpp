/*
 * Builds notification mail requests from the profile and runs each one on its own worker thread.
 * StartMailJob gives a job a fresh nonzero identity, a manual-reset cancel event and a thread, and
 * records it in a fixed table. CancelMailJob signals the event; JoinMailJob waits while delivering
 * messages, closes the handles, wipes the request and drops the job from the table.
 * EndEveryMailJob cancels every recorded job, then waits for them under one shared deadline and
 * gives up on any that overrun. A completion carries its job's identity, so one arriving after the
 * job was joined or given up no longer matches.
 */
#include "mail_jobs.h"

#include <process.h>
#include <string.h>

#include <new>

#include "mail_message.h"
#include "shared/thread_wait.h"
#include "smtp_session.h"

namespace {

// Job numbers of this process; 0 is never one.
volatile LONG lastIdentity;

// The jobs started and not yet joined (user-interface thread only).
constexpr size_t kMaxRunningJobs = 8;
// A job is recorded once; when all eight slots are taken it goes unrecorded, and EndEveryMailJob
// does not see it.
MailJob* runningJobs[kMaxRunningJobs];

void Remember(MailJob* job) {
  for (MailJob*& slot : runningJobs)
    if (slot == job) return;
  for (MailJob*& slot : runningJobs)
    if (slot == nullptr) {
      slot = job;
      return;
    }
}

void Forget(MailJob* job) {
  for (MailJob*& slot : runningJobs)
    if (slot == job) slot = nullptr;
}

// Set through SetMailWorkerThreadHooks; a null hook is skipped by the Call functions below.
void (*workerStarted)();
void (*workerEnding)();

// Copies at most size - 1 bytes and terminates, whatever the source holds.
template <size_t N, size_t M>
void CopyBounded(char (&destination)[N], const char (&source)[M]) {
  // Scans at most min(M, N) - 1 bytes: a 40-byte string copied into char[32] keeps 31 bytes plus
  // the terminator.
  const size_t n = strnlen(source, (M < N ? M : N) - 1);
  memcpy(destination, source, n);
  destination[n] = '\0';
}

template <size_t N>
void CopyBoundedWide(wchar_t* destination, const wchar_t (&source)[N]) {
  const size_t n = wcsnlen(source, N - 1);
  wmemcpy(destination, source, n);
  destination[n] = L'\0';
}

}  // namespace

// A cancelled worker ends within its current step: the reply to a text it
// has sent already, then the QUIT.
const DWORD kMailWorkerEndLimitMs = 2 * kMailStepTimeoutMs + 2000;

bool ComposeNotificationMail(const ScheduleItem& item, int32_t afterResume, MailRequest* request) {
  const MailSettings& mail = profileSettings.mail;
  SecureZeroMemory(request, sizeof *request);
  // mailTo is 1-based and must lie within both the table and the configured address count.
  if (item.mailTo < 1 || item.mailTo > kAddressCount || item.mailTo > mail.addressCount) return false;
  CopyBounded(request->account, mail.account);
  CopyBounded(request->password, mail.password);
  CopyBounded(request->port, mail.port);
  CopyBounded(request->server, mail.smtpServer);
  CopyBounded(request->from, mail.from);
  // Text set 0 is used before the action, set 1 after resume.
  const int which = afterResume ? 1 : 0;
  wchar_t subject[256];
  wchar_t body[256];
  CopyBoundedWide(subject, mail.subjects[which]);
  CopyBoundedWide(body, mail.bodies[which]);
  ReplaceMailPlaceholders(subject, body, request);
  // The address list holds 8-bit text only; anything else cannot be sent.
  const wchar_t (&address)[256] = mail.addresses[item.mailTo - 1];
  const size_t length = wcsnlen(address, 255);
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    // The partly filled request, which already holds the password, is wiped before failing.
    if (address[i] >= 0x80) {
      SecureZeroMemory(request, sizeof *request);
      return false;
    }
    request->to[i] = static_cast<char>(address[i]);
  }
  request->to[length] = '\0';
  // Any charset other than ISO-2022-JP falls back to UTF-8; an unknown security value falls back
  // to none.
  request->charset = mail.charset == kCharsetIso2022Jp ? kCharsetIso2022Jp : kCharsetUtf8;
  request->useAuth = mail.useAuth ? 1 : 0;
  request->security = mail.security >= kSecurityNone && mail.security <= kSecurityStartTls ? mail.security
                                                                                          : kSecurityNone;
  return true;
}

bool StartMailJob(MailJob* job, unsigned(__stdcall* procedure)(void*)) {
  job->thread = nullptr;
  job->joining = 0;
  job->givenUp = 0;
  job->cancelled = 0;
  do {
    // Skips 0 on wraparound, because identity 0 means no live job to IsLiveMailCompletion.
    job->identity = static_cast<uint32_t>(InterlockedIncrement(&lastIdentity));
  } while (job->identity == 0);
  // Manual reset: once set, the event stays signalled for every later check by the worker.
  job->cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (job->cancelEvent == nullptr) return false;
  // The worker receives the job pointer, so the job must outlive the thread.
  const uintptr_t thread = _beginthreadex(nullptr, 0, procedure, job, 0, nullptr);
  if (thread == 0) {
    CloseHandle(job->cancelEvent);
    job->cancelEvent = nullptr;
    job->identity = 0;
    return false;
  }
  job->thread = reinterpret_cast<HANDLE>(thread);
  Remember(job);
  return true;
}

void CancelMailJob(MailJob* job) {
  if (job->cancelEvent != nullptr) SetEvent(job->cancelEvent);
}

void JoinMailJob(MailJob* job) {
  // A given-up job keeps its handles and is never waited for again.
  if (job->givenUp) return;
  if (job->thread != nullptr) {
    WaitForThreadPumping(job->thread);
    CloseHandle(job->thread);
    job->thread = nullptr;
  }
  job->identity = 0;
  if (job->cancelEvent != nullptr) {
    CloseHandle(job->cancelEvent);
    job->cancelEvent = nullptr;
  }
  SecureZeroMemory(&job->request, sizeof job->request);
  Forget(job);
}

void EndEveryMailJob(void (*unsent)(), DWORD limitMs) {
  // All are cancelled first, so that they end side by side.
  for (MailJob* job : runningJobs)
    if (job != nullptr) CancelMailJob(job);
  // One deadline for all jobs: with a 10000 ms limit and a first wait of 7000 ms, the second job
  // gets 3000 ms and any later one 0.
  const ULONGLONG deadline = GetTickCount64() + limitMs;
  for (MailJob* job : runningJobs) {
    // One that an outer frame is joining already is left to that frame.
    if (job == nullptr || job->thread == nullptr || job->joining) continue;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    const bool ended = WaitForThreadPumping(job->thread, left);
    // A non-interactive job counts as lost if it overran or reported itself cancelled.
    const bool lost = !job->interactive && (!ended || job->cancelled);
    if (ended) {
      JoinMailJob(job);
    } else {
      job->givenUp = 1;  // the exit's later calls must not wait for it again
      job->identity = 0;  // its late completion finishes nothing
      Forget(job);
    }
    if (lost && unsent) unsent();
  }
}

// The completion value is the job's identity, which JoinMailJob and a give-up reset to 0.
LPARAM MailCompletionOf(const MailJob* job) { return static_cast<LPARAM>(job->identity); }

bool IsLiveMailCompletion(const MailJob* job, LPARAM completion) {
  return job->thread != nullptr && job->identity != 0 && completion == MailCompletionOf(job);
}

int32_t RunMailJobDialogue(MailJob* job) {
  int32_t result = -1;
  // If the allocation fails, nothing is sent and the result stays -1.
  MailSession* session = new (std::nothrow) MailSession{};
  if (session != nullptr) {
    session->cancelEvent = job->cancelEvent;
    result = SendMail(session, job->owner, job->interactive, &job->request);
    // Copied before the session is freed.
    job->cancelled = session->cancelled;
    CloseMailConnection(session);
    delete session;
  }
  return result;
}

void SetMailWorkerThreadHooks(void (*started)(), void (*ending)()) {
  workerStarted = started;
  workerEnding = ending;
}

void CallMailWorkerStarted() {
  if (workerStarted) workerStarted();
}

void CallMailWorkerEnding() {
  if (workerEnding) workerEnding();
}
