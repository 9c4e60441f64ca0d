// The command line of the built programs: --help, --version, and a one-line refusal of the rest.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

Ran RunCommand(const char* program, std::vector<const char*> args) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    args.insert(args.begin(), program);
    args.push_back(nullptr);
    ::execv(program, const_cast<char* const*>(args.data()));
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Ran ran;
  for (auto [fd, text] : {std::pair{out[0], &ran.out}, std::pair{err[0], &ran.err}}) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      text->append(buffer, static_cast<size_t>(n));
    ::close(fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

TEST(CommandLine, HelpVersionAndAnythingElse) {
  for (const auto& [path, name] :
       {std::pair{VARNCFG_PATH, "varncfg"}, std::pair{JOYGAUGE_PATH, "joygauge"}}) {
    SCOPED_TRACE(name);
    const Ran help = RunCommand(path, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + name, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const Ran version = RunCommand(path, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(name) + " " VARN_VERSION "\n");
    for (const auto& [wrong, why] : {std::pair{"-x", "unknown option '-x'"},
                                     {"--nothing", "unknown option '--nothing'"},
                                     {"file", "unexpected argument 'file'"}}) {
      const Ran refused = RunCommand(path, {wrong});
      EXPECT_EQ(refused.status, 2) << wrong;
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, std::string(name) + ": " + why + " (see '" + name + " --help')\n");
    }
  }
}

}  // namespace
