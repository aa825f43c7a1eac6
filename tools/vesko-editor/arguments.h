// The command line of vesko-editor, and the editor's options it gives.
#pragma once

#include <string>
#include <vector>

#include "platform/host/host.h"

namespace vconsole {

struct EditorArguments {
  std::string plugin;        // empty: the module in the editor's plugins folder
  std::string script;        // empty: commands come from the terminal
  std::string config;        // empty: the user's own configuration folder
  std::string editorFolder;  // empty: the folder of this program
  int dpi = 96;
  int language = 0;
  bool inactive = false;
  bool quiet = false;
  bool openUrls = false;
  bool help = false;  // --help: nothing after it is read
};

// Throws std::invalid_argument with a message for the user on a bad command line.
EditorArguments ParseArguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;
// What --help prints after the usage.
extern const char* const kHelp;

// The editor's options for these arguments. An empty configuration folder becomes the user's
// own ($XDG_CONFIG_HOME/vesko-editor or ~/.config/vesko-editor) and is written back into
// `arguments`. The folders above it are made here; the editor makes the folder itself private.
vhost::HostOptions HostOptionsFor(EditorArguments& arguments);

}  // namespace vconsole
