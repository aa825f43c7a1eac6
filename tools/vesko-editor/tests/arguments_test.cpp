// The console editor's command line: every option taken, --help ending the reading, and each
// bad command line refused with what is wrong.
#include "tools/vesko-editor/arguments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vconsole {
namespace {

TEST(EditorArguments, EveryOptionIsTakenAndHelpEndsTheReading) {
  // The values all differ from one another, so one stored in a neighbour's field fails its check
  // below.
  const EditorArguments all =
      ParseArguments({"--plugin", "p.so", "--script", "s.txt", "--config", "c", "--editor-folder", "e", "--dpi", "144",
                      "--language", "1", "--inactive", "--quiet", "--open-urls"});
  EXPECT_EQ(all.plugin, "p.so");
  EXPECT_EQ(all.script, "s.txt");
  EXPECT_EQ(all.config, "c");
  EXPECT_EQ(all.editorFolder, "e");
  EXPECT_EQ(all.dpi, 144);
  EXPECT_EQ(all.language, 1);
  EXPECT_TRUE(all.inactive && all.quiet && all.openUrls);
  EXPECT_FALSE(all.help);
  // An empty command line is valid: it leaves the resolution at 96 pixels per inch.
  EXPECT_EQ(ParseArguments({}).dpi, 96);
  // What follows --help is not read, not even a bad argument.
  EXPECT_TRUE(ParseArguments({"--quiet", "--help", "--bogus"}).help);
  EXPECT_TRUE(ParseArguments({"-h"}).help);
}

TEST(EditorArguments, ABadCommandLineSaysWhatIsWrong) {
  // Arguments are read from left to right and the first bad one throws, so --bogus before --help
  // is refused although the same word after --help goes unread.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unknown argument --bogus"},
      {{"--quiet", "extra"}, "unknown argument extra"},
      {{"--script"}, "--script needs a value"},
      {{"--dpi"}, "--dpi needs a value"},
      {{"--dpi", "0"}, "--dpi takes a positive number of pixels per inch"},
      {{"--dpi", "many"}, "--dpi takes a positive number of pixels per inch"},
      {{"--bogus", "--help"}, "unknown argument --bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ParseArguments(c.arguments);
      // Reached only when ParseArguments returns. Without it an accepted bad line would pass the
      // test, since the message is compared in the catch block alone.
      ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(EditorArguments, TheEditorsFolderGivesItsProgramAndFolderPaths) {
  EditorArguments arguments =
      ParseArguments({"--config", "/tmp/c", "--editor-folder", "/opt/editor//", "--dpi", "120"});
  // The two slashes after the folder become one, and the program's path is that folder plus
  // vesko-editor. main appends "plugins/..." straight to hostDirectory, so the slash at its end
  // must stay.
  const vhost::HostOptions options = HostOptionsFor(arguments);
  EXPECT_EQ(options.configDirectory, "/tmp/c");
  EXPECT_EQ(options.executablePath, L"/opt/editor/vesko-editor");
  EXPECT_EQ(options.hostDirectory, L"/opt/editor/");
  EXPECT_EQ(options.dpi, 120);
}

}  // namespace
}  // namespace vconsole
