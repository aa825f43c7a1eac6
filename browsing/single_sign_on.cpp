// Single sign-on from the host's account.
#include "browsing/single_sign_on.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "browsing/service_endpoints.h"
#include "history/location_entry.h"
#include "hostaccess/host_api.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/upcalls.h"
#include "hostaccess/worker_messages.h"
#include "platform/abi/login_table.h"
#include "repository/account_client.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/json.h"
#include "repository/protection.h"
#include "repository/repository_entry.h"
#include "repository/text.h"
#include "repository/transfer_policy.h"

namespace vesko {
namespace {

// Size of the text holders handed to the host's account entries, in characters.
constexpr int kAccountHolderLength = 260;

// Everything the worker uses, copied on the UI thread before it starts: it reads no account
// text, session field or endpoint of the module while it runs, and writes none.
struct AutoConnectJob {
  std::string cmisUrl;
  std::string orgInfoUrl;  // followed by the account's own token
  std::string email;
  std::string password;
  std::string token;
  std::wstring signInKey;
  std::atomic<bool> stopRequested{false};
};

// The job of theApp.AutoConnectThread; made and deleted on the UI thread only. A plain pointer:
// it must not go away with the module's globals while a worker could still read it.
AutoConnectJob* autoConnectJob = nullptr;

bool ShouldStop(const AutoConnectJob& job) {
  return job.stopRequested.load() || (SessionInstance != nullptr && SessionInstance->stopRequested.load());
}

// The text a holder keeps up to its first NUL (the holders start filled with NULs).
CString HolderText(const CString& holder) { return CString(holder.GetString()); }

// Waits for the worker's end answering only what is sent to this thread meanwhile; no posted
// message runs in the middle of a login or an unload.
void AwaitEnd(CWinThread* worker) {
  HANDLE thread = worker->m_hThread;
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Repository entries "title:company" as the map {title: company}; entries without ":" are
// left out. Empty text when none is left.
std::wstring RepositoryMapText(const std::vector<std::string>& entries) {
  return Utf8ToWide(RepositoryNamesJson(entries));
}

void RunAutoConnect(const AutoConnectJob& job) {
  if (job.email.empty() || job.password.empty() || job.token.empty() || ShouldStop(job)) return;
  // The worker's stop request ends its transfers as the session's would.
  ThreadStopRequest stop(job.stopRequested);
  try {
    const std::vector<std::string> entries =
        ListArchiveRepositories(job.cmisUrl, job.email, job.password, job.token, job.orgInfoUrl);
    if (entries.empty()) return;
    auto result = std::make_unique<SingleSignOnResult>();
    result->signInKey = job.signInKey;
    result->repositories = RepositoryMapText(entries);
    if (ShouldStop(job)) return;
    // Handed over: the hidden window (or, when it is gone, the post) frees it.
    PostToHideWindow(WM_SSO_PLACE_READY, 0, reinterpret_cast<LPARAM>(result.release()));
  } catch (...) {
    // Nothing is posted: the account simply gets no place now.
  }
}

void StartAutoConnectThread(const CString& cmisUrl, const ServiceEndpoints& endpoints) {
  StopAutoConnectThread();
  auto job = std::make_unique<AutoConnectJob>();
  job->cmisUrl = WideToUtf8(cmisUrl.str());
  job->email = WideToUtf8(theApp.AccountEmail.str());
  job->password = WideToUtf8(theApp.AccountPassword.str());
  job->token = WideToUtf8(theApp.AccountToken.str());
  job->orgInfoUrl = endpoints.GetOrgInfoUrl(job->token);
  job->signInKey = theApp.SingleSignOnKey.str();

  CWinThread* worker = AfxBeginThread(&AutoConnectThreadProc, job.get(), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (worker == nullptr) return;
  worker->m_bAutoDelete = FALSE;
  autoConnectJob = job.release();
  theApp.AutoConnectThread = worker;
  worker->ResumeThread();
}

}  // namespace

void OnAccountLogin() { OnHostAccountLogin(); }

void OnAccountLogout() {
  theApp.AccountEmail.Empty();
  theApp.AccountPassword.Empty();
  theApp.AccountToken.Empty();
  theApp.SingleSignOnKey.Empty();
}

void ReadHostAccount(CString& email, CString& password, CString& token) {
  if (theApp.LoginHft == 0) return;
  CString first(L'\0', kAccountHolderLength);
  CString second(L'\0', kAccountHolderLength);
  if (auto getPassword = reinterpret_cast<decltype(loginfn::GetAccountPassword)::Pointer>(
          FetchHftEntry(theApp.LoginHft, loginfn::GetAccountPassword.index))) {
    getPassword(&first, &second);
    email = HolderText(first);
    password = HolderText(second);
  }
  first.Empty();
  second.Empty();
  if (auto getToken = reinterpret_cast<decltype(loginfn::GetAccountToken)::Pointer>(
          FetchHftEntry(theApp.LoginHft, loginfn::GetAccountToken.index))) {
    getToken(&first, &second);
    email = HolderText(first);
    token = HolderText(second);
  }
}

void OnHostAccountLogin() {
  if (theApp.LoginHft == 0) return;
  ReadHostAccount(theApp.AccountEmail, theApp.AccountPassword, theApp.AccountToken);
  const CString protectedPassword(ProtectValue(theApp.AccountPassword.str()));
  ServiceEndpoints* endpoints = ServiceEndpoints::Instance();
  const CString url = endpoints->archiveCmisUrl;

  theApp.AccountEmail.MakeLower();
  theApp.SingleSignOnKey =
      url + kKeySeparator + theApp.AccountEmail + kKeySeparator + protectedPassword + kKeySeparator + CString(L"0");

  if (theApp.AccountToken.IsEmpty() || theApp.AccountPassword.IsEmpty() || theApp.AccountEmail.IsEmpty()) return;
  const CString accountId = url + theApp.AccountEmail + CString(L"0");
  if (upcall::HasOpenPagePlace(accountId.str())) return;
  StartAutoConnectThread(url, *endpoints);
}

void StopAutoConnectThread() {
  CWinThread* worker = theApp.AutoConnectThread;
  if (worker == nullptr) return;
  if (autoConnectJob != nullptr) autoConnectJob->stopRequested = true;
  AwaitEnd(worker);
  delete worker;
  theApp.AutoConnectThread = nullptr;
  delete autoConnectJob;
  autoConnectJob = nullptr;
}

UINT AutoConnectThreadProc(LPVOID param) {
  RunAutoConnect(*static_cast<const AutoConnectJob*>(param));
  ReleaseThreadTlsState();
  return 0;
}

}  // namespace vesko
