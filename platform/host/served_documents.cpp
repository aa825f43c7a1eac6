// Table 26: documents. They are real files: open reads one, save writes it (firing the
// after-save event inside the call), save-as writes a new one, close fires will-close.
#include "platform/host/host.h"

namespace vhost {
namespace {

// Gives plug-ins the document operations by handle, with the file work left to the Host. Opening
// yields a handle that the other calls take; an unknown handle reads as 0 or does nothing. State
// updates and applies are only counted on the document.
Host& H() { return Host::Current(); }

// Only the path matters here; password, show and option have no effect. A null or empty path gives
// 0, the same as no document.
HostHandle DocOpen(const wchar_t* path, const wchar_t* password, int show, int option) {
  if (!path || !*path) return 0;
  return H().OpenDocument(path);
}

int DocClose(HostHandle document, int noSave, int option, int reserved) { return H().CloseDocument(document) ? 1 : 0; }

void DocUpdateState(HostHandle document, int a, int b, int c) {
  if (auto doc = H().documentTable.Get(document)) doc->stateUpdates++;
}

// Non-zero while the document has changes that are not saved.
int DocTestState(HostHandle document) {
  auto doc = H().documentTable.Get(document);
  return doc && doc->modified ? 1 : 0;
}

void DocApplyState(HostHandle document) {
  if (auto doc = H().documentTable.Get(document)) doc->stateApplies++;
}

int DocGetFilePath(HostHandle document, HostHandle string) {
  auto doc = H().documentTable.Get(document);
  auto s = H().wideStrings.Get(string);
  // Both handles must resolve before anything is written, so on 0 the caller's string is
  // unchanged.
  if (!doc || !s) return 0;
  // This function may run on a worker, so the path is copied under the host mutex.
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  *s = doc->path;
  return 1;
}

int DocIsNew(HostHandle document) {
  auto doc = H().documentTable.Get(document);
  return doc && doc->isNew ? 1 : 0;
}

// A null or empty path is refused before the Host is asked; the four trailing numbers are not
// used.
int DocSaveAs(HostHandle document, const wchar_t* path, int a, int b, int c, int d) {
  if (!path || !*path) return 0;
  return H().SaveDocumentAs(document, path) ? 1 : 0;
}

int DocSave(HostHandle document, int a, int b, int c, int d) { return H().SaveDocument(document) ? 1 : 0; }

}  // namespace

void ServeDocuments(FunctionRegistry& r) {
  Serve<hostfn::DocOpen, &DocOpen>(r, "DocOpen");
  Serve<hostfn::DocClose, &DocClose>(r, "DocClose");
  Serve<hostfn::DocUpdateState, &DocUpdateState>(r, "DocUpdateState");
  Serve<hostfn::DocTestState, &DocTestState>(r, "DocTestState");
  Serve<hostfn::DocApplyState, &DocApplyState>(r, "DocApplyState");
  Serve<hostfn::DocGetFilePath, &DocGetFilePath>(r, "DocGetFilePath", Threads::Any);
  Serve<hostfn::DocIsNew, &DocIsNew>(r, "DocIsNew");
  Serve<hostfn::DocSaveAs, &DocSaveAs>(r, "DocSaveAs");
  Serve<hostfn::DocSave, &DocSave>(r, "DocSave");
}

}  // namespace vhost
