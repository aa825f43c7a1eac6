// Sign-in to the first listing shown in the file browser, for a root folder of 2,000 children
// on cmis-server, through the module in the stand-in editor (the Sign In dialog with a
// remembered account, its worker, the browser's repository listing, session and listing, the
// rows filled), beside Debian's cmis-client setting up its session and dumping the root with its
// children (show-root) against the same server. Run by hand (bench/README.md says what each
// line means):
//
//   build/bin/browsing_bench                 10 interleaved rounds, then the ratio
//   build/bin/browsing_bench --repetitions=5
//
// Every run of the module starts from no cached client, so each one opens its sessions anew.
// Each round runs both once, so the ratio of their medians compares runs made side by side.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "browsing/login_dialog.h"
#include "hostaccess/host_api.h"
#include "hostaccess/server_kind.h"
#include "platform/host/host.h"
#include "platform/mfc/dialog.h"
#include "repository/cmis_client_factory.h"
#include "resources/resource_ids.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using vtest::CmisServer;

constexpr int kChildren = 2000;

struct Setup {
  vtest::TempDir work{"vesko-bench-browsing"};
  std::unique_ptr<CmisServer> server;
  std::unique_ptr<vhost::Host> host;
  std::unique_ptr<vtest::LinkedModule> module;
};
Setup* setup = nullptr;

void Prepare() {
  for (int i = 0; i < kChildren; ++i)
    setup->work.write("seed/document-" + std::to_string(10000 + i) + ".pdf", "%PDF-1.4\n%%EOF\n");
  vtest::CmisServerOptions options;
  options.seedDirectory = setup->work.file("seed");
  setup->server = std::make_unique<CmisServer>(options);
  setenv("VESKO_CONNECTOR_KEY_FILE", setup->work.file("protection.key").c_str(), 1);
  vhost::HostOptions hostOptions;
  hostOptions.configDirectory = setup->work.file("config");
  setup->host = std::make_unique<vhost::Host>(hostOptions);
  setup->module = std::make_unique<vtest::LinkedModule>(*setup->host);
  if (setup->module->Start() != 1) throw std::runtime_error("the module did not start");
  platform::SetModalTimeout(120000);
}

// The browser that is running, once its first listing is on screen.
CDialog* ShownBrowser() {
  for (CDialog* dialog : platform::ModalDialogs()) {
    if (dialog->TemplateId() != vesko::res::kDlgFileBrowser || !dialog->IsWindowVisible()) continue;
    auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(vesko::res::kIdcBrowserFileList));
    if (list && list->GetItemCount() >= kChildren) return dialog;
  }
  return nullptr;
}

std::chrono::steady_clock::time_point shownAt;
bool shown = false;

// Fires in the browser's modal loop: notes when the listing is shown, then closes it.
void CALLBACK WatchBrowser(HWND, UINT, UINT_PTR, DWORD) {
  if (shown) return;
  if (CDialog* browser = ShownBrowser()) {
    shownAt = std::chrono::steady_clock::now();
    shown = true;
    browser->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

void SignInToFirstListing(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    vesko::CCmisClientFactory::Instance()->removeClients(setup->server->bindingUrl(), CmisServer::kAlice,
                                                         setup->server->repositoryId(), vesko::AlfrescoOpen);
    shown = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, &WatchBrowser);
    vesko::DlgLogin login(vesko::AlfrescoOpen, CWnd::FromHandle(reinterpret_cast<HWND>(vesko::HostMainWindow())));
    login.userName = vhost::Widen(CmisServer::kAlice).c_str();
    login.password = vhost::Widen(CmisServer::kAlicePassword).c_str();
    login.serverUrl = vhost::Widen(setup->server->bindingUrl()).c_str();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    login.DoModal();
    ::KillTimer(nullptr, timer);
    if (!shown) {
      state.SkipWithError("the browser showed no listing");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(shownAt - start).count());
  }
}

void ShowRootWithCmisClient(benchmark::State& state) {
  const std::vector<std::string> arguments = {"--url=" + setup->server->bindingUrl(),
                                              "--repository=" + setup->server->repositoryId(),
                                              std::string("--username=") + CmisServer::kAlice,
                                              std::string("--password=") + CmisServer::kAlicePassword, "show-root"};
  for (auto _ : state) {
    vtest::ProcessResult result = vtest::runProcess("cmis-client", arguments, std::chrono::milliseconds(120000));
    if (result.exitStatus != 0) state.SkipWithError("cmis-client failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = vbench::TakeRounds(argc, argv, 10);
  benchmark::Initialize(&argc, argv);
  Setup instance;
  setup = &instance;
  Prepare();
  for (int round = 0; round < rounds; ++round) {
    benchmark::RegisterBenchmark("SignInToFirstListing/module", SignInToFirstListing)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("ShowRoot/cmis-client", ShowRootWithCmisClient)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  vbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios("ratio of medians (module / cmis-client), aim in brackets",
                       {{"SignInToFirstListing/module", "ShowRoot/cmis-client", 0.3}});
  benchmark::Shutdown();
  setup->module.reset();
  setup = nullptr;
  return 0;
}
