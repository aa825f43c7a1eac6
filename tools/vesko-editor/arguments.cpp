// The command line of vesko-editor, and the editor's options it gives.
#include "tools/vesko-editor/arguments.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vconsole {

const char* const kUsage =
    "usage: vesko-editor [--plugin PATH] [--script FILE] [--config DIR] [--editor-folder DIR]\n"
    "                    [--dpi N] [--language N] [--inactive] [--quiet] [--open-urls]\n";

const char* const kHelp =
    "\n"
    "The stand-in editor as a terminal program: it loads a plug-in module, prints what the\n"
    "editor shows and takes commands (type help once it runs).\n"
    "\n"
    "  --plugin PATH         the module to load (default: plugins/VeskoArchiveConnector.so in the\n"
    "                        editor's folder)\n"
    "  --script FILE         run the commands of FILE unattended instead of reading the terminal;\n"
    "                        the exit code is 1 when a command failed, an expect did not match or\n"
    "                        the editor noticed a problem in the module's calls\n"
    "  --config DIR          the editor's configuration folder: its preferences and registry\n"
    "                        (default: $XDG_CONFIG_HOME/vesko-editor or ~/.config/vesko-editor);\n"
    "                        the folder is made private to the user\n"
    "  --editor-folder DIR   the folder the editor is taken to live in: the module finds its\n"
    "                        plugins/cacert.pem (CA bundle) and rqdsdk.config there (default: the\n"
    "                        folder of this program)\n"
    "  --dpi N               the screen's pixels per inch at start (default 96, which is 100%)\n"
    "  --language N          the language of the module's texts: 0 the first, 1 the second (test)\n"
    "                        language\n"
    "  --inactive            start the editor in its inactive mode: the module is loaded, but its\n"
    "                        init refuses to start (no ribbon, no places)\n"
    "  --quiet               do not print everything the editor shows after loading\n"
    "  --open-urls           open the https pages the module asks for in the browser (xdg-open);\n"
    "                        otherwise they are only printed, with any token hidden\n"
    "  --help                this text\n";

// Reads the words once, from left to right. An option with a value takes the next word by moving
// the index on, whatever that word looks like: "--script --quiet" names a script called "--quiet".
// An option given twice keeps its last value.
EditorArguments ParseArguments(const std::vector<std::string>& arguments) {
  EditorArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const bool takesValue = a == "--plugin" || a == "--script" || a == "--config" || a == "--editor-folder" ||
                            a == "--dpi" || a == "--language";
    // Checked before the chain below, so that every arguments[++i] there stays inside the vector.
    // With the single word "--dpi", i is 0 and 0 + 1 >= 1 throws.
    if (takesValue && i + 1 >= arguments.size()) throw std::invalid_argument(a + " needs a value");
    if (a == "--plugin")
      parsed.plugin = arguments[++i];
    else if (a == "--script")
      parsed.script = arguments[++i];
    else if (a == "--config")
      parsed.config = arguments[++i];
    else if (a == "--editor-folder")
      parsed.editorFolder = arguments[++i];
    else if (a == "--dpi")
      parsed.dpi = std::atoi(arguments[++i].c_str());
    else if (a == "--language")
      parsed.language = std::atoi(arguments[++i].c_str());
    else if (a == "--inactive")
      parsed.inactive = true;
    else if (a == "--quiet")
      parsed.quiet = true;
    else if (a == "--open-urls")
      parsed.openUrls = true;
    else if (a == "--help" || a == "-h") {
      // Leaves at once, past the dpi check as well: "--dpi 0 --help" is no error. An unknown word
      // in front of --help still throws, because it is read first.
      parsed.help = true;
      return parsed;
    } else
      throw std::invalid_argument("unknown argument " + a);
  }
  // std::atoi gives 0 for a text that starts with no number, so "--dpi abc" ends here just as
  // "--dpi 0" does; "--dpi 120x" passes as 120.
  if (parsed.dpi <= 0) throw std::invalid_argument("--dpi takes a positive number of pixels per inch");
  return parsed;
}

vhost::HostOptions HostOptionsFor(EditorArguments& arguments) {
  if (arguments.config.empty()) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as not set. With neither variable usable the folder
    // stays empty, and nothing is created below.
    if (xdg && *xdg)
      arguments.config = std::string(xdg) + "/vesko-editor";
    else if (home && *home)
      arguments.config = std::string(home) + "/.config/vesko-editor";
  }
  if (!arguments.config.empty()) {
    std::filesystem::path folder(arguments.config);
    // "/a/conf/" has no file name, so its parent_path is "/a/conf" and the parent taken next is
    // "/a". Without this step the configuration folder itself would be made here, before the
    // editor can make it private.
    if (!folder.has_filename()) folder = folder.parent_path();  // written with a trailing "/"
    std::filesystem::path parent = folder.parent_path();
    std::error_code ignored;
    // The error_code form does not throw, and a failure is dropped here. The parent is empty for a
    // bare name such as "conf", which has no folder above it to make.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  }
  vhost::HostOptions options;
  options.configDirectory = arguments.config;
  if (!arguments.editorFolder.empty()) {
    // "/opt/ed//" becomes "/opt/ed", which gives the paths "/opt/ed/vesko-editor" and "/opt/ed/"
    // below. The size test keeps a lone "/" from becoming empty.
    std::string folder = arguments.editorFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    options.executablePath = vhost::Widen(folder + "/vesko-editor");
    options.hostDirectory = vhost::Widen(folder + "/");
  }
  options.dpi = arguments.dpi;
  options.language = arguments.language;
  options.inactiveMode = arguments.inactive;
  return options;
}

}  // namespace vconsole
