// Tables 151 to 154 (ribbon bar, category, panel, button) and the backstage places of 166.
#include <algorithm>

#include "platform/host/host.h"

namespace vhost {
namespace {

Host& H() { return Host::Current(); }
using Lock = std::lock_guard<std::recursive_mutex>;

// ---- 151: ribbon bar ----

HostHandle RibbonAddCategory(HostHandle bar, const char* id, const wchar_t* title) {
  auto b = H().ribbonBars.Get(bar);
  if (!b || !id) return 0;
  Lock lock(H().mutex);
  if (H().FindCategory(bar, id)) {
    ReportProblem(std::string("ribbon category \"") + id + "\" added twice");
    return 0;
  }
  auto category = std::make_shared<RibbonCategory>();
  category->id = id;
  category->title = WideOrEmpty(title);
  HostHandle handle = H().categories.Add(category);
  b->categories.push_back(handle);
  return handle;
}

HostHandle RibbonFindCategory(HostHandle bar, const char* id) {
  if (!id) return 0;
  Lock lock(H().mutex);
  return H().FindCategory(bar, id);
}

HostHandle RibbonFindBackstagePage(HostHandle bar, const char* page) {
  if (!page) return 0;
  Lock lock(H().mutex);
  return H().FindBackstagePage(bar, page);
}

void RibbonShowBackstagePage(HostHandle bar, const char* page) {
  auto b = H().ribbonBars.Get(bar);
  if (!b || !page) return;
  Lock lock(H().mutex);
  if (!H().FindBackstagePage(bar, page)) ReportProblem(std::string("no backstage page \"") + page + "\"");
  b->shownBackstagePage = page;
}

void RibbonCloseBackstage(HostHandle bar) {
  auto b = H().ribbonBars.Get(bar);
  if (!b) return;
  Lock lock(H().mutex);
  b->shownBackstagePage.clear();
}

void RibbonUpdate(HostHandle bar, int option) {
  auto b = H().ribbonBars.Get(bar);
  if (!b) return;
  Lock lock(H().mutex);
  b->updates++;
}

void RibbonActivateCategory(HostHandle bar, const char* id) {
  auto b = H().ribbonBars.Get(bar);
  if (!b || !id) return;
  Lock lock(H().mutex);
  if (!H().FindCategory(bar, id)) {
    ReportProblem(std::string("ribbon category \"") + id + "\" activated but not there");
    return;
  }
  b->activeCategory = id;
}

HostHandle RibbonRegisterPlaceCallbacks(const HostWord* record) {
  return H().Register(RecordKind::Place, record, hostabi::place_record::kBytes);
}

void RibbonUnregisterPlaceCallbacks(HostHandle registration) { H().Unregister(RecordKind::Place, registration); }

// ---- 152: category ----

void RibbonCategorySetTitle(HostHandle category, const wchar_t* title) {
  auto c = H().categories.Get(category);
  Lock lock(H().mutex);
  if (c) c->title = WideOrEmpty(title);
}

void RibbonCategoryShow(HostHandle category, int show) {
  auto c = H().categories.Get(category);
  Lock lock(H().mutex);
  if (c) c->visible = show != 0;
}

HostHandle RibbonCategoryAddPanel(HostHandle category, const char* id, const wchar_t* title, int option) {
  auto c = H().categories.Get(category);
  if (!c || !id) return 0;
  Lock lock(H().mutex);
  auto panel = std::make_shared<RibbonPanel>();
  panel->id = id;
  panel->title = WideOrEmpty(title);
  panel->commandBase = H().nextCommandBase;
  H().nextCommandBase += 4;
  HostHandle handle = H().panels.Add(panel);
  c->panels.push_back(handle);
  return handle;
}

void RibbonCategorySetOption(HostHandle category, int option) {
  auto c = H().categories.Get(category);
  Lock lock(H().mutex);
  if (c) c->option = option;
}

// ---- 153: panel ----

int RibbonPanelAddButton(HostHandle panel, int option, const char* id, const wchar_t* label, int commandId) {
  auto p = H().panels.Get(panel);
  if (!p || !id) return 0;
  Lock lock(H().mutex);
  auto button = std::make_shared<RibbonButton>();
  button->id = id;
  button->label = WideOrEmpty(label);
  button->commandId = commandId;
  button->option = option;
  p->buttons.push_back(H().buttons.Add(button));
  return 1;
}

HostHandle RibbonPanelFindButton(HostHandle panel, const char* id) {
  auto p = H().panels.Get(panel);
  if (!p || !id) return 0;
  Lock lock(H().mutex);
  for (HostHandle b : p->buttons) {
    auto button = H().buttons.Peek(b);
    if (button && button->id == id) return b;
  }
  return 0;
}

int RibbonPanelGetCommandBase(HostHandle panel) {
  auto p = H().panels.Get(panel);
  return p ? p->commandBase : 0;
}

// ---- 154: button ----

void RibbonButtonSetExecuteCallback(HostHandle button, HostRibbonExecuteProc proc) {
  auto b = H().buttons.Get(button);
  Lock lock(H().mutex);
  if (b) b->execute = proc;
}

void RibbonButtonSetEnabledCallback(HostHandle button, HostRibbonEnabledProc proc) {
  auto b = H().buttons.Get(button);
  Lock lock(H().mutex);
  if (b) b->enabled = proc;
}

void RibbonButtonSetTooltip(HostHandle button, const wchar_t* tooltip) {
  auto b = H().buttons.Get(button);
  Lock lock(H().mutex);
  if (b) b->tooltip = WideOrEmpty(tooltip);
}

void RibbonButtonSetImages(HostHandle button, HostHandle large, HostHandle small) {
  auto b = H().buttons.Get(button);
  auto l = H().bitmaps.Get(large, false);
  auto s = H().bitmaps.Get(small, false);
  Lock lock(H().mutex);
  if (!b) return;
  b->largeImage = l ? *l : Bitmap{};
  b->smallImage = s ? *s : Bitmap{};
}

// ---- 166: backstage places ----

BackstagePlace* FindPlace(BackstagePage& page, const char* name) {
  for (BackstagePlace& place : page.places)
    if (place.name == name) return &place;
  return nullptr;
}

void BackstageRemovePlace(HostHandle page, const char* name) {
  auto p = H().backstagePages.Get(page);
  if (!p || !name) return;
  BackstagePlace removed;
  {
    Lock lock(H().mutex);
    BackstagePlace* place = FindPlace(*p, name);
    if (!place) return;
    removed = *place;
    p->places.erase(p->places.begin() + (place - p->places.data()));
  }
  // The editor lets the place's page go inside the call.
  if (removed.release) removed.release(0, removed.userData);
}

int BackstageHasPlace(HostHandle page, const char* name) {
  auto p = H().backstagePages.Get(page);
  if (!p || !name) return 0;
  Lock lock(H().mutex);
  return FindPlace(*p, name) ? 1 : 0;
}

void BackstageSetPlaceOption(HostHandle page, const char* name, int option) {
  auto p = H().backstagePages.Get(page);
  if (!p || !name) return;
  Lock lock(H().mutex);
  if (BackstagePlace* place = FindPlace(*p, name)) place->option = option;
}

void BackstageRefreshPage(HostHandle page) {
  auto p = H().backstagePages.Get(page);
  Lock lock(H().mutex);
  if (p) p->refreshes++;
}

void BackstageAddPlace(HostHandle page, const char* name, HostPlaceWindowProc window, HostPlaceReleaseProc release,
                       void* userData, const wchar_t* title, const wchar_t* icon, int position) {
  auto p = H().backstagePages.Get(page);
  if (!p || !name || !*name) return;
  Lock lock(H().mutex);
  if (FindPlace(*p, name)) {
    ReportProblem(std::string("backstage place \"") + name + "\" added twice to " + p->name);
    return;
  }
  BackstagePlace place;
  place.name = name;
  place.window = window;
  place.release = release;
  place.userData = userData;
  place.title = WideOrEmpty(title);
  place.icon = WideOrEmpty(icon);
  place.position = position;
  place.pluginId = H().CallingPluginId();
  p->places.push_back(place);
}

}  // namespace

void ServeRibbon(FunctionRegistry& r) {
  Serve<hostfn::RibbonAddCategory, &RibbonAddCategory>(r, "RibbonAddCategory");
  Serve<hostfn::RibbonFindCategory, &RibbonFindCategory>(r, "RibbonFindCategory");
  Serve<hostfn::RibbonFindBackstagePage, &RibbonFindBackstagePage>(r, "RibbonFindBackstagePage");
  Serve<hostfn::RibbonShowBackstagePage, &RibbonShowBackstagePage>(r, "RibbonShowBackstagePage");
  Serve<hostfn::RibbonCloseBackstage, &RibbonCloseBackstage>(r, "RibbonCloseBackstage");
  Serve<hostfn::RibbonUpdate, &RibbonUpdate>(r, "RibbonUpdate");
  Serve<hostfn::RibbonActivateCategory, &RibbonActivateCategory>(r, "RibbonActivateCategory");
  Serve<hostfn::RibbonRegisterPlaceCallbacks, &RibbonRegisterPlaceCallbacks>(r, "RibbonRegisterPlaceCallbacks");
  Serve<hostfn::RibbonUnregisterPlaceCallbacks, &RibbonUnregisterPlaceCallbacks>(r, "RibbonUnregisterPlaceCallbacks");
  Serve<hostfn::RibbonCategorySetTitle, &RibbonCategorySetTitle>(r, "RibbonCategorySetTitle");
  Serve<hostfn::RibbonCategoryShow, &RibbonCategoryShow>(r, "RibbonCategoryShow");
  Serve<hostfn::RibbonCategoryAddPanel, &RibbonCategoryAddPanel>(r, "RibbonCategoryAddPanel");
  Serve<hostfn::RibbonCategorySetOption, &RibbonCategorySetOption>(r, "RibbonCategorySetOption");
  Serve<hostfn::RibbonPanelAddButton, &RibbonPanelAddButton>(r, "RibbonPanelAddButton");
  Serve<hostfn::RibbonPanelFindButton, &RibbonPanelFindButton>(r, "RibbonPanelFindButton");
  Serve<hostfn::RibbonPanelGetCommandBase, &RibbonPanelGetCommandBase>(r, "RibbonPanelGetCommandBase");
  Serve<hostfn::RibbonButtonSetExecuteCallback, &RibbonButtonSetExecuteCallback>(r, "RibbonButtonSetExecuteCallback");
  Serve<hostfn::RibbonButtonSetEnabledCallback, &RibbonButtonSetEnabledCallback>(r, "RibbonButtonSetEnabledCallback");
  Serve<hostfn::RibbonButtonSetTooltip, &RibbonButtonSetTooltip>(r, "RibbonButtonSetTooltip");
  Serve<hostfn::RibbonButtonSetImages, &RibbonButtonSetImages>(r, "RibbonButtonSetImages");
  Serve<hostfn::BackstageRemovePlace, &BackstageRemovePlace>(r, "BackstageRemovePlace");
  Serve<hostfn::BackstageHasPlace, &BackstageHasPlace>(r, "BackstageHasPlace");
  Serve<hostfn::BackstageSetPlaceOption, &BackstageSetPlaceOption>(r, "BackstageSetPlaceOption");
  Serve<hostfn::BackstageRefreshPage, &BackstageRefreshPage>(r, "BackstageRefreshPage");
  Serve<hostfn::BackstageAddPlace, &BackstageAddPlace>(r, "BackstageAddPlace");
}

}  // namespace vhost
