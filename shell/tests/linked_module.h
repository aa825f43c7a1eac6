// The module's code, linked into the test, connected to the stand-in editor through the
// module's own entry point and handshake, as the editor's loader would do it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hostaccess/tests/host_connection.h"
#include "platform/abi/host_interface.h"
#include "platform/host/diagnostics.h"
#include "platform/host/function_registry.h"
#include "platform/host/host.h"
#include "platform/win/messages.h"
#include "shell/plugin_entry.h"
#include "shell/tests/module_globals.h"

namespace vtest {

// Plays the editor's side of loading a plug-in. The callbacks handed to the module are plain
// functions without an instance argument, so they find their object through current_, and only one
// LinkedModule may be alive at a time.
class LinkedModule {
 public:
  // Runs PlugInMain and both handshake stages; accepted() tells whether the module agreed.
  explicit LinkedModule(vhost::Host& host, int version = hostabi::kInterfaceVersion) : host_(host) {
    // Has to come first: the module calls back during the handshake, and those callbacks write
    // through current_.
    current_ = this;
    ForgetModuleGlobals();  // what an earlier test's module kept
    PlugInHandshakeProc handshake = nullptr;
    mainResult_ = PlugInMain(&mainVersion_, &handshake);
    // Word 0 of a record gives its size in bytes; the remaining slots hold function addresses
    // stored as words.
    handshakeRecord_[0] = hostabi::handshake_record::kBytes;
    handshakeRecord_[hostabi::handshake_record::kSetRegistration] = hostabi::SlotWord(&SetRegistration);
    handshakeRecord_[hostabi::handshake_record::kGetCoreTable] = hostabi::SlotWord(&GetCoreTable);
    handshakeRecord_[hostabi::handshake_record::kGetPluginId] = hostabi::SlotWord(&GetPluginId);
    handshakeRecord_[hostabi::handshake_record::kSetVersion] = hostabi::SlotWord(&SetVersion);
    // registration_ is filled by SetRegistration while the handshake runs, so it can only be
    // tested after the call. If a check fails, accepted_ stays false and the second stage is
    // skipped.
    if (handshake == nullptr || handshake(version, handshakeRecord_) != 1 || registration_ == nullptr) return;

    registrationRecord_[0] = hostabi::registration_record::kBytes;
    registrationRecord_[hostabi::registration_record::kRegisterNames] = hostabi::SlotWord(&RegisterNames);
    registrationRecord_[hostabi::registration_record::kExportCallback] = hostabi::SlotWord(&RegisterExport);
    registrationRecord_[hostabi::registration_record::kImportCallback] = hostabi::SlotWord(&RegisterImport);
    registrationRecord_[hostabi::registration_record::kInitCallback] = hostabi::SlotWord(&RegisterInit);
    registrationRecord_[hostabi::registration_record::kAppEvents] = hostabi::SlotWord(&RegisterAppEvents);
    registrationRecord_[hostabi::registration_record::kUnloadCallback] = hostabi::SlotWord(&RegisterUnload);
    // In this second stage the module stores its name and its lifecycle callbacks, which Start and
    // Unload call later.
    accepted_ = registration_(version, registrationRecord_) == 1;
  }
  ~LinkedModule() {
    // Unload runs while current_ is still set, so the module can call back during it. A module
    // that was never started, or is already unloaded, is left alone.
    if (started_ && !unloaded_) Unload();
    current_ = nullptr;
    ForgetModuleGlobals();
  }

  bool accepted() const { return accepted_; }
  bool unloaded() const { return unloaded_; }
  int mainResult() const { return mainResult_; }
  int mainVersion() const { return mainVersion_; }
  HostWord sdkVersion() const { return sdkVersion_; }
  const std::string& innerName() const { return innerName_; }
  const std::wstring& displayName() const { return displayName_; }

  // Export, import and init, in the order of the editor's options; init's result.
  int Start() {
    // Stays 0 when the host's options contain no Init step, which reads the same as an init that
    // returned 0.
    int started = 0;
    for (vhost::StartStep step : host_.options().startOrder) {
      if (step == vhost::StartStep::Export) Export();
      if (step == vhost::StartStep::Import) Import();
      if (step == vhost::StartStep::Init) started = Init();
    }
    return started;
  }
  // Each callback on its own.
  void Export() { EXPECT_EQ(export_(), 1); }
  void Import() { EXPECT_EQ(import_(), 1); }
  int Init() {
    // Set before the call, so a module whose init fails is still unloaded by the destructor.
    started_ = true;
    return init_();
  }
  int Unload() {
    // Set before the call, so the destructor never unloads a second time, whatever unload_
    // returns.
    unloaded_ = true;
    return unload_();
  }

 private:
  // Reported to the module as its id and used again as the key under which the host files its app
  // events.
  static constexpr int kPluginId = 0;

  static int SetRegistration(HostWord*, PlugInRegisterCallbacksProc proc) {
    current_->registration_ = proc;
    return 1;
  }
  static HostWord* GetCoreTable() { return EditorCoreTable(); }
  static int GetPluginId(HostWord*) { return kPluginId; }
  static int SetVersion(HostWord*, HostWord version) {
    current_->sdkVersion_ = version;
    return 1;
  }
  static int RegisterNames(HostWord*, const char* inner, const wchar_t* display) {
    // A null name is stored as an empty string, because a std::string must not be assigned from a
    // null pointer.
    current_->innerName_ = inner ? inner : "";
    current_->displayName_ = display ? display : L"";
    return 1;
  }
  static int RegisterExport(HostWord*, PlugInLifecycleProc proc) { return Keep(current_->export_, proc); }
  static int RegisterImport(HostWord*, PlugInLifecycleProc proc) { return Keep(current_->import_, proc); }
  static int RegisterInit(HostWord*, PlugInLifecycleProc proc) { return Keep(current_->init_, proc); }
  static int RegisterUnload(HostWord*, PlugInLifecycleProc proc) { return Keep(current_->unload_, proc); }
  static int RegisterAppEvents(HostWord*, const HostWord* events) {
    // Copies the kWords words, so the host does not depend on the module keeping its array.
    current_->host_.appEventRecords[kPluginId].assign(events, events + hostabi::app_event_record::kWords);
    return 1;
  }
  // Common to the four lifecycle registrations; a later registration replaces an earlier one, and
  // 1 reports success.
  static int Keep(PlugInLifecycleProc& slot, PlugInLifecycleProc proc) {
    slot = proc;
    return 1;
  }

  static inline LinkedModule* current_ = nullptr;
  // Held by reference, so the host has to be declared before the module and outlive it.
  vhost::Host& host_;
  // Both records are members rather than locals, so their addresses stay valid after the
  // constructor has returned.
  HostWord handshakeRecord_[hostabi::handshake_record::kWords] = {};
  HostWord registrationRecord_[hostabi::registration_record::kWords] = {};
  PlugInRegisterCallbacksProc registration_ = nullptr;
  PlugInLifecycleProc export_ = nullptr, import_ = nullptr, init_ = nullptr, unload_ = nullptr;
  int mainResult_ = 0;
  int mainVersion_ = 0;
  HostWord sdkVersion_ = 0;
  std::string innerName_;
  std::wstring displayName_;
  bool accepted_ = false;
  bool started_ = false;
  bool unloaded_ = false;
};

}  // namespace vtest
