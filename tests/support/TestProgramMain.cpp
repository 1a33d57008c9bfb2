// The main of every test program. A program holds the tests of several sources (linking and loading
// the test headers once per program instead of once per source was a large part of a clean build);
// each source registers its run under its base name. The program runs one of them per process:
//   - started through the link named after the test (build/tests/tst_textcodec), or
//   - with the test's name as its first argument (what CTest does: tests_app tst_mainroad -v2), or
//   - started again by a test of its own (a child copy, or under xvfb-run) with other arguments: the
//     name of the test that started it is in the environment it inherited.
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char testNameVariable[] = "QUAVERO_TEST_PROGRAM";

std::map<std::string, TestSupport::TestRun> &registry()
{
    static std::map<std::string, TestSupport::TestRun> runs;
    return runs;
}

std::string baseName(const char *path)
{
    std::string name(path);
    const std::string::size_type slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::string::size_type dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

TestSupport::TestRun find(const std::string &name)
{
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second;
}

int run(const std::string &name, TestSupport::TestRun testRun, int argc, char *argv[])
{
    ::setenv(testNameVariable, name.c_str(), 1);
    // Tests write only inside temporary folders, also what saves keep under the home folder.
    const TestSupport::TemporaryHome home;
    return testRun(argc, argv);
}

} // namespace

bool TestSupport::registerTest(const char *sourceFile, TestRun run)
{
    registry()[baseName(sourceFile)] = run;
    return true;
}

int main(int argc, char *argv[])
{
    const std::string programName = baseName(argv[0]);
    if (TestSupport::TestRun testRun = find(programName))
        return run(programName, testRun, argc, argv);

    if (argc > 1) {
        if (TestSupport::TestRun testRun = find(argv[1])) {
            // The test sees itself as a program of its own name, as QTest's arguments expect.
            const std::string name = argv[1];
            std::string path(argv[0]);
            const std::string::size_type slash = path.find_last_of('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
            std::vector<char *> arguments{&path[0]};
            arguments.insert(arguments.end(), argv + 2, argv + argc);
            arguments.push_back(nullptr);
            return run(name, testRun, argc - 1, arguments.data());
        }
    }

    if (const char *inherited = std::getenv(testNameVariable)) {
        if (TestSupport::TestRun testRun = find(inherited))
            return run(inherited, testRun, argc, argv);
    }

    std::fprintf(stderr, "Usage: %s TEST [QTest arguments]\nThe tests of this program:\n", argv[0]);
    for (const auto &entry : registry())
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}
