/*
 * Checks how the game data folder is chosen, using real folders in a scratch directory. The
 * fixture builds the two candidate paths, and the tests fill or empty them before asking
 * FindDataDir. The installed folder wins over the build tree's, only a real folder counts, and
 * finding neither throws a DataDirError that lists the places tried.
 */
#include "app/data_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "support/files.hpp"

namespace ink {
namespace {

namespace fs = std::filesystem;

// A scratch install prefix with the program's folder (bin/) in it, and a separate build tree's data.
class DataDirTest : public ::testing::Test {
 protected:
  DataDirTest() { fs::create_directories(ProgramFolder()); }
  fs::path ProgramFolder() const { return root_.Path() / "prefix/bin"; }
  // The macro is a path relative to the program's folder. Normalizing folds any ".." steps away,
  // so the result can be compared with a plainly written path.
  fs::path Installed() const { return (ProgramFolder() / INK_DATA_DIR_FROM_PROGRAM).lexically_normal(); }
  fs::path BuildTree() const { return root_.Path() / "source/data"; }

  support::ScratchDir root_{"data-dir"};
};

TEST_F(DataDirTest, TheInstalledLayoutComesBeforeTheBuildTree) {
  // Pins the installed layout itself; the rows below use Installed() on both sides and would not
  // notice a changed macro.
  ASSERT_EQ(Installed(), root_.Path() / "prefix/share/inkbounce");
  enum class Place { Folder, File, Nothing };
  const struct {
    const char* name;
    Place installed;
    Place buildTree;
    bool isInstalledFound;  // else the build tree's
  } cases[] = {
      {"both", Place::Folder, Place::Folder, true},
      {"installed only", Place::Folder, Place::Nothing, true},
      {"build tree only", Place::Nothing, Place::Folder, false},
      {"a file where the installed folder belongs", Place::File, Place::Folder, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [place, path] :
         {std::pair{c.installed, Installed()}, std::pair{c.buildTree, BuildTree()}}) {
      // The rows share one scratch directory, so what the last row left must go first. Without
      // this the folder installed by "installed only" would still be found in "build tree only".
      fs::remove_all(path);
      fs::create_directories(path.parent_path());
      if (place == Place::Folder) {
        fs::create_directory(path);
      } else if (place == Place::File) {
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the search.
        std::ofstream(path) << "not a folder";
      }
    }
    EXPECT_EQ(FindDataDir(ProgramFolder(), BuildTree()), c.isInstalledFound ? Installed() : BuildTree());
  }
}

// The fixture creates only the program's folder, so both candidates are missing until the end of
// this test.
TEST_F(DataDirTest, NoFolderAnywhereNamesEveryPlaceLooked) {
  const struct {
    const char* name;
    std::optional<fs::path> programDir;
    std::string message;
  } cases[] = {
      {"the program's folder known", ProgramFolder(),
       "no game data folder found; looked for\n  " + Installed().string() +
           " (installed beside the program)\n  " + BuildTree().string() +
           " (the build tree's)\nname the data folder with --data DIR"},
      {"the program's folder unknown", std::nullopt,
       "no game data folder found; looked for\n"
       "  the installed data beside the program (the program's own folder is unknown)\n  " +
           BuildTree().string() + " (the build tree's)\nname the data folder with --data DIR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      FindDataDir(c.programDir, BuildTree());
      ADD_FAILURE() << "found a data folder";
    } catch (const DataDirError& e) {
      // The text is compared whole, line breaks and indents included.
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // Without the program's folder the build tree is still found.
  fs::create_directories(BuildTree());
  EXPECT_EQ(FindDataDir(std::nullopt, BuildTree()), BuildTree());
}

}  // namespace
}  // namespace ink
