// What the Alfresco scenarios of the failure tests share: entry 0 of the exported table
// (Alfresco open) run on the editor's UI thread while a driver thread acts as the user, and
// the bounded waits and control look-ups the driver makes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"

namespace vhost {

// Polls until the condition holds; false when the time is up.
inline bool Eventually(const std::function<bool()>& condition, int timeoutMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

inline std::optional<ControlView> Control(const DialogAutomation& dialogs, unsigned templateId, int id) {
  auto dialog = dialogs.Dialog(templateId);
  if (!dialog) return std::nullopt;
  for (const ControlView& control : dialog->controls)
    if (control.id == id) return control;
  return std::nullopt;
}

// Loads the module into an editor with these options and runs the entry on this thread while
// `user` acts on a thread of its own; `after` looks at the editor once both are done.
inline void RunAlfrescoOpenEntry(const HostOptions& options,
                                 const std::function<void(Automation&, DialogAutomation&)>& user,
                                 const std::function<void(Host&, Automation&)>& after = nullptr) {
  Host host(options);
  std::string error;
  PluginModule* module = host.LoadPlugin(VESKO_PLUGIN_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  Automation automation(host);
  DialogAutomation dialogs;
  std::atomic<bool> done{false};
  std::thread driver([&] {
    user(automation, dialogs);
    done = true;
  });
  EXPECT_TRUE(automation.CallTableEntry("Alfresco Extension HFT", 1, 0, &error)) << error;
  EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 60000));
  driver.join();
  if (after) after(host, automation);
  module->Unload();
}

}  // namespace vhost
