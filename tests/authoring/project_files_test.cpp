// A project reads only files inside its folder (after symbolic links), fonts also from the
// system's font folders, other places only when allowed; files that are not regular files, or
// cannot be read, are named with the reason, and nothing ever waits on a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "authoring/project_builder.hpp"
#include "picture_files.hpp"
#include "process_runner.hpp"
#include "temp_dir.hpp"

namespace vgaintro::authoring {
namespace {

namespace fs = std::filesystem;

// A project at DIR/project with its picture; DIR/outside.txt lies beside it.
class ProjectDir {
 public:
  // The project folder has to exist before the picture and inside.txt can go into it. outside.txt
  // lands one level up, where ../outside.txt leads from the project.
  ProjectDir() {
    fs::create_directories(project());
    testing::write_flat_picture(project() / "picture.png", 1);
    dir_.write("outside.txt", "SECRET");
    dir_.write("project/inside.txt", "HELLO");
  }
  [[nodiscard]] fs::path project() const { return dir_ / "project"; }
  // Top-level keys go before the picture section, sections after it.
  void settings(const std::string& rest) const {
    const std::string picture = "[picture]\nfile = \"picture.png\"\n";
    dir_.write("project/intro.toml", rest[0] == '[' ? picture + rest : rest + picture);
  }
  // The build's error after the folder name, or "" when it builds.
  [[nodiscard]] std::string error(const BuildOptions& options = {}) const {
    // Only a BuildError becomes text; any other exception leaves this method and fails the test.
    try {
      build_project(project(), options);
      return "";
    } catch (const BuildError& e) {
      std::string what = e.what();
      // The temporary folder's name is not known beforehand, so it is cut off to let the tests
      // compare with fixed text. An error that does not start with it is kept as it is.
      const std::string prefix = project().string() + "/";
      if (what.starts_with(prefix)) what.erase(0, prefix.size());
      // Only the first line is compared; find gives npos for a one-line message, and substr then
      // returns the whole of it.
      return what.substr(0, what.find('\n'));
    }
  }
  // Public because the table test holds a ProjectDir without deriving from it and needs the path
  // above the project.
  testing::TempDir dir_;
};

// GoogleTest makes a new object for each test, so each starts from a fresh project. ProjectDir is
// a class apart from the fixture so that the table test can make one per case.
class ProjectFiles : public ::testing::Test, public ProjectDir {};

// One way to name a file in intro.toml. make is given the folder above the project, so a case can
// prepare things both inside and outside it.
struct FileCase {
  const char* name;
  std::function<bool(const fs::path& dir)> make;  // false: this system cannot make it
  const char* settings;
  const char* expected;  // the start of the error; "" for a project that builds
};

bool nothing(const fs::path&) { return true; }

// Expected texts that end in "is '" stop before the resolved path, which depends on the temporary
// folder.
const std::vector<FileCase>& file_cases() {
  static const std::vector<FileCase> cases = {
      {"a file of the folder", nothing, "[message]\nfile = \"inside.txt\"\n", ""},
      {"an absolute name outside", nothing, "[message]\nfile = \"/etc/passwd\"\n",
       "intro.toml:4:8: error: '/etc/passwd' (message.file) is '/etc/passwd', outside the "
       "project folder; copy it into the folder"},
      {"a way up out of the folder", nothing, "[message]\nfile = \"../outside.txt\"\n",
       "intro.toml:4:8: error: '../outside.txt' (message.file) is '"},
      {"a link that leads out",
       [](const fs::path& dir) {
         fs::create_symlink(dir / "outside.txt", dir / "project/link.txt");
         return true;
       },
       "[message]\nfile = \"link.txt\"\n", "intro.toml:4:8: error: 'link.txt' (message.file) is '"},
      {"a link that stays inside",
       [](const fs::path& dir) {
         // A relative target is resolved from the folder that holds the link, so this one leads to
         // project/inside.txt.
         fs::create_symlink("inside.txt", dir / "project/link.txt");
         return true;
       },
       "[message]\nfile = \"link.txt\"\n", ""},
      {"a link to a folder outside",
       [](const fs::path& dir) {
         // The link leads to the folder above the project, so up/outside.txt has no ".." in it and
         // still names a file outside. Only resolving the link shows that.
         fs::create_directory_symlink(dir, dir / "project/up");
         return true;
       },
       "[end_screen]\nfile = \"up/outside.txt\"\n",
       "intro.toml:4:8: error: 'up/outside.txt' (end_screen.file) is '"},
      {"the code area from outside", nothing, "code = \"/etc/hostname\"\n",
       "intro.toml:1:8: error: '/etc/hostname' (code) is '/etc/hostname', outside the project"},
      {"a font outside every font folder", nothing,
       "[font]\ntruetype = \"/etc/passwd\"\ncell = [16, 20]\ncolours = \"1..5\"\n",
       "intro.toml:4:12: error: '/etc/passwd' (font.truetype) is '/etc/passwd', outside the "
       "project folder and the system's font folders"},
      {"a FIFO",
       [](const fs::path& dir) { return ::mkfifo((dir / "project/m.txt").c_str(), 0600) == 0; },
       "[message]\nfile = \"m.txt\"\n",
       "intro.toml:4:8: error: 'm.txt' is a FIFO (named pipe), not a file; name a file of the "
       "project folder"},
      {"a directory",
       [](const fs::path& dir) { return fs::create_directory(dir / "project/m.txt"); },
       "[message]\nfile = \"m.txt\"\n",
       "intro.toml:4:8: error: 'm.txt' is a directory, not a file"},
      {"no such file", nothing, "[message]\nfile = \"absent.txt\"\n",
       "intro.toml:4:8: error: 'absent.txt' is not a file (no such file)"},
      {"a NUL byte in the name", nothing, "[message]\nfile = \"inside.txt\\u0000.png\"\n",
       "intro.toml:4:8: error: 'inside.txt\\u0000.png' holds a NUL byte (\\u0000), which no file "
       "name can hold"},
  };
  return cases;
}

TEST(ProjectFilesTable, EveryKindOfFileIsReadOrNamedWithItsFault) {
  for (const FileCase& c : file_cases()) {
    // A new project for each case, so that a link or FIFO made for one, such as link.txt or m.txt,
    // is not in the way of the next.
    ProjectDir files;
    if (!c.make(files.dir_.path())) {
      // GTEST_SKIP would leave the test and drop the remaining cases, so only this case is passed
      // over, with a line saying so.
      std::cerr << "skipped: " << c.name << " cannot be made here\n";
      continue;
    }
    files.settings(c.settings);
    const std::string what = files.error();
    EXPECT_EQ(what.substr(0, std::string(c.expected).size()), c.expected) << c.name << ": " << what;
    // An empty expected text is a prefix of every error, so the comparison above cannot fail for
    // it; a project that should build needs this exact check.
    if (*c.expected == '\0') {
      EXPECT_EQ(what, "") << c.name;
    }
  }
}

TEST_F(ProjectFiles, AllowingAFolderOutsideLetsItsFilesIn) {
  settings("[message]\nfile = \"../outside.txt\"\n");
  BuildOptions options;
  options.allowed_outside = {dir_.path()};
  EXPECT_EQ(error(options), "");
  options.allowed_outside = {dir_ / "outside.txt"};  // the one file
  EXPECT_EQ(error(options), "");
  // This entry comes down to DIR/elsewhere, which does not hold outside.txt, so allowing it must
  // not let the file in.
  options.allowed_outside = {dir_ / "project/../elsewhere"};
  EXPECT_NE(error(options), "");
}

TEST_F(ProjectFiles, ALinkInAnAllowedFolderThatLeadsOutOfItIsStillRefused) {
  fs::create_directories(dir_ / "allowed");
  fs::create_directories(dir_ / "elsewhere");
  dir_.write("elsewhere/secret.txt", "SECRET");
  fs::create_symlink(dir_ / "elsewhere/secret.txt", dir_ / "allowed/link.txt");
  settings("[message]\nfile = \"../allowed/link.txt\"\n");
  BuildOptions options;
  options.allowed_outside = {dir_ / "allowed"};
  // The error shows the path after all links are followed, so the expected one is made canonical
  // too; the temporary folder may itself lie behind a link.
  const std::string real = fs::canonical(dir_ / "elsewhere/secret.txt").string();
  // The link lies in the allowed folder, but the file it leads to is what counts, and that is in
  // elsewhere.
  EXPECT_EQ(error(options), "intro.toml:4:8: error: '../allowed/link.txt' (message.file) is '" +
                                real + "', outside the project folder; copy it into the folder");
  // The folder the link leads into, allowed as well, lets it in.
  options.allowed_outside.push_back(dir_ / "elsewhere");
  EXPECT_EQ(error(options), "");
}

TEST_F(ProjectFiles, TheMessageNamesTheOptionOnlyForACommandThatTakesIt) {
  settings("[message]\nfile = \"../outside.txt\"\n");
  const std::string folder = fs::canonical(dir_.path()).string();
  // The refusal common to both halves: without a command name it ends here, and with one the
  // advice about the option is added to it.
  const std::string refused = "intro.toml:4:8: error: '../outside.txt' (message.file) is '" +
                              folder + "/outside.txt', outside the project folder; copy it " +
                              "into the folder";
  EXPECT_EQ(error(), refused);
  BuildOptions options;
  options.allow_outside_command = "vgaintro shot";
  // The folder offered for --allow-outside is the one that holds the refused file, not the file
  // itself.
  EXPECT_EQ(error(options), refused + ", or run 'vgaintro shot' with --allow-outside '" + folder +
                                "' if the project may read there");
}

TEST_F(ProjectFiles, IntroTomlThatIsNoFileSaysWhatItIs) {
  fs::create_directory(project() / "intro.toml");
  // The error has no line or column, since there is no text to point into.
  EXPECT_EQ(error(),
            "intro.toml: error: is a directory, not a project file; a project's "
            "intro.toml is a text file");
  // mkfifo fails when the name is already taken, so the directory has to go first.
  fs::remove(project() / "intro.toml");
  if (::mkfifo((project() / "intro.toml").c_str(), 0600) != 0) GTEST_SKIP() << "no FIFO here";
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so getting an
  // answer at all shows that the build did not wait.
  EXPECT_EQ(error(),
            "intro.toml: error: is a FIFO (named pipe), not a project file; a "
            "project's intro.toml is a text file");
}

TEST_F(ProjectFiles, AnIntroTomlThatLeadsOutIsRefusedUnlessAllowed) {
  dir_.write("elsewhere.toml", "id_text = \"theirs\"\n[picture]\nfile = \"picture.png\"\n");
  fs::create_symlink(dir_ / "elsewhere.toml", project() / "intro.toml");
  const fs::path real = fs::canonical(dir_ / "elsewhere.toml");
  // intro.toml is held to the same rule as the files it names: the link's target decides, not the
  // place of the link.
  EXPECT_EQ(error(), "intro.toml: error: is '" + real.string() +
                         "', outside the project folder; copy it into the folder");
  BuildOptions options;
  options.allow_outside_command = "vgaintro build";
  EXPECT_EQ(error(options), "intro.toml: error: is '" + real.string() +
                                "', outside the project folder; copy it into the folder, or run "
                                "'vgaintro build' with --allow-outside '" +
                                real.parent_path().string() + "' if the project may read there");
  // Allowing the one file is enough. picture.png exists only in the project, so this build also
  // shows that names are looked up from the project folder and not from where the link leads.
  options.allowed_outside = {dir_ / "elsewhere.toml"};
  EXPECT_EQ(error(options), "");
  // A link that stays in the folder is the folder's own file.
  fs::remove(project() / "intro.toml");
  dir_.write("project/settings.toml", "[picture]\nfile = \"picture.png\"\n");
  // The target is relative to the project folder, so the link resolves to a file inside it and the
  // build below needs no options.
  fs::create_symlink("settings.toml", project() / "intro.toml");
  EXPECT_EQ(error(), "");
}

TEST_F(ProjectFiles, AnUnreadableFileGivesTheReason) {
  settings("[message]\nfile = \"inside.txt\"\n");
  ::chmod((project() / "inside.txt").c_str(), 0);
  ::chmod(project().c_str(), 0755);
  // Permissions refuse nothing to root: the build then runs as an unprivileged user.
  testing::ProcessOptions as_user;
  // The mode bits set above do not stop root from reading, so without another user the build would
  // succeed and the test would fail.
  if (::geteuid() == 0) as_user.user = testing::kNobody;
  // Run as a separate process, because the change of user must not touch the test program itself.
  const auto r = testing::run_vgaintro({"build", project().string(), "-o", "-"}, as_user);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("intro.toml:4:8: error: 'inside.txt' cannot be read: Permission denied"),
            std::string::npos)
      << r.err;
}

TEST_F(ProjectFiles, TheCommandLineAllowsAPathOutside) {
  settings("[message]\nfile = \"../outside.txt\"\n");
  const std::string out = (dir_ / "out.exe").string();
  const auto refused = testing::run_vgaintro({"build", project().string(), "-o", out});
  EXPECT_EQ(refused.status, 2);
  // The refusal has to name the option, since this command takes it; the next run then uses it on
  // the same project and output.
  EXPECT_NE(refused.err.find("--allow-outside"), std::string::npos) << refused.err;
  const auto allowed = testing::run_vgaintro(
      {"build", project().string(), "-o", out, "--allow-outside", dir_.path().string()});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
}

}  // namespace
}  // namespace vgaintro::authoring
